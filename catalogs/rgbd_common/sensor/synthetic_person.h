#pragma once
// The person of the synthetic RGB-D scene that every simulated sensor shows,
// so that a patch moved from one sensor catalog to another sees the same
// person: standing kScenePersonDistance metres in front of the sensor, in
// front of a wall at kSceneWallDistance, arms hanging a little away from the
// body. Its skeleton is given in the sensor's camera space (metres; x to the
// right as the sensor sees it, y up, z away from the sensor), joint by joint
// under the names below; each simulation takes the joints its middleware
// knows, in its own units and axes. The person stands still: every frame
// shows the same skeleton.
//
// The maps of the scene: the person's outline in its plane (the body from the
// feet to the shoulders and a round head about the head joint) seen through
// a sensor's view (its image size, focal length and centre), as a depth map
// (the person at kScenePersonDepthMm, the wall at kSceneWallDepthMm), a user
// map (the person's label on its pixels) and a colour image (the person
// reddish, the wall grey). A simulation draws its maps through the view its
// own projection of the skeleton uses, so that the joints fall on the person.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Qev::rgbd {

inline constexpr float kScenePersonDistance = 2.5f;
inline constexpr float kSceneWallDistance = 3.5f;

// The joints, in this order.
enum SceneJoint : std::size_t {
    kSceneSpineBase,
    kSceneSpineMid,
    kSceneNeck,
    kSceneHead,
    kSceneLeftShoulder,
    kSceneLeftElbow,
    kSceneLeftWrist,
    kSceneLeftHand,
    kSceneRightShoulder,
    kSceneRightElbow,
    kSceneRightWrist,
    kSceneRightHand,
    kSceneLeftHip,
    kSceneLeftKnee,
    kSceneLeftAnkle,
    kSceneLeftFoot,
    kSceneRightHip,
    kSceneRightKnee,
    kSceneRightAnkle,
    kSceneRightFoot,
    kSceneSpineShoulder,
    kSceneLeftHandTip,
    kSceneLeftThumb,
    kSceneRightHandTip,
    kSceneRightThumb,
    kSceneJointCount
};

struct ScenePoint {
    float x, y, z;
};

struct ScenePersonJoint {
    std::string_view name;
    ScenePoint position;
};

// The person's joints by SceneJoint.
inline const std::array<ScenePersonJoint, kSceneJointCount>& ScenePersonJoints()
{
    constexpr float z = kScenePersonDistance;
    static const std::array<ScenePersonJoint, kSceneJointCount> joints = {{
        {"spine_base", {0.0f, -0.05f, z}},
        {"spine_mid", {0.0f, 0.2f, z}},
        {"neck", {0.0f, 0.5f, z}},
        {"head", {0.0f, 0.65f, z}},
        {"left_shoulder", {-0.2f, 0.42f, z}},
        {"left_elbow", {-0.25f, 0.15f, z}},
        {"left_wrist", {-0.27f, -0.05f, z}},
        {"left_hand", {-0.28f, -0.12f, z}},
        {"right_shoulder", {0.2f, 0.42f, z}},
        {"right_elbow", {0.25f, 0.15f, z}},
        {"right_wrist", {0.27f, -0.05f, z}},
        {"right_hand", {0.28f, -0.12f, z}},
        {"left_hip", {-0.1f, -0.1f, z}},
        {"left_knee", {-0.11f, -0.45f, z}},
        {"left_ankle", {-0.11f, -0.8f, z}},
        {"left_foot", {-0.11f, -0.85f, z}},
        {"right_hip", {0.1f, -0.1f, z}},
        {"right_knee", {0.11f, -0.45f, z}},
        {"right_ankle", {0.11f, -0.8f, z}},
        {"right_foot", {0.11f, -0.85f, z}},
        {"spine_shoulder", {0.0f, 0.42f, z}},
        {"left_hand_tip", {-0.29f, -0.18f, z}},
        {"left_thumb", {-0.26f, -0.13f, z}},
        {"right_hand_tip", {0.29f, -0.18f, z}},
        {"right_thumb", {0.26f, -0.13f, z}},
    }};
    return joints;
}

inline ScenePoint ScenePersonPoint(SceneJoint joint) { return ScenePersonJoints()[joint].position; }

inline constexpr std::uint16_t kScenePersonDepthMm = 2500;
inline constexpr std::uint16_t kSceneWallDepthMm = 3500;
// The outline in the person's plane (metres).
inline constexpr float kSceneBodyHalfWidth = 0.25f;
inline constexpr float kSceneBodyBottom = -0.85f;
inline constexpr float kSceneBodyTop = 0.45f;
inline constexpr float kSceneHeadRadius = 0.12f;
// The colour image's person and wall (RGB).
inline constexpr std::array<std::uint8_t, 3> kScenePersonColour = {200, 60, 40};
inline constexpr std::array<std::uint8_t, 3> kSceneWallColour = {128, 128, 128};

// Whether the point (x, y) of the person's plane is on the person.
inline bool ScenePersonCovers(float x, float y)
{
    if (x >= -kSceneBodyHalfWidth && x < kSceneBodyHalfWidth && y > kSceneBodyBottom && y <= kSceneBodyTop)
        return true;
    const ScenePoint head = ScenePersonPoint(kSceneHead);
    const float dx = x - head.x, dy = y - head.y;
    return dx * dx + dy * dy <= kSceneHeadRadius * kSceneHeadRadius;
}

// How a sensor sees the scene: a pinhole of that focal length (pixels) and
// centre over an image of that size, x to the right, y down.
struct SceneView {
    std::int32_t width;
    std::int32_t height;
    float focal;
    float centreX;
    float centreY;
};

// The pixel at which the view shows a point of camera space.
inline void SceneProject(const SceneView& view, const ScenePoint& point, float* x, float* y)
{
    *x = view.centreX + point.x * view.focal / point.z;
    *y = view.centreY - point.y * view.focal / point.z;
}

// Whether the view's pixel (x, y) shows the person.
inline bool ScenePersonAt(const SceneView& view, std::int32_t x, std::int32_t y)
{
    return ScenePersonCovers((static_cast<float>(x) - view.centreX) * kScenePersonDistance / view.focal,
                             (view.centreY - static_cast<float>(y)) * kScenePersonDistance / view.focal);
}

// The view's pixel that shows the person's centre (its spine's middle).
inline void ScenePersonCentre(const SceneView& view, std::int32_t* x, std::int32_t* y)
{
    float px = 0.0f, py = 0.0f;
    SceneProject(view, ScenePersonPoint(kSceneSpineMid), &px, &py);
    *x = static_cast<std::int32_t>(px);
    *y = static_cast<std::int32_t>(py);
}

// Whether any pixel of the view's row y may show the person (the rows above
// the head and below the feet show only the wall).
inline bool ScenePersonInRow(const SceneView& view, std::int32_t y)
{
    const float at = (view.centreY - static_cast<float>(y)) * kScenePersonDistance / view.focal;
    const ScenePoint head = ScenePersonPoint(kSceneHead);
    return (at > kSceneBodyBottom && at <= kSceneBodyTop) ||
           (at >= head.y - kSceneHeadRadius && at <= head.y + kSceneHeadRadius);
}

// A map of the view: `person` on the person's pixels, `wall` elsewhere, rows
// `rowStep` bytes apart: the depth (kScenePersonDepthMm, kSceneWallDepthMm),
// the user map (a label, 0), or any value a sensor gives per pixel.
// The columns [*first, *last) of the view's row y that show the person:
// the outline is symmetric about the centre's column, so its pixels in a
// row are one run through that column (none: *first == *last).
inline void ScenePersonRun(const SceneView& view, std::int32_t y, std::int32_t* first, std::int32_t* last)
{
    const auto centre = static_cast<std::int32_t>(view.centreX);
    *first = *last = 0;
    if (!ScenePersonInRow(view, y) || centre < 0 || centre >= view.width || !ScenePersonAt(view, centre, y))
        return;
    std::int32_t left = centre, right = centre + 1;
    while (left > 0 && ScenePersonAt(view, left - 1, y))
        --left;
    while (right < view.width && ScenePersonAt(view, right, y))
        ++right;
    *first = left;
    *last = right;
}

template <class T>
void DrawSceneMap(const SceneView& view, T person, T wall, T* out, std::size_t rowStep)
{
    for (std::int32_t y = 0; y < view.height; ++y) {
        T* row = reinterpret_cast<T*>(reinterpret_cast<std::uint8_t*>(out) + static_cast<std::size_t>(y) * rowStep);
        std::int32_t first = 0, last = 0;
        ScenePersonRun(view, y, &first, &last);
        std::fill(row, row + first, wall);
        std::fill(row + first, row + last, person);
        std::fill(row + last, row + view.width, wall);
    }
}

// The colour (RGB) of every pixel of the view, row by row: write(x, y, rgb).
template <class Write>
void ForEachSceneColour(const SceneView& view, Write write)
{
    for (std::int32_t y = 0; y < view.height; ++y) {
        std::int32_t first = 0, last = 0;
        ScenePersonRun(view, y, &first, &last);
        for (std::int32_t x = 0; x < view.width; ++x)
            write(x, y, x >= first && x < last ? kScenePersonColour : kSceneWallColour);
    }
}

// The colour image of the view, RGB 24 bits, rows `rowStep` bytes apart.
inline void DrawSceneColour(const SceneView& view, std::uint8_t* rgb, std::size_t rowStep)
{
    ForEachSceneColour(view, [&](std::int32_t x, std::int32_t y, const std::array<std::uint8_t, 3>& colour) {
        std::uint8_t* pixel = rgb + static_cast<std::size_t>(y) * rowStep + static_cast<std::size_t>(x) * 3;
        pixel[0] = colour[0];
        pixel[1] = colour[1];
        pixel[2] = colour[2];
    });
}

}  // namespace Qev::rgbd
