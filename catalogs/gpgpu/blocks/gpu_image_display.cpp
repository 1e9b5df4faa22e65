#include "catalogs/gpgpu/blocks/gpu_image_display.h"

#include "kernel/datatypes/datatype_impl.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IKernelEventDispatcher.h"
#include "sdk/window_pixels.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "image";

IOpenGLCGImage* ImageOf(const counted<IDatatype>& datatype) { return dynamic_cast<IOpenGLCGImage*>(datatype.get()); }

}  // namespace

CGPUDisplay::CGPUDisplay(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInputID});
    m_ownerDrawn = true;
    m_documentSize = {kInitialDocumentSide, kInitialDocumentSide};
}

void CGPUDisplay::InitSignature()
{
    RegisterInput(pin_info(kInputID)
                      .name("Image")
                      .description("Input image to display")
                      .opengl_cg_image_type()
                      .read_write(true));
}

void CGPUDisplay::CheckSignature() { GetInputSignature(kInputID); }

bool CGPUDisplay::OnInit()
{
    auto* input = GetInputDatatype<IOpenGLCGImage>(kInputID);
    const auto* info = CheckCastResult(dynamic_cast<IBaseImageInitInfo*>(input->GetInitInfo()));
    counted<IDatatype> working(CloneDatatypeWithInitInfo(GetKernelServices(), input));
    CheckCastResult(ImageOf(working));
    const std::lock_guard<std::mutex> lock(m_lock);
    m_documentSize = {info->GetWidth(), info->GetHeight()};
    m_working = std::move(working);
    if (m_windowSetUp)
        Attach();
    return true;
}

bool CGPUDisplay::OnExecute()
{
    IDatatype* input = GetInputDatatype<IDatatype>(kInputID);
    const std::lock_guard<std::mutex> lock(m_lock);
    SwapDatatype(input, m_working.get());
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
        events->FireOwnerDrawnAreaChanged(this, GetActualPresentationTime(input) + kRedrawDelay);
    return true;
}

void CGPUDisplay::OnDone()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    Detach();
    m_working.reset();
}

void CGPUDisplay::Attach()
{
    if (IOpenGLCGImage* working = ImageOf(m_working); working && !m_attached) {
        working->AttachWindow(this, nullptr);
        m_attached = true;
    }
}

void CGPUDisplay::Detach()
{
    if (IOpenGLCGImage* working = ImageOf(m_working); working && m_attached)
        working->DetachWindow(this);
    m_attached = false;
}

bool CGPUDisplay::InvalidateDrawingResources(std::int32_t window)
{
    CCatalogBlock::InvalidateDrawingResources(window);
    const std::lock_guard<std::mutex> lock(m_lock);
    m_windowSetUp = true;
    Attach();
    return true;
}

bool CGPUDisplay::ReleaseDrawingResources()
{
    CCatalogBlock::ReleaseDrawingResources();
    const std::lock_guard<std::mutex> lock(m_lock);
    m_windowSetUp = false;
    Detach();
    return true;
}

void CGPUDisplay::DrawOwnerDrawnArea(BlockCanvas* canvas, const BlockRect& source, const BlockRect& destination,
                                     std::int32_t rotation)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (IOpenGLCGImage* working = ImageOf(m_working))
        working->DrawToWindow(this, canvas, WindowPixels(source), WindowPixels(destination),
                              static_cast<EOrientation>(rotation));
}

}  // namespace Qev
