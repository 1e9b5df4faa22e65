#pragma once
// glDraw ("glDraw"): draws its input space off screen and puts the picture
// out as an RGBA image, its top row first. Each block has an OpenGL context
// of its own without a window (with a frame buffer of the output's size),
// made current on the engine's thread for Init, each Execute and Done.
//
// Input:  Input3DSpace ("3D", "3D_space"), activates the block
// Output: OutputImage ("base", "image"), RGBA, ImageWidth x ImageHeight
// Parameters: ParameterCameraType (combo Free, Look at, Field Of View; design
//   time), ParameterCameraPos (point (0, 0, 3)), ParameterProjectionType
//   (combo Orthonormal, Perspective = 1; design time), "Axis/Grid enable"
//   (true), GridDims (10), GridScale (1), GridPlane (combo XY, XZ, YZ),
//   GridColor (0, 1, 0), AxisScale (3), ImageWidth (640) and ImageHeight
//   (480) (design time), ImageFlip (false), EnableFiltering (combo Point,
//   Linear = 1), EnableLineSmoothing and EnablePointSmoothing (true), ZNear
//   (1), ZFar (10); by camera and projection: ClipLeft, ClipRight,
//   ClipBottom, ClipTop (orthonormal), CameraTarget and UpVector (look at),
//   ParameterCameraRot (free, field of view), FOV and AspectRatio (field of
//   view), each declared again with the value it last had.
#include <cstdint>
#include <memory>
#include <string>

#include "catalogs/3d/blocks/camera_view_block.h"
#include "catalogs/3d/datatypes/interfaces_3d.h"
#include "catalogs/3d/render/offscreen_target.h"
#include "catalogs/3d/render/space_renderer.h"
#include "catalogs/3d/render/textures.h"
#include "kernel/patch/counted.h"
#include "qev/IImage.h"
#include "qev/IShapes3D.h"

namespace Qev {

class CglDraw final : public CCameraViewBlock {
public:
    static constexpr std::int32_t kDefaultWidth = 640;
    static constexpr std::int32_t kDefaultHeight = 480;
    static constexpr double kDefaultZNear = 1;
    static constexpr double kDefaultZFar = 10;
    static constexpr const char* kContextError = "Error initializing glew\n";
    static constexpr const char* kFrameBufferError = "Error initializing glew frame buffer\n";

    explicit CglDraw(const OBJECT_CREATIONCTX* context);
    ~CglDraw() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    // The refusal text of a near or far plane that does not lie in front of
    // the camera; null otherwise.
    static const char* PlaneRefusal(const std::string& id, double value);
    // At load: the stored planes that a change would refuse are replaced by
    // their defaults, each with the warning of a value not kept.
    void CheckStoredPlanes();
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void RenderToImage();
    void ReleaseGL();

    ISpace3D* m_input = nullptr;
    IImage* m_output = nullptr;
    counted<IImage> m_work;
    std::int32_t m_width = kDefaultWidth;
    std::int32_t m_height = kDefaultHeight;
    std::int32_t m_filterIndex = gl3d::kDefaultFilterIndex;
    std::unique_ptr<gl3d::COffscreenTarget> m_target;
    std::unique_ptr<gl3d::CSpaceRenderer> m_renderer;
    std::unique_ptr<gl3d::CGLTexturesDynamic> m_imageTextures;
    std::unique_ptr<gl3d::CGlTextures> m_fileTextures;
};

}  // namespace Qev
