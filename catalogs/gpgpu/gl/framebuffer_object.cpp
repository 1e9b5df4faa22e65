#include "catalogs/gpgpu/gl/framebuffer_object.h"

#include <iostream>

#include "catalogs/gpgpu/gl/gl_headers.h"

namespace Qev::gl {

class FramebufferObject::Guard {
public:
    explicit Guard(FramebufferObject& object) : m_object(object)
    {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_object.m_savedBinding);
        if (static_cast<std::uint32_t>(m_object.m_savedBinding) != m_object.m_id)
            glBindFramebuffer(GL_FRAMEBUFFER, m_object.m_id);
    }
    ~Guard()
    {
        if (static_cast<std::uint32_t>(m_object.m_savedBinding) != m_object.m_id)
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_object.m_savedBinding));
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    FramebufferObject& m_object;
};

FramebufferObject::FramebufferObject()
{
    glGenFramebuffers(1, &m_id);
    const Guard made(*this);
}

FramebufferObject::~FramebufferObject() { glDeleteFramebuffers(1, &m_id); }

void FramebufferObject::bind() { glBindFramebuffer(GL_FRAMEBUFFER, m_id); }

void FramebufferObject::disable() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

void FramebufferObject::attach_texture(std::uint32_t target, std::uint32_t texture, std::uint32_t attachment,
                                       std::int32_t mipLevel, std::int32_t zSlice)
{
    const Guard guard(*this);
    attach_texture_nd(attachment, target, texture, mipLevel, zSlice);
}

void FramebufferObject::attach_texture_nd(std::uint32_t attachment, std::uint32_t target, std::uint32_t texture,
                                          std::int32_t mipLevel, std::int32_t zSlice)
{
    if (target == GL_TEXTURE_1D)
        glFramebufferTexture1D(GL_FRAMEBUFFER, attachment, target, texture, mipLevel);
    else if (target == GL_TEXTURE_3D)
        glFramebufferTexture3D(GL_FRAMEBUFFER, attachment, target, texture, mipLevel, zSlice);
    else
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, texture, mipLevel);
}

void FramebufferObject::attach_textures(std::int32_t count, const std::uint32_t* targets,
                                        const std::uint32_t* textures, const std::uint32_t* attachments,
                                        const std::int32_t* mipLevels, const std::int32_t* zSlices)
{
    for (std::int32_t i = 0; i < count; ++i)
        attach_texture(targets[i], textures[i],
                       attachments ? attachments[i] : GL_COLOR_ATTACHMENT0 + static_cast<std::uint32_t>(i),
                       mipLevels ? mipLevels[i] : 0, zSlices ? zSlices[i] : 0);
}

void FramebufferObject::attach_render_buffer(std::uint32_t renderBuffer, std::uint32_t attachment)
{
    const Guard guard(*this);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, renderBuffer);
}

void FramebufferObject::attach_render_buffers(std::int32_t count, const std::uint32_t* renderBuffers,
                                              const std::uint32_t* attachments)
{
    for (std::int32_t i = 0; i < count; ++i)
        attach_render_buffer(renderBuffers[i],
                             attachments ? attachments[i] : GL_COLOR_ATTACHMENT0 + static_cast<std::uint32_t>(i));
}

std::int32_t FramebufferObject::get_attached_type(std::uint32_t attachment)
{
    const Guard guard(*this);
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    return type;
}

void FramebufferObject::unbind_attachment(std::uint32_t attachment)
{
    const Guard guard(*this);
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    switch (type) {
    case GL_NONE:
        break;
    case GL_TEXTURE:
        attach_texture_nd(attachment, GL_TEXTURE_2D, 0, 0, 0);
        break;
    case GL_RENDERBUFFER:
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
        break;
    default:
        std::cerr << "FramebufferObject::unbind_attachment ERROR: Unknown attached resource type\n";
        break;
    }
}

RenderBufferObject::RenderBufferObject() { glGenRenderbuffers(1, &m_id); }

RenderBufferObject::RenderBufferObject(std::uint32_t internalFormat, std::int32_t width, std::int32_t height)
    : RenderBufferObject()
{
    set_storage(internalFormat, width, height);
}

RenderBufferObject::~RenderBufferObject() { glDeleteRenderbuffers(1, &m_id); }

void RenderBufferObject::set_storage(std::uint32_t internalFormat, std::int32_t width, std::int32_t height)
{
    GLint saved = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &saved);
    if (static_cast<std::uint32_t>(saved) != m_id)
        glBindRenderbuffer(GL_RENDERBUFFER, m_id);
    glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
    if (static_cast<std::uint32_t>(saved) != m_id)
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(saved));
}

}  // namespace Qev::gl
