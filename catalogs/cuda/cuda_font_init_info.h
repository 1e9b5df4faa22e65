#pragma once
// The init info of the CUDA font bitmap ("gpgpu", "cuda_font_bitmap"): device
// index, pixel and colour model of the glyph images, path name, font width and
// height, outline width and the italic, bold, underlined and strikeout flags.
// A new one is device 0, pixel model 4 and colour model 17 (none), an empty
// path name, sizes 0.0 and every flag false.
//
// Binary form: a payload of 56 + n bytes, little-endian: device index, pixel
// model, colour model (int32 each), font width, font height, outline width
// (double each), italic, bold, underlined, strikeout (int32 1 or 0 each), the
// path name's length n (int32) and its n bytes. A block shorter than 56
// bytes, or whose length n does not fit what follows, is refused (false) and
// nothing is stored.
//
// Text form: the key/value text of init infos, keys in this order,
// "cuda_device_index", "font_bold", "font_color_model", "font_height",
// "font_italic", "font_outline_width", "font_pathname", "font_pixel_model",
// "font_strikeout", "font_underlined", "font_width"; flags "1" or "0", model
// names read back in any letter case. Writing a colour model that has no
// name throws the logic exception "Unknown color model <code>". A read that
// fails has stored the fields it got to: the device index first, then the
// sizes, the flags, the path name and the models.
#include <cstdint>
#include <string>

#include "catalogs/cuda/cuda_font_interfaces.h"
#include "catalogs/cuda/cuda_image_init_info.h"

namespace Qev {

class cuda_font_init_info_impl : public CDatatypeInitInfoImpl<cuda_properties_impl<ICUDAFontBitmapInitInfo>> {
public:
    explicit cuda_font_init_info_impl(const OBJECT_CREATIONCTX* context) : CDatatypeInitInfoImpl(context) {}

    // ---- IFontBitmapInitInfo, as the text drawing blocks compare them: the
    // name is the path name, the outline is there when its width is not 0.
    const char* GetFontName() const override { return m_pathname.c_str(); }
    const double* GetSize() const override { return m_size; }
    bool GetItalic() const override { return m_italic; }
    bool GetBold() const override { return m_bold; }
    bool GetUnderlined() const override { return m_underlined; }
    bool HasOutline() const override { return m_outlineWidth != 0.0; }
    double GetOutlineThickness() const override { return m_outlineWidth; }

    // ---- ICUDAFontBitmapInitInfo
    std::int32_t GetPixelModel() const override { return m_pixelModel; }
    void SetPixelModel(std::int32_t model) override { m_pixelModel = model; }
    std::int32_t GetColorModel() const override { return m_colorModel; }
    void SetColorModel(std::int32_t model) override { m_colorModel = model; }
    const char* GetFontPathname() const override { return m_pathname.c_str(); }
    void SetFontPathname(const char* pathname) override { m_pathname = pathname ? pathname : ""; }
    const double* GetFontSize() const override { return m_size; }
    void SetFontSize(const double* size) override
    {
        if (size)
            m_size[0] = size[0], m_size[1] = size[1];
    }
    void SetItalic(bool italic) override { m_italic = italic; }
    void SetBold(bool bold) override { m_bold = bold; }
    void SetOutlineWidth(double width) override { m_outlineWidth = width; }
    double GetOutlineWidth() const override { return m_outlineWidth; }
    void SetUnderlined(bool underlined) override { m_underlined = underlined; }
    void SetStrikeout(bool strikeout) override { m_strikeout = strikeout; }
    bool GetStrikeout() const override { return m_strikeout; }
    FONT_VALUE GetFont() const override;
    void SetFont(const FONT_VALUE& font) override;

    // ---- ISerialize
    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;
    // Every field from another font bitmap init info; nothing from any other
    // object. IsEqual is the SDK's: equal binary forms.
    void CopyFrom(ISerialize* other) override;

    // Another font bitmap init info with the same sizes, flags, path name
    // and models (the device index aside).
    bool IsCompatible(const ISerialize* other) const;

    double FontWidth() const { return m_size[0]; }
    double FontHeight() const { return m_size[1]; }

private:
    std::int32_t m_pixelModel = PIXEL_MODEL_NONE;
    std::int32_t m_colorModel = COLOR_MODEL_NONE;
    std::string m_pathname;
    double m_size[2] = {0.0, 0.0};
    bool m_italic = false;
    bool m_bold = false;
    bool m_underlined = false;
    bool m_strikeout = false;
    double m_outlineWidth = 0.0;
};

}  // namespace Qev
