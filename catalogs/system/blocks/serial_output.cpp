#include "catalogs/system/blocks/serial_output.h"

#include "catalogs/system/system_messages.h"

namespace Qev::system {

namespace {

constexpr const char* kInput = "input";

constexpr CSerialBlockBase::ParameterTexts kTexts = {IDS_SERIAL_OUTPUT_DEVICE_NAME,
                                                     IDS_SERIAL_OUTPUT_DEVICE_DESCRIPTION, IDS_SERIAL_OUTPUT_MODE_NAME,
                                                     IDS_SERIAL_OUTPUT_MODE_DESCRIPTION};

}  // namespace

CSerialOutputImpl::CSerialOutputImpl(const OBJECT_CREATIONCTX* context) : CSerialBlockBase(context, kTexts)
{
    ActivateOn({kInput});
}

void CSerialOutputImpl::InitSignature()
{
    RegisterSerialParameters();
    RegisterKernelInput(
        pin_info(kInput).name(IDS_SERIAL_OUTPUT_INPUT_NAME).description(IDS_SERIAL_OUTPUT_INPUT_DESCRIPTION).required(true),
        "byte");
}

void CSerialOutputImpl::CheckSignature()
{
    CheckSerialParameters();
    GetInputSignature(kInput);
}

bool CSerialOutputImpl::OnInit()
{
    return Reporting([&] {
        m_device = FindDevice();
        m_input = GetInputDatatype<IByte>(kInput);
        m_device->Open(Mode().c_str(), &m_lineWatch);
        return true;
    });
}

bool CSerialOutputImpl::OnExecute()
{
    // A port that failed to open takes nothing.
    m_device->WriteByte(static_cast<char>(m_input->GetValue()));
    return true;
}

void CSerialOutputImpl::OnDone()
{
    // A device whose Open failed still counts this block among its users.
    if (m_device)
        m_device->Close(&m_lineWatch);
    m_device = nullptr;
    m_input = nullptr;
}

}  // namespace Qev::system
