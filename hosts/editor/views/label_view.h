#pragma once
// The text label of a patch: a rectangle with a text in it, turned by its
// orientation, kept as a custom object of the patch whose "gui-mdi" set holds
// every look of it. The rectangle holds its text whole: it is the size the
// label was given (made, stored, typed or dragged), grown on each side where
// the text's lines in the label's font and margins need more; it follows each
// change of the text and its look, back to the given size where the text
// needs less.
#include "hosts/controls/model/compound_properties.h"
#include "hosts/editor/views/draw_layers.h"
#include "hosts/editor/views/gui_object_view.h"

namespace qev::editor {

inline constexpr const char* kLabelDefaultText = "Text Label";
inline constexpr double kLabelWidth = 150.0;
inline constexpr double kLabelHeight = 30.0;
inline constexpr double kLabelMinSize = 10.0;
inline constexpr double kLabelMargin = 5.0;

// A text's lines as the canvas's windows draw them (the canvas's text
// measurer), or, on a canvas without one, as the drawing library lays them out:
// the widest line within maxWidth and the height of all, in whole pixels.
CTQSizeReal MeasureLabelLines(const std::string& text, const char* fontFamily, double fontSize, double maxWidth);

class CLabelObjectClass final : public CGuiObjectClass {
 public:
    CLabelObjectClass();
    CGuiObjectView* CreateView() const override;
};
const CLabelObjectClass& LabelObjectClass();

class CLabelObjectView final : public CTQDrawOrientableObject<CTQDrawRectObject<CGuiObjectView>> {
    using Base = CTQDrawOrientableObject<CTQDrawRectObject<CGuiObjectView>>;

 public:
    CLabelObjectView();
    ~CLabelObjectView() override;

    const CGuiObjectClass& GetGuiClass() const override { return LabelObjectClass(); }

    std::string GetText() const;
    // What the text is drawn with: the rectangle, margins, alignments, font and colours.
    CTQTextInRect TextLayout(std::string& fontFamily) const;
    // The least size that holds the text whole, turned with the label, within
    // the sides a canvas object may take.
    CTQSizeReal TextSize() const;
    // The size the label was given, which its text may have grown.
    CTQSizeReal GetGivenSize() const noexcept { return m_givenSize; }

    void OnChangedProperty(CTQProperty* property, const CTQValue& previous) override;
    void Draw(IDrawSurface& surface) override;
    void SaveGuiState() override;
    void LoadGuiState() override;

 private:
    CTQProperty_String m_text;
    CTQProperty_Color m_fontColor;
    CTQProperty_Font m_font;
    CTQProperty_SizeReal m_margins;
    CTQProperty_Enum m_hAlign;
    CTQProperty_Enum m_vAlign;
    CTQSizeReal m_givenSize{kLabelWidth, kLabelHeight};
    bool m_fitting = false;

    // The given size, grown where the text needs more.
    void FitText();
};

}  // namespace qev::editor
