#pragma once
// DisplayDirectX-Interact ("D3DImageDisplay"): on the display base
// (catalogs/system/display/base_display_block.h: presentation-time queue,
// status and mouse outputs) it draws the frame chosen for showing through
// OpenGL in the block's display window: its region of interest written into
// a texture of the image's size and drawn over the window, flipped and
// filtered as the parameters say (display/gl_image_quad.h).
//
// Input:      InputImage "Image" (base image)
// Parameters: those of the display base, then
//             ImageFlip "Flip image" (0 none, 1 vertical (Y axis), 2
//             horizontal (X axis), 3 both; 0)
//             filtering "Interpolation" (0 point, 1 linear, 2 anisotropic, 3
//             pyramidal, 4 gaussian; 1)
//
// I420, YV12, HSV and HSVA images are refused at Init; BGRA and the models
// without a texture pass Init and are not drawn.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "catalogs/system/display/base_display_block.h"
#include "catalogs/system_directx/display/display_support.h"
#include "qev/IBlockOpenGLDisplayLayout.h"
#include "qev/IProfiler.h"

namespace Qev::directx {

class CImageDisplay2 final : public CBaseDisplayBlock, public IBlockOpenGLDisplayLayout {
public:
    static constexpr std::int32_t kDefaultFlip = 0;
    static constexpr std::int32_t kDefaultFilter = 1;

    explicit CImageDisplay2(const OBJECT_CREATIONCTX* context);
    ~CImageDisplay2() override;

    // With the window's context current.
    bool InvalidateDrawingResources(std::int32_t window) override;
    bool ReleaseDrawingResources() override;
    bool InitOpenGL() override;
    bool DrawOpenGL(const BlockRect& source, const BlockRect& destination, std::int32_t rotation) override;
    bool DoneOpenGL() override;


protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;

private:
    // Builds the drawing state for the context current; the window's set-up
    // reports a context that cannot draw or draws in software, a rebuild
    // after a lost context does not.
    bool BuildState();
    void FetchParameters();

    IInt* m_flipParameter = nullptr;
    IInt* m_filterParameter = nullptr;
    std::atomic<std::int32_t> m_flip{kDefaultFlip};
    std::atomic<std::int32_t> m_filter{2};
    CDisplayDrawing m_drawing;
    counted<IProfilingInfo> m_profiling;
    ROI_2D_INT m_lastRegion{0, 0, 0, 0};
};

}  // namespace Qev::directx
