#include "catalogs/cuda/blocks/cuda_display.h"

#include <cstdint>

#include "catalogs/cuda/cuda_image_interfaces.h"
#include "kernel/datatypes/datatype_impl.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/profiling.h"
#include "kernel/patch/patch_model_support.h"
#include "qev/IException.h"
#include "qev/IImageInitInfo.h"
#include "qev/IKernelEventDispatcher.h"
#include "sdk/window_pixels.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "cuda_image";
constexpr const char* kProfilingClass = "profiler::user";
constexpr const char* kProfilingName = "Rendering";
constexpr const char* kLoadedProfilingName = "CUDA Rendering";
// Samples of a draw that an exception left are not kept.
constexpr std::int32_t kProfilingSkipMode = 1;

ICUDAImage* DisplayOf(const counted<IDatatype>& image) { return dynamic_cast<ICUDAImage*>(image.get()); }

}  // namespace

CCudaDisplay::CCudaDisplay(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInputID});
    m_ownerDrawn = true;
    m_documentSize = {kInitialDocumentSide, kInitialDocumentSide};
}

CCudaDisplay::~CCudaDisplay()
{
    // A window still set up (its teardown never came) ends with the block.
    try {
        EndDrawingCopy();
    } catch (...) {
    }
}

void CCudaDisplay::InitSignature()
{
    RegisterInput(pin_info(kInputID)
                      .name("CudaImage")
                      .description("Cuda image to display")
                      .type_catalog_id("gpgpu")
                      .type_class_id("cuda_image")
                      .read_write(true));
    KeepProfilingInfo(kProfilingName);
}

void CCudaDisplay::CheckSignature()
{
    GetInputSignature(kInputID);
    KeepProfilingInfo(kLoadedProfilingName);
}

void CCudaDisplay::KeepProfilingInfo(const char* name)
{
    if (IPatchModelProfiler* profiler = PatchModelServices(GetKernelServices()).GetProfiler())
        m_profiling.reset(profiler->CreateProfilingInfo(this, kProfilingClass, name));
}

counted<IDatatype> CCudaDisplay::NewFrame(IDatatype* like)
{
    counted<IDatatype> frame(CloneDatatypeWithInitInfo(GetKernelServices(), like));
    frame->SetCreationTime(TIME_UNKNOWN);
    return frame;
}

bool CCudaDisplay::OnInit()
{
    IDatatype* input = GetInputDatatype<IDatatype>(kInputID);
    CheckCastResult(dynamic_cast<ICUDAImage*>(input));
    const auto* info = CheckCastResult(dynamic_cast<IBaseImageInitInfo*>(input->GetInitInfo()));
    const SIZE size{info->GetWidth(), info->GetHeight()};
    counted<IDatatype> pending = NewFrame(input);
    bool windowSetUp = false;
    {
        const std::lock_guard lock(m_lock);
        m_input.reset(input);
        m_pending = std::move(pending);
        windowSetUp = m_windowSetUp;
    }
    m_documentSize = size;
    // A window set up before Init has its drawing copy now, of this input.
    if (windowSetUp)
        MakeDrawingCopy();
    return true;
}

bool CCudaDisplay::OnExecute()
{
    IDatatype* input = GetInputDatatype<IDatatype>(kInputID);
    {
        const std::lock_guard lock(m_lock);
        if (!m_drawing || !m_pending)
            return true;
        SwapDatatype(input, m_pending.get());
    }
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
        events->FireOwnerDrawnAreaChanged(this, GetActualPresentationTime(input) + kRedrawDelay);
    return true;
}

void CCudaDisplay::OnDone()
{
    const std::lock_guard lock(m_lock);
    m_pending.reset();
    m_input.reset();
}

void CCudaDisplay::MakeDrawingCopy()
{
    EndDrawingCopy();
    counted<IDatatype> input;
    std::int32_t window = 0;
    {
        const std::lock_guard lock(m_lock);
        input = m_input;
        window = m_window;
    }
    if (!input)
        return;
    counted<IDatatype> copy = NewFrame(input.get());
    try {
        DisplayOf(copy)->InitDisplay(this, reinterpret_cast<HWND>(static_cast<std::intptr_t>(window)));
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        const std::lock_guard lock(m_lock);
        m_refused = true;
        return;
    }
    const std::lock_guard lock(m_lock);
    m_drawingCopy = std::move(copy);
    m_drawing = true;
    m_refused = false;
}

void CCudaDisplay::EndDrawingCopy()
{
    counted<IDatatype> copy;
    {
        const std::lock_guard lock(m_lock);
        m_drawing = false;
        copy = std::move(m_drawingCopy);
        m_drawingCopy.reset();
    }
    if (ICUDAImage* display = DisplayOf(copy))
        display->DoneDisplay(this);
}

bool CCudaDisplay::InvalidateDrawingResources(std::int32_t window)
{
    CCatalogBlock::InvalidateDrawingResources(window);
    {
        const std::lock_guard lock(m_lock);
        m_windowSetUp = true;
        m_window = window;
    }
    MakeDrawingCopy();
    return true;
}

bool CCudaDisplay::ReleaseDrawingResources()
{
    CCatalogBlock::ReleaseDrawingResources();
    {
        const std::lock_guard lock(m_lock);
        m_windowSetUp = false;
    }
    EndDrawingCopy();
    return true;
}

void CCudaDisplay::DrawOwnerDrawnArea(BlockCanvas* canvas, const BlockRect& source, const BlockRect& destination,
                                      std::int32_t rotation)
{
    const profiling_scope measured(m_profiling.get(), kProfilingSkipMode);
    const ROI_2D_INT visible = WindowPixels(source);
    const ROI_2D_INT window = WindowPixels(destination);
    counted<IDatatype> frame;
    {
        const std::lock_guard lock(m_lock);
        if (!m_drawing && m_refused)
            return;
        if (!m_drawing) {
            NotifyDebug("CCudaDisplay::Draw( GC_REF gcRef = %p, RECT_2D documentVisibleRect = { {%d, %d}, {%d, %d} "
                        "}, RECT_2D windowRect = { {%d, %d}, {%d, %d} }, EOrientation orientation = %d ) const\n "
                        "called before InitDraw or after DoneDraw\n",
                        static_cast<void*>(canvas), visible.x, visible.y, visible.width, visible.height, window.x,
                        window.y, window.width, window.height, rotation);
            return;
        }
        if (!m_pending || !m_drawingCopy)
            return;
        // A new frame takes the drawing copy's place; without one (a window
        // resized or uncovered) the last frame is painted again.
        if (m_pending->GetCreationTime() != TIME_UNKNOWN) {
            SwapDatatype(m_pending.get(), m_drawingCopy.get());
            m_pending->SetCreationTime(TIME_UNKNOWN);
        }
        frame = m_drawingCopy;
    }
    if (frame->GetCreationTime() == TIME_UNKNOWN)
        return;
    DisplayOf(frame)->Display(this, canvas, visible, window, static_cast<EOrientation>(rotation));
}

}  // namespace Qev
