#pragma once
// The plain records of the 3D datatypes. The element records' layouts are
// also those of the objects' binary form (little-endian, no padding).
#include <cstdint>

namespace Qev {

// 32 bits whose bytes in memory are red, green, blue, alpha (red in the
// lowest byte of the little-endian word).
using PackedColor = std::uint32_t;

inline constexpr PackedColor PackColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
{
    return static_cast<PackedColor>(red) | static_cast<PackedColor>(green) << 8 |
           static_cast<PackedColor>(blue) << 16 | static_cast<PackedColor>(alpha) << 24;
}

// A light or material colour, nominally 0 to 1 (nothing clamps it).
struct Color4f {
    float r, g, b, a;
};

// The colours of a new light and of a new material: ambient white, the
// others opaque black.
inline constexpr Color4f kDefaultAmbient{1, 1, 1, 1};
inline constexpr Color4f kDefaultDiffuse{0, 0, 0, 1};
inline constexpr Color4f kDefaultSpecular{0, 0, 0, 1};
inline constexpr Color4f kDefaultEmissive{0, 0, 0, 1};

// A vertex or a normal.
struct SObjVector {
    double x, y, z;
};

struct SObjTexCoord {
    double u, v;
};

// Index of "none" in a face's texture-coordinate and normal indices.
inline constexpr std::int32_t kNoIndex = -1;

// One triangle of a mesh: index k of each group belongs to corner k.
struct SObjFace {
    std::int32_t vertex[3];
    std::int32_t texCoord[3];
    std::int32_t normal[3];
    PackedColor color;
};

// Arrow modes of a line.
inline constexpr std::int32_t kNoArrow = 0;
inline constexpr std::int32_t kArrowAtBeginning = 1;
inline constexpr std::int32_t kArrowAtEnd = 2;
inline constexpr std::int32_t kArrowsAtBothEnds = 3;

struct SObjLine {
    std::int32_t first;
    std::int32_t second;
    float width;  // pixels
    PackedColor color;
    std::int32_t arrows;
};

struct SObjSphere {
    std::int32_t center;
    float radius;
    PackedColor color;
};

struct SObjEllipse {
    std::int32_t center;
    float radiusX, radiusY, radiusZ;
    PackedColor color;
    float angleX, angleY, angleZ;  // radians
};

struct SObjTriangle {
    std::int32_t vertex[3];
    PackedColor color;
};

static_assert(sizeof(SObjVector) == 24 && sizeof(SObjTexCoord) == 16);
static_assert(sizeof(SObjFace) == 40 && sizeof(SObjLine) == 20 && sizeof(SObjSphere) == 12 &&
              sizeof(SObjEllipse) == 32 && sizeof(SObjTriangle) == 16);

// Image colour-model codes that a texture's pixel order takes.
inline constexpr std::int32_t kTexturePixelsRGB = 1;
inline constexpr std::int32_t kTexturePixelsBGR = 2;

// The image of an object's texture, or of a space's background: from files
// (an image, and a mask whose grey levels give the alpha) or from pixels in
// memory. The record owns its names and its pixels; it is copied with
// CopyFrom, never by value.
struct STextureInfo {
    char* fileName = nullptr;
    char* maskFileName = nullptr;
    std::int64_t time = 0;  // creation time of the image the pixels come from
    std::int32_t width = -1;
    std::int32_t height = -1;
    bool hasAlpha = false;  // four bytes per pixel instead of three
    std::int32_t pixelOrder = kTexturePixelsRGB;
    std::int32_t byteCount = -1;  // width x height x (4 with alpha, else 3)
    std::int32_t capacity = -1;   // bytes allocated for the pixels
    std::uint8_t* pixels = nullptr;
    // Bit 0 mirrors the texture along its first coordinate, bit 1 along its
    // second.
    std::int32_t flipFlags = 0;

    STextureInfo() = default;
    STextureInfo(const STextureInfo&) = delete;
    STextureInfo& operator=(const STextureInfo&) = delete;
    ~STextureInfo();

    // Frees the names and the pixels; every field back to its initial value
    // but the pixel order, which becomes -1.
    void Clear();
    // Names duplicated, time, size, alpha, pixel order, byte count and flips
    // copied, the pixels copied into a buffer grown to the byte count when it
    // is smaller; a null source changes nothing.
    void CopyFrom(const STextureInfo* source);
    // Nothing when width or height is 0 or less; otherwise the size, alpha,
    // order and byte count, the buffer grown to hold them (the caller then
    // writes the pixels). The memory exception when the image does not fit
    // in memory or in 2 GiB.
    void SetImage(std::int32_t width, std::int32_t height, bool hasAlpha, std::int32_t pixelOrder);
    // An empty or null name leaves none.
    void SetFileName(const char* name);
    void SetMaskFileName(const char* name);
    void SetTime(std::int64_t creationTime) { time = creationTime; }
    void SetFlip(bool mirrorS, bool mirrorT) { flipFlags = (mirrorS ? 1 : 0) + (mirrorT ? 2 : 0); }
    // A file name or a mask file name; else pixels in memory with a size, an
    // order, a byte count, a time and flips in range.
    bool IsValid() const;
    // The pixels the record holds: its byte count when its buffer has them,
    // else none.
    std::int32_t StoredPixelBytes() const;
};

}  // namespace Qev
