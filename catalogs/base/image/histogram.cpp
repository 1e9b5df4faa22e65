#include "catalogs/base/image/histogram.h"

#include "catalogs/base/base_messages.h"
#include "common/primitives/stats.h"
#include "qev/IInitInfos.h"

namespace Qev {

using namespace base;

namespace {

constexpr const char* kInput = "input_image";
constexpr const char* kOutput = "output_matrix";
constexpr const char* kNormalized = "normalized";
constexpr const char* kNormalizedDescription =
    "When false every bin contains the number of pixels that falls in the corresponding bin interval, when true the "
    "same number is divided by the total number of pixels in the image";

int ChannelsOf(std::int32_t colorModel)
{
    switch (colorModel) {
    case COLOR_MODEL_BW:
        return 1;
    case COLOR_MODEL_YUYV:
    case COLOR_MODEL_UYVY:
        return 2;
    case COLOR_MODEL_RGB:
    case COLOR_MODEL_BGR:
    case COLOR_MODEL_YUV:
    case COLOR_MODEL_I420:
    case COLOR_MODEL_YV12:
    case COLOR_MODEL_HSV:
        return 3;
    default:
        return colorModel >= COLOR_MODEL_BGRA && colorModel <= COLOR_MODEL_AHSV ? 4 : 0;
    }
}

}  // namespace

int CHistogram::CountedChannels(std::int32_t colorModel)
{
    return ChannelsOf(colorModel) - (IsColorModelAlphaLast(colorModel) ? 1 : 0);
}

CHistogram::CHistogram(const OBJECT_CREATIONCTX* context) : CImageBlock(context) { ActivateOn({kInput}); }

void CHistogram::InitSignature()
{
    RegisterInput(pin_info(kInput)
                      .name(IDS_HISTOGRAM_INPUT)
                      .description(IDS_HISTOGRAM_INPUT_DESCRIPTION)
                      .type_catalog_id("base")
                      .type_class_id("image")
                      .required(true)
                      .read_write(true));
    RegisterKernelOutput(pin_info(kOutput).name(IDS_HISTOGRAM_OUTPUT).description(IDS_HISTOGRAM_OUTPUT_DESCRIPTION),
                         "double-matrix");
    m_normalized = RegisterBoolParameter(
        pin_info(kNormalized).name("Normalized").description(kNormalizedDescription).run_time(true),
        kDefaultNormalized);
}

void CHistogram::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
    m_normalized = GetParameterDatatype<IBool>(kNormalized);
}

bool CHistogram::OnInit()
{
    return Guarded(
        [&] {
            m_input = GetInputDatatype<IImage>(kInput);
            m_output = GetOutputDatatype<IDoubleMatrix>(kOutput);
            return Prepare();
        },
        false);
}

bool CHistogram::Prepare()
{
    m_prepared = false;
    m_layout = ImageLayout::Of(*m_input);
    if (m_layout.pixelModel != PIXEL_MODEL_8U)
        return false;
    m_channels = CountedChannels(m_layout.colorModel);
    counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
    shape->rows = m_channels;
    shape->columns = kBins;
    m_output->Done();
    m_output->Init(shape.get());
    m_counts.assign(static_cast<std::size_t>(m_channels), {});
    m_prepared = true;
    return true;
}

bool CHistogram::Count(const ROI_2D_INT& roi)
{
    for (auto& counts : m_counts)
        counts.fill(0);
    if (roi.width <= 0 || roi.height <= 0)
        return true;
    // The region's elements: bytes for the packed 4:2:2 models, else pixels.
    const int elementBytes = m_channels == 2 ? 1 : ChannelsOf(m_layout.colorModel);
    const std::int64_t rowBytes = static_cast<std::int64_t>(roi.width) * elementBytes;
    const std::int64_t start = static_cast<const std::uint8_t*>(m_input->GetRoiData()) -
                               static_cast<const std::uint8_t*>(m_input->GetBuffer());
    if (start + static_cast<std::int64_t>(roi.height - 1) * m_layout.step + rowBytes > m_input->GetImageSize())
        return false;
    const prim::CView<std::uint8_t> source{static_cast<const std::uint8_t*>(m_input->GetRoiData()), m_layout.step};
    std::array<std::int32_t*, 4> bins{};
    for (int c = 0; c < m_channels; ++c)
        bins[c] = m_counts[c].data();
    constexpr int kLevels[4] = {kBins + 1, kBins + 1, kBins + 1, kBins + 1};
    constexpr int kLower[4] = {0, 0, 0, 0};
    constexpr int kUpper[4] = {kBins, kBins, kBins, kBins};
    const prim::Size size{roi.width, roi.height};
    switch (m_channels) {
    case 1:
        prim::histogram_even<prim::C1>(source, size, bins.data(), kLevels, kLower, kUpper);
        break;
    case 2:
        // Packed 4:2:2: the region's elements are bytes, luma and chroma in turn.
        for (int y = 0; y < roi.height; ++y) {
            const std::uint8_t* row = source.row(y);
            for (int i = 0; i < roi.width; ++i)
                ++bins[(i & 1) ^ (m_layout.colorModel == COLOR_MODEL_UYVY ? 1 : 0)][row[i]];
        }
        break;
    case 3:
        if (IsColorModelAlphaLast(m_layout.colorModel))
            prim::histogram_even<prim::AC4>(source, size, bins.data(), kLevels, kLower, kUpper);
        else
            prim::histogram_even<prim::C3>(source, size, bins.data(), kLevels, kLower, kUpper);
        break;
    case 4:
        prim::histogram_even<prim::C4>(source, size, bins.data(), kLevels, kLower, kUpper);
        break;
    default:
        break;
    }
    return true;
}

bool CHistogram::OnExecute()
{
    return Guarded(
        [&] {
            const TIME now = PassTime();
            if (ImageLayout::Of(*m_input) != m_layout && !Prepare())
                return false;
            if (!m_prepared)
                return false;
            ROI_2D_INT roi{};
            m_input->GetRoi(&roi);
            if (!Count(roi))
                return false;
            // Pixels of the region: a 4:2:2 region counts two bytes a pixel.
            const double pixels = static_cast<double>(m_channels == 2 ? roi.width / 2 : roi.width) * roi.height;
            auto& cells = dynamic_cast<IMatrix<double>&>(*m_output);
            for (int c = 0; c < m_channels; ++c) {
                double* row = cells.GetRowData(c);
                for (int k = 0; k < kBins; ++k)
                    row[k] = m_counts[c][k];
                if (m_normalized->GetValue()) {
                    if (!(pixels > 0)) {
                        NotifyDebug("TotalPixel equal to 0.");
                        return false;
                    }
                    for (int k = 0; k < kBins; ++k)
                        row[k] /= pixels;
                }
            }
            m_output->SetCreationTime(now);
            return true;
        },
        false);
}

void CHistogram::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
    m_prepared = false;
    m_counts.clear();
}

}  // namespace Qev
