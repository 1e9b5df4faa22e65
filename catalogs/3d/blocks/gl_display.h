#pragma once
// Display3D ("GlDisplay"): shows its input space in the block's display
// window with OpenGL. Execute (engine thread) hands each new space over to
// the window's side by exchanging contents under the scene lock; the
// window's thread takes it into the space it draws when it is newer, and
// draws through the window's context. A drag in the window turns the camera
// at the next Execute, one degree a pixel.
//
// Input:  InputSpace ("3D", "3D_space"; read-write: it gets the older
//         pending content back), activates the block; also at patch start
// Parameters: CameraType (combo Free, Look at, Field Of View; design time),
//   CameraPosition (point (0, 0, 3)), ProjectionType (combo Orthonormal,
//   Perspective = 1; design time), axisGrid (false), gridDims (10),
//   GridScale (1), GridPlane (combo XY, XZ, YZ), GridColor (0, 1, 0),
//   AxisScale (3), filtering (combo Point, Linear = 1), CanvasWidth (640)
//   and CanvasHeight (480) (design time), ImageFlip (false),
//   EnableLineSmoothing and EnablePointSmoothing (true), ClipNear (1),
//   ClipFar (10); by camera and projection: ClipLeft, ClipRight, ClipBottom,
//   ClipTop (orthonormal), ViewTarget and ViewUp (look at), CameraRotation
//   (free, field of view; always from (0, 0, 0)), FieldOfView and
//   AspectRatio (field of view), each declared again with its last value.
// Custom window: the report on this process's OpenGL (gl_report.h), a line
// each, made with a context of its own at the first ask, as large as the
// canvas.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "catalogs/3d/blocks/camera_view_block.h"
#include "catalogs/3d/datatypes/interfaces_3d.h"
#include "catalogs/3d/render/space_renderer.h"
#include "catalogs/3d/render/textures.h"
#include "common/windows/text_lines_window.h"
#include "kernel/patch/counted.h"
#include "qev/IBlockOpenGLDisplayLayout.h"
#include "qev/IShapes3D.h"

namespace Qev {

class CGlDisplay final : public CCameraViewBlock, public IBlockOpenGLDisplayLayout {
public:
    static constexpr std::int32_t kDefaultWidth = 640;
    static constexpr std::int32_t kDefaultHeight = 480;
    static constexpr std::int32_t kSignatureDocumentSize = 48;
    static constexpr double kDefaultClipNear = 1;
    static constexpr double kDefaultClipFar = 10;
    static constexpr const char* kVoidSpace = "3D Display Error: void space.\n";
    // Mouse event flags of the display window.
    enum : std::int32_t { kButtonDown = 0x100, kButtonUp = 0x200, kPointerMoved = 0x400 };

    explicit CGlDisplay(const OBJECT_CREATIONCTX* context);
    ~CGlDisplay() override;

    void OnOwnerDrawnAreaEvent(std::int32_t x, std::int32_t y, std::int32_t flags) override;
    bool HasCustomWindow() override { return true; }
    HWND CreateCustomWindow(HWND parent) override;
    void DestroyCustomWindow() override;

    bool InitOpenGL() override;
    bool DrawOpenGL(const BlockRect& source, const BlockRect& destination, std::int32_t rotation) override;
    bool DoneOpenGL() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TurnCameraByDrag();
    void FireAreaChanged();
    void FreeTextures();

    ISpace3D* m_input = nullptr;
    TIME m_inputSeen = 0;
    // Guards the pending space and the frame counter.
    std::recursive_mutex m_sceneLock;
    counted<ISpace3D> m_pending;
    counted<ISpace3D> m_render;
    std::int32_t m_frames = 0;
    std::atomic<bool> m_redraw{true};
    // Set by Done: the textures of the last run are freed at the next paint.
    std::atomic<bool> m_texturesStale{false};
    std::atomic<std::int32_t> m_filterIndex{gl3d::kDefaultFilterIndex};
    std::int32_t m_width = kDefaultWidth;
    std::int32_t m_height = kDefaultHeight;

    // Written by the window's thread, read by Execute: each position is one
    // 64-bit word, so a half-written position is never seen.
    std::atomic<bool> m_dragging{false};
    std::atomic<std::uint64_t> m_pointer{0};
    std::atomic<std::uint64_t> m_previousPointer{0};

    std::unique_ptr<gl3d::CSpaceRenderer> m_renderer;
    std::unique_ptr<gl3d::CGLTexturesDynamic> m_imageTextures;
    std::unique_ptr<gl3d::CGlTextures> m_fileTextures;
    tqc::windows::CTQBlockTextWindow m_reportWindow;
};

}  // namespace Qev
