#include "catalogs/opencv/stereo_correspondence.h"

#include "catalogs/opencv/image_headers.h"
#include "catalogs/opencv/stereo_gc/graph_cut_stereo.h"
#include "sdk/block_limits.h"

namespace Qev::opencv {

namespace {

constexpr const char* kLeftID = "sc_input1";
constexpr const char* kRightID = "sc_input2";
constexpr const char* kOutputID = "sc_output";
constexpr const char* kDisparitiesID = "sc_disparities";
constexpr const char* kIterationsID = "sc_iterations";

}  // namespace

StereoCorrespondence::StereoCorrespondence(const OBJECT_CREATIONCTX* context) : COpenCVBlock(context, kLeftID) {}

void StereoCorrespondence::ScaleDisparities(const cv::Mat& disparities, cv::Mat& output)
{
    disparities.convertTo(output, CV_8U, kDisparityScale, 0.0);
}

void StereoCorrespondence::InitSignature()
{
    RegisterInput(pin_info(kLeftID)
                      .name("Left image")
                      .description("The left image from with the stereo correspondence is computed. It must be a BW "
                                   "8 bit per channel image.")
                      .image_type());
    RegisterInput(pin_info(kRightID)
                      .name("Right image")
                      .description("The right image from with the stereo correspondence is computed. It must be a "
                                   "BW 8 bit per channel image.")
                      .image_type());
    m_disparitiesParameter = RegisterIntParameter(
        pin_info(kDisparitiesID)
            .name("Number of disparities")
            .description("The number of disparities of the graph cut-based stereo correspondence algorithm.")
            .run_time(false)
            .bounds(BOUNDED_REPETITION, limits::kMaxWindowSide),
        kDefaultDisparities);
    m_iterationsParameter = RegisterIntParameter(
        pin_info(kIterationsID)
            .name("Maximum number of iterations")
            .description("On each iteration all possible (or reasonable) alpha-expansions are tried.")
            .run_time(false)
            .bounds(BOUNDED_REPETITION, limits::kMaxRepetitions),
        kDefaultIterations);
    RegisterOutput(pin_info(kOutputID)
                       .name("Depth map")
                       .description("The depth map computed from the input left and right images.")
                       .image_type());
}

void StereoCorrespondence::CheckSignature()
{
    GetInputSignature(kLeftID);
    GetInputSignature(kRightID);
    m_disparitiesParameter = GetParameterDatatype<IInt>(kDisparitiesID);
    m_iterationsParameter = GetParameterDatatype<IInt>(kIterationsID);
    GetOutputSignature(kOutputID);
}

bool StereoCorrespondence::OnInit()
{
    return PostingExceptions(false, [this] {
        m_left = GetInputDatatype<IImage>(kLeftID);
        m_right = GetInputDatatype<IImage>(kRightID);
        m_output = GetOutputDatatype<IImage>(kOutputID);
        if (m_left->GetWidth() != m_right->GetWidth() || m_left->GetHeight() != m_right->GetHeight()) {
            NotifyError("StereoCorrespondence: Input images must have the same size\n");
            return false;
        }
        const IImageInitInfo& left = ImageInitInfoOf(m_left);
        const IImageInitInfo& right = ImageInitInfoOf(m_right);
        const auto byteOrFloat = [](std::int32_t pixelModel) {
            return pixelModel == PIXEL_MODEL_8U || pixelModel == PIXEL_MODEL_32F;
        };
        if (!byteOrFloat(left.GetPixelModel()) || !byteOrFloat(right.GetPixelModel())) {
            NotifyError("StereoCorrespondence: Input images pixel model must be 8u or float\n");
            return false;
        }
        if (left.GetColorModel() != COLOR_MODEL_BW || right.GetColorModel() != COLOR_MODEL_BW) {
            NotifyError("StereoCorrespondence: Input images color model must be BW\n");
            return false;
        }
        counted<IImageInitInfo> output = CopyOfImageInitInfo(m_left);
        output->SetPixelModel(PIXEL_MODEL_8U);
        m_output->Done();
        m_output->Init(output.get());
        m_disparities = m_disparitiesParameter->GetValue();
        m_iterations = m_iterationsParameter->GetValue();
        m_leftDisparity.create(m_left->GetHeight(), m_left->GetWidth(), CV_16SC1);
        m_rightDisparity.create(m_left->GetHeight(), m_left->GetWidth(), CV_16SC1);
        return true;
    });
}

cv::Mat StereoCorrespondence::EightBitsOf(IImage* picture, counted<IDatatype>& copy)
{
    if (picture->GetPixelModel() == PIXEL_MODEL_8U)
        return HeaderOver(*picture, CV_8UC1);
    if (!copy) {
        copy = NewDatatype<IDatatype>("base", "image");
        counted<IImageInitInfo> bytes = CopyOfImageInitInfo(picture);
        bytes->SetPixelModel(PIXEL_MODEL_8U);
        copy->Init(bytes.get());
    }
    IImage& converted = *interface_cast<IImage>(copy.get());
    interface_cast<IImageConversion>(copy.get())
        ->ConvertFrom(picture, INTERPOLATION_NEAREST, ALGORITHM_AUTOMATIC, 0);
    return HeaderOver(converted, CV_8UC1);
}

bool StereoCorrespondence::OnExecute()
{
    return PostingExceptions(true, [this] {
        const cv::Mat left = EightBitsOf(m_left, m_leftBytes);
        const cv::Mat right = EightBitsOf(m_right, m_rightBytes);
        stereo_gc::FindStereoCorrespondence(left, right, {m_disparities, m_iterations}, m_leftDisparity,
                                            m_rightDisparity, [this] { return IsStopRequested(); });
        cv::Mat output = HeaderOver(*m_output, CV_8UC1);
        const void* pixels = output.data;
        ScaleDisparities(m_leftDisparity, output);
        RequireWrittenInPlace(output, pixels, "The depth map");
        StampWithClock(m_output);
        return true;
    });
}

void StereoCorrespondence::OnDone()
{
    m_left = nullptr;
    m_right = nullptr;
    m_output = nullptr;
    m_leftBytes.reset();
    m_rightBytes.reset();
    m_leftDisparity.release();
    m_rightDisparity.release();
}

}  // namespace Qev::opencv
