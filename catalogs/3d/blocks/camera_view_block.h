#pragma once
// The base of the blocks that draw a space through a camera (glDraw off
// screen, Display3D in a window): the camera and projection parameters that
// come and go with the camera type and the projection, each declared again
// with the value it last had, the order the clip planes must keep, and the
// view part of the renderer's settings. Each block names its own parameter
// ids and texts.
#include <cstdint>
#include <map>
#include <string>

#include "catalogs/3d/render/space_renderer.h"
#include "sdk/catalog_block.h"

namespace Qev {

namespace gl3d {
// A parameter that comes and goes with the camera or the projection.
struct DynamicDouble {
    const char* id;
    const char* name;
    const char* description;
    double fallback;
    std::int32_t group = 0;  // the parameter's group index
};
struct DynamicPoint {
    const char* id;
    const char* name;
    const char* description;
    SVector3d fallback;
    std::int32_t group = 0;
};
}  // namespace gl3d

class CCameraViewBlock : public CCatalogBlock {
public:
    using DynamicDouble = gl3d::DynamicDouble;
    using DynamicPoint = gl3d::DynamicPoint;
    // The ids of a block's view parameters and the texts of the dynamic ones.
    struct ViewParameters {
        const char* cameraType;
        const char* projectionType;
        const char* cameraPosition;
        const char* zNear;
        const char* zFar;
        const char* axisGrid;
        const char* gridDims;
        const char* gridScale;
        const char* gridPlane;
        const char* gridColor;
        const char* axisScale;
        const char* imageFlip;
        const char* lineSmoothing;
        const char* pointSmoothing;
        // Left, right, bottom, top: with the orthonormal projection.
        DynamicDouble clips[4];
        // With the field-of-view camera.
        DynamicDouble fieldOfView;
        DynamicDouble aspectRatio;
        // With the look-at camera.
        DynamicPoint target;
        DynamicPoint up;
        // With the other cameras; always declared again at its fallback.
        DynamicPoint rotation;
    };

    static constexpr std::int32_t kOrthonormal = 0;
    static constexpr std::int32_t kPerspective = 1;
    static constexpr double kDefaultFieldOfView = 60;
    // 4/3 as a float.
    static constexpr double kDefaultAspectRatio = double(4.0f / 3.0f);
    // The aspect ratio of the field-of-view camera, alike in every block.
    static constexpr DynamicDouble kAspectRatioParameter{
        "AspectRatio", "Aspect Ratio",
        "The aspect ratio is the rapport between screen width and screen heigth "
        "(Standard TV 4/3, Widescreen TV "
        "16/9, HD TV 16/10).",
        kDefaultAspectRatio};
    static constexpr const char* kLeftRight = "Left clipping plane coordinate must be lower than right clipping plane";
    static constexpr const char* kBottomTop = "Bottom clipping plane coordinate must be lower than top clipping plane";
    static constexpr const char* kNearFar = "Near clipping plane coordinate must be lower than far clipping plane";

protected:
    CCameraViewBlock(const OBJECT_CREATIONCTX* context, const ViewParameters& view)
        : CCatalogBlock(context), m_view(view)
    {
    }

    // The signature of a ("base", "point_3d_double") parameter.
    static pin_info PointInfo(const char* id, const char* name, const char* description);

    const ViewParameters& View() const { return m_view; }
    std::int32_t CameraType() const;
    std::int32_t ProjectionType() const;

    // Declares the dynamic parameters the camera and the projection call for
    // (those declared already stay as they are).
    void AddDynamicParameters();
    // Removes those they no longer call for, their values kept.
    void RemoveDynamicParameters();
    // CheckSignature's part: the stored block has those they call for.
    void CheckDynamicParameters();
    void ForgetDynamicValues();
    // A change of the camera type or the projection: the cameras other than
    // the free one take the perspective, which is then disabled; the dynamic
    // parameters follow and the signature change is told.
    void OnCameraOrProjectionChanged();
    // The refusal text when the new value of a clip plane (near and far
    // included) would break the order left < right, bottom < top,
    // near < far; null when it keeps it.
    const char* ClipOrderRefusal(const std::string& id, double proposed) const;

    double DoubleParameter(const char* id, double absent) const;
    gl3d::SVector3d PointParameter(const char* id) const;
    // The camera, projection, grid, axes, flip and smoothing of the settings
    // for a picture of width x height (the aspect of the field-of-view
    // camera when it has one, else width / height).
    void FillViewSettings(gl3d::RenderSettings& settings, std::int32_t width, std::int32_t height) const;
    // The line and point smoothing switches, both on, with the texts every
    // camera view block shows.
    void RegisterSmoothingParameters();

private:
    void RememberDynamicValues();

    const ViewParameters& m_view;
    // Values of the dynamic parameters while they are not declared.
    std::map<std::string, double> m_doubles;
    std::map<std::string, gl3d::SVector3d> m_points;
};

}  // namespace Qev
