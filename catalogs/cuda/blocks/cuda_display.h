#pragma once
// DisplayCuda ("cuda_image_diplay", the id as stored patches spell it):
// shows the CUDA image of its input in the block's display window without
// bringing the pixels back to host memory; the image draws itself
// (ICUDAImage's display). The engine's thread hands frames over, the display
// window's thread draws them:
//   Execute exchanges each new input frame into the pending frame (only while
//   the window is set up; otherwise the input keeps its content) and asks the
//   window to repaint 40 time units after the frame's presentation time;
//   a draw exchanges the pending frame into the drawing copy and draws it
//   when it is new (its creation time known), then marks it drawn (creation
//   time unknown). So each frame is drawn at most once, and of several frames
//   between two draws only the last.
//
// Input: cuda_image ("gpgpu", "cuda_image"; read-write: it gets the earlier
//        pending frame back), activates the block
// Display: owner-drawn, 48 x 48 until Init gives the image's size. The
//   window's drawing set-up makes the drawing copy and readies it for the
//   window (once Init has given the input, should the window come first);
//   its teardown ends that. A draw outside them posts one debug message and
//   draws nothing. Drawing is profiled under "Rendering" ("CUDA Rendering"
//   for a block loaded with its stored signature).
#include <cstdint>
#include <mutex>

#include "kernel/patch/counted.h"
#include "qev/IProfiler.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CCudaDisplay final : public CCatalogBlock {
public:
    static constexpr std::int32_t kInitialDocumentSide = 48;
    static constexpr TIME kRedrawDelay = 40;

    explicit CCudaDisplay(const OBJECT_CREATIONCTX* context);
    ~CCudaDisplay() override;

    bool InvalidateDrawingResources(std::int32_t window) override;
    void DrawOwnerDrawnArea(BlockCanvas* canvas, const BlockRect& source, const BlockRect& destination,
                            std::int32_t rotation) override;
    bool ReleaseDrawingResources() override;
    void DrawNCAreas(BlockCanvas*, const BlockRect*, std::int32_t, std::int32_t) override {}

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void KeepProfilingInfo(const char* name);
    // A new image of the class and init info of that one, marked drawn.
    counted<IDatatype> NewFrame(IDatatype* like);
    // Makes the drawing copy and readies it for the window; ends it.
    void MakeDrawingCopy();
    void EndDrawingCopy();

    // Guards the frames, the flags and the window.
    std::recursive_mutex m_lock;
    counted<IDatatype> m_input;
    counted<IDatatype> m_pending;
    counted<IDatatype> m_drawingCopy;
    bool m_drawing = false;
    // The window cannot show the input (its size is past the display's
    // textures): said once, then draws leave the window alone.
    bool m_refused = false;
    bool m_windowSetUp = false;
    std::int32_t m_window = 0;
    counted<IProfilingInfo> m_profiling;
};

}  // namespace Qev
