// The display of CUDA images in block windows. Every operation runs on the
// worker thread of the image's processor, whose OpenGL context (an EGL
// context without a window) is current there: the pixel buffer the runtime
// shares with OpenGL, the texture and the frame buffer each frame is drawn
// into all belong to that one context, so no context is switched. The frame
// is read back for the caller, which hands it to the window it paints in.
//
// The window table (block -> window) and the context recorded by the last
// InitDisplay are the module's, shared by the dispatchers of every
// processor, and guarded by one lock.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

#include "catalogs/cuda/dispatcher/cuda_image_dispatcher.h"
#include "libs/cuda_runtime/cuda_runtime.h"
#include "libs/gl_offscreen/offscreen_target.h"
#include "qev/IImageInitInfo.h"

namespace Qev {

namespace cr = cuda_runtime;

namespace {

constexpr GLfloat kQuadDepth = -0.5f;

struct display_windows {
    std::mutex lock;
    void* context = nullptr;  // the EGLContext of the last InitDisplay
    std::map<const IBlock*, HWND> windows;
};

display_windows& Windows()
{
    static display_windows windows;
    return windows;
}

bool HasWindow(const IBlock* block)
{
    display_windows& table = Windows();
    const std::lock_guard lock(table.lock);
    return table.windows.count(block) != 0;
}

// The orthographic projection of a w x h frame, origin at the bottom left,
// and its viewport.
void SetupProjection(double width, double height)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
}

}  // namespace

void cuda_image_dispatcher::InitDisplay(const IBlock* block, HWND window)
{
    void* context = m_processor ? m_processor->GetGLContext() : nullptr;
    if (!context)
        throw std::logic_error("CUDA Image: the CUDA processor has no OpenGL context to display with");
    // The picture goes through one texture of its size: a side past what the
    // context holds would leave the texture without storage.
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE, &largest);
    if (m_width > largest || m_height > largest)
        throw std::logic_error("CUDA Image: the image of " + std::to_string(m_width) + " x " +
                               std::to_string(m_height) + " pixels is larger than the " + std::to_string(largest) +
                               " pixels a side that the display's textures hold\n");
    {
        display_windows& table = Windows();
        const std::lock_guard lock(table.lock);
        table.context = context;
        table.windows[block] = window;
    }
    if (m_displayPixelBuffer == 0) {
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        m_displayPixelBuffer = buffer;
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
        glBufferData(GL_PIXEL_UNPACK_BUFFER, GLsizeiptr(m_width) * GLsizeiptr(m_height) * 3, nullptr,
                     GL_STREAM_DRAW);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        CheckCuda(cr::cudaGLRegisterBufferObject(buffer));
    }
    if (m_displayTexture == 0) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        m_displayTexture = texture;
        glBindTexture(GL_TEXTURE_RECTANGLE, texture);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Clamped to the edge texels: the image's border is not mixed with
        // the texture's border colour where it is stretched.
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGB, m_width, m_height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}

void cuda_image_dispatcher::Display(const IBlock* block, cuda_display_frame* frame, const ROI_2D_INT& source,
                                    const ROI_2D_INT& destination, EOrientation) const
{
    if (frame)
        *frame = cuda_display_frame{};
    if (m_displayPixelBuffer == 0 || m_displayTexture == 0)
        return;
    // The image into the shared buffer, as packed 8-bit BGR of its size.
    void* mapped = nullptr;
    CheckCuda(cr::cudaGLMapBufferObject(&mapped, m_displayPixelBuffer));
    {
        const cuda_image_dispatcher_ptr view =
            CreateAttached(mapped, m_width, m_height, m_width * 3, COLOR_MODEL_BGR, PIXEL_MODEL_8U, m_processor);
        view->ConvertFrom(const_cast<cuda_image_dispatcher&>(*this), INTERPOLATION_LINEAR, EAlgorithm(0), ELetterboxMode(0));
    }
    CheckCuda(cr::cudaGLUnmapBufferObject(m_displayPixelBuffer));
    if (!HasWindow(block) || !frame)
        return;

    const std::int32_t width = destination.width + 2 * destination.x;
    const std::int32_t height = destination.height + 2 * destination.y;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    if (width <= 0 || height <= 0 || width > largest || height > largest)
        return;
    const gl::CFrameTexture target(width, height);
    // Black margins, opaque as the window shows them (the texture's own
    // texels are opaque).
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_RECTANGLE);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, m_displayPixelBuffer);
    glBindTexture(GL_TEXTURE_RECTANGLE, m_displayTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, m_width, m_height, GL_BGR, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    SetupProjection(width, height);
    const auto sx = GLfloat(source.x), sy = GLfloat(source.y);
    const auto sw = GLfloat(source.width), sh = GLfloat(source.height);
    const auto dx = GLfloat(destination.x), dy = GLfloat(destination.y);
    const auto dw = GLfloat(destination.width), dh = GLfloat(destination.height);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBegin(GL_QUADS);
    glTexCoord2f(sx, sy + sh);
    glVertex3f(dx, dy, kQuadDepth);
    glTexCoord2f(sx + sw, sy + sh);
    glVertex3f(dx + dw, dy, kQuadDepth);
    glTexCoord2f(sx + sw, sy);
    glVertex3f(dx + dw, dy + dh, kQuadDepth);
    glTexCoord2f(sx, sy);
    glVertex3f(dx, dy + dh, kQuadDepth);
    glEnd();
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    glDisable(GL_TEXTURE_RECTANGLE);
    frame->width = width;
    frame->height = height;
    frame->pixels.resize(std::size_t(width) * std::size_t(height) * 4);
    gl::ReadFrameTopRowFirst(width, height, frame->pixels.data(), width * 4);
}

void cuda_image_dispatcher::DoneDisplay(const IBlock* block)
{
    {
        display_windows& table = Windows();
        const std::lock_guard lock(table.lock);
        if (table.windows.erase(block) == 0)
            return;
    }
    if (m_displayTexture != 0) {
        const GLuint texture = m_displayTexture;
        glDeleteTextures(1, &texture);
        m_displayTexture = 0;
    }
    if (m_displayPixelBuffer != 0) {
        const GLuint buffer = m_displayPixelBuffer;
        cr::cudaGLUnregisterBufferObject(buffer);
        glDeleteBuffers(1, &buffer);
        m_displayPixelBuffer = 0;
    }
}

void cuda_image_dispatcher::CopyToDXTexture(void*, void*, std::uint32_t, std::uint32_t, std::int32_t)
{
    throw std::logic_error("not supported on this platform");
}

}  // namespace Qev
