#pragma once
// The canvas object of a patch pin: a rounded box with the pin's name and a
// link strip on each of two opposite sides, turned by its orientation. Pins of
// one patch that bear the same name share a fill colour; deleting the object
// removes the pin from the patch, closing the view does not.
#include <string>

#include "hosts/controls/model/compound_properties.h"
#include "hosts/editor/views/draw_layers.h"
#include "hosts/editor/views/gui_object_view.h"

namespace qev::editor {

inline constexpr double kPatchPinStrip = 5.0;
inline constexpr double kPatchPinMinSize = 20.0;
inline constexpr double kPatchPinWidth = 30.0;
inline constexpr double kPatchPinHeight = 20.0;
inline constexpr int kPatchPinOrientation = 2;
inline constexpr COLORREF kPatchPinFillColor = RGB(220, 220, 220);
// Below this extent across its strips a pin writes its name in the small font.
inline constexpr double kPatchPinSmallFontBelow = 30.0;
inline constexpr double kPatchPinCorner = 10.0;
inline constexpr double kPatchPinTextMargin = 4.0;

class CPatchPinObjectClass final : public CGuiObjectClass {
 public:
    CPatchPinObjectClass();
    CGuiObjectView* CreateView() const override;
};
const CPatchPinObjectClass& PatchPinObjectClass();

// Where the strips, their sides and the name lie for a box in one orientation;
// CTQLogicException outside 1-4.
struct PatchPinLayout {
    CTQRectReal strips[2];
    int sides[2];
    CTQRectReal text;
    // The text's direction (1 horizontal, 2 a quarter turn clockwise, 3
    // horizontal, 4 three quarters).
    int textDirection;
};
PatchPinLayout LayoutPatchPin(const CTQRectReal& box, int orientation);
// Whether a pin of the size writes in the small font in the orientation.
bool UsesSmallPatchPinFont(int orientation, CTQSizeReal size);

class CPatchPinView final : public CTQDrawOrientableObject<CTQDrawRectOutlineObject<CGuiObjectView>> {
    using Base = CTQDrawOrientableObject<CTQDrawRectOutlineObject<CGuiObjectView>>;

 public:
    CPatchPinView();
    ~CPatchPinView() override;

    const CGuiObjectClass& GetGuiClass() const override { return PatchPinObjectClass(); }

    // A new pin of the patch, shown by this object.
    void CreatePatchPin(Qev::IPatch& patch);
    // The pin of a patch read in.
    void SetPatchPin(Qev::IPatchPin* pin);
    // CTQCastException when the kernel object is no patch pin.
    Qev::IPatchPin* GetPatchPin() const;

    std::string GetName() const;
    COLORREF GetFillColor() const { return m_fillColor.GetValue().GetColor(); }
    CTQProperty_String& NameProperty() noexcept { return m_name; }
    CTQProperty_Color& FillColorProperty() noexcept { return m_fillColor; }
    const CTQRectReal& GetTextRect() const noexcept { return m_textRect; }
    const std::string& GetFontFamily() const noexcept { return m_fontFamily; }
    double GetFontSize() const noexcept { return m_fontSize; }
    int GetTextDirection() const noexcept { return m_textDirection; }
    // The name's choices taken again from the patch view's list of names, and a repaint.
    void Refresh();

    void RecalcBounds() override;
    void Draw(IDrawSurface& surface) override;
    void OnChangedProperty(CTQProperty* property, const CTQValue& previous) override;
    void UpdateCommands() override;
    void OnEditModeChanged() override;
    // "<Patch Pin> Name=..."
    bool GetToolTip(CTQPointReal point, int hitCode, int part, CTQString& text) const override;
    void GetDescriptionTexts(std::string& title, std::string& shortText, std::string& detailedText) override;
    // Orientation, size and fill colour after the GUI object's keys.
    void SaveGuiState() override;
    void LoadGuiState() override;

 protected:
    Qev::IObject* CreateKernelObject(Qev::IPatch& patch) override;
    void RemoveKernelObject(Qev::IPatch& patch) override;

 private:
    void BindLinkPins(Qev::IPatchPin* pin);
    void Recompute();

    CTQProperty_String m_name;
    CTQProperty_Color m_fillColor;
    std::string m_fontFamily;
    double m_fontSize = 0;
    CTQRectReal m_textRect{};
    int m_textDirection = 1;
};

}  // namespace qev::editor
