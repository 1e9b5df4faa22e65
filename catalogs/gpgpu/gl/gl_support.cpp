#include "catalogs/gpgpu/gl/gl_support.h"

#include <atomic>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "catalogs/gpgpu/gl/gl_headers.h"

namespace Qev::gl {

namespace {

std::atomic<bool> g_glewSucceeded{false};

bool HasExtension(const char* name)
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension && std::strcmp(extension, name) == 0)
            return true;
    }
    return false;
}

// A pixel buffer bound to its target for one transfer, bound to 0 again
// whatever happens.
class BoundPixelBuffer {
public:
    BoundPixelBuffer(GLenum target, GLuint buffer) : m_target(target) { glBindBuffer(target, buffer); }
    ~BoundPixelBuffer() { glBindBuffer(m_target, 0); }
    BoundPixelBuffer(const BoundPixelBuffer&) = delete;
    BoundPixelBuffer& operator=(const BoundPixelBuffer&) = delete;

    void* Map(GLenum access, const char* call)
    {
        void* mapped = glMapBuffer(m_target, access);
        if (!mapped)
            throw std::logic_error(std::string(call) + ": the pixel buffer cannot be mapped");
        return mapped;
    }
    void Unmap() { glUnmapBuffer(m_target); }

private:
    GLenum m_target;
};

void CopyRows(const std::uint8_t* source, std::int32_t sourceStep, std::uint8_t* destination,
              std::int32_t destinationStep, std::size_t rowBytes, std::int32_t height)
{
    for (std::int32_t y = 0; y < height; ++y)
        std::memcpy(destination + std::ptrdiff_t(y) * destinationStep, source + std::ptrdiff_t(y) * sourceStep,
                    rowBytes);
}

// Reads the pixels of the read buffer into the pack buffer and maps it.
template <class Copy>
void Download(const char* call, std::uint32_t readBuffer, std::int32_t width, std::int32_t height,
              std::uint32_t format, std::uint32_t pixelBuffer, std::uint32_t type, std::size_t bytes, Copy copy)
{
    glReadBuffer(readBuffer);
    BoundPixelBuffer buffer(GL_PIXEL_PACK_BUFFER, pixelBuffer);
    glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
    glReadPixels(0, 0, width, height, format, type, nullptr);
    const void* mapped = buffer.Map(GL_READ_ONLY, call);
    copy(static_cast<const std::uint8_t*>(mapped));
    buffer.Unmap();
}

}  // namespace

std::int32_t BytesPerPixel(std::uint32_t format) { return format == GL_BGRA || format == GL_RGBA ? 4 : 3; }

bool IsPackedFourComponentType(std::uint32_t type)
{
    return type == GL_UNSIGNED_INT_8_8_8_8_REV || type == GL_UNSIGNED_INT_8_8_8_8 ||
           type == GL_UNSIGNED_INT_2_10_10_10_REV || type == GL_UNSIGNED_INT_10_10_10_2 ||
           type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_4_4_4_4_REV ||
           type == GL_UNSIGNED_SHORT_5_5_5_1 || type == GL_UNSIGNED_SHORT_1_5_5_5_REV;
}

bool init_glew()
{
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    bool succeeded = major > 3 || (major == 3 && minor >= 1);
    if (succeeded && (major > 3 || minor >= 2)) {
        GLint profile = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        succeeded = (profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0;
    }
    succeeded = succeeded && HasExtension("GL_ARB_texture_rectangle") && HasExtension("GL_EXT_framebuffer_object") &&
                HasExtension("GL_ARB_pixel_buffer_object");
    g_glewSucceeded = succeeded;
    return succeeded;
}

bool glew_succeeded() { return g_glewSucceeded; }

std::uint32_t compile_fragment_program(const std::string& source, const std::string& entry)
{
    const std::string text = source + "\nvoid main()\n{\n    gl_FragColor = " + entry + "();\n}\n";
    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    if (shader == 0)
        return 0;
    const GLchar* texts[] = {text.c_str()};
    glShaderSource(shader, 1, texts, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length > 1) {
        std::vector<GLchar> listing(static_cast<std::size_t>(length));
        glGetShaderInfoLog(shader, length, nullptr, listing.data());
        std::cerr << entry << ": " << listing.data() << "\n";
    }
    if (compiled != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    // The program keeps the shader until it is deleted itself.
    glDeleteShader(shader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

std::int32_t get_program_parameter(std::uint32_t program, const char* name)
{
    return glGetUniformLocation(program, name);
}

void set_ortho_viewport(std::int32_t width, std::int32_t height)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, width, height);
}

void draw_full_quad(std::int32_t width, std::int32_t height)
{
    const auto w = static_cast<GLfloat>(width);
    const auto h = static_cast<GLfloat>(height);
    glPolygonMode(GL_FRONT, GL_FILL);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(w, 0);
    glVertex2f(w, 0);
    glTexCoord2f(w, h);
    glVertex2f(w, h);
    glTexCoord2f(0, h);
    glVertex2f(0, h);
    glEnd();
}

namespace {

void SetSampling(std::uint32_t target)
{
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP);
}

}  // namespace

bool create_texture(std::uint32_t name, std::uint32_t target, std::int32_t internalFormat, std::uint32_t format,
                    std::int32_t width, std::int32_t height, std::uint32_t type)
{
    glBindTexture(target, name);
    SetSampling(target);
    glTexImage2D(target, 0, internalFormat, width, height, 0, format, type, nullptr);
    const bool made = glGetError() == GL_NO_ERROR;
    glBindTexture(target, 0);
    return made;
}

void create_textures(std::uint32_t* names, std::int32_t count, std::uint32_t target, std::int32_t internalFormat,
                     std::uint32_t format, std::int32_t width, std::int32_t height, bool floatingPoint,
                     std::uint32_t type)
{
    glGenTextures(count, names);
    for (std::int32_t i = 0; i < count; ++i) {
        if (floatingPoint) {
            glBindTexture(target, names[i]);
            SetSampling(target);
            glTexImage2D(target, 0, internalFormat, width, height, 0, format, GL_FLOAT, nullptr);
            glGetError();
        } else {
            create_texture(names[i], target, internalFormat, format, width, height, type);
        }
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}

void download_pixels_8u(std::uint8_t* destination, std::uint32_t readBuffer, std::int32_t width,
                        std::int32_t height, std::int32_t destinationStep, std::uint32_t format,
                        std::uint32_t pixelBuffer, std::uint32_t type)
{
    const std::size_t row = std::size_t(width) * std::size_t(BytesPerPixel(format));
    Download("download_pixels_8u", readBuffer, width, height, format, pixelBuffer, type, row * std::size_t(height),
             [&](const std::uint8_t* mapped) {
                 CopyRows(mapped, static_cast<std::int32_t>(row), destination, destinationStep, row, height);
             });
}

void download_pixels_rgb(std::uint8_t* destination, std::uint32_t readBuffer, std::int32_t width,
                         std::int32_t height, std::uint32_t format, std::uint32_t pixelBuffer, std::uint32_t type)
{
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 3;
    Download("download_pixels_rgb", readBuffer, width, height, format, pixelBuffer, type, bytes,
             [&](const std::uint8_t* mapped) { std::memcpy(destination, mapped, bytes); });
}

void download_pixels_float(float* destination, std::uint32_t readBuffer, std::int32_t width, std::int32_t height,
                           std::uint32_t format, std::uint32_t pixelBuffer)
{
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 12;
    Download("download_pixels_float", readBuffer, width, height, format, pixelBuffer, GL_FLOAT, bytes,
             [&](const std::uint8_t* mapped) { std::memcpy(destination, mapped, bytes); });
}

void upload_pixels_8u(const std::uint8_t* source, std::uint32_t texture, std::uint32_t target, std::int32_t width,
                      std::int32_t height, std::int32_t sourceStep, std::uint32_t format, std::uint32_t pixelBuffer,
                      std::uint32_t type)
{
    glBindTexture(target, texture);
    BoundPixelBuffer buffer(GL_PIXEL_UNPACK_BUFFER, pixelBuffer);
    const std::size_t row = std::size_t(width) * std::size_t(BytesPerPixel(format));
    glBufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(row * std::size_t(height)), nullptr,
                 GL_STREAM_DRAW);
    auto* mapped = static_cast<std::uint8_t*>(buffer.Map(GL_WRITE_ONLY, "upload_pixels_8u"));
    CopyRows(source, sourceStep, mapped, static_cast<std::int32_t>(row), row, height);
    buffer.Unmap();
    glTexSubImage2D(target, 0, 0, 0, width, height, format, type, nullptr);
}

void upload_pixels_float(const float* source, std::uint32_t texture, std::uint32_t target, std::int32_t width,
                         std::int32_t height, std::uint32_t format, std::uint32_t pixelBuffer)
{
    glBindTexture(target, texture);
    BoundPixelBuffer buffer(GL_PIXEL_UNPACK_BUFFER, pixelBuffer);
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 12;
    glBufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
    std::memcpy(buffer.Map(GL_WRITE_ONLY, "upload_pixels_float"), source, bytes);
    buffer.Unmap();
    glTexSubImage2D(target, 0, 0, 0, width, height, format, GL_FLOAT, nullptr);
}

}  // namespace Qev::gl
