#pragma once
// DisplayDirectX ("image_display"): shows its input image stream in the
// block's display window through OpenGL, a fixed delay after each frame's
// presentation time. Frames are taken from the input by exchange of
// contents into a short pending list (images reused through a free list)
// and the one whose window holds now - delay is drawn, stretched over the
// whole texture by the letterbox mode (display/frame_selection.h,
// display/gl_image_quad.h).
//
// Input:      video_stream "Image" (an image with conversion and region of
//             interest; activates the block; read-write)
// Parameters: letterbox_mode "LetterBox Mode" (0 to 15; 0)
//             filtering "Interpolation" (0 point, 1 linear, 2 anisotropic, 3
//             pyramidal, 4 gaussian; 2)
//             delay "Delay" (time, 400000 = 40 ms)
//
// A stored "keep_aspect_ratio" comes back as letterbox_mode 1 (true) or 0.
// I420, YV12 and HSV images are refused at Init.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/system_directx/display/display_support.h"
#include "qev/IBlockOpenGLDisplayLayout.h"
#include "qev/IProfiler.h"
#include "sdk/catalog_block.h"

namespace Qev::directx {

class CImageDisplay final : public CCatalogBlock, public IBlockOpenGLDisplayLayout {
public:
    static constexpr TIME kDefaultDelay = 400000;
    static constexpr std::int32_t kDefaultFilter = 2;
    static constexpr int kInitialDocumentWidth = 96;
    static constexpr int kInitialDocumentHeight = 48;

    explicit CImageDisplay(const OBJECT_CREATIONCTX* context);
    ~CImageDisplay() override;

    bool InvalidateDrawingResources(std::int32_t window) override;
    bool ReleaseDrawingResources() override;
    bool InitOpenGL() override;
    bool DrawOpenGL(const BlockRect& source, const BlockRect& destination, std::int32_t rotation) override;
    bool DoneOpenGL() override;


protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    // Builds the drawing state for the context current; the window's set-up
    // reports a context that cannot draw or draws in software, a rebuild
    // after a lost context does not.
    bool BuildState();
    // Under the list lock: the frame for the time, -1 for none.
    int SelectLocked(TIME target) const;
    TIME Now() const;

    IImage* m_input = nullptr;
    CDisplayDrawing m_drawing;
    IInt* m_letterboxParameter = nullptr;
    IInt* m_filterParameter = nullptr;
    ITime* m_delayParameter = nullptr;
    counted<IProfilingInfo> m_profiling;
    std::int32_t m_defaultLetterbox = 0;
    std::atomic<std::int32_t> m_letterbox{0};
    std::atomic<std::int32_t> m_filter{kDefaultFilter};
    std::atomic<TIME> m_delay{kDefaultDelay};

    std::mutex m_listLock;
    std::deque<counted<IDatatype>> m_pending;
    std::vector<counted<IDatatype>> m_free;
};

}  // namespace Qev::directx
