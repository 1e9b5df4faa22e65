#pragma once
// An OpenGL context of its own, without a window: an EGL context of Mesa's
// surfaceless platform (OpenGL API, compatibility profile, made without a
// config), with a frame buffer object of a fixed size (an RGBA colour and a
// depth render buffer) into which it draws. The 3D catalog's off-screen block
// makes one per block and its tests draw into one; a CUDA processor keeps one
// current on its thread for the thread's life.
//
// A context is current on one thread at a time. Current makes the target's
// context current on the calling thread with its frame buffer bound, for as
// long as it lives, and gives back the context that was current before (or
// none); so a block may run its hooks on any thread, one at a time.
#include <cstdint>
#include <stdexcept>
#include <string>


namespace Qev::gl {

class COffscreenTarget {
public:
    // What could not be made.
    enum class Failure { Context, FrameBuffer };
    class Error : public std::runtime_error {
    public:
        Error(Failure failure, const std::string& what) : std::runtime_error(what), m_failure(failure) {}
        Failure failure() const { return m_failure; }

    private:
        Failure m_failure;
    };

    // Makes the context and the frame buffer of width x height pixels (both
    // above 0); Error when EGL, the context or the frame buffer cannot be
    // made (nothing stays made then). The context is current on no thread
    // afterwards.
    COffscreenTarget(std::int32_t width, std::int32_t height);
    // Deletes the frame buffer with its context current, then the context.
    ~COffscreenTarget();
    COffscreenTarget(const COffscreenTarget&) = delete;
    COffscreenTarget& operator=(const COffscreenTarget&) = delete;

    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    // The EGLContext.
    void* Context() const { return m_context; }
    unsigned int FrameBuffer() const { return m_frameBuffer; }

    // The context current on this thread, with the frame buffer bound, while
    // this lives; the context current before comes back afterwards.
    class Current {
    public:
        explicit Current(const COffscreenTarget& target);
        ~Current();
        Current(const Current&) = delete;
        Current& operator=(const Current&) = delete;

    private:
        void* m_display;
        void* m_context;
        void* m_draw;
        void* m_read;
    };

private:
    void Destroy();

    std::int32_t m_width;
    std::int32_t m_height;
    void* m_context = nullptr;  // EGLContext
    unsigned int m_colour = 0;  // GLuint
    unsigned int m_depth = 0;
    unsigned int m_frameBuffer = 0;
};

// A frame buffer with one RGBA colour texture of width x height pixels, made
// in the context current on the calling thread and bound while it lives
// (drawn into and read from); the frame buffer bound before is bound again
// afterwards. A block window's frame is drawn into one of these.
class CFrameTexture {
public:
    CFrameTexture(std::int32_t width, std::int32_t height);
    ~CFrameTexture();
    CFrameTexture(const CFrameTexture&) = delete;
    CFrameTexture& operator=(const CFrameTexture&) = delete;

private:
    int m_previous = 0;            // GLint
    unsigned int m_texture = 0;    // GLuint
    unsigned int m_framebuffer = 0;
};

// Reads the colour of the frame buffer bound now (width x height RGBA
// pixels) into the rows of an image, its top row first: row y of the image at
// pixels + y x step (step at least 4 x width; any padding after a row is left
// as it was).
void ReadFrameTopRowFirst(std::int32_t width, std::int32_t height, std::uint8_t* pixels, std::int32_t step);

}  // namespace Qev::gl
