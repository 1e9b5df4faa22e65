#pragma once
// The frame buffer and render buffer objects the GPU images draw through.
// Every call expects an OpenGL context current on the calling thread and
// takes no lock.
//
// The operations marked "guarded" read the frame buffer bound now, bind this
// one when it differs, do their work and bind the earlier one again: they
// never change which frame buffer is bound.
#include <cstdint>

namespace Qev::gl {

class FramebufferObject {
public:
    // Generates one name and binds it once (guarded), which makes the object.
    FramebufferObject();
    virtual ~FramebufferObject();
    FramebufferObject(const FramebufferObject&) = delete;
    FramebufferObject& operator=(const FramebufferObject&) = delete;

    // Guarded: attach_texture_nd.
    virtual void attach_texture(std::uint32_t target, std::uint32_t texture, std::uint32_t attachment,
                                std::int32_t mipLevel = 0, std::int32_t zSlice = 0);
    // attach_texture for i in 0..count-1 with element i of each array; null
    // attachments give colour attachment i, null mip levels and z slices 0.
    virtual void attach_textures(std::int32_t count, const std::uint32_t* targets, const std::uint32_t* textures,
                                 const std::uint32_t* attachments = nullptr, const std::int32_t* mipLevels = nullptr,
                                 const std::int32_t* zSlices = nullptr);
    // Guarded: the render buffer at the attachment.
    virtual void attach_render_buffer(std::uint32_t renderBuffer, std::uint32_t attachment);
    // attach_render_buffer for each; null attachments give colour attachment i.
    virtual void attach_render_buffers(std::int32_t count, const std::uint32_t* renderBuffers,
                                       const std::uint32_t* attachments = nullptr);

    void bind();
    // Binds frame buffer 0.
    static void disable();
    std::uint32_t get_id() const { return m_id; }
    // Guarded: the type of the object at the attachment (GL_NONE, GL_TEXTURE
    // or GL_RENDERBUFFER).
    std::int32_t get_attached_type(std::uint32_t attachment);
    // Guarded: detaches what is at the attachment (nothing when it is empty;
    // a message on the standard error stream for an unknown type).
    void unbind_attachment(std::uint32_t attachment);

    // Unguarded: a 1D, 3D or (any other target, rectangles included) 2D
    // attach into the frame buffer bound now.
    void attach_texture_nd(std::uint32_t attachment, std::uint32_t target, std::uint32_t texture,
                           std::int32_t mipLevel, std::int32_t zSlice);

private:
    class Guard;

    std::uint32_t m_id = 0;
    std::int32_t m_savedBinding = 0;
};

class RenderBufferObject {
public:
    // Generates one name.
    RenderBufferObject();
    // Generates a name, then set_storage.
    RenderBufferObject(std::uint32_t internalFormat, std::int32_t width, std::int32_t height);
    ~RenderBufferObject();
    RenderBufferObject(const RenderBufferObject&) = delete;
    RenderBufferObject& operator=(const RenderBufferObject&) = delete;

    // Allocates the storage, leaving the render buffer bound before bound.
    void set_storage(std::uint32_t internalFormat, std::int32_t width, std::int32_t height);
    std::uint32_t get_id() const { return m_id; }

private:
    std::uint32_t m_id = 0;
};

}  // namespace Qev::gl
