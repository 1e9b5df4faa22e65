#include "catalogs/opencv/morphology.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

#include "catalogs/opencv/image_headers.h"
#include "kernel/objects/exception_impl.h"
#include "sdk/block_limits.h"

namespace Qev::opencv {

namespace {

constexpr const char* kStreamID = "video_stream";
constexpr const char* kOperatorID = "operator_type";
constexpr const char* kShapeID = "structuring_element_shape";
constexpr const char* kSizeID = "structuring_element_size";
constexpr const char* kIterationsID = "num_iter";

constexpr const char* kOperatorNames[CMorph::kOperatorCount] = {
    "Erode", "Dilate", "Open", "Close", "Gradient", "Top Hat", "Black Hat",
};
constexpr const char* kShapeNames[CMorph::kShapeCount] = {"Rectangle", "Ellipse", "Cross"};

// The anchor of a structuring element of that size: its centre, rounded down.
cv::Point AnchorOf(const cv::Size& size) { return {size.width / 2, size.height / 2}; }

// The iterations OpenCV is given at a time: n iterations are n passes of the
// operator, so the count is bounded (limits::kMaxRepetitions), and a long run
// of them over a large image ends at the engine's stop, looked at between
// these runs.
constexpr int kIterationsAtATime = 16;

}  // namespace

CMorph::CMorph(const OBJECT_CREATIONCTX* context) : COpenCVBlock(context, kStreamID) {}

int CMorph::ShapeOfItem(std::int32_t item)
{
    switch (item) {
    case kRectangle: return cv::MORPH_RECT;
    case kEllipse: return cv::MORPH_ELLIPSE;
    default: return cv::MORPH_CROSS;
    }
}

void CMorph::InitSignature()
{
    RegisterInput(pin_info(kStreamID).name("Image").description("This is the input image.").image_type());

    pin_info op(kOperatorID);
    op.name("Operator type")
        .description("This parameter define the type of morphological operation applied. May assume one of "
                     "following values: erode; dilate; open; close; gradient; top hat; black hat.\n");
    combo_layout& operators = op.combo(kOperatorCount, true, true);
    for (std::int32_t item = 0; item < kOperatorCount; ++item)
        operators.item(item, kOperatorNames[item]);
    m_operator = RegisterIntParameter(op, kDefaultOperator);

    pin_info shape(kShapeID);
    shape.name("Structuring element shape")
        .description("With this parameter you can choose the shape of the structuring element which is applied to "
                     "the input image. The possible shapes are: Rectangle, Ellipse and Cross.\n");
    combo_layout& shapes = shape.combo(kShapeCount, true, true);
    for (std::int32_t item = 0; item < kShapeCount; ++item)
        shapes.item(item, kShapeNames[item]);
    m_shape = RegisterIntParameter(shape, kDefaultShape);

    RegisterParameter(pin_info(kSizeID)
                          .name("Structuring element size")
                          .description("Set the size of structuring element which is applied on the input image, "
                                       "vertical and horizontal size must be greater than zero. The defautl size is "
                                       "3x3.")
                          .size2d_int_type());
    m_size = GetParameterDatatype<ISize2DInt>(kSizeID);
    m_size->SetValue(kDefaultSize, kDefaultSize);

    pin_info iterations(kIterationsID);
    iterations.name("Iterations")
        .description("Specifies the number of times the morphologic operator is applied to the image.");
    iterations.int_domain(true).lower_bound(0, true).upper_bound(limits::kMaxRepetitions, true).bounds(BOUNDED_REPETITION, limits::kMaxRepetitions);
    m_iterations = RegisterIntParameter(iterations, kDefaultIterations);

    RegisterOutput(
        pin_info(kStreamID).name("Output").description("This is the output image.").image_type().inplace_id(kStreamID));
}

void CMorph::CheckSignature()
{
    GetInputSignature(kStreamID);
    m_operator = GetParameterDatatype<IInt>(kOperatorID);
    m_shape = GetParameterDatatype<IInt>(kShapeID);
    m_size = GetParameterDatatype<ISize2DInt>(kSizeID);
    m_iterations = GetParameterDatatype<IInt>(kIterationsID);
    limits::CheckStoredCount("Iterations", m_iterations->GetValue(), 0, limits::kMaxRepetitions);
    GetInPlaceOutputSignature(kStreamID, kStreamID);
}

void CMorph::DoneSignature()
{
    m_operator = nullptr;
    m_shape = nullptr;
    m_size = nullptr;
    m_iterations = nullptr;
}

bool CMorph::OnChangingParameter(const std::string& id, IDatatype* value)
{
    // Past the limit also where a patch file stored a domain without it.
    if (id == kIterationsID) {
        const std::int32_t count = dynamic_cast<IInt&>(*value).GetValue();
        if (count > limits::kMaxRepetitions) {
            NotifyError("%s.", limits::PastLimitText("Iterations", count, limits::kMaxRepetitions).c_str());
            return false;
        }
        return true;
    }
    if (id != kSizeID)
        return true;
    const auto* size = dynamic_cast<ISize2DInt*>(value);
    if (!size)
        throw CCastExceptionImpl();
    if (size->GetWidth() < 1 || size->GetHeight() < 1) {
        NotifyWarning("The vertical and horizontal size of structuring elementent must be greather than zero.\r\n");
        return false;
    }
    return true;
}

void CMorph::BuildElement(int shape, const cv::Size& size)
{
    m_element = cv::getStructuringElement(shape, size, AnchorOf(size));
    m_elementShape = shape;
}

void CMorph::Apply(Pass pass, const cv::Mat& source, cv::Mat& target, int iterations) const
{
    const cv::Point anchor = AnchorOf(m_element.size());
    const cv::Mat* from = &source;
    int left = iterations;
    do {
        const int now = std::min(left, kIterationsAtATime);
        if (pass == Pass::kErode)
            cv::erode(*from, target, m_element, anchor, now);
        else
            cv::dilate(*from, target, m_element, anchor, now);
        from = &target;
        left -= now;
    } while (left > 0 && !IsStopRequested());
}

bool CMorph::OnInit()
{
    if (const std::int32_t count = m_iterations->GetValue(); count < 0 || count > limits::kMaxRepetitions) {
        NotifyError("Iterations is %d: it must lie between 0 and %d.", count, limits::kMaxRepetitions);
        return false;
    }
    m_image = GetInputDatatype<IImage>(kStreamID);
    ImageInitInfoOf(m_image);
    m_type = HeaderType(*m_image, DepthRule::kBitsPerChannel);
    m_work.release();
    BuildElement(ShapeOfItem(m_shape->GetValue()), cv::Size(m_size->GetWidth(), m_size->GetHeight()));
    return RefuseUnfilterableFormats(*m_image);
}

bool CMorph::OnExecute()
{
    const PixelRegion region = RegionOfInterest(*m_image);
    const std::int32_t op = m_operator->GetValue();
    if (!region.IsEmpty() && op >= 0 && op < kOperatorCount) {
        cv::Mat header = HeaderOver(*m_image, m_type, region);
        const cv::Size size(m_size->GetWidth(), m_size->GetHeight());
        const int shape = ShapeOfItem(m_shape->GetValue());
        if (m_element.size() != size || m_elementShape != shape)
            BuildElement(shape, size);
        const int n = std::max(m_iterations->GetValue(), 0);
        const void* pixels = header.data;
        // What cv::morphologyEx does, with a work image of the block's own
        // for the gradient and the hats instead of one made at each call.
        if (op >= kGradient)
            m_work.create(header.size(), header.type());
        switch (op) {
        case kErode: Apply(Pass::kErode, header, header, n); break;
        case kDilate: Apply(Pass::kDilate, header, header, n); break;
        case kOpen:
        case kClose:
            if (n > 0) {
                Apply(op == kOpen ? Pass::kErode : Pass::kDilate, header, header, n);
                Apply(op == kOpen ? Pass::kDilate : Pass::kErode, header, header, n);
            }
            break;
        case kGradient:
            Apply(Pass::kErode, header, m_work, n);
            Apply(Pass::kDilate, header, header, n);
            cv::subtract(header, m_work, header);
            break;
        case kTopHat:
            Apply(Pass::kErode, header, m_work, n);
            Apply(Pass::kDilate, m_work, m_work, n);
            cv::subtract(header, m_work, header);
            break;
        default:
            Apply(Pass::kDilate, header, m_work, n);
            Apply(Pass::kErode, m_work, m_work, n);
            cv::subtract(m_work, header, header);
            break;
        }
        RequireWrittenInPlace(header, pixels, "The morphological operator");
    }
    StampWithClock(m_image);
    return true;
}

void CMorph::OnDone()
{
    m_image = nullptr;
    m_work.release();
    m_element.release();
    m_elementShape = -1;
}

}  // namespace Qev::opencv
