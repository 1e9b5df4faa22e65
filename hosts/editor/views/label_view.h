#pragma once
// The text label of a patch: a rectangle with a text in it, turned by its
// orientation, kept as a custom object of the patch whose "gui-mdi" set holds
// every look of it.
#include "hosts/controls/model/compound_properties.h"
#include "hosts/editor/views/draw_layers.h"
#include "hosts/editor/views/gui_object_view.h"

namespace qev::editor {

inline constexpr const char* kLabelDefaultText = "Text Label";
inline constexpr double kLabelWidth = 150.0;
inline constexpr double kLabelHeight = 30.0;
inline constexpr double kLabelMinSize = 10.0;
inline constexpr double kLabelMargin = 5.0;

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
};

}  // namespace qev::editor
