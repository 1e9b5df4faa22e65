// Drawing GPU images into the display windows of blocks. The frame is drawn
// on the worker's context into a frame buffer of its own, as large as the
// destination rectangle with equal margins on both sides, read back, and
// drawn through the canvas the window's drawing hook handed over, with the
// image's first row at the top. The module's frame buffer is bound again
// afterwards, so the next operation draws into it.
#include <vector>

#include "catalogs/gpgpu/gl/framebuffer_object.h"
#include "catalogs/gpgpu/gl/gl_headers.h"
#include "catalogs/gpgpu/gl/gl_support.h"
#include "catalogs/gpgpu/gpgpu_worker.h"
#include "catalogs/gpgpu/image/opengl_cg_image.h"
#include "common/drawing/canvas.h"
#include "common/drawing/image_view.h"
#include "libs/gl_offscreen/offscreen_target.h"

namespace Qev {

namespace {

constexpr GLfloat kQuadDepth = -0.5f;

}  // namespace

bool opengl_cg_image::AttachWindow(const IBlock* block, HWND)
{
    OnWorker([&] { m_worker.RegisterWindow(block); });
    return true;
}

void opengl_cg_image::DetachWindow(const IBlock* block)
{
    OnWorker([&] { m_worker.UnregisterWindow(block); });
}

void opengl_cg_image::DrawToWindow(const IBlock* block, BlockCanvas* canvas, ROI_2D_INT source,
                                   ROI_2D_INT destination, EOrientation)
{
    const std::uint32_t texture = m_current;
    const std::int32_t width = destination.width + 2 * destination.x;
    const std::int32_t height = destination.height + 2 * destination.y;
    std::vector<std::uint8_t> pixels;
    OnWorker([&] {
        if (!m_worker.IsWindowRegistered(block) || width <= 0 || height <= 0)
            return;
        GLint largest = 0;
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
        if (width > largest || height > largest)
            return;
        {
            const gl::CFrameTexture frame(width, height);
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
            glEnable(GL_TEXTURE_RECTANGLE);
            glBindTexture(GL_TEXTURE_RECTANGLE, texture);
            gl::set_ortho_viewport(width, height);
            glColor3f(1, 0, 0);
            const auto sx = static_cast<GLfloat>(source.x), sy = static_cast<GLfloat>(source.y);
            const auto sw = static_cast<GLfloat>(source.width), sh = static_cast<GLfloat>(source.height);
            const auto dx = static_cast<GLfloat>(destination.x), dy = static_cast<GLfloat>(destination.y);
            const auto dw = static_cast<GLfloat>(destination.width), dh = static_cast<GLfloat>(destination.height);
            glPolygonMode(GL_FRONT, GL_FILL);
            glBegin(GL_QUADS);
            glTexCoord2f(sx, sy);
            glVertex3f(dx, dy, kQuadDepth);
            glTexCoord2f(sx + sw, sy);
            glVertex3f(dx + dw, dy, kQuadDepth);
            glTexCoord2f(sx + sw, sy + sh);
            glVertex3f(dx + dw, dy + dh, kQuadDepth);
            glTexCoord2f(sx, sy + sh);
            glVertex3f(dx, dy + dh, kQuadDepth);
            glEnd();
            glBindTexture(GL_TEXTURE_RECTANGLE, 0);
            glDisable(GL_TEXTURE_RECTANGLE);
            pixels.resize(std::size_t(width) * std::size_t(height) * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        }
        m_worker.Framebuffer().bind();
    });
    if (pixels.empty() || !canvas)
        return;
    const tqc::draw::ImageView view{pixels.data(), width, height, std::ptrdiff_t(width) * 4,
                                    tqc::draw::PixelFormat::Bgrx32};
    canvas->blit(view, tqc::draw::RectI{0, 0, width, height}, tqc::draw::RectD{0, 0, double(width), double(height)});
}

}  // namespace Qev
