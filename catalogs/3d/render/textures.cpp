#include "catalogs/3d/render/textures.h"

#include <FreeImage.h>

#include <cstring>
#include <limits>

#include "catalogs/3d/render/color_swap.h"
#include "catalogs/3d/render/gl_capabilities.h"
#include "common/files/files.h"
#include "common/media/freeimage_library.h"
#include "common/primitives/alloc.h"
#include "common/primitives/copy.h"
#include "common/primitives/geometry.h"

namespace Qev::gl3d {

namespace {

// The image files a texture names are read whole; a picture beyond this is
// refused rather than read.
constexpr std::uint64_t kTextureFileLimit = std::uint64_t(1) << 30;

// The order of the loader's 24-bit pixels.
constexpr std::int32_t kLoaderPixelOrder = FI_RGBA_RED == 2 ? kBlueFirst : 1;

std::size_t PixelBytes(std::int32_t width, std::int32_t height, std::int32_t channels)
{
    return std::size_t(width) * std::size_t(height) * std::size_t(channels);
}

template <int Channels>
void ResizeNearest(const std::uint8_t* source, std::int32_t width, std::int32_t height, std::uint8_t* target,
                   std::int32_t fittedWidth, std::int32_t fittedHeight)
{
    const prim::Size size{width, height};
    prim::resize<prim::u8, Channels>(prim::CView<prim::u8>{source, Channels * width}, size,
                                     prim::Rect{0, 0, width, height},
                                     prim::View<prim::u8>{target, Channels * fittedWidth},
                                     prim::Rect{0, 0, fittedWidth, fittedHeight},
                                     double(float(fittedWidth) / float(width)),
                                     double(float(fittedHeight) / float(height)), prim::Interp::Nearest);
}

// Blue and red exchanged in place over packed pixels.
void SwapRedBlue(std::uint8_t* pixels, std::int32_t width, std::int32_t height, std::int32_t channels)
{
    if (channels == 3) {
        const int order[3] = {2, 1, 0};
        prim::swap_channels<prim::u8, prim::C3>(prim::View<prim::u8>{pixels, 3 * width}, prim::Size{width, height},
                                                order);
    } else {
        CColorSpaceConversion::Instance().Convert(pixels, PixelBytes(width, height, 4));
    }
}

void SetParameters(GLenum target, GLint filter)
{
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
}

bool Named(const char* name) { return name && *name; }

std::uint8_t InvertedGrey(const std::uint8_t* pixel)
{
    return static_cast<std::uint8_t>(255 - (int(pixel[0]) + int(pixel[1]) + int(pixel[2])) / 3);
}

}  // namespace

std::uint8_t* TextureUploader::Scratch(std::size_t bytes)
{
    if (bytes <= m_size && m_scratch)
        return m_scratch;
    Release();
    m_scratch = static_cast<std::uint8_t*>(prim::malloc_bytes(bytes));
    if (!m_scratch)
        return nullptr;
    m_size = bytes;
    AddTextureScratchBytes(static_cast<std::int64_t>(bytes));
    return m_scratch;
}

void TextureUploader::Release()
{
    if (!m_scratch)
        return;
    prim::free_vector(m_scratch);
    AddTextureScratchBytes(-static_cast<std::int64_t>(m_size));
    m_scratch = nullptr;
    m_size = 0;
}

GLenum TextureUploader::Upload(GLuint name, std::int32_t* width, std::int32_t* height, bool hasAlpha,
                               std::int32_t pixelOrder, const std::uint8_t* pixels)
{
    DetectGLCapabilities();
    if (!pixels || !width || !height || *width <= 0 || *height <= 0)
        return 0;
    const GLCapabilities& caps = Capabilities();
    const std::int32_t w = *width;
    const std::int32_t h = *height;
    std::int32_t fw = w;
    std::int32_t fh = h;
    FitTextureSize(&fw, &fh);
    const std::int32_t channels = hasAlpha ? 4 : 3;
    const bool blueFirst = pixelOrder == kBlueFirst;
    const bool hardwareOrder = blueFirst && caps.bgraSupported;
    GLenum format = hasAlpha ? (hardwareOrder ? GL_BGRA : GL_RGBA) : (hardwareOrder ? GL_BGR : GL_RGB);
    const GLenum target = caps.textureTarget;
    const bool resize = target == GL_TEXTURE_2D
                            ? (fw != w || fh != h)
                            : (caps.maxTextureSize > 0 && (w >= caps.maxTextureSize || h >= caps.maxTextureSize));
    if (target != GL_TEXTURE_2D && !resize) {
        fw = w;
        fh = h;
    }
    glEnable(target);
    glBindTexture(target, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const std::uint8_t* upload = pixels;
    if (resize || (blueFirst && !caps.bgraSupported)) {
        const std::int32_t uw = resize ? fw : w;
        const std::int32_t uh = resize ? fh : h;
        std::uint8_t* scratch = Scratch(PixelBytes(uw, uh, channels));
        if (!scratch)
            return target;
        if (resize) {
            if (channels == 4)
                ResizeNearest<4>(pixels, w, h, scratch, fw, fh);
            else
                ResizeNearest<3>(pixels, w, h, scratch, fw, fh);
        } else {
            std::memcpy(scratch, pixels, PixelBytes(w, h, channels));
        }
        if (blueFirst && !caps.bgraSupported) {
            SwapRedBlue(scratch, uw, uh, channels);
            format = hasAlpha ? GL_RGBA : GL_RGB;
        }
        upload = scratch;
        *width = uw;
        *height = uh;
    }
    glTexImage2D(target, 0, channels, *width, *height, 0, format, GL_UNSIGNED_BYTE, upload);
    ++m_uploads;
    return target;
}

GLenum CGlTextures::GetFileTexture(const char* imageFile, const char* maskFile, std::int32_t* width,
                                   std::int32_t* height, GLint glFilter)
{
    if (!Named(imageFile) && !Named(maskFile))
        return 0;
    std::string key = imageFile ? imageFile : "";
    key += kTextureKeySeparator;
    key += maskFile ? maskFile : "";
    std::int32_t w = 0;
    std::int32_t h = 0;
    GLenum target = 0;
    const auto found = m_textures.find(key);
    if (found != m_textures.end()) {
        const SGLTextures& entry = found->second;
        w = entry.width;
        h = entry.height;
        target = entry.target;
        glEnable(target);
        glBindTexture(target, entry.texture);
    } else {
        std::int32_t iw = 0, ih = 0, mw = 0, mh = 0;
        const auto image = Named(imageFile) ? LoadImageFile24(imageFile, &iw, &ih) : nullptr;
        const auto mask = Named(maskFile) ? LoadImageFile24(maskFile, &mw, &mh) : nullptr;
        for (const auto& [name, read] : {std::pair{imageFile, image != nullptr}, std::pair{maskFile, mask != nullptr}})
            if (Named(name) && !read && m_said.insert(name).second)
                m_unreadable.emplace_back(name);
        if (!image && !mask)
            return 0;
        std::vector<std::uint8_t> combined;
        const std::uint8_t* pixels = nullptr;
        bool hasAlpha = false;
        std::int32_t order = kLoaderPixelOrder;
        if (image && mask) {
            // A mask of another size is scaled onto the image first, so that
            // every image pixel has its own mask pixel.
            std::vector<std::uint8_t> scaled;
            const std::uint8_t* maskPixels = mask->data();
            if (mw != iw || mh != ih) {
                scaled.resize(PixelBytes(iw, ih, 3));
                ResizeNearest<3>(mask->data(), mw, mh, scaled.data(), iw, ih);
                maskPixels = scaled.data();
            }
            combined.resize(PixelBytes(iw, ih, 4));
            const std::size_t count = std::size_t(iw) * std::size_t(ih);
            for (std::size_t i = 0; i < count; ++i) {
                std::memcpy(&combined[4 * i], &(*image)[3 * i], 3);
                combined[4 * i + 3] = InvertedGrey(&maskPixels[3 * i]);
            }
            w = iw;
            h = ih;
            hasAlpha = true;
            pixels = combined.data();
        } else if (mask) {
            combined.resize(PixelBytes(mw, mh, 4));
            const std::size_t count = std::size_t(mw) * std::size_t(mh);
            for (std::size_t i = 0; i < count; ++i) {
                combined[4 * i] = combined[4 * i + 1] = combined[4 * i + 2] = 255;
                combined[4 * i + 3] = InvertedGrey(&(*mask)[3 * i]);
            }
            w = mw;
            h = mh;
            hasAlpha = true;
            pixels = combined.data();
        } else {
            w = iw;
            h = ih;
            pixels = image->data();
        }
        GLuint name = 0;
        glGenTextures(1, &name);
        target = m_uploader.Upload(name, &w, &h, hasAlpha, order, pixels);
        m_textures[key] = SGLTextures{w, h, hasAlpha, order, name, target};
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (target)
        SetParameters(target, glFilter);
    return target;
}

std::vector<std::string> CGlTextures::TakeUnreadable()
{
    std::vector<std::string> taken;
    taken.swap(m_unreadable);
    return taken;
}

void CGlTextures::ReleaseAll()
{
    for (auto& [key, entry] : m_textures)
        if (entry.texture)
            glDeleteTextures(1, &entry.texture);
    m_textures.clear();
}

GLenum CGLTexturesDynamic::GetImageTexture(std::int32_t width, std::int32_t height, bool hasAlpha,
                                           std::int32_t pixelOrder, const std::uint8_t* pixels,
                                           std::int32_t timeStamp, GLint glFilter)
{
    if (width <= 0 || height <= 0 || !pixels)
        return 0;
    GLenum target = 0;
    const auto found = m_textures.find(pixels);
    if (found == m_textures.end()) {
        GLuint name = 0;
        glGenTextures(1, &name);
        std::int32_t w = width;
        std::int32_t h = height;
        target = m_uploader.Upload(name, &w, &h, hasAlpha, pixelOrder, pixels);
        m_textures[pixels] =
            Entry{SGLTexturesDynamic{timeStamp, width, height, hasAlpha, pixelOrder, pixels, name, target}, w, h};
    } else {
        Entry& entry = found->second;
        SGLTexturesDynamic& record = entry.record;
        if (record.width == width && record.height == height && record.timeStamp == timeStamp &&
            record.hasAlpha == hasAlpha && record.pixelOrder == pixelOrder) {
            target = record.target;
            glEnable(target);
            glBindTexture(target, record.texture);
        } else {
            std::int32_t w = width;
            std::int32_t h = height;
            target = m_uploader.Upload(record.texture, &w, &h, hasAlpha, pixelOrder, pixels);
            record = SGLTexturesDynamic{timeStamp, width, height, hasAlpha, pixelOrder, pixels, record.texture, target};
            entry.uploadedWidth = w;
            entry.uploadedHeight = h;
        }
    }
    if (target)
        SetParameters(target, glFilter);
    return target;
}

void CGLTexturesDynamic::ReleaseAll()
{
    for (auto& [address, entry] : m_textures)
        if (entry.record.texture)
            glDeleteTextures(1, &entry.record.texture);
    m_textures.clear();
}

void CGLTexturesDynamic::UploadedSize(const std::uint8_t* pixels, std::int32_t* width, std::int32_t* height) const
{
    const auto found = m_textures.find(pixels);
    if (width)
        *width = found == m_textures.end() ? 0 : found->second.uploadedWidth;
    if (height)
        *height = found == m_textures.end() ? 0 : found->second.uploadedHeight;
}

std::shared_ptr<std::vector<std::uint8_t>> LoadImageFile24(const char* fileName, std::int32_t* width,
                                                           std::int32_t* height)
{
    if (!fileName || !*fileName)
        return nullptr;
    std::string bytes;
    if (!tqc::ReadRegularFile(fileName, bytes, kTextureFileLimit) || bytes.empty() ||
        bytes.size() > std::numeric_limits<DWORD>::max())
        return nullptr;
    FIMEMORY* memory =
        FreeImage_OpenMemory(reinterpret_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    if (!memory)
        return nullptr;
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory, 0);
    FIBITMAP* bitmap = format == FIF_UNKNOWN ? nullptr : FreeImage_LoadFromMemory(format, memory, media::LoadFlags(format));
    FreeImage_CloseMemory(memory);
    if (!bitmap)
        return nullptr;
    if (FreeImage_GetColorType(bitmap) != FIC_RGB || FreeImage_GetBPP(bitmap) != 24) {
        FIBITMAP* converted = FreeImage_ConvertTo24Bits(bitmap);
        FreeImage_Unload(bitmap);
        bitmap = converted;
        if (!bitmap)
            return nullptr;
    }
    const auto w = static_cast<std::int64_t>(FreeImage_GetWidth(bitmap));
    const auto h = static_cast<std::int64_t>(FreeImage_GetHeight(bitmap));
    const BYTE* bits = FreeImage_GetBits(bitmap);
    const auto pitch = static_cast<std::ptrdiff_t>(FreeImage_GetPitch(bitmap));
    std::shared_ptr<std::vector<std::uint8_t>> result;
    if (bits && w > 0 && h > 0 && w * h <= (std::int64_t(1) << 28)) {
        result = std::make_shared<std::vector<std::uint8_t>>(std::size_t(w * h * 3));
        for (std::int64_t y = 0; y < h; ++y)
            std::memcpy(result->data() + y * w * 3, bits + y * pitch, std::size_t(w * 3));
        if (width)
            *width = static_cast<std::int32_t>(w);
        if (height)
            *height = static_cast<std::int32_t>(h);
    }
    FreeImage_Unload(bitmap);
    return result;
}

}  // namespace Qev::gl3d
