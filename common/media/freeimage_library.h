#pragma once
// FreeImage as the image datatypes of every module use it: started and stopped
// by the modules that load it (counted, so that one module's shut-down leaves
// it working for the others), the last message it reported on each thread,
// the error text made from that message, the numbering of image file formats
// (FormatType), and holders of a bitmap and a memory stream.
//
// FreeImage keeps one message handler for the whole process; this library is
// a shared object of its own (qev_freeimage.so) so that the handler and the
// per-thread record it fills are one per process as well, whatever module
// asks for the error text.
#include <cstdint>
#include <string>
#include <utility>

#include <FreeImage.h>

#include "common/base/export.h"

namespace Qev::media {

// FreeImage started and the message handler installed, at the first call;
// stopped at the matching last call.
QEV_EXPORT void StartFreeImage();
QEV_EXPORT void StopFreeImage();

// Forgets the calling thread's last message, so that the next error text
// tells what the next call reported.
QEV_EXPORT void ClearFreeImageMessage();
// "FreeImage v. <version> error: " followed by the format's name and " - "
// (when the message names one), the last message of the calling thread and a
// newline; "unknown format\n" in the place of the message when there is none.
QEV_EXPORT std::string FreeImageErrorText();
// "FreeImage v. <version> error: " followed by the text.
QEV_EXPORT std::string FreeImageErrorText(const char* text);

// FormatType 0..35 to FreeImage's format (FIF_UNKNOWN for any other number),
// and back (36 for a format outside the table).
inline constexpr std::int32_t kDetectFormat = 36;
QEV_EXPORT FREE_IMAGE_FORMAT ToFreeImageFormat(std::int32_t formatType);
QEV_EXPORT std::int32_t FromFreeImageFormat(FREE_IMAGE_FORMAT format);

// The flags a picture of that format is loaded with: a JPEG is decoded
// accurately (FreeImage's default is its fast integer transform without the
// smooth upsampling of the chroma, several levels from other decoders).
inline int LoadFlags(FREE_IMAGE_FORMAT format) { return format == FIF_JPEG ? JPEG_ACCURATE : 0; }

// Owns one FreeImage bitmap.
class FreeImageBitmap {
public:
    explicit FreeImageBitmap(FIBITMAP* bitmap = nullptr) : m_bitmap(bitmap) {}
    FreeImageBitmap(FreeImageBitmap&& other) noexcept : m_bitmap(other.m_bitmap) { other.m_bitmap = nullptr; }
    FreeImageBitmap(const FreeImageBitmap&) = delete;
    FreeImageBitmap& operator=(const FreeImageBitmap&) = delete;
    ~FreeImageBitmap() { Reset(); }

    FIBITMAP* Get() const { return m_bitmap; }
    void Reset(FIBITMAP* bitmap = nullptr)
    {
        if (m_bitmap)
            FreeImage_Unload(m_bitmap);
        m_bitmap = bitmap;
    }
    // Gives the bitmap up to the caller.
    FIBITMAP* Release() { return std::exchange(m_bitmap, nullptr); }
    explicit operator bool() const { return m_bitmap != nullptr; }

private:
    FIBITMAP* m_bitmap;
};

// Owns one FreeImage memory stream: over a caller's bytes, which FreeImage
// only reads, or a new one to encode into.
class FreeImageMemory {
public:
    FreeImageMemory(const std::uint8_t* data, std::uint32_t size)
        : m_stream(FreeImage_OpenMemory(const_cast<BYTE*>(data), size))
    {
    }
    FreeImageMemory() : m_stream(FreeImage_OpenMemory()) {}
    FreeImageMemory(const FreeImageMemory&) = delete;
    FreeImageMemory& operator=(const FreeImageMemory&) = delete;
    ~FreeImageMemory()
    {
        if (m_stream)
            FreeImage_CloseMemory(m_stream);
    }
    FIMEMORY* Get() const { return m_stream; }

private:
    FIMEMORY* m_stream;
};

}  // namespace Qev::media
