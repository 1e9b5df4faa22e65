#include "catalogs/imaging/filters/canny_edge_detector.h"

#include "common/primitives/filter.h"
#include "common/primitives/vision.h"
#include "sdk/ipp_exception.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input_image";
constexpr const char* kOutputID = "output_image";
constexpr const char* kLowID = "Low";
constexpr const char* kHighID = "High";

constexpr const char* kNotBw = "Image must be a BW color model\n";
constexpr const char* kNotEightBits = "Image must have 8 bits unsigned pixels\n";
constexpr const char* kThresholds = "Low threshold must be lower than high threshold\n";

std::uint8_t* FirstPixel(IImage& image) { return static_cast<std::uint8_t*>(interface_cast<IMemoryBuffer>(&image)->GetBuffer()); }

}  // namespace

CCannyEdgeDetector::CCannyEdgeDetector(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kInputID});
}

void CCannyEdgeDetector::InitSignature()
{
    RegisterInput(pin_info(kInputID).name("Input Image").description("The input image").image_type());
    RegisterOutput(pin_info(kOutputID).name("Output Image").description("Output edge").image_type());
    RegisterParameter(pin_info(kLowID).name("Low").description("Lower threshold for edges detection.").int_type());
    RegisterParameter(pin_info(kHighID).name("High").description("Higher threshold for edges detection.").int_type());
    m_low = GetParameterDatatype<IInt>(kLowID);
    m_high = GetParameterDatatype<IInt>(kHighID);
}

void CCannyEdgeDetector::CheckSignature()
{
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
    m_high = GetParameterDatatype<IInt>(kHighID);
    m_low = GetParameterDatatype<IInt>(kLowID);
}

void CCannyEdgeDetector::MakeImages(std::int32_t width, std::int32_t height)
{
    if (!m_dx)
        m_dx = NewDatatype<IImage>("base", "image");
    if (!m_dy)
        m_dy = NewDatatype<IImage>("base", "image");
    const counted<IImageInitInfo> info = CreateImageInitInfo(GetKernelServices());
    info->SetColorModel(COLOR_MODEL_BW);
    info->SetWidth(width);
    info->SetHeight(height);
    info->SetPixelModel(PIXEL_MODEL_8U);
    m_output->Done();
    m_output->Init(info.get());
    // The 16-bit work images hold signed derivatives.
    info->SetPixelModel(PIXEL_MODEL_16U);
    for (IImage* work : {m_dx.get(), m_dy.get()}) {
        work->Done();
        work->Init(info.get());
    }
}

bool CCannyEdgeDetector::OnInit()
{
    m_input = GetInputDatatype<IImage>(kInputID);
    m_output = GetOutputDatatype<IImage>(kOutputID);
    if (m_input->GetColorModel() != COLOR_MODEL_BW) {
        NotifyError("%s", kNotBw);
        return false;
    }
    if (m_input->GetPixelModel() != PIXEL_MODEL_8U) {
        NotifyError("%s", kNotEightBits);
        return false;
    }
    MakeImages(m_input->GetWidth(), m_input->GetHeight());
    return true;
}

bool CCannyEdgeDetector::OnExecute()
{
    const auto low = static_cast<float>(m_low->GetValue());
    const auto high = static_cast<float>(m_high->GetValue());
    if (low >= high) {
        NotifyError("%s", kThresholds);
        return true;
    }
    ROI_2D_INT roi{};
    m_input->GetRoi(&roi);
    // A larger frame than the work images hold: all three in its size.
    if (roi.x + roi.width > m_dx->GetWidth() || roi.y + roi.height > m_dx->GetHeight())
        MakeImages(m_input->GetWidth(), m_input->GetHeight());
    m_output->SetRoi(roi);
    const prim::Size size{roi.width, roi.height};
    if (size.width > 0 && size.height > 0) {
        const prim::CView<prim::u8> source{static_cast<const prim::u8*>(m_input->GetRoiBuffer()), m_input->GetStep()};
        const prim::View<prim::s16> dx{reinterpret_cast<prim::s16*>(FirstPixel(*m_dx)), m_dx->GetStep()};
        const prim::View<prim::s16> dy{reinterpret_cast<prim::s16*>(FirstPixel(*m_dy)), m_dy->GetStep()};
        const prim::View<prim::u8> edges{static_cast<prim::u8*>(m_output->GetRoiBuffer()), m_output->GetStep()};
        CheckIppStatus(prim::sobel_neg_vert_border(source, dx, size));
        CheckIppStatus(prim::sobel_horiz_border(source, dy, size));
        CheckIppStatus(prim::canny(dx, dy, edges, size, low, high));
    }
    m_output->SetCreationTime(Now());
    return true;
}

void CCannyEdgeDetector::OnDone()
{
    m_dx.reset();
    m_dy.reset();
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
