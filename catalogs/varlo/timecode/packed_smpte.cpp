#include "catalogs/varlo/timecode/packed_smpte.h"

namespace Qev {

using namespace varlo;

namespace {

constexpr const char* kInput = "input";
constexpr const char* kOutput = "output";
constexpr std::int32_t kDefaultFrameRate = kPalFrameRate;
constexpr double kDefaultCustomRate = 25.0;
constexpr std::int32_t kDefaultSamplingRate = 100;

constexpr TIME kTicksPerSecond = 10'000'000;
constexpr TIME kTicksPerMinute = 60 * kTicksPerSecond;
constexpr TIME kTicksPerHour = 60 * kTicksPerMinute;

}  // namespace

TIME varlo::DecodePackedSmpte(std::uint32_t packed, TIME frameLength, TIME subframeLength)
{
    const std::uint64_t hours = packed & 0x1F;
    const std::uint64_t minutes = (packed >> 5) & 0x3F;
    const std::uint64_t seconds = (packed >> 11) & 0x3F;
    const std::uint64_t frame = (packed >> 17) & 0x1F;
    const std::uint64_t subframe = (packed >> 22) & 0x1FF;
    const std::uint64_t ticks = (hours * 3600 + minutes * 60 + seconds) * kTicksPerSecond +
                                frame * static_cast<std::uint64_t>(frameLength) +
                                subframe * static_cast<std::uint64_t>(subframeLength);
    return static_cast<TIME>(ticks);
}

std::uint32_t varlo::EncodePackedSmpte(TIME time, TIME frameLength, TIME subframeLength)
{
    const TIME hours = time / kTicksPerHour;
    TIME rest = time - hours * kTicksPerHour;
    const TIME minutes = rest / kTicksPerMinute;
    rest -= minutes * kTicksPerMinute;
    const TIME seconds = rest / kTicksPerSecond;
    rest -= seconds * kTicksPerSecond;
    const TIME frame = frameLength != 0 ? rest / frameLength : 0;
    rest -= frame * frameLength;
    const TIME subframe = rest / subframeLength;
    // Each field keeps its low bits, a negative one as its two's complement.
    const auto bits = [](TIME field, std::uint32_t mask, int shift) {
        return (static_cast<std::uint32_t>(static_cast<std::int32_t>(field)) & mask) << shift;
    };
    return bits(hours, 0x1F, 0) | bits(minutes, 0x3F, 5) | bits(seconds, 0x3F, 11) | bits(frame, 0x1F, 17) |
           bits(subframe, 0x1FF, 22) | 0x80000000u;
}

CPackedSmpteBlock::CPackedSmpteBlock(const OBJECT_CREATIONCTX* context) : CTimecodeBlock(context)
{
    ActivateOn({kInput});
}

void CPackedSmpteBlock::InitSignature()
{
    DeclarePins();
    DeclareFrameRateParameter(kDefaultFrameRate);
    DeclareCustomFrameRateParameter(kDefaultCustomRate);
    DeclareSubframeSamplingRateParameter(kDefaultSamplingRate);
}

void CPackedSmpteBlock::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
    BindTimecodeParameters(true);
}

void CPackedSmpteBlock::DoneSignature() { ReleaseTimecodeParameters(); }

void CQualisysSMPTEDecoder::DeclarePins()
{
    RegisterKernelInput(pin_info(kInput).name("Encoded SMPTE timecode")
                            .description("The encoded SMPTE timecode as provided by the Qualisys RT protocolo. "
                                         "Usually obtained by means of the OSC block")
                            .required(true),
                        "int");
    RegisterKernelOutput(pin_info(kOutput).name("Decoded timecode").description("The decoded timecode"), "time");
}

bool CQualisysSMPTEDecoder::OnInit()
{
    m_input = GetInputDatatype<IInt>(kInput);
    m_output = GetOutputDatatype<ITime>(kOutput);
    return true;
}

bool CQualisysSMPTEDecoder::OnExecute()
{
    if (!CheckSubframeSamplingRate(false))
        return false;
    const std::int32_t packed = m_input->GetValue();
    if (packed == 0)
        return true;
    m_output->SetValue(DecodePackedSmpte(static_cast<std::uint32_t>(packed), FrameLength(), SubframeLength()));
    m_output->SetCreationTime(m_input->GetCreationTime());
    return true;
}

void CQualisysSMPTEDecoder::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

void CQualisysSMPTEEncoder::DeclarePins()
{
    RegisterKernelInput(pin_info(kInput).name("Timecode")
                            .description("Timecode to be encoded to a packed SMPTE integer")
                            .required(true),
                        "time");
    RegisterKernelOutput(pin_info(kOutput).name("Encoded timecode").description("The encoded timecode"), "int");
}

bool CQualisysSMPTEEncoder::OnInit()
{
    m_input = GetInputDatatype<ITime>(kInput);
    m_output = GetOutputDatatype<IInt>(kOutput);
    return true;
}

bool CQualisysSMPTEEncoder::OnExecute()
{
    if (!CheckSubframeSamplingRate(true))
        return false;
    const std::uint32_t packed = EncodePackedSmpte(m_input->GetValue(), FrameLength(), SubframeLength());
    m_output->SetValue(static_cast<std::int32_t>(packed));
    m_output->SetCreationTime(m_input->GetCreationTime());
    return true;
}

void CQualisysSMPTEEncoder::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
