#pragma once
// The records through which the Windows Media reader describes its outputs:
// a media type (major type, subtype, format type and the size of the format
// block that follows it in the same allocation), the video format block
// (rectangles, rates and the bitmap header of the decoded rows) and the wave
// format block of decoded sound, with the GUIDs that name them. A stored
// media type is one block of bytes: copying it copies its format too.
#include <cstdint>
#include <cstring>

#include "common/base/win32.h"
#include "common/text/guid.h"

namespace wmv {

inline constexpr GUID kMediaTypeVideo = {0x73646976, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr GUID kMediaTypeAudio = {0x73647561, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr GUID kMediaTypeText = {0x9BBA1EA7, 0x5AB2, 0x4829, {0xBA, 0x57, 0x09, 0x40, 0x20, 0x9B, 0xCF, 0x3E}};
inline constexpr GUID kSubtypeRGB24 = {0xE436EB7D, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID kSubtypeRGB32 = {0xE436EB7E, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID kSubtypePCM = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr GUID kFormatVideoInfo = {0x05589F80, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr GUID kFormatWaveFormatEx = {0x05589F81, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr GUID kNoGuid = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// The two interface ids the reader's status callback answers to.
inline constexpr GUID kIIDUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr GUID kIIDStatusCallback = {0x6D7CDC70, 0x9888, 0x11D3, {0x8E, 0xDC, 0x00, 0xC0, 0x4F, 0x61, 0x09, 0xCF}};

inline bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

struct WmvMediaType {
    GUID majorType;
    GUID subtype;
    std::int32_t fixedSizeSamples;
    std::int32_t temporalCompression;
    std::uint32_t sampleSize;
    GUID formatType;
    std::uint32_t formatSize;  // bytes of the format block right after the record
};

// The format block of a stored media type (it follows the record).
inline const std::uint8_t* FormatBlock(const WmvMediaType* type)
{
    return reinterpret_cast<const std::uint8_t*>(type) + sizeof(WmvMediaType);
}

struct WmvRect {
    std::int32_t left, top, right, bottom;
};

// Rows of decoded pictures go bottom-up, as in a device-independent bitmap:
// a positive height, each row `stride` bytes (3 or 4 x width, rounded up to 4).
struct WmvBitmapInfo {
    std::uint32_t size;
    std::int32_t width;
    std::int32_t height;
    std::uint16_t planes;
    std::uint16_t bitCount;
    std::uint32_t compression;
    std::uint32_t sizeImage;
    std::int32_t xPelsPerMeter;
    std::int32_t yPelsPerMeter;
    std::uint32_t colorsUsed;
    std::uint32_t colorsImportant;
};

struct WmvVideoInfo {
    WmvRect source;
    WmvRect target;
    std::uint32_t bitRate;
    std::uint32_t bitErrorRate;
    std::int64_t averageTimePerFrame;  // 100 ns
    WmvBitmapInfo bitmap;
};

#pragma pack(push, 1)
struct WmvWaveFormat {
    std::uint16_t formatTag;  // 1: PCM
    std::uint16_t channels;
    std::uint32_t samplesPerSecond;
    std::uint32_t averageBytesPerSecond;
    std::uint16_t blockAlign;
    std::uint16_t bitsPerSample;
    std::uint16_t extraSize;
};
#pragma pack(pop)

// The status callback the runtime calls while it builds an index; the
// reader answers to it.
class IWMStatusCallback {
public:
    virtual HRESULT QueryInterface(const GUID& iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;
    virtual HRESULT OnStatus(std::int32_t status, HRESULT result, std::int32_t valueType, const std::uint8_t* value,
                             void* context) = 0;

protected:
    ~IWMStatusCallback() = default;
};

// The status that ends indexing.
inline constexpr std::int32_t kStatusClosed = 13;

}  // namespace wmv
