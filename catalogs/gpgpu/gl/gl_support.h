#pragma once
// The OpenGL helpers of the GPU images: textures, the orthographic set-up of
// a pass, fragment programs, the check of the context's version and
// extensions, and the pixel transfers between host rows and textures through
// pixel buffer objects (allocated anew, with streaming usage, for each
// transfer and sized for one frame: 4 bytes a pixel with GL_BGRA or GL_RGBA, 3
// with any other format, 12 for floats). Every call expects an OpenGL context current
// on the calling thread and takes no lock.
//
// A transfer whose pixel buffer cannot be mapped throws std::logic_error
// naming the call, with no buffer left bound.
#include <cstdint>
#include <string>

namespace Qev::gl {

// Bytes a pixel of the 8-bit transfers: 4 for GL_BGRA and GL_RGBA, 3 for any
// other format.
std::int32_t BytesPerPixel(std::uint32_t format);
// The packed pixel types of four components (GL_UNSIGNED_INT_8_8_8_8_REV
// ...), which a three-component format cannot take.
bool IsPackedFourComponentType(std::uint32_t type);

// Checks the context current now: OpenGL 3.1 or later, a compatibility
// context (quads, texture environments), rectangle textures, frame buffer
// objects and pixel buffer objects. Remembers and returns the answer.
bool init_glew();
bool glew_succeeded();

// Compiles and links a fragment program in GLSL: the source defines the
// function "vec4 <entry>()" and the program's main writes what it returns.
// Writes the compiler's listing, when there is one, to the standard error
// stream. Returns the program's name, or 0 when it does not compile or link.
std::uint32_t compile_fragment_program(const std::string& source, const std::string& entry);
// The location of the uniform of that name (-1 when the program has none).
std::int32_t get_program_parameter(std::uint32_t program, const char* name);

// Projection: a 2D orthographic (0, width, 0, height); model-view identity;
// viewport (0, 0, width, height).
void set_ortho_viewport(std::int32_t width, std::int32_t height);

// One quad with corners (0, 0), (width, 0), (width, height), (0, height)
// whose texture coordinates equal its vertex coordinates, front faces filled.
void draw_full_quad(std::int32_t width, std::int32_t height);

// Binds the texture; nearest filters, clamped wrapping; allocates level 0
// (width x height, format, type, no data); binds texture 0. True without
// a GL error.
bool create_texture(std::uint32_t name, std::uint32_t target, std::int32_t internalFormat, std::uint32_t format,
                    std::int32_t width, std::int32_t height, std::uint32_t type);
// Generates count names and makes each a texture: with floatingPoint, of
// pixel type GL_FLOAT, left bound (its GL error is read and dropped); else
// through create_texture. Then sets the texture environment to GL_REPLACE.
void create_textures(std::uint32_t* names, std::int32_t count, std::uint32_t target, std::int32_t internalFormat,
                     std::uint32_t format, std::int32_t width, std::int32_t height, bool floatingPoint,
                     std::uint32_t type);

// Reads width x height pixels of the read buffer into rows of the caller
// (destination step bytes apart).
void download_pixels_8u(std::uint8_t* destination, std::uint32_t readBuffer, std::int32_t width,
                        std::int32_t height, std::int32_t destinationStep, std::uint32_t format,
                        std::uint32_t pixelBuffer, std::uint32_t type);
// The same into width x height x 3 bytes in one piece.
void download_pixels_rgb(std::uint8_t* destination, std::uint32_t readBuffer, std::int32_t width,
                         std::int32_t height, std::uint32_t format, std::uint32_t pixelBuffer, std::uint32_t type);
// The same as floats, width x height x 12 bytes.
void download_pixels_float(float* destination, std::uint32_t readBuffer, std::int32_t width, std::int32_t height,
                           std::uint32_t format, std::uint32_t pixelBuffer);
// Replaces level 0 of the texture from rows of the caller (source step bytes
// apart); the texture stays bound, no unpack buffer does.
void upload_pixels_8u(const std::uint8_t* source, std::uint32_t texture, std::uint32_t target, std::int32_t width,
                      std::int32_t height, std::int32_t sourceStep, std::uint32_t format, std::uint32_t pixelBuffer,
                      std::uint32_t type);
// The same from width x height x 12 bytes of floats.
void upload_pixels_float(const float* source, std::uint32_t texture, std::uint32_t target, std::int32_t width,
                         std::int32_t height, std::uint32_t format, std::uint32_t pixelBuffer);

}  // namespace Qev::gl
