#include "catalogs/system_directx/display/gl_image_quad.h"

#include <epoxy/gl.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "qev/IImageInitInfo.h"
#include "sdk/color_models.h"

namespace Qev::directx {

bool AnyContextCurrent();

namespace {

constexpr std::int32_t kNone = COLOR_MODEL_NONE;

// A texture of the bytes of `textureModel`, taken in the order the colour
// models' table gives, for images of `model` (converted to the texture's
// model on the CPU through `packed` where that is not NONE).
TextureFormat TextureOf(std::int32_t model, std::int32_t textureModel, std::int32_t packed, unsigned internalFormat)
{
    return {model,
            textureModel,
            packed,
            internalFormat,
            GlPixelFormatOf(textureModel),
            ChannelOrderOf(textureModel).channels,
            textureModel == COLOR_MODEL_BW};
}

const TextureFormat kFormats[] = {
    TextureOf(COLOR_MODEL_BW, COLOR_MODEL_BW, kNone, GL_R8),
    TextureOf(COLOR_MODEL_RGB, COLOR_MODEL_RGB, kNone, GL_RGB8),
    TextureOf(COLOR_MODEL_BGR, COLOR_MODEL_BGR, kNone, GL_RGB8),
    TextureOf(COLOR_MODEL_BGRA, COLOR_MODEL_BGRA, kNone, GL_RGBA8),
    TextureOf(COLOR_MODEL_YUV, COLOR_MODEL_BGRA, COLOR_MODEL_YUYV, GL_RGBA8),
    TextureOf(COLOR_MODEL_YUYV, COLOR_MODEL_BGRA, COLOR_MODEL_YUYV, GL_RGBA8),
    TextureOf(COLOR_MODEL_UYVY, COLOR_MODEL_BGRA, COLOR_MODEL_UYVY, GL_RGBA8),
};
const TextureFormat kRgba = TextureOf(COLOR_MODEL_RGBA, COLOR_MODEL_RGBA, kNone, GL_RGBA8);

constexpr TextureFilter kFilters[] = {
    {GL_NEAREST, GL_NEAREST, false, false},
    {GL_LINEAR, GL_LINEAR, false, false},
    {GL_LINEAR, GL_LINEAR, true, false},
    {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, false, true},
    {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, false, true},
};
constexpr std::int32_t kLinearFilter = 1;

std::int32_t NextPowerOfTwo(std::int32_t value)
{
    std::int32_t power = 1;
    while (power < value && power < (1 << 30))
        power <<= 1;
    return power;
}

float Channel(std::uint32_t argb, int shift) { return float((argb >> shift) & 0xFFu) / 255.0f; }

bool ContextHasExtension(const char* name)
{
    return epoxy_has_gl_extension(name);
}

}  // namespace

const TextureFormat* FindTextureFormat(std::int32_t colourModel, bool withRgba)
{
    for (const TextureFormat& format : kFormats)
        if (format.colourModel == colourModel)
            return &format;
    if (withRgba && colourModel == COLOR_MODEL_RGBA)
        return &kRgba;
    return nullptr;
}

TextureFilter TextureFilterFor(std::int32_t filtering)
{
    if (filtering < 0 || filtering >= std::int32_t(std::size(kFilters)))
        filtering = kLinearFilter;
    return kFilters[filtering];
}

QuadCoordinates PlaceQuad(const ROI_2D_INT& region, std::int32_t textureWidth, std::int32_t textureHeight,
                          std::int32_t flip)
{
    const float tw = float(std::max(textureWidth, 1));
    const float th = float(std::max(textureHeight, 1));
    float left = float(region.x) / tw;
    float right = float(region.x + region.width) / tw;
    float top = float(region.y) / th;
    float bottom = float(region.y + region.height) / th;
    if (flip & 1)
        std::swap(left, right);
    if (flip & 2)
        std::swap(top, bottom);
    return {{left, right, left, right}, {top, top, bottom, bottom}};
}

TextureSize TextureSizeFor(std::int32_t width, std::int32_t height, bool powerOfTwoOnly, std::int32_t maximum)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    maximum = std::max(maximum, 1);
    TextureSize size{width, height, false};
    if (width > maximum || height > maximum) {
        const double ratio = std::min(double(maximum) / width, double(maximum) / height);
        size.width = std::clamp(std::int32_t(std::floor(width * ratio)), 1, maximum);
        size.height = std::clamp(std::int32_t(std::floor(height * ratio)), 1, maximum);
        size.scaled = true;
    }
    if (powerOfTwoOnly) {
        size.width = std::min(NextPowerOfTwo(size.width), maximum);
        size.height = std::min(NextPowerOfTwo(size.height), maximum);
    }
    return size;
}

RendererKind CurrentRenderer()
{
    if (!AnyContextCurrent())
        return RendererKind::None;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer)
        return RendererKind::None;
    const std::string name = renderer;
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (name.find(software) != std::string::npos)
            return RendererKind::Software;
    return RendererKind::Hardware;
}

CGlImageQuad::~CGlImageQuad()
{
    // The texture goes with its context; the scaler is the CPU's.
    sws_freeContext(m_scaler);
}

bool CGlImageQuad::Build(const TextureFormat& format, std::int32_t width, std::int32_t height, Fill fill)
{
    if (format.textureModel == COLOR_MODEL_NONE || width <= 0 || height <= 0)
        return false;
    Release();
    m_format = format;
    m_fill = fill;
    m_imageWidth = width;
    m_imageHeight = height;
    GLint maximum = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maximum);
    const bool powerOfTwoOnly =
        m_forcePowerOfTwo || (epoxy_gl_version() < 20 && !ContextHasExtension("GL_ARB_texture_non_power_of_two"));
    m_size = TextureSizeFor(width, height, powerOfTwoOnly, maximum > 0 ? maximum : 2048);
    m_hasAnisotropy = ContextHasExtension("GL_EXT_texture_filter_anisotropic") ||
                      ContextHasExtension("GL_ARB_texture_filter_anisotropic");
    if (m_hasAnisotropy)
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m_maxAnisotropy);
    glGenTextures(1, &m_texture);
    if (m_texture == 0)
        return false;
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format.internalFormat), m_size.width, m_size.height, 0, format.format,
                 GL_UNSIGNED_BYTE, nullptr);
    if (format.grey) {
        const GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) {
        Release();
        return false;
    }
    return true;
}

void CGlImageQuad::Release()
{
    if (m_texture != 0)
        glDeleteTextures(1, &m_texture);
    m_texture = 0;
}

void CGlImageQuad::Forget() { m_texture = 0; }

bool CGlImageQuad::Alive() const { return m_texture != 0 && glIsTexture(m_texture) == GL_TRUE; }

void CGlImageQuad::UploadPixels(const void* pixels, std::int32_t x, std::int32_t y, std::int32_t width,
                                std::int32_t height, std::int32_t step, unsigned format, std::int32_t bytesPerPixel)
{
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, step / bytesPerPixel);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, format, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    m_mipmapsStale = true;
    glBindTexture(GL_TEXTURE_2D, 0);
}

const std::uint8_t* CGlImageQuad::PackedToBgra(const std::uint8_t* packed, std::int32_t packedStep,
                                               std::int32_t width, std::int32_t height)
{
    if (!m_scaler || m_scalerWidth != width || m_scalerHeight != height || m_scalerModel != m_format.packedModel) {
        sws_freeContext(m_scaler);
        const AVPixelFormat source =
            m_format.packedModel == COLOR_MODEL_UYVY ? AV_PIX_FMT_UYVY422 : AV_PIX_FMT_YUYV422;
        m_scaler = sws_getContext(width, height, source, width, height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr,
                                  nullptr, nullptr);
        m_scalerWidth = width;
        m_scalerHeight = height;
        m_scalerModel = m_format.packedModel;
        if (!m_scaler)
            return nullptr;
    }
    m_bgra.resize(std::size_t(width) * std::size_t(height) * 4u);
    const std::uint8_t* sources[4] = {packed, nullptr, nullptr, nullptr};
    const int sourceSteps[4] = {packedStep, 0, 0, 0};
    std::uint8_t* targets[4] = {m_bgra.data(), nullptr, nullptr, nullptr};
    const int targetSteps[4] = {width * 4, 0, 0, 0};
    sws_scale(m_scaler, sources, sourceSteps, 0, height, targets, targetSteps);
    return m_bgra.data();
}

const std::uint8_t* CGlImageQuad::PackYuv(const std::uint8_t* yuv, std::int32_t step, std::int32_t width,
                                          std::int32_t height)
{
    // Y0 U V, Y1 U V -> Y0 U Y1 V, the chroma of the pair's mean.
    const std::int32_t pairs = (width + 1) / 2;
    m_packed.resize(std::size_t(pairs) * 4u * std::size_t(height));
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = yuv + std::ptrdiff_t(y) * step;
        std::uint8_t* out = m_packed.data() + std::size_t(y) * std::size_t(pairs) * 4u;
        for (std::int32_t x = 0; x < width; x += 2) {
            const std::uint8_t* first = row + 3 * x;
            const std::uint8_t* second = x + 1 < width ? first + 3 : first;
            out[0] = first[0];
            out[1] = std::uint8_t((first[1] + second[1] + 1) / 2);
            out[2] = second[0];
            out[3] = std::uint8_t((first[2] + second[2] + 1) / 2);
            out += 4;
        }
    }
    return m_packed.data();
}

ROI_2D_INT CGlImageQuad::Upload(IImage* image, ELetterboxMode letterbox)
{
    ROI_2D_INT region{0, 0, m_size.width, m_size.height};
    if (!image || !Built())
        return region;
    if (image->GetWidth() != m_imageWidth || image->GetHeight() != m_imageHeight)
        return {0, 0, 0, 0};
    ROI_2D_INT roi{0, 0, image->GetWidth(), image->GetHeight()};
    if (auto* regions = dynamic_cast<IImageRoi*>(image))
        regions->GetRequestedRoi(&roi);
    roi.x = std::clamp(roi.x, 0, m_imageWidth);
    roi.y = std::clamp(roi.y, 0, m_imageHeight);
    roi.width = std::clamp(roi.width, 0, m_imageWidth - roi.x);
    roi.height = std::clamp(roi.height, 0, m_imageHeight - roi.y);
    const bool whole = roi.x == 0 && roi.y == 0 && roi.width == m_imageWidth && roi.height == m_imageHeight;
    if (m_fill == Fill::Region) {
        // The region at its place; a texture scaled below the image takes
        // the region at its scale.
        if (m_size.scaled) {
            const double sx = double(m_size.width) / m_imageWidth;
            const double sy = double(m_size.height) / m_imageHeight;
            region = {std::int32_t(roi.x * sx), std::int32_t(roi.y * sy), std::max(1, std::int32_t(roi.width * sx)),
                      std::max(1, std::int32_t(roi.height * sy))};
            region.width = std::min(region.width, m_size.width - region.x);
            region.height = std::min(region.height, m_size.height - region.y);
        } else {
            region = roi;
        }
    }
    if (region.width <= 0 || region.height <= 0)
        return {0, 0, 0, 0};
    const bool sameSize = region.width == roi.width && region.height == roi.height;
    const bool eightBit = image->GetPixelModel() == PIXEL_MODEL_8U;
    const auto* buffer = static_cast<const std::uint8_t*>(image->GetBuffer());
    const std::int32_t step = image->GetStep();
    IImageConversion* conversion = dynamic_cast<IImageConversion*>(image);
    // YUV is read as such and packed into YUYV here; the packed models are
    // read as they are.
    const bool fromYuv = m_format.colourModel == COLOR_MODEL_YUV;
    const std::int32_t outputModel = fromYuv                                     ? COLOR_MODEL_YUV
                                     : m_format.packedModel != COLOR_MODEL_NONE ? m_format.packedModel
                                                                                 : m_format.textureModel;
    const std::int32_t outputBytes = fromYuv                                     ? 3
                                     : m_format.packedModel != COLOR_MODEL_NONE ? 2
                                                                                 : m_format.bytesPerPixel;
    const std::uint8_t* pixels = nullptr;
    std::int32_t pixelStep = 0;
    if (buffer && eightBit && sameSize && (m_fill == Fill::Region || whole) && image->GetColorModel() == outputModel &&
        step % outputBytes == 0 && (outputBytes != 2 || roi.x % 2 == 0)) {
        // The image's own rows, read in place.
        pixels = buffer + std::ptrdiff_t(roi.y) * step + std::ptrdiff_t(roi.x) * outputBytes;
        pixelStep = step;
    } else {
        if (!conversion)
            return {0, 0, 0, 0};
        auto& staging = m_format.packedModel != COLOR_MODEL_NONE && !fromYuv ? m_packed : m_staging;
        pixelStep = region.width * outputBytes;
        staging.assign(std::size_t(pixelStep) * std::size_t(region.height), 0);
        try {
            conversion->ConvertToBuffer(staging.data(), region.width, region.height, pixelStep, outputModel,
                                        PIXEL_MODEL_8U, POINT_2D_INT{0, 0}, SIZE_2D_INT{region.width, region.height},
                                        INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC,
                                        m_fill == Fill::WholeTexture ? letterbox : 0);
        } catch (...) {
            // The texture keeps what it held.
            return region;
        }
        pixels = staging.data();
    }
    if (fromYuv) {
        pixels = PackYuv(pixels, pixelStep, region.width, region.height);
        pixelStep = ((region.width + 1) / 2) * 4;
    }
    if (m_format.packedModel != COLOR_MODEL_NONE) {
        pixels = PackedToBgra(pixels, pixelStep, region.width, region.height);
        pixelStep = region.width * 4;
        if (!pixels)
            return region;
    }
    UploadPixels(pixels, region.x, region.y, region.width, region.height, pixelStep, m_format.format,
                 m_format.bytesPerPixel);
    return region;
}

void CGlImageQuad::Draw(const ROI_2D_INT& region, const BlockRect& destination, std::int32_t filtering,
                        std::int32_t flip)
{
    glDisable(GL_SCISSOR_TEST);
    glClearColor(Channel(kClearColour, 16), Channel(kClearColour, 8), Channel(kClearColour, 0),
                 Channel(kClearColour, 24));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!Built() || region.width <= 0 || region.height <= 0)
        return;
    glViewport(GLint(std::lround(destination.x)), GLint(std::lround(destination.y)),
               GLsizei(std::lround(destination.width)), GLsizei(std::lround(destination.height)));
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    const TextureFilter filter = TextureFilterFor(filtering);
    if (filter.mipmapped && m_mipmapsStale) {
        glGenerateMipmap(GL_TEXTURE_2D);
        m_mipmapsStale = false;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter.minification);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter.magnification);
    if (m_hasAnisotropy)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, filter.anisotropic ? m_maxAnisotropy : 1.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const QuadCoordinates quad = PlaceQuad(region, m_size.width, m_size.height, flip);
    static constexpr float kX[4] = {-1.0f, 1.0f, -1.0f, 1.0f};
    static constexpr float kY[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i < 4; ++i) {
        glTexCoord2f(quad.u[i], quad.v[i]);
        glVertex3f(kX[i], kY[i], 0.5f);
    }
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace Qev::directx
