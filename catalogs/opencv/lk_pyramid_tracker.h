#pragma once
// LukasKanadeTracker ("Lukas_Kanade_Tracker"): the points of a labelled set
// (fractions of the image's size, as Good_Features gives them) followed
// through a grey video stream by the primitives' pyramidal Lucas-Kanade
// flow, over pyramids of any reduction rate; output in the same form under
// labels "Label <n>" counted from a base that grows by N at each request.
// A point that moves further than "max_distance" pixels along an axis is
// lost and stays where it was; when more than "LostPoints" are lost in one
// frame, "output_lost_points" fires and the block waits for a new point set,
// whose first frame starts a new history (its points come out as given).
//
// Inputs:     input_image (base image, grey 8 bits; read-write: it is left
//             holding an older frame, the frames being exchanged, not copied)
//             input_geometric_labeled_set (base geometric labelled set of 2D
//             double points: read when it brings a new set, its k-th element
//             the k-th point, at most N; any other element leaves its slot)
// Outputs:    output_geometric_labeled_set (base geometric labelled set of 2D
//             double points), output_lost_points (kernel trigger)
// Parameters: points_to_tracks (N, 0 to limits::kMaxTrackedPoints; 10), level
//             (1 to 10; 2), rate (1 to 10; 2.0), window_size (at most
//             limits::kMaxWindowSide; 2), num_iteration (at most
//             limits::kMaxRepetitions; 5), quality_level (the
//             flow's threshold, pixels; 0.01), LostPoints (10), max_distance
//             (pixels; 0.01: every move above a hundredth of a pixel counts
//             as lost, set it to the moves the scene has), all taken at Init.
//
// A frame whose pyramid or flow the primitives refuse outputs nothing; the
// first refusal of a run is posted as an error.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/opencv/opencv_block.h"
#include "common/primitives/vision.h"
#include "qev/ILabelledSet.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/input_watch.h"

namespace Qev::opencv {

class CLKIpp final : public COpenCVBlock {
public:
    static constexpr std::int32_t kDefaultPoints = 10;
    static constexpr std::int32_t kDefaultLevels = 2;
    static constexpr std::int32_t kMostLevels = 10;
    static constexpr double kDefaultRate = 2.0;
    static constexpr double kHighestRate = 10.0;
    static constexpr std::int32_t kDefaultWindow = 2;
    static constexpr std::int32_t kDefaultIterations = 5;
    static constexpr double kDefaultThreshold = 0.01;
    static constexpr std::int32_t kDefaultLostPoints = 10;
    static constexpr double kDefaultMaximumDistance = 0.01;
    // The reduction kernel: five taps of one.
    static constexpr int kKernelSize = 5;

    explicit CLKIpp(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // One pyramid with its reduction state and the pixels of its levels
    // above the frame.
    struct PyramidRole {
        std::unique_ptr<prim::Pyramid> pyramid;
        std::unique_ptr<prim::PyramidLayerDown> layerDown;
        std::vector<std::vector<prim::u8>> levels;
        bool built = false;
    };

    void BindParameters();
    // A count parameter that sizes the buffers or the work of a frame, and
    // its bounds (sdk/block_limits.h).
    struct Bounded {
        const char* what;
        IInt* parameter;
        std::int32_t lowest;
        std::int32_t highest;
    };
    std::array<Bounded, 3> Counts() const;
    void ReadPointSet();
    // Builds the current role's pyramid over the current frame.
    prim::Status BuildPyramid(PyramidRole& role);
    // False, and the run's first refusal posted, when the status is an error.
    bool Accepted(prim::Status status, const char* what);

    IInt* m_pointsParameter = nullptr;
    IInt* m_levelParameter = nullptr;
    IDouble* m_rateParameter = nullptr;
    IInt* m_windowParameter = nullptr;
    IInt* m_iterationsParameter = nullptr;
    IDouble* m_thresholdParameter = nullptr;
    IInt* m_lostParameter = nullptr;
    IDouble* m_distanceParameter = nullptr;

    // Cached at Init.
    std::int32_t m_count = 0;
    std::int32_t m_levels = 0;
    double m_rate = 0;
    std::int32_t m_window = 0;
    std::int32_t m_iterations = 0;
    double m_threshold = 0;
    std::int32_t m_lostLimit = 0;
    double m_maximumDistance = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;

    IImage* m_input = nullptr;
    InputWatch m_set;
    ILabelledSet* m_output = nullptr;
    IDatatype* m_trigger = nullptr;
    counted<IImage> m_previousFrame;
    counted<IImage> m_currentFrame;
    counted<IPoint2DDouble> m_point;
    std::vector<prim::PointF> m_previous;
    std::vector<prim::PointF> m_next;
    std::vector<prim::s8> m_status;
    std::vector<prim::f32> m_errors;
    prim::s16 m_kernel[kKernelSize * kKernelSize] = {};
    PyramidRole m_roles[2];
    int m_currentRole = 0;
    std::unique_ptr<prim::OpticalFlowPyrLK> m_flow;
    // The set-ups' refusals, told at the first frame that meets them.
    prim::Status m_pyramidSetUp = prim::Status::Ok;
    prim::Status m_flowSetUp = prim::Status::Ok;
    bool m_firstFrame = true;
    bool m_refusalPosted = false;
    std::int32_t m_labelBase = 0;
};

}  // namespace Qev::opencv
