#pragma once
// LukasKanade ("LKTracker"): N feature points followed through a grey video
// stream by the pyramidal Lucas-Kanade flow (the tracking core,
// tracking_core.h), output at every frame as the labelled points "Label 0"
// to "Label <N-1>" in fractions of the image's size, the label of a point
// its id. A point's weight, in its reliability (which the labelled set copies
// with each point), is 1.0 while it moves less than "Distance_tresh" pixels
// from its last place and 0.0 once lost or further; a point that moved
// further counts from the origin from then on. The block works only while its
// output is linked (as it was at Init).
//
// Input:      input_video_stream (base image: BW, one channel, 8 bits)
//             Input_blob (base blob2d; while Input_type is 1): its mask drawn
//             on black is the source, its rectangle clipped to the image
//             Input_list (kernel list of 2D double points in pixels; while
//             Input_type is 2): the points of the first frame, N their count
// Output:     output_point_list (base geometric labelled set, 2D double points)
// Parameters: Input_type (0 Image, 1 Image + Blob, 2 Image + List of points),
//             parameter_point_to_track (N, 0 to limits::kMaxTrackedPoints; 10),
//             parameter_lost_points (L, 1),
//             reset (trigger: the tracking starts again, labels and weights
//             anew), refine (true), Window_size (items "1" to "9": the side
//             of the flow's window and the half-window of the refinement; 5),
//             Level (0 to 5; 3), Distance_tresh (50 pixels, read at every
//             execution), Quality_Level (0.01), Minimum_distance (10.0
//             pixels); all but reset and Distance_tresh take effect at Init.
//             A window of one pixel carries no gradient: the flow is not run
//             and every point is lost at once.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <opencv2/core/types.hpp>

#include "catalogs/opencv/opencv_block.h"
#include "catalogs/opencv/tracking_core.h"
#include "qev/IBlob2D.h"
#include "qev/ILabelledSet.h"
#include "qev/IList.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"

namespace Qev::opencv {

class CLKTracker final : public COpenCVBlock {
public:
    enum EInputType : std::int32_t { kImage, kImageAndBlob, kImageAndList, kInputTypeCount };
    static constexpr std::int32_t kWindowSides[] = {1, 3, 5, 7, 9};
    static constexpr std::int32_t kDefaultPoints = 10;
    static constexpr std::int32_t kDefaultLostPoints = 1;
    static constexpr std::int32_t kDefaultWindowItem = 2;
    static constexpr std::int32_t kDefaultLevel = 3;
    static constexpr std::int32_t kMaximumLevel = 5;
    static constexpr std::int32_t kDefaultDistance = 50;
    static constexpr double kDefaultQuality = 0.01;
    static constexpr double kDefaultMinimumDistance = 10.0;

    explicit CLKTracker(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void BindParameters();
    void DeclareOptionalInput(std::int32_t type);

    IInt* m_inputType = nullptr;
    IInt* m_points = nullptr;
    IInt* m_lostPoints = nullptr;
    IBool* m_refine = nullptr;
    IInt* m_window = nullptr;
    IInt* m_level = nullptr;
    IInt* m_distance = nullptr;
    IDouble* m_quality = nullptr;
    IDouble* m_minimumDistance = nullptr;
    std::int32_t m_declaredType = kImage;

    IImage* m_input = nullptr;
    IBlob2D* m_blob = nullptr;
    IList* m_list = nullptr;
    ILabelledSet* m_output = nullptr;
    bool m_outputLinked = false;
    counted<IImage> m_masked;
    counted<IPoint2DDouble> m_point;
    // "reset" may fire on another thread than Execute.
    std::mutex m_lock;
    std::unique_ptr<CTrackingCore> m_core;
    std::int32_t m_slots = 0;
    std::int32_t m_regionWidth = 0;
    std::int32_t m_regionHeight = 0;
    std::vector<cv::Point2d> m_previous;
    bool m_firstFrame = true;
};

}  // namespace Qev::opencv
