#include "libs/gl_offscreen/offscreen_target.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include <mutex>

#include "common/primitives/geometry.h"

namespace Qev::gl {

namespace {

// The surfaceless display of the process, initialised once and kept to the
// end (terminating it would end the contexts of every other target).
struct SurfacelessDisplay {
    EGLDisplay display = EGL_NO_DISPLAY;
    std::string failure;
};

const SurfacelessDisplay& Display()
{
    static const SurfacelessDisplay made = [] {
        SurfacelessDisplay result;
        EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY) {
            result.failure = "no EGL display of the surfaceless platform";
            return result;
        }
        EGLint major = 0;
        EGLint minor = 0;
        if (!eglInitialize(display, &major, &minor)) {
            result.failure = "the EGL display cannot be initialised";
            return result;
        }
        result.display = display;
        return result;
    }();
    return made;
}

}  // namespace

COffscreenTarget::COffscreenTarget(std::int32_t width, std::int32_t height) : m_width(width), m_height(height)
{
    if (width <= 0 || height <= 0)
        throw Error(Failure::FrameBuffer, "the frame buffer's size must be above 0");
    const SurfacelessDisplay& display = Display();
    if (display.display == EGL_NO_DISPLAY)
        throw Error(Failure::Context, display.failure);
    // The API is a setting of the calling thread.
    if (!eglBindAPI(EGL_OPENGL_API))
        throw Error(Failure::Context, "EGL offers no OpenGL API");
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
    m_context = eglCreateContext(display.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (m_context == EGL_NO_CONTEXT) {
        m_context = nullptr;
        throw Error(Failure::Context, "no OpenGL context without a surface");
    }
    bool made = false;
    {
        const Current current(*this);
        if (eglGetCurrentContext() == m_context) {
            glGenRenderbuffers(1, &m_colour);
            glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
            glGenFramebuffers(1, &m_frameBuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
            glGenRenderbuffers(1, &m_depth);
            glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
            made = m_colour != 0 && m_depth != 0 && m_frameBuffer != 0 &&
                   glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
    }
    if (!made) {
        Destroy();
        throw Error(Failure::FrameBuffer, "no complete frame buffer of that size");
    }
}

COffscreenTarget::~COffscreenTarget() { Destroy(); }

void COffscreenTarget::Destroy()
{
    if (!m_context)
        return;
    {
        const Current current(*this);
        if (eglGetCurrentContext() == m_context) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glBindRenderbuffer(GL_RENDERBUFFER, 0);
            if (m_frameBuffer)
                glDeleteFramebuffers(1, &m_frameBuffer);
            if (m_colour)
                glDeleteRenderbuffers(1, &m_colour);
            if (m_depth)
                glDeleteRenderbuffers(1, &m_depth);
        }
    }
    m_frameBuffer = m_colour = m_depth = 0;
    eglDestroyContext(Display().display, m_context);
    m_context = nullptr;
}

COffscreenTarget::Current::Current(const COffscreenTarget& target)
    : m_display(eglGetCurrentDisplay()),
      m_context(eglGetCurrentContext()),
      m_draw(eglGetCurrentSurface(EGL_DRAW)),
      m_read(eglGetCurrentSurface(EGL_READ))
{
    eglBindAPI(EGL_OPENGL_API);
    if (eglMakeCurrent(Display().display, EGL_NO_SURFACE, EGL_NO_SURFACE, target.m_context) &&
        target.m_frameBuffer != 0)
        glBindFramebuffer(GL_FRAMEBUFFER, target.m_frameBuffer);
}

COffscreenTarget::Current::~Current()
{
    if (m_context != EGL_NO_CONTEXT && m_display != EGL_NO_DISPLAY)
        eglMakeCurrent(m_display, m_draw, m_read, m_context);
    else
        eglMakeCurrent(Display().display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

CFrameTexture::CFrameTexture(std::int32_t width, std::int32_t height)
{
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_previous);
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

CFrameTexture::~CFrameTexture()
{
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_previous));
    glDeleteFramebuffers(1, &m_framebuffer);
    glDeleteTextures(1, &m_texture);
}

void ReadFrameTopRowFirst(std::int32_t width, std::int32_t height, std::uint8_t* pixels, std::int32_t step)
{
    if (width <= 0 || height <= 0 || !pixels || step < 4 * width)
        return;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (step % 4 == 0) {
        // One read into the image's rows, then the rows turned over.
        glPixelStorei(GL_PACK_ROW_LENGTH, step / 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        prim::mirror<prim::u8, 4>(prim::View<prim::u8>{pixels, step}, prim::Size{width, height},
                                  prim::Axis::Horizontal);
        return;
    }
    for (std::int32_t y = 0; y < height; ++y)
        glReadPixels(0, height - 1 - y, width, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels + std::ptrdiff_t(y) * step);
}

}  // namespace Qev::gl
