// Whether this thread has an OpenGL context current, of either window system
// interface the window layer may use (the GL calls would have nothing to act
// on otherwise).
#include <EGL/egl.h>
#include <GL/glx.h>

namespace Qev::directx {

bool AnyContextCurrent()
{
    return eglGetCurrentContext() != EGL_NO_CONTEXT || glXGetCurrentContext() != nullptr;
}

}  // namespace Qev::directx
