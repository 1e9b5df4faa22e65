#include "catalogs/system/blocks/midi_output.h"

#include <string>

#include "catalogs/system/devices/device_backends.h"
#include "catalogs/system/system_messages.h"

namespace Qev::system {

namespace {

constexpr const char* kInput = "input";

constexpr CMidiBlockBase::ParameterTexts kTexts = {IDS_MIDI_OUTPUT_DEVICE_NAME, IDS_MIDI_OUTPUT_DEVICE_DESCRIPTION,
                                                   IDS_MIDI_OUTPUT_MODE_NAME, IDS_MIDI_OUTPUT_MODE_DESCRIPTION};

}  // namespace

CMidiOutputImpl::CMidiOutputImpl(const OBJECT_CREATIONCTX* context) : CMidiBlockBase(context, kTexts)
{
    ActivateOn({kInput});
}

void CMidiOutputImpl::DeclareInput()
{
    RegisterInput(pin_info(kInput)
                      .name(IDS_MIDI_OUTPUT_INPUT_NAME)
                      .description(IDS_MIDI_OUTPUT_INPUT_DESCRIPTION)
                      .type_catalog_id("base")
                      .type_class_id(MidiClass())
                      .required(true));
}

void CMidiOutputImpl::InitSignature()
{
    RegisterMidiParameters();
    DeclareInput();
}

void CMidiOutputImpl::CheckSignature()
{
    CheckMidiParameters();
    GetInputSignature(kInput);
}

void CMidiOutputImpl::OnChangedParameter(const std::string&)
{
    Reporting([&] {
        ReadMode();
        DeclareInput();
        FireSignatureChanged();
        return true;
    });
}

bool CMidiOutputImpl::OnInit()
{
    return Reporting([&] {
        m_device = FindDevice<IMidiOutDevice>(device_classes::kMidiOut);
        if (ReadMode()) {
            m_buffer = GetInputDatatype<IMIDIBUFFER>(kInput);
            m_midi = nullptr;
        } else {
            m_midi = GetInputDatatype<IMIDI>(kInput);
            m_buffer = nullptr;
        }
        m_device->OpenDevice();
        return true;
    });
}

bool CMidiOutputImpl::OnExecute()
{
    return Reporting(
        [&] {
            if (!m_buffer) {
                Send(*m_midi->GetMessagePtr());
                return true;
            }
            const std::int32_t count = m_buffer->GetCount();
            for (std::int32_t index = 0; index < count; ++index)
                Send(m_buffer->GetAt(index)->message);
            return true;
        },
        true);
}

void CMidiOutputImpl::Send(std::uint32_t message)
{
    std::string error;
    const std::uint32_t result = m_device->SendShortMessage(message, error);
    if (result == kMidiSent)
        return;
    if (result == kMidiNotReady)
        NotifyError("Midi Output: too fast, channel busy. Data loss!\n");
    else
        NotifyError("Midi Out: %s\n", error.c_str());
}

void CMidiOutputImpl::OnDone()
{
    // A device whose opening failed still counts this block among its users.
    if (m_device)
        m_device->CloseDevice();
    m_device = nullptr;
    m_buffer = nullptr;
}

}  // namespace Qev::system
