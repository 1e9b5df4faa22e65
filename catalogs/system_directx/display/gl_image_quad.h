#pragma once
// The OpenGL side of the DirectX image displays: one texture of the image's
// size, drawn as a quad over the destination of the window, with the texture
// format, filter and flip tables of both blocks.
//
// Texture formats (by the image's colour model; the texture memory holds
// the model of the second column):
//   BW   -> BW   single red channel, swizzled to grey
//   RGB  -> RGB  GL_RGB
//   BGR  -> BGR  GL_BGR
//   BGRA -> BGRA GL_BGRA
//   RGBA -> RGBA GL_RGBA (image_display only)
//   YUV  -> YUYV -> BGRA, YUYV -> BGRA, UYVY -> BGRA (converted on the CPU)
// Filters ("filtering"): 0 point -> nearest, 1 linear, 2 anisotropic ->
// linear with the widest anisotropy where the extension exists, 3 pyramidal
// and 4 gaussian -> mipmapped linear (the nearest the pipeline offers).
// Flip bits: 1 mirrors left to right, 2 top to bottom (the quad's texture
// coordinates). The background is cleared to 0xFF7F55FF (ARGB).
//
// A texture larger than the context's maximum is made at the largest size of
// the image's aspect that fits, and the image scaled into it on the CPU; a
// texture of a power-of-two size is made only when the context cannot take
// others. A context that went (the texture is no longer one of the current
// context) is noticed at the next draw, which builds the texture again.
#include <cstdint>
#include <vector>

#include "qev/IBlockOperations.h"
#include "qev/IImage.h"

struct SwsContext;

namespace Qev::directx {

// How the pixels of one colour model reach the texture.
struct TextureFormat {
    std::int32_t colourModel;   // the image's
    std::int32_t textureModel;  // the texture memory's, COLOR_MODEL_NONE when none
    std::int32_t packedModel;   // YUYV or UYVY when converted on the CPU, else COLOR_MODEL_NONE
    unsigned internalFormat;    // GLenum
    unsigned format;            // GLenum
    std::int32_t bytesPerPixel;
    bool grey;                  // red swizzled to the three colours
};

// The texture format of a colour model, or null when it has none. The
// models only image_display draws (RGBA) come with `withRgba`.
const TextureFormat* FindTextureFormat(std::int32_t colourModel, bool withRgba);

struct TextureFilter {
    int minification;   // GLenum
    int magnification;  // GLenum
    bool anisotropic;
    bool mipmapped;
};
// "filtering" values 0 to 4; any other is linear.
TextureFilter TextureFilterFor(std::int32_t filtering);

// Texture coordinates of the quad's corners (top-left, top-right,
// bottom-left, bottom-right) for a region of a texture, flipped by the bits.
struct QuadCoordinates {
    float u[4];
    float v[4];
};
QuadCoordinates PlaceQuad(const ROI_2D_INT& region, std::int32_t textureWidth, std::int32_t textureHeight,
                          std::int32_t flip);

// The texture's size for an image: the image's, or the next powers of two
// without non-power-of-two support; then, above the maximum, the largest of
// the image's aspect that fits (`scaled` tells).
struct TextureSize {
    std::int32_t width;
    std::int32_t height;
    bool scaled;
};
TextureSize TextureSizeFor(std::int32_t width, std::int32_t height, bool powerOfTwoOnly, std::int32_t maximum);

// The context current on this thread: none, a software renderer (such as
// llvmpipe) or a graphics board's.
enum class RendererKind { None, Software, Hardware };
RendererKind CurrentRenderer();

// The clear colour, ARGB.
inline constexpr std::uint32_t kClearColour = 0xFF7F55FFu;

class CGlImageQuad {
public:
    // How the image fills the texture: its region at its own place (the
    // interactive display) or stretched over the whole texture.
    enum class Fill { Region, WholeTexture };

    CGlImageQuad() = default;
    ~CGlImageQuad();
    CGlImageQuad(const CGlImageQuad&) = delete;
    CGlImageQuad& operator=(const CGlImageQuad&) = delete;

    // With a context current: makes the texture for images of the format
    // and size; false (nothing made) when the format has no texture.
    bool Build(const TextureFormat& format, std::int32_t width, std::int32_t height, Fill fill);
    // With the context current: deletes the texture.
    void Release();
    // The texture went with its context: forgets it without deleting.
    void Forget();
    bool Built() const { return m_texture != 0; }
    // The texture is one of the current context.
    bool Alive() const;
    bool Scaled() const { return m_size.scaled; }
    std::int32_t TextureWidth() const { return m_size.width; }
    std::int32_t TextureHeight() const { return m_size.height; }
    // Tests: make power-of-two textures as a context without support would.
    void ForcePowerOfTwo(bool force) { m_forcePowerOfTwo = force; }

    // Writes the image into the texture: Region writes the image's region
    // of interest at its place (region returned), WholeTexture the image
    // over the whole texture by the letterbox mode.
    ROI_2D_INT Upload(IImage* image, ELetterboxMode letterbox);
    // Clears and draws the region of the texture into the destination of
    // the frame buffer bound (window pixels), filtered and flipped.
    void Draw(const ROI_2D_INT& region, const BlockRect& destination, std::int32_t filtering, std::int32_t flip);

private:
    void UploadPixels(const void* pixels, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                      std::int32_t step, unsigned format, std::int32_t bytesPerPixel);
    const std::uint8_t* PackYuv(const std::uint8_t* yuv, std::int32_t step, std::int32_t width, std::int32_t height);
    const std::uint8_t* PackedToBgra(const std::uint8_t* packed, std::int32_t packedStep, std::int32_t width,
                                     std::int32_t height);

    TextureFormat m_format{};
    Fill m_fill = Fill::Region;
    std::int32_t m_imageWidth = 0;
    std::int32_t m_imageHeight = 0;
    TextureSize m_size{0, 0, false};
    unsigned m_texture = 0;
    bool m_forcePowerOfTwo = false;
    bool m_mipmapsStale = true;
    bool m_hasAnisotropy = false;
    float m_maxAnisotropy = 1.0f;
    std::vector<std::uint8_t> m_staging;
    std::vector<std::uint8_t> m_packed;
    std::vector<std::uint8_t> m_bgra;
    SwsContext* m_scaler = nullptr;
    std::int32_t m_scalerWidth = 0;
    std::int32_t m_scalerHeight = 0;
    std::int32_t m_scalerModel = -1;
};

}  // namespace Qev::directx
