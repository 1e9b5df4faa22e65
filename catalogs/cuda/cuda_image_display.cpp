// The CUDA image's display in block windows: each operation is a job of the
// image's dispatcher on its processor, waited for; Display then paints the
// frame the job drew through the canvas of the window's drawing hook, on the
// caller's thread. What a job raises ("CUDA ERROR <code>" of the runtime)
// reaches the caller as the kernel's exception, with the same text.
#include "catalogs/cuda/cuda_image.h"
#include "common/drawing/canvas.h"
#include "common/drawing/image_view.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IException.h"

namespace Qev {

namespace {

template <class F>
void Raising(const F& call)
{
    try {
        call();
    } catch (const IException&) {
        throw;
    } catch (const std::exception& e) {
        throw CStdExceptionImpl(e);
    }
}

}  // namespace

void cuda_image_impl::InitDisplay(const IBlock* block, HWND window)
{
    Raising([&] { Submit([self = m_dispatcher, block, window] { self->InitDisplay(block, window); }, false); });
}

void cuda_image_impl::Display(const IBlock* block, BlockCanvas* canvas, ROI_2D_INT source, ROI_2D_INT destination,
                              EOrientation orientation)
{
    cuda_display_frame frame;
    Raising([&] {
        Submit([self = m_dispatcher, block, &frame, source, destination, orientation] {
            self->Display(block, &frame, source, destination, orientation);
        },
               false);
    });
    if (!canvas || frame.pixels.empty())
        return;
    const tqc::draw::ImageView view{frame.pixels.data(), frame.width, frame.height,
                                    std::ptrdiff_t(frame.width) * 4, tqc::draw::PixelFormat::Rgba32};
    canvas->blit(view, tqc::draw::RectI{0, 0, frame.width, frame.height},
                 tqc::draw::RectD{0, 0, double(frame.width), double(frame.height)});
}

void cuda_image_impl::DoneDisplay(const IBlock* block)
{
    Raising([&] { Submit([self = m_dispatcher, block] { self->DoneDisplay(block); }, false); });
}

void cuda_image_impl::CopyToDXTexture(void*, void*, std::uint32_t, std::uint32_t, std::int32_t)
{
    throw CLogicExceptionImpl("not supported on this platform");
}

}  // namespace Qev
