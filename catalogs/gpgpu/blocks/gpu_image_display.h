#pragma once
// DisplayGpuOpenGL ("gpu_image_opengl_display"): shows a GPU image in the
// block's display window without bringing it back to system memory. Each
// new frame is exchanged into the block's working image (made in Init like
// the input, whose size is the document's), which the window's drawing hook
// asks to draw itself (opengl_cg_image.h); the window asks for a redraw 40
// time units after the frame's presentation time.
//
// Input: image ("gpgpu", "opengl_cg_image"; read-write: it gets the earlier
//        working frame back), activates the block
// Display: owner-drawn, 48 x 48 until Init. The window's drawing set-up
//   registers it for drawing, its teardown removes the registration; a draw
//   outside them draws nothing. One lock orders Execute and the drawing
//   hooks.
#include <mutex>

#include "catalogs/gpgpu/image/opengl_cg_image_interfaces.h"
#include "kernel/patch/counted.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CGPUDisplay final : public CCatalogBlock {
public:
    static constexpr std::int32_t kInitialDocumentSide = 48;
    static constexpr TIME kRedrawDelay = 40;

    explicit CGPUDisplay(const OBJECT_CREATIONCTX* context);

    bool InvalidateDrawingResources(std::int32_t window) override;
    void DrawOwnerDrawnArea(BlockCanvas* canvas, const BlockRect& source, const BlockRect& destination,
                            std::int32_t rotation) override;
    bool ReleaseDrawingResources() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // Under the lock.
    void Attach();
    void Detach();

    std::mutex m_lock;
    counted<IDatatype> m_working;
    bool m_windowSetUp = false;
    bool m_attached = false;
};

}  // namespace Qev
