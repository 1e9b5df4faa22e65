#pragma once
// Centroids Calc ("centroids_calc"): up to fourteen points of a human
// silhouette, each the centroid (mask values as weights) of the blob's pixels
// inside a rectangle; the rectangles derive from each other from the centre
// of gravity outwards (shoulders, then head, elbows, forearms and hands; knees,
// then feet). A point missing in a frame takes every point below it with it.
//
// Input:      input_blob (blob2d, the silhouette)
// Output:     output_list (geometric_labelled_set_2d_double: image coordinates
//             divided by the image's width and height; _int with output_type
//             Integer: image pixels), labels "cog", "head", "left_shoulder",
//             "left_elbow", "left_forearm", "left_hand", "right_shoulder",
//             "right_elbow", "right_forearm", "right_hand", "left_knee",
//             "left_foot", "right_knee", "right_foot"
// Parameters: silhouette (0 Full Body, 1 Upper Half, 2 Lower Half, 3 Left Half,
//             4 Right Half; design time), output_type (0 Double, 1 Integer;
//             design time), compute_alpha (false), alpha (0.75 in [0, 1]: the
//             weight of the new position in the first-order filter),
//             add_computed_centroids (false: only the points switched on),
//             and one switch per point (true): COG, head, the four of each arm,
//             the two of each leg; a silhouette type that has no such part
//             takes its switches away.
//
// Left is the side of smaller x. The switches and the output's class change
// only while the patch does not run.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "catalogs/imaging/imaging_block.h"
#include "common/primitives/stats.h"
#include "kernel/patch/counted.h"
#include "qev/IBlob2D.h"
#include "qev/ILabelledSet.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CCentroidsCalc final : public CImagingBlock {
public:
    enum ESilhouette : std::int32_t {
        kFullBody = 0,
        kUpperHalf = 1,
        kLowerHalf = 2,
        kLeftHalf = 3,
        kRightHalf = 4,
    };
    static constexpr std::int32_t kSilhouetteTypes = 5;
    enum EOutputType : std::int32_t { kDouble = 0, kInteger = 1 };
    static constexpr double kDefaultAlpha = 0.75;

    // The points, in the order they enter the output set.
    enum EPart : std::size_t {
        kCog,
        kHead,
        kLeftShoulder,
        kLeftElbow,
        kLeftForearm,
        kLeftHand,
        kRightShoulder,
        kRightElbow,
        kRightForearm,
        kRightHand,
        kLeftKnee,
        kLeftFoot,
        kRightKnee,
        kRightFoot,
        kParts
    };
    // The point's label in the output set, and the id of its switch.
    static const char* Label(std::size_t part);
    static const char* SwitchID(std::size_t part);

    struct Rect {
        std::int32_t x, y, width, height;
    };
    struct FilterState {
        bool initialised = false;
        double x = 0, y = 0;
    };
    // Smooths the point in place: the first point is kept as it is, then
    // s += (point - s) x alpha and the point becomes s truncated.
    static void FilterCentroid(std::int32_t* x, std::int32_t* y, FilterState* state, double alpha);

    explicit CCentroidsCalc(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    struct Point {
        std::int32_t x = 0, y = 0;
    };

    void DeclareOutput(std::int32_t type);
    void RegisterSwitches(std::size_t first, std::size_t last);
    void RegisterCogParameter();
    void RegisterHeadParameter();
    void RegisterLeftArmParameters();
    void RegisterRightArmParameters();
    void RegisterLeftLegParameters();
    void RegisterRightLegParameters();
    // The switches of the groups that the silhouette type keeps, declared
    // (with true) or looked up.
    void DeclareGroups(std::int32_t silhouette);
    void CacheGroups(std::int32_t silhouette);

    // The centroid of the mask pixels inside the rectangle (mask coordinates),
    // false when the rectangle is empty, leaves the mask or holds no pixel.
    bool ComputeCentroid(const Rect& rect, Point* centroid);
    void AddCentroid(std::size_t part, const Point& point, const std::int32_t bounds[4]);

    IInt* m_silhouetteParameter = nullptr;
    IInt* m_outputTypeParameter = nullptr;
    IBool* m_computeAlpha = nullptr;
    IDouble* m_alpha = nullptr;
    IBool* m_addComputed = nullptr;
    std::array<IBool*, kParts> m_switches{};

    IBlob2D* m_input = nullptr;
    ILabelledSet* m_output = nullptr;
    counted<IPoint2DInt> m_intPoint;
    counted<IPoint2DDouble> m_doublePoint;
    std::unique_ptr<prim::Moments> m_moments;
    std::int32_t m_outputType = kDouble;
    std::int32_t m_silhouette = kFullBody;
    std::int32_t m_imageWidth = 0;
    std::int32_t m_imageHeight = 0;
    std::array<FilterState, kParts> m_filters{};
};

}  // namespace Qev
