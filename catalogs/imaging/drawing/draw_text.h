#pragma once
// DrawText ("draw_text"): a line of text with an optional outline (the
// "strike-out" of the parameters) drawn in place on any datatype that offers
// IDrawText, within a rectangle in pixels or in fractions of the image size.
// The font is one of the TrueType fonts of the fonts folder (font_list.h);
// the datatype makes a font bitmap for the font, size, style and outline,
// which the block keeps until one of them differs when it is brought up to
// date: at Init, and while running at a change of font_size or
// font_selector (a change of style or outline alone waits for those), on
// whatever thread the change comes, kept apart from Execute's drawing.
//
// Input:      input (any datatype with ("base", "draw_text") whose init info
//             is an image's)
// Output:     output (in place on input)
// Parameters: text ("Text"), coordinates_type (0 Double, 1 Int; design time),
//             font_selector (the font names; 0), font (the selected name;
//             disabled), font_size (10 x 10), font_bold, font_italic,
//             font_underlined (false), color (0.5, 0.5, 0.5), alpha (0.5),
//             strikeout_tickness (1.0, from 0; 0 is no outline), strike_color
//             (0.2, 0.2, 0.2), strikeout_alpha (0.5), rect (roi2d_double or
//             roi2d_int by coordinates_type)
//
// Without a TrueType font in the fonts folder the block says so once at
// Init, naming the folder; the input is still asked to draw (a datatype may
// have a font of its own), and its refusal to draw without a font is not
// told again at each frame.
#include <cstdint>
#include <mutex>
#include <string>

#include "catalogs/imaging/drawing/rect_drawing_block.h"
#include "qev/IImage.h"
#include "qev/ISize2D.h"
#include "qev/IStringDatatypes.h"

namespace Qev {

class CDrawText final : public CRectDrawingBlock {
public:
    static constexpr const char* kDefaultText = "Text";
    static constexpr double kDefaultFontSize = 10.0;
    static constexpr double kDefaultOutlineThickness = 1.0;
    static constexpr RGB_COLOR_VALUE kDefaultOutlineColor = {0.2, 0.2, 0.2};
    static constexpr double kDefaultOutlineAlpha = 0.5;

    explicit CDrawText(const OBJECT_CREATIONCTX* context) : CRectDrawingBlock(context) {}

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareFontSelector();
    void SelectFont();
    // A new font bitmap when there is a font and the current bitmap was made
    // for other settings.
    void UpdateFontBitmap();

    IString* m_text = nullptr;
    IString* m_font = nullptr;
    IInt* m_fontSelector = nullptr;
    ISize2DDouble* m_fontSize = nullptr;
    IBool* m_bold = nullptr;
    IBool* m_italic = nullptr;
    IBool* m_underlined = nullptr;
    IDouble* m_outlineThickness = nullptr;
    IRGBColor* m_outlineColor = nullptr;
    IDouble* m_outlineAlpha = nullptr;

    IDrawText* m_drawing = nullptr;
    // A run-time change of font_size or font_selector replaces the font
    // bitmap on the thread that makes it, which need not be the engine's.
    std::mutex m_fontBitmapLock;
    counted<IDatatype> m_fontBitmap;
    // Init found no font, and said so.
    bool m_noFont = false;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};

}  // namespace Qev
