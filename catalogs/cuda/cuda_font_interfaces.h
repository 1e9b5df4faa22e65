#pragma once
// The interfaces of the CUDA font bitmap ("gpgpu", "cuda_font_bitmap") and of
// its init info: a TrueType face at a size, whose characters become glyph
// images on a CUDA device, in the colour and pixel model of the images the
// text is drawn into.
#include <cstdint>

#include "catalogs/cuda/cuda_image_interfaces.h"
#include "qev/IImage.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace Qev {

// The font's settings. The path name is the face's file in the fonts folder
// without ".ttf"; the size is the character width and height in pixels. The
// italic, bold, underlined and strikeout flags are kept but do not change the
// glyphs; an outline width other than 0 gives each glyph a stroked outline of
// that radius. Plain accessors: nothing is checked.
class QEV_EXPORT ICUDAFontBitmapInitInfo : public IFontBitmapInitInfo {
public:
    virtual std::int32_t GetPixelModel() const = 0;
    virtual void SetPixelModel(std::int32_t model) = 0;
    virtual std::int32_t GetColorModel() const = 0;
    virtual void SetColorModel(std::int32_t model) = 0;
    virtual const char* GetFontPathname() const = 0;
    virtual void SetFontPathname(const char* pathname) = 0;
    // The address of (width, height).
    virtual const double* GetFontSize() const = 0;
    virtual void SetFontSize(const double* size) = 0;
    virtual void SetItalic(bool italic) = 0;
    virtual void SetBold(bool bold) = 0;
    virtual void SetOutlineWidth(double width) = 0;
    virtual double GetOutlineWidth() const = 0;
    virtual void SetUnderlined(bool underlined) = 0;
    virtual void SetStrikeout(bool strikeout) = 0;
    virtual bool GetStrikeout() const = 0;
    // As a font description: weight 1.0 when bold, else 0.0; the face name
    // is the path name (256 bytes, zero-padded, without a terminator when
    // the path name fills them). Setting one keeps height, width, the flags
    // (bold when the weight is above 0.5) and the face name.
    virtual FONT_VALUE GetFont() const = 0;
    virtual void SetFont(const FONT_VALUE& font) = 0;

protected:
    ~ICUDAFontBitmapInitInfo() = default;
};

class QEV_EXPORT ICUDAFontBitmap : public IDatatype {
public:
    // The extent of a text in pixels: the advances of its characters summed
    // over every line (a space is the font width), and the font height once
    // per line feed (0 for a text of one line). Carriage returns count for
    // nothing.
    virtual void MeasureText(const char* text, std::int32_t* width, std::int32_t* height) = 0;

protected:
    ~ICUDAFontBitmap() = default;
};

}  // namespace Qev
