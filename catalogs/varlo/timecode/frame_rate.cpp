#include "catalogs/varlo/timecode/frame_rate.h"

#include <cmath>

namespace Qev::varlo {

namespace {
constexpr double kTicksPerSecond = 10'000'000.0;
// 2^63, the first double past TIME.
constexpr double kTimeLimit = 9223372036854775808.0;
constexpr const char* kFrameRateID = "frame_rate";
constexpr const char* kCustomRateID = "custom_frame_rate";
constexpr const char* kSamplingRateID = "subframe_sampling_rate";
}  // namespace

TIME FrameDuration(std::int32_t choice, double customRate)
{
    double rate = 0;
    switch (choice) {
    case kCustomFrameRate:
        if (customRate < 0)
            return TIME_UNKNOWN;
        if (!(customRate > 0))
            return TIME_INFINITE;
        rate = customRate;
        break;
    case kFilmFrameRate: rate = 24; break;
    case kNtscFrameRate:
    case kAtsc30FrameRate: rate = 30; break;
    case kPalFrameRate: rate = 25; break;
    default: return TIME_INFINITE;
    }
    const double ticks = std::trunc(kTicksPerSecond / rate);
    return ticks < kTimeLimit ? static_cast<TIME>(ticks) : TIME_INFINITE;
}

TIME SubframeDuration(std::int32_t samplingRate)
{
    return samplingRate >= 1 ? static_cast<TIME>(kTicksPerSecond) / samplingRate : 0;
}

void CTimecodeBlock::BindTimecodeParameters(bool samplingRate)
{
    m_frameRate = GetParameterDatatype<IInt>(kFrameRateID);
    m_customRate = GetParameterDatatype<IDouble>(kCustomRateID);
    m_samplingRate = samplingRate ? GetParameterDatatype<IInt>(kSamplingRateID) : nullptr;
}

void CTimecodeBlock::ReleaseTimecodeParameters()
{
    m_frameRate = nullptr;
    m_customRate = nullptr;
    m_samplingRate = nullptr;
}

bool CTimecodeBlock::CheckSubframeSamplingRate(bool divides)
{
    const std::int32_t rate = m_samplingRate->GetValue();
    if (rate >= 1 && (!divides || SubframeDuration(rate) > 0))
        return true;
    NotifyError("Invalid sampling rate %d: must be greater than or equal to 0\n", rate);
    return false;
}

void CTimecodeBlock::DeclareFrameRateParameter(std::int32_t value)
{
    pin_info info(kFrameRateID);
    info.name("TimeCode Framerate")
        .description("The framerate of the SMPTE timecode, i.e., how many timecode words are available in a second. "
                     "If Custom is selected a custom value can be specified in the Custom Framerate parameter, "
                     "otherwise one standard value can be selected");
    info.combo({"Custom", "ATSC24/film (24fps)", "NSTC (29.97fps)", "PAL (25fps)", "ATSC30 (30fps)"}, true, true);
    m_frameRate = RegisterIntParameter(info, value);
}

void CTimecodeBlock::DeclareCustomFrameRateParameter(double value)
{
    pin_info info(kCustomRateID);
    info.name("Custom Framerate")
        .description("The custom framerate of the SMPTE timecode; this parameter is used only when TimeCode "
                     "Framerate is set to Custom");
    info.double_domain(true).lower_bound(0.0, true);
    m_customRate = RegisterDoubleParameter(info, value);
}

void CTimecodeBlock::DeclareSubframeSamplingRateParameter(std::int32_t value)
{
    pin_info info(kSamplingRateID);
    info.name("Sampling rate")
        .description("The sampling rate of the data in the source system. Since the SMPTE is expressed also using "
                     "frames and subframes, the sampling rate of the date is required to correctly interpret the "
                     "frame and subframe fields.");
    info.int_domain(true).lower_bound(1, true).upper_bound(kMaxSubframeSamplingRate, true);
    m_samplingRate = RegisterIntParameter(info, value);
}

}  // namespace Qev::varlo
