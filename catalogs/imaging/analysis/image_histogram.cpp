#include "catalogs/imaging/analysis/image_histogram.h"

#include <algorithm>
#include <array>

#include "common/primitives/arith.h"
#include "common/primitives/copy.h"
#include "common/primitives/signal.h"
#include "qev/IInitInfos.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input";
constexpr const char* kHistogramID = "output_hist";
constexpr const char* kHistogramLevelsID = "output_hist_levels";
constexpr const char* kNumBinsID = "num_bins";
constexpr const char* kLowerLevelID = "lower_level";
constexpr const char* kUpperLevelID = "upper_level";
constexpr const char* kLevelsID = "levels";
constexpr const char* kIgnoreAlphaID = "ingore_alpha";
constexpr const char* kNormalizedID = "normalized";
constexpr const char* kAccumulateID = "accumulate";
constexpr const char* kClearID = "clear";

constexpr int kInvalidPixelModel = 1621;
constexpr int kTooFewBins = 8012;
constexpr int kLevelsShape = 8013;
constexpr int kNoPixels = 8024;

// The image datatype has at most four channels.
constexpr std::size_t kMaxChannels = 4;

IMatrix<double>& Cells(IDatatype* matrix) { return *interface_cast<IMatrix<double>>(matrix); }

// The bin counts of a region of T samples in layout L.
template <class T, prim::Ch L>
prim::Status CountIn(const void* data, std::int32_t step, const ROI_2D_INT& roi, std::int32_t* const counts[],
                     const prim::HistLevel<T>* levels, const int levelCounts[])
{
    std::array<const prim::HistLevel<T>*, kMaxChannels> perChannel{};
    perChannel.fill(levels);
    return prim::histogram_range<T, L>({static_cast<const T*>(data), step}, {roi.width, roi.height}, counts,
                                       perChannel.data(), levelCounts);
}

template <class T>
prim::Status CountIn(std::int32_t channels, bool alphaLast, const void* data, std::int32_t step,
                     const ROI_2D_INT& roi, std::int32_t* const counts[], const prim::HistLevel<T>* levels,
                     const int levelCounts[])
{
    switch (channels) {
    case 1:
        return CountIn<T, prim::C1>(data, step, roi, counts, levels, levelCounts);
    case 3:
        return alphaLast ? CountIn<T, prim::AC4>(data, step, roi, counts, levels, levelCounts)
                         : CountIn<T, prim::C3>(data, step, roi, counts, levels, levelCounts);
    default:
        return CountIn<T, prim::C4>(data, step, roi, counts, levels, levelCounts);
    }
}

}  // namespace

CImageHistogram::CImageHistogram(const OBJECT_CREATIONCTX* context) : CImagingBlock(context) { ActivateOn({kInputID}); }

void CImageHistogram::InitSignature()
{
    pin_info bins(kNumBinsID);
    bins.name(8014).description(8015).run_time(false);
    bins.int_domain(true).lower_bound(kFewestBins, true).upper_bound(kMostBins, true);
    bins.bounds(BOUNDED_COUNT, kMostBins);
    m_numBins = RegisterIntParameter(bins, kDefaultBins);
    m_lowerLevel = RegisterDoubleParameter(pin_info(kLowerLevelID).name(8016).description(8017).run_time(false),
                                           kDefaultLowerLevel);
    m_upperLevel = RegisterDoubleParameter(pin_info(kUpperLevelID).name(8018).description(8019).run_time(false),
                                           kDefaultUpperLevel);
    const counted<IDoubleMatrixInitInfo> shape = NewInitInfo<IDoubleMatrixInitInfo>("kernel", "double-matrix");
    shape->rows = 1;
    shape->columns = kDefaultBins + 1;
    RegisterParameter(pin_info(kLevelsID)
                          .name(8020)
                          .description(8021)
                          .double_matrix_type()
                          .init_info(shape.get())
                          .design_time_init_info(false));
    m_levels = GetParameterDatatype<IDoubleMatrix>(kLevelsID);
    m_ignoreAlpha = RegisterBoolParameter(pin_info(kIgnoreAlphaID).name(8022).description(8023).run_time(false),
                                          kDefaultIgnoreAlpha);
    m_normalized = RegisterBoolParameter(
        pin_info(kNormalizedID)
            .name("Normalized")
            .description("When false every bin contains the number of pixels that falls in the corresponding bin "
                         "interval, when true the same number is divided by the total number of pixels in the image"),
        kDefaultNormalized);
    m_accumulate = RegisterBoolParameter(
        pin_info(kAccumulateID)
            .name("Accumulate")
            .description("When false the output histogram is calculated on the very last input image, when true the "
                         "histogram is calculated on all the input images from the last 'Clear' command to the last "
                         "image"),
        kDefaultAccumulate);
    RegisterParameter(pin_info(kClearID)
                          .name("Clear")
                          .description("Clear the accumulated histograms when in 'Accumulate' mode")
                          .trigger_type());
    RegisterInput(kInputID, 8000, 8001, "base", "image");
    RegisterOutput(kHistogramID, 8002, 8003, "kernel", "double-matrix");
    RegisterOutput(kHistogramLevelsID, 8004, 8005, "kernel", "double-matrix");
    ComputeEvenLevels(false);
}

void CImageHistogram::BindParameters()
{
    m_numBins = GetParameterDatatype<IInt>(kNumBinsID);
    m_lowerLevel = GetParameterDatatype<IDouble>(kLowerLevelID);
    m_upperLevel = GetParameterDatatype<IDouble>(kUpperLevelID);
    m_levels = GetParameterDatatype<IDoubleMatrix>(kLevelsID);
    m_ignoreAlpha = GetParameterDatatype<IBool>(kIgnoreAlphaID);
    m_normalized = GetParameterDatatype<IBool>(kNormalizedID);
    m_accumulate = GetParameterDatatype<IBool>(kAccumulateID);
}

void CImageHistogram::CheckSignature()
{
    BindParameters();
    GetParameterDatatype<ITrigger>(kClearID);
    GetInputSignature(kInputID);
    GetOutputSignature(kHistogramID);
    GetOutputSignature(kHistogramLevelsID);
}

void CImageHistogram::DoneSignature()
{
    m_numBins = nullptr;
    m_lowerLevel = m_upperLevel = nullptr;
    m_levels = nullptr;
    m_ignoreAlpha = m_normalized = m_accumulate = nullptr;
}

void CImageHistogram::ComputeEvenLevels(bool resize)
{
    const std::int32_t bins = m_numBins->GetValue();
    if (resize) {
        const counted<IDoubleMatrixInitInfo> shape = NewInitInfo<IDoubleMatrixInitInfo>("kernel", "double-matrix");
        shape->rows = 1;
        shape->columns = bins + 1;
        m_levels->Done();
        m_levels->Init(shape.get());
        FireSignatureChanged();
    }
    IMatrix<double>& levels = Cells(m_levels);
    const double lower = m_lowerLevel->GetValue();
    const double step = (m_upperLevel->GetValue() - lower) / bins;
    const std::int32_t count = std::min<std::int32_t>(bins + 1, levels.GetRows() * levels.GetCols());
    double* data = levels.GetData();
    for (std::int32_t i = 0; i < count; ++i)
        data[i] = i * step + lower;
    NotifyParameterValueChanged(kLevelsID, m_levels);
}

bool CImageHistogram::OnChangingParameter(const std::string& id, IDatatype* value)
{
    if (id != kNumBinsID || interface_cast<IInt>(value)->GetValue() <= kMostBins)
        return true;
    NotifyError("%s.", limits::PastLimitText("The number of bins", interface_cast<IInt>(value)->GetValue(), kMostBins)
                           .c_str());
    return false;
}

void CImageHistogram::OnChangedParameter(const std::string& id)
{
    if (id == kNumBinsID)
        ComputeEvenLevels(true);
    else if (id == kLowerLevelID || id == kUpperLevelID)
        ComputeEvenLevels(false);
    else if (id == kLevelsID && IsRunning() && HasRun())
        CopyLevelsIntoRun();
    else if ((id == kAccumulateID || id == kClearID) && IsRunning() && HasRun())
        ClearAccumulation();
}

bool CImageHistogram::CopyLevelsIntoRun()
{
    const IMatrix<double>& levels = Cells(m_levels);
    const int count = m_bins + 1;
    if (levels.GetRows() * levels.GetCols() != count)
        return false;
    if (m_pixelModel == PIXEL_MODEL_8U)
        prim::vconvert<prim::f64, prim::s32>(levels.GetData(), m_intLevels.data(), count, 0, prim::Round::NearEven);
    else
        prim::vconvert<prim::f64, prim::f32>(levels.GetData(), m_floatLevels.data(), count);
    return true;
}

void CImageHistogram::ClearAccumulation()
{
    for (std::vector<double>& row : m_accumulated)
        prim::vzero<prim::f64>(row.data(), m_bins);
    m_total = 0.0;
}

bool CImageHistogram::OnInit()
{
    try {
        m_bins = m_numBins->GetValue();
        if (m_bins < kFewestBins) {
            NotifyError(kTooFewBins);
            return false;
        }
        if (m_bins > kMostBins) {
            NotifyError("%s.", limits::PastLimitText("The number of bins", m_bins, kMostBins).c_str());
            return false;
        }
        m_input = GetInputDatatype<IImage>(kInputID);
        m_inputRoi = interface_cast<IImageRoi>(m_input);
        m_colorModel = m_input->GetColorModel();
        m_channels = m_input->GetChannelCount();
        if (m_ignoreAlpha->GetValue() && IsColorModelAlphaLast(m_colorModel))
            --m_channels;
        m_pixelModel = m_input->GetPixelModel();
        if (m_pixelModel != PIXEL_MODEL_8U && m_pixelModel != PIXEL_MODEL_32F) {
            NotifyError(kInvalidPixelModel);
            return false;
        }
        m_counts.assign(std::size_t(m_channels), std::vector<std::int32_t>(std::size_t(m_bins)));
        m_accumulated.assign(std::size_t(m_channels), std::vector<double>(std::size_t(m_bins)));
        m_converted.assign(std::size_t(m_bins), 0.0);
        m_intLevels.assign(std::size_t(m_bins) + 1, 0);
        m_floatLevels.assign(std::size_t(m_bins) + 1, 0.0f);
        m_levelCounts.assign(kMaxChannels, m_bins + 1);

        const counted<IDoubleMatrixInitInfo> shape = NewInitInfo<IDoubleMatrixInitInfo>("kernel", "double-matrix");
        m_output = GetOutputDatatype<IDoubleMatrix>(kHistogramID);
        shape->rows = m_channels;
        shape->columns = m_bins;
        m_output->Init(shape.get());
        IDoubleMatrix* levelsOutput = GetOutputDatatype<IDoubleMatrix>(kHistogramLevelsID);
        shape->rows = 1;
        shape->columns = m_bins + 1;
        levelsOutput->Init(shape.get());

        if (!CopyLevelsIntoRun()) {
            NotifyError(kLevelsShape);
            OnDone();
            return false;
        }
        ClearAccumulation();
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        OnDone();
        return false;
    }
}

bool CImageHistogram::Count(const ROI_2D_INT& roi)
{
    std::array<std::int32_t*, kMaxChannels> counts{};
    for (std::size_t c = 0; c < m_counts.size(); ++c)
        counts[c] = m_counts[c].data();
    if (roi.width <= 0 || roi.height <= 0) {
        for (std::vector<std::int32_t>& row : m_counts)
            std::fill(row.begin(), row.end(), 0);
        return true;
    }
    const bool alphaLast = IsColorModelAlphaLast(m_colorModel);
    const void* data = m_input->GetRoiData();
    const std::int32_t step = m_input->GetStep();
    const prim::Status status =
        m_pixelModel == PIXEL_MODEL_8U
            ? CountIn<prim::u8>(m_channels, alphaLast, data, step, roi, counts.data(), m_intLevels.data(),
                                m_levelCounts.data())
            : CountIn<prim::f32>(m_channels, alphaLast, data, step, roi, counts.data(), m_floatLevels.data(),
                                 m_levelCounts.data());
    return prim::ok(status);
}

bool CImageHistogram::OnExecute()
{
    try {
        if (m_input->GetColorModel() != m_colorModel || m_input->GetPixelModel() != m_pixelModel) {
            NotifyWarning("The frame's color model or pixel model is not the one of the first frame: its histogram "
                          "is not computed\n");
            return true;
        }
        if (m_input->IsSubsampled()) {
            NotifyWarning("The histogram of a subsampled image (YUYV, UYVY, I420, YV12) is not computed\n");
            return true;
        }
        ROI_2D_INT roi{};
        m_inputRoi->GetRoi(&roi);
        if (!Count(roi))
            throw CLogicExceptionImpl("The histogram of the image could not be computed\n");

        IMatrix<double>& histogram = Cells(m_output);
        const double pixels = roi.width > 0 && roi.height > 0 ? double(roi.width) * double(roi.height) : 0.0;
        if (m_accumulate->GetValue()) {
            m_total += pixels;
            for (std::size_t c = 0; c < m_counts.size(); ++c) {
                prim::vconvert<prim::s32, prim::f64>(m_counts[c].data(), m_converted.data(), m_bins);
                prim::vadd<prim::f64>(m_accumulated[c].data(), m_converted.data(), m_accumulated[c].data(), m_bins);
            }
            if (m_normalized->GetValue() && !(m_total > 0.0)) {
                NotifyWarning("%s", LoadResourceString(kNoPixels).c_str());
                return true;
            }
            for (std::size_t c = 0; c < m_counts.size(); ++c) {
                double* row = histogram.GetRowData(std::int32_t(c));
                if (m_normalized->GetValue())
                    prim::vdiv_c<prim::f64>(m_accumulated[c].data(), m_total, row, m_bins);
                else
                    prim::vcopy<prim::f64>(m_accumulated[c].data(), row, m_bins);
            }
        } else {
            for (std::size_t c = 0; c < m_counts.size(); ++c) {
                double* row = histogram.GetRowData(std::int32_t(c));
                prim::vconvert<prim::s32, prim::f64>(m_counts[c].data(), row, m_bins);
                if (m_normalized->GetValue() && pixels > 0.0)
                    prim::vdiv_c<prim::f64>(row, pixels, row, m_bins);
            }
        }
        Stamp(m_output);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CImageHistogram::OnDone()
{
    m_input = nullptr;
    m_inputRoi = nullptr;
    m_output = nullptr;
    m_counts.clear();
    m_accumulated.clear();
    m_converted.clear();
    m_intLevels.clear();
    m_floatLevels.clear();
    m_levelCounts.clear();
    m_total = 0.0;
}

}  // namespace Qev
