#include "catalogs/imaging/analysis/image_probability_distribution.h"

#include <cmath>
#include <limits>

#include "common/primitives/color.h"
#include "common/primitives/core.h"
#include "common/primitives/signal.h"
#include "qev/IImageInitInfo.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input_image";
constexpr const char* kHistogramID = "input_hist";
constexpr const char* kLevelsID = "input_hist_levels";
constexpr const char* kOutputID = "output_image";
constexpr const char* kTypeID = "histogram_type";

constexpr const char* kLevelsName = "Input histogram levels";
constexpr const char* kLevelsDescription = "Represents the histogram levels used to calculate the given histogram";

constexpr int kInvalidPixelModel = 1621;
constexpr int kLevelsNotIncreasing = 8025;

// The 8-bit table entry of a probability: the low byte of trunc(255 p)
// (0 for what has no integer value).
std::uint8_t EntryOf(double probability)
{
    const double scaled = std::trunc(255.0 * probability);
    if (!(scaled >= double(std::numeric_limits<std::int32_t>::min()) &&
          scaled <= double(std::numeric_limits<std::int32_t>::max())))
        return 0;
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled)) & 0xFFu);
}

bool AdmittedColorModel(std::int32_t model)
{
    return model == COLOR_MODEL_BW || model == COLOR_MODEL_RGB || model == COLOR_MODEL_BGR ||
           model == COLOR_MODEL_YUV || model == COLOR_MODEL_HSV;
}

// One row of bytes through the table of each channel. The tables come as
// arguments: a byte written could otherwise be the memory they are read from.
void MapRow(const std::uint8_t* __restrict s, std::uint8_t* __restrict d, std::size_t width,
            const std::uint8_t* __restrict t0)
{
    for (std::size_t x = 0; x < width; ++x)
        d[x] = t0[s[x]];
}
void MapRow(const std::uint8_t* __restrict s, std::uint8_t* __restrict d, std::size_t width,
            const std::uint8_t* __restrict t0, const std::uint8_t* __restrict t1, const std::uint8_t* __restrict t2)
{
    for (std::size_t x = 0; x < 3 * width; x += 3) {
        d[x] = t0[s[x]];
        d[x + 1] = t1[s[x + 1]];
        d[x + 2] = t2[s[x + 2]];
    }
}

// Pixels of a region of this many rows or more are mapped in bands when the
// primitives run on several threads.
constexpr int kBandRows = 16;

}  // namespace

CImageHistogramDistribution::CImageHistogramDistribution(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kInputID});
}

void CImageHistogramDistribution::RegisterLevelsInput()
{
    RegisterInput(pin_info(kLevelsID).name(kLevelsName).description(kLevelsDescription).double_matrix_type());
}

void CImageHistogramDistribution::InitSignature()
{
    RegisterInput(pin_info(kInputID)
                      .name("Input image")
                      .description("This is the image for which the probability distribution of the given histogram "
                                   "is calculated")
                      .image_type());
    RegisterInput(pin_info(kHistogramID)
                      .name("Input histogram")
                      .description("This is the histogram used to calculate the probability distribution of the "
                                   "given image")
                      .double_matrix_type());
    RegisterLevelsInput();
    RegisterOutput(pin_info(kOutputID)
                       .name("Output image")
                       .description("Output image where the (floating point) probabilities of every single pixel of "
                                    "the imput image are stored")
                       .image_type());
    pin_info type(kTypeID);
    type.name("HistogramType")
        .description("Specify if the input histogram has variable or equal levels histogram.")
        .run_time(false);
    type.combo({"VariableLevels", "EqualLevels"}, true, true);
    m_type = RegisterIntParameter(type, kDefaultHistogramType);
}

void CImageHistogramDistribution::CheckSignature()
{
    GetInputSignature(kInputID);
    GetInputSignature(kHistogramID);
    m_type = GetParameterDatatype<IInt>(kTypeID);
    if (m_type->GetValue() == kVariableLevels)
        GetInputSignature(kLevelsID);
    GetOutputSignature(kOutputID);
}

void CImageHistogramDistribution::OnChangedParameter(const std::string& id)
{
    if (id != kTypeID)
        return;
    const bool hasLevels = Signature().GetInputs()->Contains(kLevelsID);
    if (m_type->GetValue() != kVariableLevels) {
        if (hasLevels)
            RemoveInput(kLevelsID);
    } else if (!hasLevels) {
        RegisterLevelsInput();
    }
    FireSignatureChanged();
}

bool CImageHistogramDistribution::OnInit()
{
    try {
        m_runType = m_type->GetValue();
        m_input = GetInputDatatype<IImage>(kInputID);
        m_inputRoi = interface_cast<IImageRoi>(m_input);
        m_pixelModel = m_input->GetPixelModel();
        if (m_pixelModel != PIXEL_MODEL_8U && m_pixelModel != PIXEL_MODEL_32F) {
            NotifyError(kInvalidPixelModel);
            return false;
        }
        m_colorModel = m_input->GetColorModel();
        if (!AdmittedColorModel(m_colorModel)) {
            NotifyError("%s", "Color model not supported\n");
            return false;
        }
        m_channels = m_input->GetChannelCount();
        m_width = m_input->GetWidth();
        m_height = m_input->GetHeight();
        IDatatype* histogram = GetInputSignature(kHistogramID)->GetDatatype();
        m_histogram = interface_cast<IMatrix<double>>(GetInputDatatype<IDoubleMatrix>(kHistogramID));
        m_histogramInput = histogram;
        m_bins = m_histogram->GetCols();
        m_rows = m_histogram->GetRows();
        if (m_rows != m_channels) {
            NotifyError("%s", "The number of rows of the histogram matrix does not match the number of channels of "
                              "the input image\n");
            return false;
        }
        m_levels = nullptr;
        m_levelsInput = nullptr;
        if (m_runType == kVariableLevels) {
            m_levelsInput = GetInputSignature(kLevelsID)->GetDatatype();
            m_levels = interface_cast<IMatrix<double>>(GetInputDatatype<IDoubleMatrix>(kLevelsID));
            if (m_levels->GetRows() != 1 || m_levels->GetCols() != m_bins + 1) {
                NotifyError("%s", "The histograms level matrix must have 1 row and columns equal to the histogram "
                                  "matrix columns + 1\n");
                return false;
            }
        }
        m_output = GetOutputDatatype<IImage>(kOutputID);
        m_outputRoi = interface_cast<IImageRoi>(m_output);
        const counted<IImageInitInfo> format = CreateImageInitInfo(GetKernelServices());
        format->CopyFrom(m_input->GetInitInfo());
        m_output->Init(format.get());

        m_levelCounts.assign(std::size_t(m_rows), m_bins + 1);
        m_tables.clear();
        m_values.clear();
        m_floatLevels.clear();
        if (m_pixelModel == PIXEL_MODEL_8U) {
            m_tables.assign(std::size_t(m_rows), {});
        } else {
            m_values.assign(std::size_t(m_rows), std::vector<float>(std::size_t(m_bins)));
            m_floatLevels.assign(std::size_t(m_rows), std::vector<float>(std::size_t(m_bins) + 1));
        }
        m_firstRun = true;
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CImageHistogramDistribution::Fits() const
{
    return m_input->GetPixelModel() == m_pixelModel && m_input->GetColorModel() == m_colorModel &&
           m_input->GetWidth() == m_width && m_input->GetHeight() == m_height && m_histogram->GetRows() == m_rows &&
           m_histogram->GetCols() == m_bins &&
           (!m_levels || (m_levels->GetRows() == 1 && m_levels->GetCols() == m_bins + 1));
}

void CImageHistogramDistribution::BuildTables()
{
    const bool first = m_firstRun;
    const bool histogramNew = first || m_histogramInput->GetCreationTime() != m_histogramTime;
    const bool levelsNew = m_levels && (first || m_levelsInput->GetCreationTime() != m_levelsTime);
    m_firstRun = false;
    m_histogramTime = m_histogramInput->GetCreationTime();
    if (m_levelsInput)
        m_levelsTime = m_levelsInput->GetCreationTime();
    if (!histogramNew && !levelsNew)
        return;

    if (m_pixelModel == PIXEL_MODEL_8U) {
        for (std::int32_t c = 0; c < m_rows; ++c) {
            const double* p = m_histogram->GetRowData(c);
            std::array<std::uint8_t, 256>& table = m_tables[std::size_t(c)];
            if (!m_levels) {
                for (int v = 0; v < 256; ++v)
                    table[std::size_t(v)] = v < m_bins ? EntryOf(p[v]) : 0;
                continue;
            }
            // A pixel value enters the next bin when it reaches that bin's
            // (truncated) first level, one bin at most per value; from the
            // last level on the entries are 0.
            const double* levels = m_levels->GetData();
            std::uint8_t entry = 0;
            std::int32_t k = 0;
            for (int v = 0; v < 256; ++v) {
                if (v >= std::trunc(levels[k])) {
                    if (k < m_bins) {
                        entry = EntryOf(p[k]);
                        ++k;
                    } else {
                        entry = 0;
                    }
                }
                table[std::size_t(v)] = entry;
            }
        }
        return;
    }

    if (histogramNew)
        for (std::int32_t c = 0; c < m_rows; ++c)
            prim::vconvert<prim::f64, prim::f32>(m_histogram->GetRowData(c), m_values[std::size_t(c)].data(), m_bins);
    if (m_levels && levelsNew) {
        for (std::vector<float>& levels : m_floatLevels)
            prim::vconvert<prim::f64, prim::f32>(m_levels->GetData(), levels.data(), m_bins + 1);
    } else if (!m_levels && first) {
        // Equal levels: bin k is [k, k + 1).
        for (std::vector<float>& levels : m_floatLevels)
            for (std::size_t k = 0; k < levels.size(); ++k)
                levels[k] = float(k);
    }
}

void CImageHistogramDistribution::MapBytes(const void* source, std::int32_t sourceStep, void* destination,
                                           std::int32_t destinationStep, const ROI_2D_INT& roi) const
{
    const auto* from = static_cast<const std::uint8_t*>(source);
    auto* to = static_cast<std::uint8_t*>(destination);
    const std::size_t width = std::size_t(roi.width);
    const bool single = m_channels == 1;
    const std::uint8_t* t0 = m_tables[0].data();
    const std::uint8_t* t1 = single ? t0 : m_tables[1].data();
    const std::uint8_t* t2 = single ? t0 : m_tables[2].data();
    prim::for_rows(
        roi.height, kBandRows,
        [=](int first, int last) {
            for (int y = first; y < last; ++y) {
                const std::uint8_t* s = from + std::ptrdiff_t(y) * sourceStep;
                std::uint8_t* d = to + std::ptrdiff_t(y) * destinationStep;
                if (single)
                    MapRow(s, d, width, t0);
                else
                    MapRow(s, d, width, t0, t1, t2);
            }
        },
        std::int64_t(roi.width));
}

bool CImageHistogramDistribution::MapFloats(const void* source, std::int32_t sourceStep, void* destination,
                                            std::int32_t destinationStep, const ROI_2D_INT& roi) const
{
    std::array<const float*, 4> values{};
    std::array<const float*, 4> levels{};
    for (std::size_t c = 0; c < std::size_t(m_rows); ++c) {
        values[c] = m_values[c].data();
        levels[c] = m_floatLevels[c].data();
    }
    const prim::CView<prim::f32> from{static_cast<const float*>(source), sourceStep};
    const prim::View<prim::f32> to{static_cast<float*>(destination), destinationStep};
    const prim::Size size{roi.width, roi.height};
    const prim::Status status =
        m_channels == 1
            ? prim::lut<prim::C1>(from, to, size, values.data(), levels.data(), m_levelCounts.data())
            : prim::lut<prim::C3>(from, to, size, values.data(), levels.data(), m_levelCounts.data());
    return prim::ok(status);
}

bool CImageHistogramDistribution::OnExecute()
{
    try {
        if (!Fits()) {
            NotifyWarning("The frame, the histogram or the levels do not have the format they had at "
                          "initialisation: the frame is not mapped\n");
            return true;
        }
        ROI_2D_INT roi{};
        m_inputRoi->GetRoi(&roi);
        m_outputRoi->SetRoi(roi);
        BuildTables();
        if (roi.width > 0 && roi.height > 0) {
            const void* source = m_input->GetRoiData();
            void* destination = m_output->GetRoiData();
            if (m_pixelModel == PIXEL_MODEL_8U) {
                MapBytes(source, m_input->GetStep(), destination, m_output->GetStep(), roi);
            } else if (!MapFloats(source, m_input->GetStep(), destination, m_output->GetStep(), roi)) {
                NotifyWarning("%s", LoadResourceString(kLevelsNotIncreasing).c_str());
                return true;
            }
        }
        Stamp(m_output);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CImageHistogramDistribution::OnDone()
{
    m_input = nullptr;
    m_inputRoi = nullptr;
    m_histogramInput = nullptr;
    m_histogram = nullptr;
    m_levelsInput = nullptr;
    m_levels = nullptr;
    m_output = nullptr;
    m_outputRoi = nullptr;
    m_tables.clear();
    m_values.clear();
    m_floatLevels.clear();
    m_levelCounts.clear();
}

}  // namespace Qev
