#include "catalogs/opencv/lk_tracker.h"

#include <cmath>
#include <iterator>

#include "catalogs/opencv/blob_source.h"
#include "catalogs/opencv/image_headers.h"
#include "catalogs/opencv/point_labels.h"
#include "qev/IPins.h"
#include "sdk/block_limits.h"

namespace Qev::opencv {

namespace {

constexpr const char* kInputID = "input_video_stream";
constexpr const char* kBlobID = "Input_blob";
constexpr const char* kListID = "Input_list";
constexpr const char* kOutputID = "output_point_list";
constexpr const char* kInputTypeID = "Input_type";
constexpr const char* kPointsID = "parameter_point_to_track";
constexpr const char* kLostPointsID = "parameter_lost_points";
constexpr const char* kResetID = "reset";
constexpr const char* kRefineID = "refine";
constexpr const char* kWindowID = "Window_size";
constexpr const char* kLevelID = "Level";
constexpr const char* kDistanceID = "Distance_tresh";
constexpr const char* kQualityID = "Quality_Level";
constexpr const char* kMinimumDistanceID = "Minimum_distance";

}  // namespace

CLKTracker::CLKTracker(const OBJECT_CREATIONCTX* context) : COpenCVBlock(context, kInputID) {}

void CLKTracker::DeclareOptionalInput(std::int32_t type)
{
    if (type == kImageAndBlob)
        RegisterInput(pin_info(kBlobID)
                          .name("Input Blob")
                          .description("An image containing the silhouette of the blob. If this input is enabled, the "
                                       "algorithm is applied only to the blob region.")
                          .blob2d_type());
    else if (type == kImageAndList)
        RegisterKernelInput(pin_info(kListID)
                                .name("Input List")
                                .description("A list containig good features to track. If this input is enabled the "
                                             "algorithm doesn't calculate the points to track, but it uses the input "
                                             "list"),
                            "list");
}

void CLKTracker::InitSignature()
{
    RegisterInput(pin_info(kInputID)
                      .name("Input Image")
                      .description("The input image. The block will assign significant points that will be tracked. "
                                   "The input image must be black and white, single channel, and have 8-bit depth. ")
                      .image_type());
    RegisterOutput(pin_info(kOutputID)
                       .name("Output List")
                       .description("The output list of tracked points ")
                       .type_catalog_id("base")
                       .type_class_id("geometric_labelled_set_2d_double"));

    pin_info type(kInputTypeID);
    type.name("Input Type")
        .description("Specifyng the input type. [0]Only input image, [1]Input image and blob, [2]Input image and list "
                     "of points")
        .run_time(false);
    type.combo({"Image", "Image + Blob", "Image + List of points"}, true, true);
    RegisterIntParameter(type, kImage);
    pin_info points(kPointsID);
    points.name("Points to track")
        .description("Number of point to track. It's not used if 'Input List' input is enabled ")
        .run_time(false);
    points.int_domain(true).lower_bound(0, true).upper_bound(limits::kMaxTrackedPoints, true).bounds(BOUNDED_COUNT, limits::kMaxTrackedPoints);
    RegisterIntParameter(points, kDefaultPoints);
    RegisterIntParameter(pin_info(kLostPointsID)
                             .name("Lost points")
                             .description("It's used to find new features when there are too many lost features. If "
                                          "the user doesn't want the block to replace features, he just has to set "
                                          "iLost to zero.")
                             .run_time(false),
                         kDefaultLostPoints);
    RegisterParameter(pin_info(kResetID).name("Reset").description("Reset the algorithm").trigger_type());
    RegisterBoolParameter(pin_info(kRefineID)
                              .name("Refine")
                              .description("It's used for subpixel accuracy refinement. When it's true "
                                           "cvFindCornerSubPix functionc of OpenCV librabry is called.")
                              .run_time(false),
                          true);
    pin_info window(kWindowID);
    window.name("Window Size").description("Half sizes of the search window").run_time(false);
    window.combo({"1", "3", "5", "7", "9"}, true, true);
    RegisterIntParameter(window, kDefaultWindowItem);
    pin_info level(kLevelID);
    level.name("Level")
        .description("Maximal pyramid level number. If 0 , pyramids are not used (single level), if 1 , two levels "
                     "are used, etc. ")
        .run_time(false);
    level.int_domain(true).lower_bound(0, true).upper_bound(kMaximumLevel, true);
    RegisterIntParameter(level, kDefaultLevel);
    RegisterIntParameter(pin_info(kDistanceID)
                             .name("Distance treshold")
                             .description("The maximum distance over which the algorithm looses the point.")
                             .run_time(false),
                         kDefaultDistance);
    pin_info quality(kQualityID);
    quality.name("Quality Level")
        .description("Multiplier for the maxmin eigenvalue; specifies minimal accepted quality of image corners. ")
        .run_time(false);
    quality.double_domain(true).lower_bound(0.0, true);
    RegisterDoubleParameter(quality, kDefaultQuality);
    RegisterDoubleParameter(pin_info(kMinimumDistanceID)
                                .name("Minimum Distance")
                                .description("Specifying minimum possible distance between returned corners; "
                                             "Euclidian distance is used")
                                .run_time(false),
                            kDefaultMinimumDistance);
    BindParameters();
    m_declaredType = kImage;
}

void CLKTracker::BindParameters()
{
    m_inputType = GetParameterDatatype<IInt>(kInputTypeID);
    m_points = GetParameterDatatype<IInt>(kPointsID);
    m_lostPoints = GetParameterDatatype<IInt>(kLostPointsID);
    m_refine = GetParameterDatatype<IBool>(kRefineID);
    m_window = GetParameterDatatype<IInt>(kWindowID);
    m_level = GetParameterDatatype<IInt>(kLevelID);
    m_distance = GetParameterDatatype<IInt>(kDistanceID);
    m_quality = GetParameterDatatype<IDouble>(kQualityID);
    m_minimumDistance = GetParameterDatatype<IDouble>(kMinimumDistanceID);
}

// A stored signature that lacks one of these is refused, and the block base
// declares the block's own, keeping the stored values.
void CLKTracker::CheckSignature()
{
    BindParameters();
    limits::CheckStoredCount("Points to track", m_points->GetValue(), 0, limits::kMaxTrackedPoints);
    m_declaredType = m_inputType->GetValue();
    GetInputSignature(kInputID);
    if (m_declaredType == kImageAndBlob)
        GetInputSignature(kBlobID);
    else if (m_declaredType == kImageAndList)
        GetInputSignature(kListID);
    GetOutputSignature(kOutputID);
}

void CLKTracker::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kResetID) {
            const std::lock_guard lock(m_lock);
            if (m_core) {
                m_core->Reset();
                m_firstFrame = true;
                if (m_output)
                    m_output->Clear();
            }
        } else if (id == kInputTypeID) {
            const std::int32_t type = m_inputType->GetValue();
            for (const std::int32_t optional : {kImageAndBlob, kImageAndList}) {
                const char* input = optional == kImageAndBlob ? kBlobID : kListID;
                const bool declared = Signature().GetInputs()->Contains(input);
                if (declared && optional != type)
                    RemoveInput(input);
                else if (!declared && optional == type)
                    DeclareOptionalInput(type);
            }
            m_declaredType = type;
            FireSignatureChanged();
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CLKTracker::OnInit()
{
    return PostingExceptions(false, [this] {
        m_input = dynamic_cast<IImage*>(GetInputSignature(kInputID)->GetDatatype());
        if (!m_input) {
            NotifyError("CLKTracker::Init -- Error while loading input image.\n");
            return false;
        }
        const std::int32_t type = m_inputType->GetValue();
        m_blob = nullptr;
        m_masked.reset();
        if (type == kImageAndBlob) {
            m_blob = dynamic_cast<IBlob2D*>(GetInputSignature(kBlobID)->GetDatatype());
            if (!m_blob) {
                NotifyError("CLKTracker::Init -- Error while loading input blob.\n");
                return false;
            }
            m_masked = NewDatatype<IImage>("base", "image");
            m_masked->Init(&ImageInitInfoOf(m_input));
        }
        m_list = nullptr;
        if (type == kImageAndList) {
            m_list = dynamic_cast<IList*>(GetInputSignature(kListID)->GetDatatype());
            if (!m_list) {
                NotifyError("CLKTracker::Init -- Error while loading input list.\n");
                return false;
            }
            m_slots = m_list->GetCount();
        } else {
            m_slots = m_points->GetValue();
            if (m_slots < 0 || m_slots > limits::kMaxTrackedPoints) {
                NotifyError("Points to track is %d: it must lie between 0 and %d.\n", m_slots,
                            limits::kMaxTrackedPoints);
                return false;
            }
        }
        const PixelRegion region = RegionOfInterest(*m_input);
        m_regionWidth = region.width;
        m_regionHeight = region.height;
        if (!RefuseAllButGrey(*m_input, "CLKTracker::Init"))
            return false;
        const std::int32_t item = m_window->GetValue();
        {
            const std::lock_guard lock(m_lock);
            m_core.reset();
            if (item >= 0 && item < static_cast<std::int32_t>(std::size(kWindowSides)) && m_slots >= 0)
                m_core = std::make_unique<CTrackingCore>(TrackingSettings{
                    m_slots, m_lostPoints->GetValue(), m_level->GetValue(),
                    kWindowSides[static_cast<std::size_t>(item)], m_refine->GetValue(), m_quality->GetValue(),
                    m_minimumDistance->GetValue()});
        }
        if (!m_core) {
            NotifyError("CLKTracker::Init -- Can't create a tracking core oblect.\n");
            return false;
        }
        m_output = GetOutputDatatype<ILabelledSet>(kOutputID);
        const auto* pin = dynamic_cast<IOutputPin*>(GetOutputSignature(kOutputID)->GetPin());
        m_outputLinked = pin && pin->IsLinked();
        m_point = NewDatatype<IPoint2DDouble>("base", "point_2d_double");
        m_previous.assign(static_cast<std::size_t>(m_slots), cv::Point2d());
        m_firstFrame = true;
        return true;
    });
}

bool CLKTracker::OnExecute()
{
    if (!m_outputLinked)
        return true;
    if (!m_input) {
        NotifyError("CLKTracker::Execute -- An error occurred while loading the input image.\n");
        return false;
    }
    IImage* source = m_input;
    if (m_inputType->GetValue() == kImageAndBlob) {
        if (!m_blob) {
            NotifyError("CLKTracker::Execute -- An error occurred while loading the input blob.\n");
            return false;
        }
        ClearTopLeft(*m_masked, m_regionWidth, m_regionHeight);
        CopyBlobMask(*m_blob, *m_masked);
        source = m_masked.get();
    }
    const cv::Mat header = HeaderOver(*source, CV_MAKETYPE(CV_8U, source->GetChannelCount()));
    const std::lock_guard lock(m_lock);
    m_core->Track(header, m_inputType->GetValue(), m_list);
    m_output->Clear();
    const double width = m_input->GetWidth();
    const double height = m_input->GetHeight();
    const double limit = m_distance->GetValue();
    for (std::int32_t id = 0; id < m_slots; ++id) {
        const cv::Point2f& found = m_core->LastPosition(id);
        const cv::Point2d at(found.x, found.y);
        cv::Point2d& previous = m_previous[static_cast<std::size_t>(id)];
        m_point->SetPoint(at.x / width, at.y / height);
        if (m_firstFrame)
            previous = at;
        double weight = 0.0;
        if (m_core->State(id) != CTrackingCore::kLost) {
            if (std::hypot(at.x - previous.x, at.y - previous.y) < limit) {
                weight = 1.0;
                previous = at;
            } else {
                previous = cv::Point2d();
            }
        }
        m_point->SetReliability(weight);
        AddLabelledPoint(*m_output, id, m_point.get());
    }
    m_firstFrame = false;
    StampWithClock(m_output);
    return true;
}

void CLKTracker::OnDone()
{
    const std::lock_guard lock(m_lock);
    m_core.reset();
    m_previous.clear();
    m_masked.reset();
    m_point.reset();
    m_input = nullptr;
    m_blob = nullptr;
    m_list = nullptr;
    m_output = nullptr;
}

}  // namespace Qev::opencv
