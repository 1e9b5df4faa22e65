#include "catalogs/gpgpu/gl/worker_context.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "libs/gl_offscreen/offscreen_target.h"

namespace Qev::gl {

namespace {

class CEglContext final : public IWorkerContext {
public:
    // The worker draws into frame buffers of its own: the target's is small.
    CEglContext() : m_target(kSide, kSide), m_current(m_target) {}
    const char* Path() const override { return "EGL"; }

private:
    static constexpr std::int32_t kSide = 10;
    COffscreenTarget m_target;
    COffscreenTarget::Current m_current;
};

// The X display of the process, opened once and kept to the end: a server
// whose last client leaves resets itself and refuses the next connection for
// a while, which a worker set up again soon after its teardown would meet.
Display* ProcessDisplay()
{
    static Display* const display = XOpenDisplay(nullptr);
    return display;
}

class CGlxContext final : public IWorkerContext {
public:
    CGlxContext() : m_display(ProcessDisplay())
    {
        if (!m_display)
            throw std::runtime_error("no X display to make a GLX context on");
        int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                            GLX_DEPTH_SIZE, 24, None};
        XVisualInfo* visual = glXChooseVisual(m_display, DefaultScreen(m_display), attributes);
        if (!visual) {
            Release();
            throw std::runtime_error("no GLX visual with RGBA, double buffering and depth");
        }
        const Window root = RootWindow(m_display, visual->screen);
        XSetWindowAttributes windowAttributes{};
        windowAttributes.colormap = XCreateColormap(m_display, root, visual->visual, AllocNone);
        m_colormap = windowAttributes.colormap;
        m_window = XCreateWindow(m_display, root, 0, 0, kSide, kSide, 0, visual->depth, InputOutput, visual->visual,
                                 CWColormap, &windowAttributes);
        XStoreName(m_display, m_window, kWindowName);
        // A context of the legacy call is a compatibility context.
        m_context = glXCreateContext(m_display, visual, nullptr, True);
        XFree(visual);
        if (!m_context || !glXMakeCurrent(m_display, m_window, m_context)) {
            Release();
            throw std::runtime_error("no GLX context on the hidden window");
        }
    }
    ~CGlxContext() override { Release(); }
    CGlxContext(const CGlxContext&) = delete;
    CGlxContext& operator=(const CGlxContext&) = delete;
    const char* Path() const override { return "GLX"; }

private:
    static constexpr unsigned kSide = 10;
    static constexpr const char* kWindowName = "qev_gpgpu";

    void Release()
    {
        if (m_context) {
            glXMakeCurrent(m_display, None, nullptr);
            glXDestroyContext(m_display, m_context);
            m_context = nullptr;
        }
        if (m_window)
            XDestroyWindow(m_display, m_window);
        if (m_colormap)
            XFreeColormap(m_display, m_colormap);
        m_window = 0;
        m_colormap = 0;
        XFlush(m_display);
    }

    Display* m_display;
    Window m_window = 0;
    Colormap m_colormap = 0;
    GLXContext m_context = nullptr;
};

}  // namespace

std::unique_ptr<IWorkerContext> MakeWorkerContext(ContextPath path)
{
    if (path == ContextPath::Glx)
        return std::make_unique<CGlxContext>();
    return std::make_unique<CEglContext>();
}

std::unique_ptr<IWorkerContext> MakeWorkerContext()
{
    try {
        return MakeWorkerContext(ContextPath::Egl);
    } catch (const std::exception& egl) {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            throw std::runtime_error(std::string("no OpenGL context: ") + egl.what());
        return MakeWorkerContext(ContextPath::Glx);
    }
}

}  // namespace Qev::gl
