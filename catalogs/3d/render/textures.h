#pragma once
// The textures of the 3D drawing blocks, kept between frames so that a frame
// uploads only what is new:
//   CGlTextures         images loaded from files (an image and an optional
//                       mask whose grey levels give the alpha), keyed by the
//                       two names
//   CGLTexturesDynamic  images in memory, keyed by the pixels' address and
//                       uploaded again when size, alpha, order or time change
// Both upload through a TextureUploader, which fits the image to what the GL
// takes (power-of-two sides without rectangle textures) by nearest
// neighbour, and swaps blue and red itself when the GL cannot take blue-first
// pixels. Each drawing block owns one cache of each kind; every call runs
// with the GL context that made its textures current.
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/3d/render/gl_api.h"

namespace Qev::gl3d {

// Between the image name and the mask name in a file texture's key.
inline constexpr const char* kTextureKeySeparator = "<(-'.'-)>";
// Pixel order of blue-first pixels; any other value is red first.
inline constexpr std::int32_t kBlueFirst = 2;

class TextureUploader {
public:
    TextureUploader() = default;
    ~TextureUploader() { Release(); }
    TextureUploader(const TextureUploader&) = delete;
    TextureUploader& operator=(const TextureUploader&) = delete;

    // Uploads width x height packed pixels (3 bytes, or 4 with alpha) into
    // the texture `name`, bound to the target it returns (0, nothing done,
    // for null pixels or a size below 1). On return the size is that of the
    // texture made.
    GLenum Upload(GLuint name, std::int32_t* width, std::int32_t* height, bool hasAlpha, std::int32_t pixelOrder,
                  const std::uint8_t* pixels);
    void Release();
    std::size_t ScratchSize() const { return m_size; }
    // glTexImage2D calls made.
    std::int64_t Uploads() const { return m_uploads; }

private:
    // The scratch buffer of at least `bytes`; null when it cannot be had.
    std::uint8_t* Scratch(std::size_t bytes);

    std::size_t m_size = 0;
    std::uint8_t* m_scratch = nullptr;
    std::int64_t m_uploads = 0;
};

struct SGLTextures {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool hasAlpha = false;
    std::int32_t pixelOrder = 1;
    GLuint texture = 0;
    GLenum target = 0;
};

class CGlTextures {
public:
    CGlTextures() = default;
    ~CGlTextures() { ReleaseAll(); }
    CGlTextures(const CGlTextures&) = delete;
    CGlTextures& operator=(const CGlTextures&) = delete;

    // The texture of an image file and a mask file (either may be null or
    // empty, not both), bound and its target enabled; width and height get
    // its size. 0 when neither file can be read.
    GLenum GetFileTexture(const char* imageFile, const char* maskFile, std::int32_t* width, std::int32_t* height,
                          GLint glFilter);
    void ReleaseAll();
    std::size_t Count() const { return m_textures.size(); }
    const TextureUploader& Uploader() const { return m_uploader; }
    // The files that could not be read since the last call, each named once
    // in the textures' life (a file that cannot be read is tried again at
    // every frame, so that a picture written later appears, but said once).
    std::vector<std::string> TakeUnreadable();
    // How a block that draws says one of them (a printf format of the file).
    static constexpr const char* kUnreadableFormat =
        "The texture file %s cannot be read (it is not a picture file, or it is cut short): the plain colour is drawn "
        "in its place\n";

private:
    std::map<std::string, SGLTextures> m_textures;
    TextureUploader m_uploader;
    std::set<std::string> m_said;
    std::vector<std::string> m_unreadable;
};

struct SGLTexturesDynamic {
    std::int32_t timeStamp = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool hasAlpha = false;
    std::int32_t pixelOrder = 1;
    const std::uint8_t* pixels = nullptr;
    GLuint texture = 0;
    GLenum target = 0;
};

class CGLTexturesDynamic {
public:
    CGLTexturesDynamic() = default;
    ~CGLTexturesDynamic() { ReleaseAll(); }
    CGLTexturesDynamic(const CGLTexturesDynamic&) = delete;
    CGLTexturesDynamic& operator=(const CGLTexturesDynamic&) = delete;

    // The texture of the pixels, bound and its target enabled: uploaded when
    // the address is new or the size, alpha, order or stamp changed.
    GLenum GetImageTexture(std::int32_t width, std::int32_t height, bool hasAlpha, std::int32_t pixelOrder,
                           const std::uint8_t* pixels, std::int32_t timeStamp, GLint glFilter);
    void ReleaseAll();
    std::size_t Count() const { return m_textures.size(); }
    const TextureUploader& Uploader() const { return m_uploader; }
    // The texture size of an entry's last upload (0 x 0 when there is none).
    void UploadedSize(const std::uint8_t* pixels, std::int32_t* width, std::int32_t* height) const;

private:
    struct Entry {
        SGLTexturesDynamic record;
        std::int32_t uploadedWidth = 0;
        std::int32_t uploadedHeight = 0;
    };
    std::map<const std::uint8_t*, Entry> m_textures;
    TextureUploader m_uploader;
};

// An image file as packed 24-bit pixels, its bottom row first, in the
// loader's channel order (blue first on this platform); null, the size
// unchanged, when it cannot be read. Only a regular file is read.
std::shared_ptr<std::vector<std::uint8_t>> LoadImageFile24(const char* fileName, std::int32_t* width,
                                                           std::int32_t* height);

}  // namespace Qev::gl3d
