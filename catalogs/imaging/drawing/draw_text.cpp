#include "catalogs/imaging/drawing/draw_text.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "catalogs/imaging/font_list.h"
#include "catalogs/imaging/imaging_routines.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input";
constexpr const char* kTextID = "text";
constexpr const char* kFontSelectorID = "font_selector";
constexpr const char* kFontID = "font";
constexpr const char* kFontSizeID = "font_size";
constexpr const char* kBoldID = "font_bold";
constexpr const char* kItalicID = "font_italic";
constexpr const char* kUnderlinedID = "font_underlined";
constexpr const char* kOutlineThicknessID = "strikeout_tickness";
constexpr const char* kOutlineColorID = "strike_color";
constexpr const char* kOutlineAlphaID = "strikeout_alpha";

constexpr const char* kFontDescription =
    "The font to be used to draw the text. Currently you need to specify the name of the font, without extension. "
    "The default system folder is used. E.g.: use comic to refer to font C:\\Windows\\Fonts\\comic.ttf";
constexpr const char* kOutlineThicknessDescription =
    "The tickness of the border of the text, in pixels. Use zero if no strikeOut is needed. Note that tickness is "
    "always expressed in floating-point coordinates, regardless of the value of the 'coordinates type' parameter. "
    "However, the coordinates measurement unit are aboslute pixels; they are not normalized.";
constexpr const char* kOutlineAlphaDescription =
    "Specifies the level of opacity of the border of the text:\n 0.0: the drawing is transparent\n 1.0: the drawing "
    "is opaque\n";
constexpr const char* kNoFont =
    "No font is selected: the fonts folder %s holds no TrueType font (.ttf file), so the text is drawn only where "
    "the input datatype has a font of its own\n";
constexpr const char* kNoTextDrawing =
    "The input datatype \"%s\" cannot draw text: it does not offer the IDrawText interface (images of this catalog "
    "draw no text)\n";

// The fonts of the fonts folder; none when the folder cannot be listed.
std::vector<std::string> FontNames()
{
    try {
        return ListFontNames();
    } catch (const std::filesystem::filesystem_error&) {
        return {};
    }
}

}  // namespace

void CDrawText::DeclareFontSelector()
{
    pin_info selector(kFontSelectorID);
    try {
        MakeFontSelectorPinInfo(selector, kFontSelectorID);
    } catch (const std::filesystem::filesystem_error&) {
        // A folder that cannot be listed offers no font.
        selector.name("Font selctor").description("The list of available fonts");
        selector.combo(std::vector<std::string>{}, true, true);
    }
    RegisterParameter(selector);
    m_fontSelector = GetParameterDatatype<IInt>(kFontSelectorID);
}

void CDrawText::InitSignature()
{
    DeclareInputAndOutput(image_interface_ids::kDrawText);
    m_text = RegisterStringParameter(
        pin_info(kTextID).name("Text").description("The text to be overlaid on the image"), kDefaultText);
    DeclareCoordinatesType();
    DeclareFontSelector();
    m_fontSelector->SetValue(0);
    m_font = RegisterStringParameter(pin_info(kFontID).name("Font").description(kFontDescription).enabled(false), "");
    OnChangedParameter(kFontSelectorID);
    RegisterParameter(pin_info(kFontSizeID)
                          .name("Font size")
                          .description("The size of the font")
                          .type_catalog_id("base")
                          .type_class_id("size2d_double"));
    m_fontSize = GetParameterDatatype<ISize2DDouble>(kFontSizeID);
    m_fontSize->SetValue(kDefaultFontSize, kDefaultFontSize);
    m_bold = RegisterBoolParameter(pin_info(kBoldID).name("Font bold").description("Specifies whether the font is bold"),
                                   false);
    m_italic = RegisterBoolParameter(
        pin_info(kItalicID).name("Font italic").description("Specifies whether the font is italic"), false);
    m_underlined = RegisterBoolParameter(pin_info(kUnderlinedID)
                                             .name("Font underlined")
                                             .description("Specifies whether the font is underlined (not implemented yet)"),
                                         false);
    DeclareColor();
    DeclareAlpha();
    pin_info thickness(kOutlineThicknessID);
    thickness.name("StrikeOut Tickness").description(kOutlineThicknessDescription);
    thickness.double_domain(true).lower_bound(0.0, true);
    m_outlineThickness = RegisterDoubleParameter(thickness, kDefaultOutlineThickness);
    RegisterParameter(pin_info(kOutlineColorID)
                          .name("StrikeOut Color")
                          .description("Specifies the color of the border of the text")
                          .rgbcolor_type());
    m_outlineColor = GetParameterDatatype<IRGBColor>(kOutlineColorID);
    m_outlineColor->SetValue(&kDefaultOutlineColor);
    pin_info outlineAlpha(kOutlineAlphaID);
    outlineAlpha.name("StrikeOut Alpha").description(kOutlineAlphaDescription);
    outlineAlpha.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    m_outlineAlpha = RegisterDoubleParameter(outlineAlpha, kDefaultOutlineAlpha);
    DeclareRect();
}

void CDrawText::DoneSignature()
{
    DropRectDrawingParameters();
    m_text = m_font = nullptr;
    m_fontSelector = nullptr;
    m_fontSize = nullptr;
    m_bold = m_italic = m_underlined = nullptr;
    m_outlineThickness = m_outlineAlpha = nullptr;
    m_outlineColor = nullptr;
}

void CDrawText::CheckSignature()
{
    TakeRectDrawingParameters();
    m_outlineAlpha = GetParameterDatatype<IDouble>(kOutlineAlphaID);
    m_outlineColor = GetParameterDatatype<IRGBColor>(kOutlineColorID);
    m_outlineThickness = GetParameterDatatype<IDouble>(kOutlineThicknessID);
    m_text = GetParameterDatatype<IString>(kTextID);
    m_font = GetParameterDatatype<IString>(kFontID);
    m_fontSize = GetParameterDatatype<ISize2DDouble>(kFontSizeID);
    m_bold = GetParameterDatatype<IBool>(kBoldID);
    m_italic = GetParameterDatatype<IBool>(kItalicID);
    m_underlined = GetParameterDatatype<IBool>(kUnderlinedID);
    GetParameterDatatype<IInt>(kFontSelectorID);
    // The fonts of this machine, which may not be those of the one that
    // stored the patch.
    DeclareFontSelector();
    const std::vector<std::string> names = FontNames();
    const auto found = std::find(names.begin(), names.end(), std::string(m_font->GetValue()));
    if (found != names.end()) {
        m_fontSelector->SetValue(static_cast<std::int32_t>(found - names.begin()));
    } else {
        if (!names.empty())
            m_fontSelector->SetValue(0);
        OnChangedParameter(kFontSelectorID);
    }
}

void CDrawText::SelectFont()
{
    const std::int32_t index = m_fontSelector->GetValue();
    const std::vector<std::string> names = FontNames();
    const bool known = index >= 0 && static_cast<std::size_t>(index) < names.size();
    m_font->SetValue(known ? names[static_cast<std::size_t>(index)].c_str() : "");
}

void CDrawText::OnChangedParameter(const std::string& id)
{
    try {
        if (OnCoordinatesTypeChanged(id))
            return;
        if (id == kFontSelectorID && m_fontSelector && m_font) {
            SelectFont();
            if (IsRunning())
                UpdateFontBitmap();
            NotifyParameterValueChanged(kFontID, m_font);
        } else if (id == kFontSizeID && IsRunning()) {
            UpdateFontBitmap();
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

void CDrawText::UpdateFontBitmap()
{
    const std::lock_guard<std::mutex> lock(m_fontBitmapLock);
    const std::string font = m_font->GetValue();
    if (font.empty() || !m_drawing)
        return;
    const double size[2] = {m_fontSize->GetWidth(), m_fontSize->GetHeight()};
    const bool italic = m_italic->GetValue();
    const bool bold = m_bold->GetValue();
    const bool underlined = m_underlined->GetValue();
    const double thickness = m_outlineThickness->GetValue();
    const bool outline = thickness > 0.0;
    if (m_fontBitmap) {
        const auto* made = dynamic_cast<const IFontBitmapInitInfo*>(m_fontBitmap->GetInitInfo());
        if (made && font == made->GetFontName() && made->GetSize()[0] == size[0] && made->GetSize()[1] == size[1] &&
            made->GetItalic() == italic && made->GetBold() == bold && made->GetUnderlined() == underlined &&
            made->HasOutline() == outline && (!outline || made->GetOutlineThickness() == thickness))
            return;
    }
    m_fontBitmap.reset(m_drawing->CreateFontBitmap(font.c_str(), size, italic, bold, underlined, outline, thickness));
}

bool CDrawText::OnInit()
{
    try {
        IDatatype* input = GetInputDatatype<IDatatype>(kInputID);
        m_drawing = dynamic_cast<IDrawText*>(input);
        if (!m_drawing) {
            const IObjectClass* inputClass = input->GetClass();
            NotifyError(kNoTextDrawing, inputClass ? inputClass->GetID() : "");
            return false;
        }
        const auto* image = interface_cast<IBaseImageInitInfo>(input->GetInitInfo());
        m_width = image->GetWidth();
        m_height = image->GetHeight();
        m_input.reset(input);
        m_coordinates = m_coordinatesType->GetValue();
        UpdateFontBitmap();
        m_noFont = std::string(m_font->GetValue()).empty();
        if (m_noFont)
            NotifyWarning(kNoFont, GetFontsFolder().string().c_str());
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        m_drawing = nullptr;
        return false;
    }
    return true;
}

bool CDrawText::OnExecute()
{
    try {
        ROI_2D_INT rect;
        if (m_coordinates == kInt && m_rectInt) {
            rect = m_rectInt->GetRoi();
        } else if (m_coordinates == kDouble && m_rectDouble) {
            const double* value = m_rectDouble->GetValue();
            const PixelRect pixels = DenormalizeRoi({value[0], value[1], value[2], value[3]}, m_width, m_height);
            rect = {pixels.x, pixels.y, pixels.width, pixels.height};
        } else {
            return true;
        }
        const RGB_COLOR_VALUE* color = m_color->GetValue();
        const RGB_COLOR_VALUE* outline = m_outlineColor->GetValue();
        const std::lock_guard<std::mutex> lock(m_fontBitmapLock);
        try {
            m_drawing->DrawText(m_fontBitmap.get(), rect, 0, 0, color->red, color->green, color->blue,
                                m_alpha->GetValue(), outline->red, outline->green, outline->blue,
                                m_outlineAlpha->GetValue(), 0, 1, 1, m_text->GetValue());
        } catch (const IException&) {
            // Without a font the refusal is the one Init told.
            if (!(m_noFont && !m_fontBitmap))
                throw;
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return true;
}

void CDrawText::OnDone()
{
    const std::lock_guard<std::mutex> lock(m_fontBitmapLock);
    m_drawing = nullptr;
    m_fontBitmap.reset();
    m_input.reset();
}

}  // namespace Qev
