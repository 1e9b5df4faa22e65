#include "catalogs/base/midi/extract_timecode.h"

namespace Qev {

using namespace base;

namespace {
constexpr const char* kInput = "midi";
constexpr const char* kOutput = "timeocde";
constexpr std::uint8_t kQuarterFrame = 0xF1;
constexpr std::int64_t kMicrosecondsPerHour = 3'600'000'000;
constexpr std::int64_t kMicrosecondsPerMinute = 60'000'000;
constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;
constexpr TIME kTicksPerMicrosecond = 10;
}  // namespace

CExtractMidiTimecode::CExtractMidiTimecode(const OBJECT_CREATIONCTX* context) : CBaseBlock(context)
{
    ActivateOn({kInput});
}

void CExtractMidiTimecode::InitSignature()
{
    RegisterInput(pin_info(kInput)
                      .name("Midi Stream")
                      .description("The midi stream from which to extract and decode the MTC (Midi Timecode) messages")
                      .midi_type());
    RegisterKernelOutput(
        pin_info(kOutput).name("Timecode").description("The timecode extracted (and decoded) from the midi stream"),
        "time");
}

void CExtractMidiTimecode::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
}

void CExtractMidiTimecode::Clear()
{
    for (std::uint8_t& field : m_fields)
        field = 0;
}

bool CExtractMidiTimecode::OnInit()
{
    return Guarded(
        [&] {
            m_input = GetInputDatatype<IMIDI>(kInput);
            m_output = GetOutputDatatype<ITime>(kOutput);
            m_next = 0;
            m_nextBackward = 7;
            Clear();
            return true;
        },
        false);
}

bool CExtractMidiTimecode::OnExecute()
{
    return Guarded(
        [&] {
            const std::uint8_t* bytes = m_input ? m_input->GetMessageBytes() : nullptr;
            if (!bytes || bytes[0] != kQuarterFrame)
                return true;
            const std::uint8_t piece = (bytes[1] >> 4) & 7;
            std::uint8_t nibble = bytes[1] & 0x0F;
            const std::uint8_t expected = m_next;
            if (piece == m_next) {
                m_next = (m_next + 1) & 7;
                m_nextBackward = 7;
            } else if (piece == m_nextBackward) {
                --m_nextBackward;
                m_next = 0;
            } else {
                NotifyDebug("unexpected mtc message, resynching -- status: 0x%X; byte1: 0x%X; byte2: 0x%X\n",
                            unsigned{bytes[0]}, unsigned{bytes[1]}, unsigned{bytes[2]});
                m_next = 0;
                m_nextBackward = 7;
                Clear();
                return true;
            }
            std::uint8_t& field = m_fields[piece >> 1];
            if (piece % 2 == 0) {
                field |= nibble;
            } else {
                if (piece == 7) {
                    m_rate = (nibble >> 1) & 3;
                    nibble &= 1;
                }
                field |= static_cast<std::uint8_t>(nibble << 4);
            }
            if (expected == 7) {
                const std::int64_t microseconds = m_fields[3] * kMicrosecondsPerHour +
                                                  m_fields[2] * kMicrosecondsPerMinute +
                                                  m_fields[1] * kMicrosecondsPerSecond +
                                                  (m_fields[0] + 2) * kFrameMicroseconds[m_rate];
                m_output->SetValue(microseconds * kTicksPerMicrosecond);
                Stamp(m_output);
                Clear();
            }
            return true;
        },
        true);
}

void CExtractMidiTimecode::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
