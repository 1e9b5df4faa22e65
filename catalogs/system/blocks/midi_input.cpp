#include "catalogs/system/blocks/midi_input.h"

#include "catalogs/system/devices/device_backends.h"
#include "catalogs/system/system_messages.h"

namespace Qev::system {

namespace {

constexpr const char* kOutput = "output";
constexpr const char* kSystemOutput = "output_system";
constexpr const char* kSystemText = "System Exclusive Messages";

constexpr CMidiBlockBase::ParameterTexts kTexts = {IDS_MIDI_INPUT_DEVICE_NAME, IDS_MIDI_INPUT_DEVICE_DESCRIPTION,
                                                   IDS_MIDI_INPUT_MODE_NAME, IDS_MIDI_INPUT_MODE_DESCRIPTION};

}  // namespace

CMidiInputImpl::CMidiInputImpl(const OBJECT_CREATIONCTX* context) : CMidiBlockBase(context, kTexts)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

void CMidiInputImpl::DeclareOutput()
{
    RegisterOutput(pin_info(kOutput)
                       .name(IDS_MIDI_INPUT_OUTPUT_NAME)
                       .description(IDS_MIDI_INPUT_OUTPUT_DESCRIPTION)
                       .type_catalog_id("base")
                       .type_class_id(MidiClass()));
}

void CMidiInputImpl::InitSignature()
{
    RegisterMidiParameters();
    DeclareOutput();
    RegisterKernelOutput(pin_info(kSystemOutput).name(kSystemText).description(kSystemText), "byte");
}

void CMidiInputImpl::CheckSignature()
{
    CheckMidiParameters();
    GetOutputSignature(kOutput);
    GetOutputSignature(kSystemOutput);
}

void CMidiInputImpl::OnChangedParameter(const std::string&)
{
    Reporting([&] {
        ReadMode();
        DeclareOutput();
        FireSignatureChanged();
        return true;
    });
}

bool CMidiInputImpl::OnInit()
{
    return Reporting([&] {
        m_device = FindDevice<IMidiInDevice>(device_classes::kMidiIn);
        if (ReadMode()) {
            m_buffer = GetOutputDatatype<IMIDIBUFFER>(kOutput);
            m_midi = nullptr;
        } else {
            m_midi = GetOutputDatatype<IMIDI>(kOutput);
            m_buffer = nullptr;
        }
        m_system = GetOutputDatatype<IByte>(kSystemOutput);
        m_device->Open(&m_callback);
        return true;
    });
}

bool CMidiInputImpl::OnExecute()
{
    return Reporting(
        [&] {
            if (BufferMode())
                ExecuteBuffer();
            else
                ExecuteSingle();
            return true;
        },
        true);
}

void CMidiInputImpl::ExecuteBuffer()
{
    m_buffer->Clear();
    for (;;) {
        std::pair<std::uint32_t, std::uint32_t> entry;
        {
            std::lock_guard guard(m_messagesLock);
            if (m_messages.empty())
                break;
            entry = m_messages.front();
            m_messages.pop_front();
        }
        m_buffer->Add(entry.first, static_cast<std::int32_t>(entry.second));
    }
    m_buffer->SetCreationTime(GetClock()->GetTime());
}

void CMidiInputImpl::ExecuteSingle()
{
    bool hasMessage = false;
    bool hasByte = false;
    bool more = false;
    std::uint32_t message = 0;
    std::uint8_t byte = 0;
    {
        std::lock_guard guard(m_messagesLock);
        if (!m_messages.empty()) {
            hasMessage = true;
            message = m_messages.front().first;
            m_messages.pop_front();
        }
        more = !m_messages.empty();
    }
    {
        std::lock_guard guard(m_bytesLock);
        if (!m_bytes.empty()) {
            hasByte = true;
            byte = m_bytes.front();
            m_bytes.pop_front();
        }
        more = more || !m_bytes.empty();
    }
    if (hasMessage) {
        m_midi->SetMessage(message);
        m_midi->SetCreationTime(GetClock()->GetTime());
    }
    if (hasByte) {
        m_system->SetValue(byte);
        m_system->SetCreationTime(GetClock()->GetTime());
    }
    // One message and one byte per activation: the rest gets activations of its own.
    if (more)
        RequestActivation();
}

void CMidiInputImpl::OnDone()
{
    // A device whose opening failed still counts this block among its users.
    if (m_device)
        m_device->Close(&m_callback);
    m_device = nullptr;
    m_buffer = nullptr;
}

void CMidiInputImpl::CCallback::OnShortMessage(std::uint32_t message, std::uint32_t timeStamp)
{
    {
        std::lock_guard guard(m_block.m_messagesLock);
        m_block.m_messages.emplace_back(message, timeStamp);
    }
    m_block.RequestActivation();
}

void CMidiInputImpl::CCallback::OnLongMessage(const std::uint8_t* data, std::uint32_t count)
{
    {
        std::lock_guard guard(m_block.m_bytesLock);
        m_block.m_bytes.insert(m_block.m_bytes.end(), data, data + count);
    }
    m_block.RequestActivation();
}

}  // namespace Qev::system
