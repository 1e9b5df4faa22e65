#include "catalogs/opencv/haar_cascade.h"

#include <opencv2/imgproc.hpp>

#include "catalogs/opencv/image_headers.h"
#include "common/files/files.h"
#include "qev/IInitInfos.h"
#include "qev/IMemoryBuffer.h"

namespace Qev::opencv {

namespace {

constexpr const char* kInputID = "haarcascadeinputimage";
constexpr const char* kMaskID = "haarcascadeoutputimage";
constexpr const char* kListID = "haarcascadeoutputlist";
constexpr const char* kPathID = "haarcascadeclassifierpath";
constexpr const char* kMinNeighboursID = "haarcascademinneighbors";
constexpr const char* kScaleID = "haarcascadescalefactor";
constexpr const char* kCannyPruningID = "haarcascadedocannypruning";
constexpr const char* kScaleImageID = "haarcascadescaleimage";
constexpr const char* kFindBiggestObjectID = "haarcascadefindbiggestobject";
constexpr const char* kRoughSearchID = "haarcascadedoroughsearch";

// The header of the image's region of interest.
cv::Mat RegionHeader(IImage& image)
{
    return HeaderOver(image, HeaderType(image, DepthRule::kPixelModel), RegionOfInterest(image));
}

}  // namespace

int DetectionFlags(bool cannyPruning, bool scaleImage, bool findBiggestObject, bool roughSearch)
{
    return (cannyPruning ? kDoCannyPruning : 0) | (scaleImage ? kScaleImage : 0) |
           (findBiggestObject ? kFindBiggestObject : 0) | (roughSearch ? kDoRoughSearch : 0);
}

bool DetectObjects(IObjectDetector& detector, IImage& input, IImage& mask, IList& list,
                   IRectangle2DDouble& prototype, const cv::Size& imageSize, const DetectionSettings& settings,
                   std::vector<cv::Rect>& found)
{
    const PixelRegion region = RegionOfInterest(input);
    if (region.IsEmpty())
        return false;
    const cv::Mat in = RegionHeader(input);
    cv::Mat out = RegionHeader(mask);
    detector.Detect(in, settings, found);
    const double width = imageSize.width;
    const double height = imageSize.height;
    for (const cv::Rect& r : found) {
        prototype.SetRectangle((r.x + region.x) / width, (r.y + region.y) / height, r.width / width,
                               r.height / height);
        cv::rectangle(out, r, cv::Scalar::all(255), cv::FILLED, cv::LINE_8);
        list.PushBack(&prototype);
    }
    return true;
}

CHaarCascade::CHaarCascade(const OBJECT_CREATIONCTX* context)
    : COpenCVBlock(context, kInputID), m_detector(MakeCascadeDetector())
{
}

void CHaarCascade::InitSignature()
{
    RegisterInput(pin_info(kInputID).name("InputImage").description("input").image_type());
    RegisterOutput(pin_info(kMaskID).name("ImageOutput").description("output").image_type());

    pin_info path(kPathID);
    path.name("Classifier path")
        .description("Path to the XML file containing the classifier data. Some classifiers are provided together "
                     "with the OpenCv distribution, which can be downloaded from the SourceForge website "
                     "https://sourceforge.net/projects/opencvlibrary/");
    path.filename(true).save_mode(false);
    m_path = RegisterStringParameter(path, "");

    pin_info neighbours(kMinNeighboursID);
    neighbours.name("Min neighbors")
        .description("Minimum number (minus 1) of neighbor rectangles that makes up an object. All the groups of a "
                     "smaller number of rectangles than min_neighbors-1 are rejected. If min_neighbors is 0, the "
                     "function does not any grouping at all and returns all the detected candidate rectangles, "
                     "which may be useful if the user wants to apply a customized grouping procedure.")
        .run_time(true);
    neighbours.int_domain(true).lower_bound(0, true);
    RegisterParameter(neighbours);
    m_minNeighbours = GetParameterDatatype<IInt>(kMinNeighboursID);

    pin_info scale(kScaleID);
    scale.name("Scale Factor")
        .description("The factor by which the search window is scaled between the subsequent scans, for example, "
                     "1.1 means increasing window by 10%%.")
        .run_time(true);
    scale.double_domain(true).lower_bound(kSmallestScale, true);
    RegisterParameter(scale);
    m_scale = GetParameterDatatype<IDouble>(kScaleID);

    const auto flag = [this](const char* id, const char* name, const char* opencvFlag, bool value) {
        return RegisterBoolParameter(pin_info(id).name(name).description(std::string("Enables or disables the "
                                                                                     "corresponding ") +
                                                                         opencvFlag + " flag (see OpenCv doc)")
                                         .run_time(true),
                                     value);
    };
    m_cannyPruning = flag(kCannyPruningID, "Do Canny Pruning", "CV_HAAR_DO_CANNY_PRUNING", kDefaultCannyPruning);
    m_scaleImage = flag(kScaleImageID, "Scale Image", "CV_HAAR_SCALE_IMAGE", false);
    m_findBiggestObject = flag(kFindBiggestObjectID, "Find Biggest Object", "CV_HAAR_FIND_BIGGEST_OBJECT", false);
    m_roughSearch = flag(kRoughSearchID, "Do Rough Search", "CV_HAAR_DO_ROUGH_SEARCH", false);

    RegisterKernelOutput(pin_info(kListID)
                             .name("Rectangles list")
                             .description("List of extracted areas (list of Geometric Rectangle 2D Double)."),
                         "list");
    m_minNeighbours->SetValue(kDefaultMinNeighbours);
    m_scale->SetValue(kDefaultScale);
}

void CHaarCascade::CheckSignature()
{
    GetInputSignature(kInputID);
    m_path = GetParameterDatatype<IString>(kPathID);
    m_minNeighbours = GetParameterDatatype<IInt>(kMinNeighboursID);
    m_scale = GetParameterDatatype<IDouble>(kScaleID);
    m_cannyPruning = GetParameterDatatype<IBool>(kCannyPruningID);
    m_scaleImage = GetParameterDatatype<IBool>(kScaleImageID);
    m_findBiggestObject = GetParameterDatatype<IBool>(kFindBiggestObjectID);
    m_roughSearch = GetParameterDatatype<IBool>(kRoughSearchID);
    GetOutputSignature(kMaskID);
}

void CHaarCascade::DoneSignature()
{
    m_path = nullptr;
    m_minNeighbours = nullptr;
    m_scale = nullptr;
    m_cannyPruning = m_scaleImage = m_findBiggestObject = m_roughSearch = nullptr;
}

void CHaarCascade::LoadCascade()
{
    const std::string path = m_path->GetValue();
    if (path.empty()) {
        NotifyError("An empty Haar Classifier filename has been specified. no classification will occur!\n");
        m_detector->Forget();
        return;
    }
    if (m_detector->Load(path))
        return;
    // Why: what is no regular file is never read; a file is no cascade.
    const std::string reason = tqc::CheckRegularFile(path.c_str()) ? "it holds no cascade that OpenCV can read"
                                                                   : tqc::RegularFileFailureText(path);
    NotifyError("Failed to load the Haar Classifier file %s: %s\n", path.c_str(), reason.c_str());
}

void CHaarCascade::CorrectMinNeighbours()
{
    if (m_minNeighbours->GetValue() < 0) {
        m_minNeighbours->SetValue(0);
        NotifyParameterValueChanged(kMinNeighboursID, m_minNeighbours);
    }
}

void CHaarCascade::CorrectScale()
{
    if (!(m_scale->GetValue() >= kSmallestScale)) {
        m_scale->SetValue(kSmallestScale);
        NotifyParameterValueChanged(kScaleID, m_scale);
    }
}

void CHaarCascade::OnChangedParameter(const std::string& id)
{
    if (id == kPathID) {
        if (IsInitialized())
            LoadCascade();
    } else if (id == kMinNeighboursID) {
        CorrectMinNeighbours();
    } else if (id == kScaleID) {
        CorrectScale();
    }
}

bool CHaarCascade::OnInit()
{
    m_detector->Forget();
    m_input = GetInputDatatype<IImage>(kInputID);
    m_imageSize = cv::Size(m_input->GetWidth(), m_input->GetHeight());

    m_mask = GetOutputDatatype<IImage>(kMaskID);
    counted<IImageInitInfo> maskInfo = CopyOfImageInitInfo(m_input);
    maskInfo->SetColorModel(COLOR_MODEL_BW);
    m_mask->Done();
    m_mask->Init(maskInfo.get());

    m_list = GetOutputDatatype<IList>(kListID);
    counted<IListInitInfo> listInfo = NewInitInfo<IListInitInfo>("kernel", "list");
    listInfo->SetCatalogID("base");
    listInfo->SetClassID("rectangle_2d_double");
    m_list->Done();
    m_list->Init(listInfo.get());

    m_prototype = NewDatatype<IRectangle2DDouble>("base", "rectangle_2d_double");
    CorrectMinNeighbours();
    CorrectScale();
    LoadCascade();
    return true;
}

bool CHaarCascade::OnExecute()
{
    m_list->Clear();
    static_cast<IMemoryBuffer*>(m_mask)->Fill(0);
    if (m_detector->IsLoaded()) {
        const DetectionSettings settings{m_scale->GetValue(), m_minNeighbours->GetValue(),
                                         DetectionFlags(m_cannyPruning->GetValue(), m_scaleImage->GetValue(),
                                                        m_findBiggestObject->GetValue(), m_roughSearch->GetValue())};
        if (!DetectObjects(*m_detector, *m_input, *m_mask, *m_list, *m_prototype, m_imageSize, settings, m_found))
            return true;
    }
    StampWithClock(m_mask);
    StampWithClock(m_list);
    return true;
}

void CHaarCascade::OnDone()
{
    m_detector->Forget();
    m_prototype.reset();
    m_input = nullptr;
    m_mask = nullptr;
    m_list = nullptr;
}

}  // namespace Qev::opencv
