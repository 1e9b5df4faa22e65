#include "catalogs/system/blocks/serial_input.h"

#include "catalogs/system/system_messages.h"

namespace Qev::system {

namespace {

constexpr const char* kOutput = "output";

constexpr CSerialBlockBase::ParameterTexts kTexts = {IDS_SERIAL_INPUT_DEVICE_NAME, IDS_SERIAL_INPUT_DEVICE_DESCRIPTION,
                                                     IDS_SERIAL_INPUT_MODE_NAME, IDS_SERIAL_INPUT_MODE_DESCRIPTION};

}  // namespace

CSerialInputImpl::CSerialInputImpl(const OBJECT_CREATIONCTX* context) : CSerialBlockBase(context, kTexts)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

void CSerialInputImpl::InitSignature()
{
    RegisterSerialParameters();
    RegisterKernelOutput(
        pin_info(kOutput).name(IDS_SERIAL_INPUT_OUTPUT_NAME).description(IDS_SERIAL_INPUT_OUTPUT_DESCRIPTION), "byte");
}

void CSerialInputImpl::CheckSignature()
{
    CheckSerialParameters();
    GetOutputSignature(kOutput);
}

bool CSerialInputImpl::OnInit()
{
    return Reporting([&] {
        m_device = FindDevice();
        m_output = GetOutputDatatype<IByte>(kOutput);
        m_device->Open(Mode().c_str(), &m_callback);
        return true;
    });
}

bool CSerialInputImpl::OnExecute()
{
    char byte = 0;
    bool more = false;
    {
        std::lock_guard guard(m_lock);
        if (m_received.empty())
            return true;
        byte = m_received.front();
        m_received.pop_front();
        more = !m_received.empty();
    }
    m_output->SetValue(static_cast<std::uint8_t>(byte));
    m_output->SetCreationTime(GetClock()->GetTime());
    // Each byte left gets an execution of its own.
    if (more)
        RequestActivation();
    return true;
}

void CSerialInputImpl::OnDone()
{
    // A device whose Open failed still counts this block among its users.
    if (m_device)
        m_device->Close(&m_callback);
    m_device = nullptr;
    m_output = nullptr;
}

void CSerialInputImpl::CCallback::OnLineFailed(const char* text) { m_block.NotifyError("%s", text); }

void CSerialInputImpl::CCallback::OnByteReceived(char byte)
{
    {
        std::lock_guard guard(m_block.m_lock);
        m_block.m_received.push_back(byte);
    }
    m_block.RequestActivation();
}

}  // namespace Qev::system
