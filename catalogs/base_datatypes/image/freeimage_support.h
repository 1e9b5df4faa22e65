#pragma once
// The module's use of FreeImage: start-up and shut-down with the module, the
// message handler that keeps the last message of each thread, the error text
// made from it, the image's numbering of file formats, and a bitmap holder.
#include <cstdint>
#include <string>

#include <FreeImage.h>

namespace Qev::base {

// FreeImage started and its message handler installed (at module load), and
// stopped (at unload).
void StartFreeImage();
void StopFreeImage();

// Forgets the calling thread's last message, so that the next error text
// tells what the next call reported.
void ClearFreeImageMessage();
// "FreeImage v. <version> error: " followed by the format's name and " - "
// (when the message names one), the last message of the calling thread and a
// newline; "unknown format\n" in the place of the message when there is none.
std::string FreeImageErrorText();
// "FreeImage v. <version> error: " followed by the text.
std::string FreeImageErrorText(const char* text);

// FormatType 0..35 to FreeImage's format (FIF_UNKNOWN for any other number),
// and back (36 for a format outside the table).
inline constexpr std::int32_t kDetectFormat = 36;
FREE_IMAGE_FORMAT ToFreeImageFormat(std::int32_t formatType);
std::int32_t FromFreeImageFormat(FREE_IMAGE_FORMAT format);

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
    explicit operator bool() const { return m_bitmap != nullptr; }

private:
    FIBITMAP* m_bitmap;
};

}  // namespace Qev::base
