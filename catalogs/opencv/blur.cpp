#include "catalogs/opencv/blur.h"

#include <opencv2/imgproc.hpp>

#include "catalogs/opencv/image_headers.h"
#include "kernel/objects/exception_impl.h"

namespace Qev::opencv {

namespace {

constexpr const char* kInputID = "InputImage";
constexpr const char* kOutputID = "OutputImage";
constexpr const char* kNeighbourhoodID = "Neightborhood";

bool IsOdd(std::int32_t value) { return value % 2 != 0; }

// What the blur takes: odd and positive sides (OpenCV refuses any other at
// every execution).
bool Takes(const ISize2DInt& size)
{
    return IsOdd(size.GetWidth()) && IsOdd(size.GetHeight()) && size.GetWidth() > 0 && size.GetHeight() > 0;
}

constexpr const char* kRefusedNeighbourhood = "its sides must be odd and positive";

}  // namespace

CBlur::CBlur(const OBJECT_CREATIONCTX* context) : COpenCVBlock(context, kInputID)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

void CBlur::InitSignature()
{
    RegisterInput(pin_info(kInputID).name("image").description("Image to blur").image_type());
    RegisterParameter(pin_info(kNeighbourhoodID)
                          .name("Neighborhood")
                          .description("Set the size of neightbor area, must be odd.")
                          .size2d_int_type());
    m_neighbourhood = GetParameterDatatype<ISize2DInt>(kNeighbourhoodID);
    m_neighbourhood->SetValue(kDefaultWidth, kDefaultHeight);
    RegisterOutput(
        pin_info(kOutputID).name("OutputImage").description("Blurred image").image_type().inplace_id(kInputID));
}

void CBlur::CheckSignature()
{
    GetInputSignature(kInputID);
    m_neighbourhood = GetParameterDatatype<ISize2DInt>(kNeighbourhoodID);
    GetInPlaceOutputSignature(kOutputID, kInputID);
    // A stored size that OpenCV would refuse at every execution is refused
    // as the patch loads, with the size used instead.
    if (!Takes(*m_neighbourhood))
        ReplaceStoredValueWith(kNeighbourhoodID, kRefusedNeighbourhood, [](IDatatype* datatype) {
            dynamic_cast<ISize2DInt&>(*datatype).SetValue(kDefaultWidth, kDefaultHeight);
        });
}

bool CBlur::OnChangingParameter(const std::string& id, IDatatype* value)
{
    if (id != kNeighbourhoodID)
        return true;
    const auto* size = dynamic_cast<ISize2DInt*>(value);
    if (!size)
        throw CCastExceptionImpl();
    if (!IsOdd(size->GetWidth()) || !IsOdd(size->GetHeight())) {
        NotifyWarning("Neightbour area size must be odd.\r\n");
        return false;
    }
    if (size->GetWidth() <= 0 || size->GetHeight() <= 0)
        return RefuseValue(kRefusedNeighbourhood);
    return true;
}

void CBlur::OnChangedParameter(const std::string& id)
{
    if (id != kNeighbourhoodID)
        return;
    try {
        m_neighbourhood = GetParameterDatatype<ISize2DInt>(kNeighbourhoodID);
        m_width = m_neighbourhood->GetWidth();
        m_height = m_neighbourhood->GetHeight();
        if (IsInitialized())
            RequestActivation();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CBlur::OnInit()
{
    return PostingExceptions(false, [this] {
        m_image = GetOutputDatatype<IImage>(kOutputID);
        ImageInitInfoOf(m_image);
        m_type = HeaderType(*m_image, DepthRule::kBitsPerChannel);
        m_width = m_neighbourhood->GetWidth();
        m_height = m_neighbourhood->GetHeight();
        return RefuseUnfilterableFormats(*m_image);
    });
}

bool CBlur::OnExecute()
{
    return PostingExceptions(false, [this] {
        const PixelRegion requested = RequestedRegion(*m_image);
        const PixelRegion region = LiesInside(requested, *m_image) ? requested : WholeImage(*m_image);
        cv::Mat header = HeaderOver(*m_image, m_type, region);
        const void* pixels = header.data;
        cv::blur(header, header, cv::Size(m_width, m_height), cv::Point(-1, -1), cv::BORDER_REPLICATE);
        RequireWrittenInPlace(header, pixels, "The blur");
        StampWithClock(m_image);
        return true;
    });
}

void CBlur::OnDone()
{
    m_image = nullptr;
    m_type = 0;
}

}  // namespace Qev::opencv
