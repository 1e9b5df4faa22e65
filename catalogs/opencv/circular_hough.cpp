#include "catalogs/opencv/circular_hough.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "catalogs/opencv/hough_fixed_radius.h"
#include "catalogs/opencv/image_headers.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IInitInfos.h"
#include "sdk/block_limits.h"

namespace Qev::opencv {

namespace {

constexpr const char* kInputID = "input_image";
constexpr const char* kMatrixID = "output_matrix";
constexpr const char* kImageID = "output_image";
constexpr const char* kIntermediateID = "output_image_intermediate";
constexpr const char* kMethodID = "param_method";
constexpr const char* kResolutionID = "resolution";
constexpr const char* kMinDistanceID = "min_distance";
constexpr const char* kCannyID = "canny_threshold";
constexpr const char* kAccumulatorID = "accumulator_threshold";
constexpr const char* kMinimumRadiusID = "minimum_radius";
constexpr const char* kMaximumRadiusID = "maximum_radius";
constexpr const char* kMaximumCirclesID = "maximum_circles";
constexpr const char* kShowImageID = "show_image";

constexpr std::int32_t kCircleColumns = 3;
constexpr int kDotRadius = 3;
constexpr int kRingThickness = 3;
const cv::Scalar kDotColour(0, 255, 0, 0);
const cv::Scalar kRingColour(0, 0, 255, 0);
// How the input becomes the grey intermediate picture.
constexpr EInterpolation kGreyInterpolation = INTERPOLATION_LINEAR;
constexpr EAlgorithm kGreyAlgorithm = ALGORITHM_AUTOMATIC;
constexpr ELetterboxMode kGreyLetterbox = 1;

std::int32_t IntOf(IDatatype* value)
{
    const auto* integer = dynamic_cast<IInt*>(value);
    if (!integer)
        throw CCastExceptionImpl();
    return integer->GetValue();
}

std::int32_t Rounded(float value) { return static_cast<std::int32_t>(std::nearbyint(value)); }

}  // namespace

CCircularHoughTransform::CCircularHoughTransform(const OBJECT_CREATIONCTX* context)
    : COpenCVBlock(context, kInputID)
{
}

void CCircularHoughTransform::InitSignature()
{
    RegisterInput(pin_info(kInputID).name("Input Image").description("Image on which search circles.").image_type());
    RegisterKernelOutput(pin_info(kMatrixID)
                             .name("OutputMatrix")
                             .description("Output matrix containing the circles center coordinates and radius"),
                         "int-matrix");
    RegisterOutput(pin_info(kImageID)
                       .name("OutputImage")
                       .description("Output image displaying the circles found by the Hough transform")
                       .image_type());

    pin_info method(kMethodID);
    method.name("Method")
        .description("Currently, the only implemented method is CV_HOUGH_GRADIENT, which is basically 21HT, "
                     "described in H. K. Yuen, J. Princen, J. Illingworth and J. Kittler, \"Comparative study of "
                     "Hough transform methods for circle finding\", Image and Vision Computing 8 (1990).")
        .run_time(false);
    method.combo(kMethodCount, true, true).item(kFixedRadius, "Gradient").item(kGradient, "standard");
    m_method = RegisterIntParameter(method, kDefaultMethod);

    pin_info resolution(kResolutionID);
    resolution.name("Resolution")
        .description("Resolution of the accumulator used to detect centers of the circles. For example, if it is 1, "
                     "the accumulator will have the same resolution as the input image, if it is 2 - accumulator "
                     "will have twice smaller width and height, etc.");
    resolution.double_domain(true).lower_bound(1.0, true);
    m_resolution = RegisterDoubleParameter(resolution, kDefaultResolution);

    pin_info distance(kMinDistanceID);
    distance.name("Min Distance")
        .description("Minimum distance between centers of the detected circles. If the parameter is too small, "
                     "multiple neighbor circles may be falsely detected in addition to a true one. If it is too "
                     "large, some circles may be missed.");
    distance.int_domain(true).lower_bound(1, true);
    m_minDistance = RegisterIntParameter(distance, kDefaultMinDistance);

    pin_info canny(kCannyID);
    canny.name("Canny Threshold")
        .description("Higher threshold of the two passed to Canny edge detector (the lower one will be twice "
                     "smaller).");
    canny.int_domain(true).lower_bound(1, true).upper_bound(255, true);
    m_cannyThreshold = RegisterIntParameter(canny, kDefaultCannyThreshold);

    pin_info accumulator(kAccumulatorID);
    accumulator.name("Accumulator threshold")
        .description("Accumulator threshold at the center detection stage. The smaller it is, the more false "
                     "circles may be detected. Circles, corresponding to the larger accumulator values, will be "
                     "returned first.");
    accumulator.int_domain(true).lower_bound(1, true);
    m_accumulatorThreshold = RegisterIntParameter(accumulator, kDefaultAccumulatorThreshold);

    pin_info minimum(kMinimumRadiusID);
    minimum.name("Minimum radius").description("Minimal radius of the circles to search for.");
    minimum.int_domain(true).lower_bound(0, true);
    m_minimumRadius = RegisterIntParameter(minimum, kDefaultMinimumRadius);

    pin_info maximum(kMaximumRadiusID);
    maximum.name("Maximum radius")
        .description("Maximal radius of the circles to search for. By default the maximal radius is set to "
                     "max(image_width, image_height).");
    maximum.int_domain(true).lower_bound(1, true);
    m_maximumRadius = RegisterIntParameter(maximum, kDefaultMaximumRadius);

    pin_info circles(kMaximumCirclesID);
    circles.name("Maximum returned circles")
        .description("Maximal number of the circles returned by the circular Hough transform.")
        .run_time(false);
    // The rows of the output matrix.
    circles.int_domain(true).lower_bound(1, true);
    circles.bounds(BOUNDED_MEMORY, limits::kMaxWindowLength);
    m_maximumCircles = RegisterIntParameter(circles, kDefaultMaximumCircles);

    m_showImage = RegisterBoolParameter(
        pin_info(kShowImageID).name("Show Intermediate Image").description("Show Intermediate Image").run_time(false),
        kDefaultShowImage);
}

void CCircularHoughTransform::DeclareIntermediateOutput()
{
    RegisterOutput(pin_info(kIntermediateID)
                       .name("OutputIntermediateImage")
                       .description("Output intermediate image displaying the Canny edge detection results")
                       .image_type());
}

void CCircularHoughTransform::TakeParameters()
{
    m_method = GetParameterDatatype<IInt>(kMethodID);
    m_resolution = GetParameterDatatype<IDouble>(kResolutionID);
    m_minDistance = GetParameterDatatype<IInt>(kMinDistanceID);
    m_cannyThreshold = GetParameterDatatype<IInt>(kCannyID);
    m_accumulatorThreshold = GetParameterDatatype<IInt>(kAccumulatorID);
    m_minimumRadius = GetParameterDatatype<IInt>(kMinimumRadiusID);
    m_maximumRadius = GetParameterDatatype<IInt>(kMaximumRadiusID);
    m_maximumCircles = GetParameterDatatype<IInt>(kMaximumCirclesID);
    m_showImage = GetParameterDatatype<IBool>(kShowImageID);
}

void CCircularHoughTransform::CheckSignature()
{
    GetInputSignature(kInputID);
    GetOutputSignature(kMatrixID);
    GetOutputSignature(kImageID);
    TakeParameters();
    if (m_showImage->GetValue())
        GetOutputSignature(kIntermediateID);
}

void CCircularHoughTransform::DoneSignature()
{
    m_method = nullptr;
    m_resolution = nullptr;
    m_minDistance = nullptr;
    m_cannyThreshold = nullptr;
    m_accumulatorThreshold = nullptr;
    m_minimumRadius = nullptr;
    m_maximumRadius = nullptr;
    m_maximumCircles = nullptr;
    m_showImage = nullptr;
}

bool CCircularHoughTransform::OnChangingParameter(const std::string& id, IDatatype* value)
{
    const bool distance = id == kMinDistanceID;
    const bool minimum = id == kMinimumRadiusID;
    const bool maximum = id == kMaximumRadiusID;
    if (!distance && !minimum && !maximum)
        return true;
    const std::int32_t proposed = IntOf(value);
    if (IsInitialized()) {
        if (proposed <= m_largestSide)
            return true;
        if (distance)
            NotifyError("\nThe minimum distance between two circles should be smaller than the largest dimension of "
                        "the image.\n");
        else if (minimum)
            NotifyError("\nThe minimum radius should be smaller than the largest dimension of the image.\n");
        else
            NotifyError("\nThe maximum radius should be smaller than the largest dimension of the image.\n");
        return false;
    }
    if (minimum && proposed > m_maximumRadius->GetValue()) {
        NotifyError("\nThe minimum radius should be smaller than the maximum radius\n");
        return false;
    }
    if (maximum && proposed < m_minimumRadius->GetValue()) {
        NotifyError("\nThe maximum radius should be greater than the minimum radius.\n");
        return false;
    }
    return true;
}

void CCircularHoughTransform::OnChangedParameter(const std::string& id)
{
    if (id != kShowImageID)
        return;
    const bool declared = Signature().GetOutputs()->Contains(kIntermediateID);
    const bool shown = m_showImage->GetValue();
    if (shown == declared)
        return;
    if (shown)
        DeclareIntermediateOutput();
    else
        Signature().RemoveOutput(kIntermediateID);
    FireSignatureChanged();
}

bool CCircularHoughTransform::OnInit()
{
    return PostingExceptions(false, [this] {
        m_input = GetInputDatatype<IImage>(kInputID);
        IImageInitInfo& input = ImageInitInfoOf(m_input);
        m_largestSide = std::max(input.GetWidth(), input.GetHeight());

        m_rows = m_maximumCircles->GetValue();
        m_matrixDatatype = GetOutputDatatype<IDatatype>(kMatrixID);
        m_matrix = interface_cast<IMatrix<std::int32_t>>(m_matrixDatatype);
        counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "int-matrix");
        shape->rows = m_rows;
        shape->columns = kCircleColumns;
        m_matrixDatatype->Done();
        m_matrixDatatype->Init(shape.get());

        m_output = GetOutputDatatype<IImage>(kImageID);
        counted<IImageInitInfo> colour = CopyOfImageInitInfo(m_input);
        colour->SetColorModel(COLOR_MODEL_BGR);
        m_output->Done();
        m_output->Init(colour.get());

        m_showing = m_showImage->GetValue();
        if (m_showing) {
            m_intermediate = GetOutputDatatype<IImage>(kIntermediateID);
        } else {
            m_privateIntermediate = NewDatatype<IDatatype>("base", "image");
            m_intermediate = interface_cast<IImage>(m_privateIntermediate.get());
        }
        counted<IImageInitInfo> grey = NewInitInfo<IImageInitInfo>("base", "image");
        grey->SetWidth(input.GetWidth());
        grey->SetHeight(input.GetHeight());
        grey->SetColorModel(COLOR_MODEL_BW);
        grey->SetPixelModel(PIXEL_MODEL_8U);
        m_intermediate->Done();
        m_intermediate->Init(grey.get());
        return true;
    });
}

bool CCircularHoughTransform::OnExecute()
{
    return PostingExceptions(true, [this] {
        interface_cast<IImageConversion>(m_intermediate)
            ->ConvertFrom(m_input, kGreyInterpolation, kGreyAlgorithm, kGreyLetterbox);
        cv::Mat grey = HeaderOver(*m_intermediate, CV_8UC1);
        cv::Mat colour = HeaderOver(*m_output, CV_MAKETYPE(CV_8U, m_output->GetChannelCount()));
        const void* pixels = grey.data;
        cv::GaussianBlur(grey, grey, cv::Size(3, 3), 0.0, 0.0, cv::BORDER_REPLICATE);
        RequireWrittenInPlace(grey, pixels, "The Gaussian blur");

        std::vector<cv::Vec3f> circles;
        if (m_method->GetValue() == kFixedRadius)
            circles = hough::HoughCirclesFixedRadius(grey, m_maximumRadius->GetValue(), m_minDistance->GetValue(),
                                                     m_cannyThreshold->GetValue(),
                                                     m_accumulatorThreshold->GetValue(), m_rows,
                                                     [this] { return IsStopRequested(); });
        else
            // A circle centred on the picture with a radius beyond its width
            // + height lies wholly outside it: the radii are searched up to there.
            cv::HoughCircles(grey, circles, cv::HOUGH_GRADIENT, m_resolution->GetValue(), m_minDistance->GetValue(),
                             m_cannyThreshold->GetValue(), m_accumulatorThreshold->GetValue(),
                             std::min(m_minimumRadius->GetValue(), grey.cols + grey.rows),
                             std::min(m_maximumRadius->GetValue(), grey.cols + grey.rows));

        colour.setTo(cv::Scalar::all(0));
        for (std::int32_t i = 0; i < m_rows; ++i) {
            std::int32_t* row = m_matrix->GetRowData(i);
            if (static_cast<std::size_t>(i) >= circles.size()) {
                std::fill(row, row + kCircleColumns, 0);
                continue;
            }
            const cv::Vec3f& c = circles[static_cast<std::size_t>(i)];
            const cv::Point centre(Rounded(c[0]), Rounded(c[1]));
            cv::circle(colour, centre, kDotRadius, kDotColour, cv::FILLED, cv::LINE_8);
            cv::circle(colour, centre, Rounded(c[2]), kRingColour, kRingThickness, cv::LINE_8);
            for (std::int32_t k = 0; k < kCircleColumns; ++k)
                row[k] = static_cast<std::int32_t>(c[k]);
        }
        StampWithClock(m_matrixDatatype);
        StampWithClock(m_output);
        if (m_showing)
            StampWithClock(m_intermediate);
        return true;
    });
}

void CCircularHoughTransform::OnDone()
{
    m_input = nullptr;
    m_matrixDatatype = nullptr;
    m_matrix = nullptr;
    m_output = nullptr;
    m_intermediate = nullptr;
    m_privateIntermediate.reset();
    m_largestSide = 0;
}

}  // namespace Qev::opencv
