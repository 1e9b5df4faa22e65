#include "catalogs/imaging/measures/image_statistics.h"

#include <algorithm>

namespace Qev {

namespace {

constexpr const char* kInputID = "input_video_stream";
constexpr const char* kIndexID = "index";

// A switch and its texts' string ids, in the order of EFlag.
struct FlagPin {
    const char* id;
    int name, description;
};
constexpr FlagPin kFlagPins[] = {
    {"compute_min", 1416, 1417},    {"compute_max", 1418, 1419},    {"compute_mean", 1420, 1421},
    {"compute_stddev", 1422, 1423}, {"compute_sum", 1424, 1425},    {"compute_minidx", 1426, 1427},
    {"compute_maxidx", 1428, 1429},
};
struct OutputPin {
    const char* id;
    int name, description;
};
// The double outputs in the order of EValue, then the two positions.
constexpr OutputPin kValuePins[] = {
    {"output_min", 1430, 1431},    {"output_max", 1432, 1433}, {"output_mean", 1434, 1435},
    {"output_stddev", 1436, 1437}, {"output_sum", 1438, 1439},
};
constexpr OutputPin kMinPositionPin = {"output_minidx", 1440, 1441};
constexpr OutputPin kMaxPositionPin = {"output_maxidx", 1442, 1443};

}  // namespace

CImageStatisticsImpl::CImageStatisticsImpl(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kInputID});
}

void CImageStatisticsImpl::InitSignature()
{
    RegisterInput(kInputID, 1412, 1413, "base", "image");
    pin_info index(kIndexID);
    index.name(1414).description(1415);
    index.int_domain(true).lower_bound(0, true).upper_bound(kHighestIndex, true);
    m_index = RegisterIntParameter(index, kDefaultIndex);
    for (std::size_t flag = 0; flag < kFlags; ++flag)
        m_flags[flag] = RegisterBoolParameter(
            pin_info(kFlagPins[flag].id).name(kFlagPins[flag].name).description(kFlagPins[flag].description),
            kDefaultCompute);
    for (const OutputPin& pin : kValuePins)
        RegisterOutput(pin.id, pin.name, pin.description, "kernel", "double");
    for (const OutputPin& pin : {kMinPositionPin, kMaxPositionPin})
        RegisterOutput(pin.id, pin.name, pin.description, "base", "point_2d_int");
}

void CImageStatisticsImpl::BindParameters()
{
    m_index = GetParameterDatatype<IInt>(kIndexID);
    for (std::size_t flag = 0; flag < kFlags; ++flag)
        m_flags[flag] = GetParameterDatatype<IBool>(kFlagPins[flag].id);
}

void CImageStatisticsImpl::CheckSignature()
{
    GetInputSignature(kInputID);
    BindParameters();
}

void CImageStatisticsImpl::DoneSignature()
{
    m_index = nullptr;
    m_flags.fill(nullptr);
}

bool CImageStatisticsImpl::OnInit()
{
    try {
        m_input = GetInputDatatype<IImage>(kInputID);
        for (std::size_t value = 0; value < kValues; ++value) {
            m_values[value] = GetOutputDatatype<IDouble>(kValuePins[value].id);
            m_values[value]->Init(nullptr);
        }
        m_minPosition = GetOutputDatatype<IPoint2DInt>(kMinPositionPin.id);
        m_maxPosition = GetOutputDatatype<IPoint2DInt>(kMaxPositionPin.id);
        m_minPosition->Init(nullptr);
        m_maxPosition->Init(nullptr);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CImageStatisticsImpl::Write(EValue output, double value)
{
    m_values[output]->SetValue(value);
    Stamp(m_values[output]);
}

void CImageStatisticsImpl::Write(IPoint2DInt* output, const POINT_2D_INT& position)
{
    output->SetPoint(position.x, position.y);
    Stamp(output);
}

bool CImageStatisticsImpl::OnExecute()
{
    try {
        // The channel count of this frame: a later frame may have more or
        // fewer channels than the first.
        const std::int32_t highest =
            std::clamp<std::int32_t>(m_input->GetChannelCount(), 1, std::int32_t(kMaxChannels)) - 1;
        const std::size_t c = std::size_t(std::max(0, std::min(m_index->GetValue(), highest)));
        double* first = m_first.data();
        double* second = m_second.data();
        // Values and positions of both extremes come from one call when all
        // four are wanted.
        const bool extremesWithPositions = On(kMin) && On(kMax) && On(kMinIdx) && On(kMaxIdx);
        if (extremesWithPositions) {
            m_input->GetMinMaxIndex(first, second, m_minima.data(), m_maxima.data());
            Write(kMinValue, m_first[c]);
            Write(kMaxValue, m_second[c]);
        } else if (On(kMin) && On(kMax)) {
            m_input->GetMinMax(first, second);
            Write(kMinValue, m_first[c]);
            Write(kMaxValue, m_second[c]);
        } else if (On(kMin)) {
            m_input->GetMinMax(first, nullptr);
            Write(kMinValue, m_first[c]);
        } else if (On(kMax)) {
            m_input->GetMinMax(nullptr, first);
            Write(kMaxValue, m_first[c]);
        }
        if (On(kMean) && On(kStdDev)) {
            m_input->GetMeanStdDev(first, second);
            Write(kMeanValue, m_first[c]);
            Write(kStdDevValue, m_second[c]);
        } else if (On(kMean)) {
            m_input->GetMeanStdDev(first, nullptr);
            Write(kMeanValue, m_first[c]);
        } else if (On(kStdDev)) {
            m_input->GetMeanStdDev(nullptr, first);
            Write(kStdDevValue, m_first[c]);
        }
        if (On(kSum)) {
            m_input->GetSum(first);
            Write(kSumValue, m_first[c]);
        }
        if (extremesWithPositions) {
            Write(m_minPosition, m_minima[c]);
            Write(m_maxPosition, m_maxima[c]);
        } else if (On(kMinIdx) && On(kMaxIdx)) {
            m_input->GetMinMaxIndex(nullptr, nullptr, m_minima.data(), m_maxima.data());
            Write(m_minPosition, m_minima[c]);
            Write(m_maxPosition, m_maxima[c]);
        } else if (On(kMinIdx)) {
            m_input->GetMinMaxIndex(nullptr, nullptr, m_minima.data(), nullptr);
            Write(m_minPosition, m_minima[c]);
        } else if (On(kMaxIdx)) {
            m_input->GetMinMaxIndex(nullptr, nullptr, nullptr, m_maxima.data());
            Write(m_maxPosition, m_maxima[c]);
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CImageStatisticsImpl::OnDone()
{
    m_input = nullptr;
    m_values.fill(nullptr);
    m_minPosition = m_maxPosition = nullptr;
}

}  // namespace Qev
