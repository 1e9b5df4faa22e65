#include "catalogs/opencv/face_detection.h"

#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <string>
#include <system_error>

#include "catalogs/opencv/image_headers.h"
#include "sdk/block_files.h"

namespace Qev::opencv {

namespace {

constexpr const char* kFileNameID = "HaarCascadeXMLFileName";
constexpr const char* kScaleID = "ScaleFactor";
constexpr const char* kMinNeighboursID = "MinNeighboors";
constexpr const char* kFlagsID = "Flags";
constexpr const char* kInputID = "InputImage";
constexpr const char* kOutputID = "OutputImage";

// Whether the path names something that is there and can be examined.
bool Exists(const std::string& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    return !error && status.type() != std::filesystem::file_type::not_found;
}

}  // namespace

void DetectAndDraw(IObjectDetector& detector, const cv::Mat& input, cv::Mat& output, const DetectionSettings& settings,
                   std::vector<cv::Rect>& found, cv::Mat& work)
{
    if (!detector.IsLoaded())
        return;
    DetectionSettings used = settings;
    if (!(used.scale > CFaceDetection::kSmallestScale))
        used.scale = CFaceDetection::kSmallestScale;
    detector.Detect(input, used, found);
    work.create(output.size(), input.type());
    work.setTo(cv::Scalar::all(0));
    for (const cv::Rect& r : found)
        cv::rectangle(work, r.tl(), cv::Point(r.x + r.width, r.y + r.height), cv::Scalar::all(255), cv::FILLED,
                      cv::LINE_8);
    const void* pixels = output.data;
    work.copyTo(output);
    RequireWrittenInPlace(output, pixels, "The detections' copy");
}

CFaceDetection::CFaceDetection(const OBJECT_CREATIONCTX* context)
    : COpenCVBlock(context, kInputID), m_detector(MakeCascadeDetector())
{
}

void CFaceDetection::InitSignature()
{
    pin_info fileName(kFileNameID);
    fileName.name(kFileNameID)
        .description("Haar classifier cascade training xml file. Those files are usually located in C:\\Program "
                     "Files\\OpenCV\\data\\haarcascades");
    fileName.filename(true).filter("All files (*.*)|*.*||").save_mode(false);
    m_fileName = RegisterStringParameter(fileName, "");

    pin_info scale(kScaleID);
    scale.name(kScaleID).description("The factor by which the search window is scaled between the subsequent scans, "
                                     "for example, 1.1 means increasing window by 10%. ");
    scale.double_domain(true).lower_bound(kSmallestScale, true);
    m_scale = RegisterDoubleParameter(scale, kSmallestScale);

    m_minNeighbours = RegisterIntParameter(
        pin_info(kMinNeighboursID)
            .name(kMinNeighboursID)
            .description("Minimum number (minus 1) of neighbor rectangles that makes up an object. All the groups "
                         "of a smaller number of rectangles than min_neighbors-1 are rejected. If min_neighbors is "
                         "0, the function does not any grouping at all and returns all the detected candidate "
                         "rectangles, which may be useful if the user wants to apply a customized grouping "
                         "procedure. "),
        kDefaultMinNeighbours);
    m_flags = RegisterIntParameter(
        pin_info(kFlagsID)
            .name(kFlagsID)
            .description("Mode of operation. Currently the only flag that may be specified is "
                         "CV_HAAR_DO_CANNY_PRUNING. If it is set, the function uses Canny edge detector to reject "
                         "some image regions that contain too few or too much edges and thus can not contain the "
                         "searched object. The particular threshold values are tuned for face detection and in this "
                         "case the pruning speeds up the processing. "),
        kDefaultFlags);

    RegisterInput(pin_info(kInputID).name(kInputID).description("Image to detect objects in.").image_type());
    RegisterOutput(pin_info(kOutputID)
                       .name(kOutputID)
                       .description("Output binary image with white regions representing the faces or any other "
                                    "object for which the classifiers were trained")
                       .image_type());
}

void CFaceDetection::CheckSignature()
{
    m_fileName = GetParameterDatatype<IString>(kFileNameID);
    m_scale = GetParameterDatatype<IDouble>(kScaleID);
    m_minNeighbours = GetParameterDatatype<IInt>(kMinNeighboursID);
    m_flags = GetParameterDatatype<IInt>(kFlagsID);
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
}

bool CFaceDetection::OnInit()
{
    m_detector->Forget();
    m_input = GetInputDatatype<IImage>(kInputID);
    if (m_input->GetPixelModel() == PIXEL_MODEL_16S) {
        NotifyError("Unsupported pixel model: signed 16bit.\r\n");
        return false;
    }
    const std::int32_t colorModel = m_input->GetColorModel();
    if (colorModel != COLOR_MODEL_BW && colorModel != COLOR_MODEL_BGR) {
        NotifyError("Unsupported color model: BW and BGR only are supported.\r\n");
        return false;
    }
    m_output = GetOutputDatatype<IImage>(kOutputID);
    counted<IImageInitInfo> info = CopyOfImageInitInfo(m_input);
    m_output->Done();
    m_output->Init(info.get());
    m_type = HeaderType(*m_input, DepthRule::kBitsPerChannel);

    const std::string fileName = m_fileName->GetValue();
    if (fileName.empty()) {
        NotifyError("ERROR: classifier cascade filename not found\n");
        return false;
    }
    if (!Exists(fileName)) {
        NotifyError("ERROR: classifier cascade '%s' does not exhist\n", fileName.c_str());
        return false;
    }
    if (!m_detector->Load(fileName)) {
        NotifyFileFailure(*this, "ERROR: Could not load classifier cascade", fileName, FileUse::Read, MESSAGE_LEVEL_ERROR,
                          "OpenCV reads no cascade from it");
        return false;
    }
    return true;
}

bool CFaceDetection::OnExecute()
{
    return PostingExceptions(true, [this] {
        const cv::Mat in = HeaderOver(*m_input, m_type);
        cv::Mat out = HeaderOver(*m_output, m_type);
        const DetectionSettings settings{m_scale->GetValue(), m_minNeighbours->GetValue(), m_flags->GetValue()};
        DetectAndDraw(*m_detector, in, out, settings, m_found, m_work);
        StampWithClock(m_output);
        return true;
    });
}

void CFaceDetection::OnDone()
{
    m_detector->Forget();
    m_work.release();
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev::opencv
