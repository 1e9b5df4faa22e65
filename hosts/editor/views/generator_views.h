#pragma once
// The views of the kernel's generator blocks: a push button that fires a bang,
// a toggle button that sets a bool, sliders that set an int or a double, all
// shown over the canvas and enabled only while the patch runs, and the
// constants, whose value is drawn as text inside the block. The controls are
// made by the window around the canvas (IGeneratorControlFactory); without one
// the views have no control and behave otherwise the same.
#include <memory>
#include <string>

#include "hosts/controls/model/compound_properties.h"
#include "hosts/controls/model/property_kinds.h"
#include "hosts/editor/views/block_view.h"

namespace qev::editor {

class CGeneratorView;

// A control as the view drives it; what a kind does not use does nothing.
class IGeneratorControl {
 public:
    virtual ~IGeneratorControl() = default;
    // The rectangle in the canvas window's client pixels.
    virtual void SetPlacement(const CTQRect& client) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetText(const std::string& /*text*/) {}
    // Font, colours and the flat look again from the view.
    virtual void RefreshLook() {}
    virtual void SetOn(bool /*on*/) {}
    virtual void SetRange(double /*minimum*/, double /*maximum*/, double /*step*/, bool /*invert*/) {}
    virtual void SetPosition(double /*value*/) {}
};

enum class GeneratorKind : int { kBang, kBool, kInt, kDouble };

class IGeneratorControlFactory {
 public:
    virtual ~IGeneratorControlFactory() = default;
    // A visible, disabled control of the kind for the view; sliders are
    // vertical or horizontal.
    virtual std::unique_ptr<IGeneratorControl> CreateControl(GeneratorKind kind, bool vertical,
                                                             CGeneratorView& view) = 0;
};

// What the four control views share: the control's life, placement and
// enabled state, and the values it sends to the block.
class CGeneratorView : public CBlockView {
 public:
    ~CGeneratorView() override;
    GeneratorKind GetKind() const noexcept { return m_kind; }
    IGeneratorControl* GetControl() const noexcept { return m_control.get(); }

    // What the control reads and sends.
    std::string GetCaption() const;
    LOGFONTA GetFont() const;
    COLORREF GetFontColor() const;
    COLORREF GetFillColor() const;
    bool IsFlat() const;
    double GetZoom() const;
    // "Settings.bang" fires; "Settings.value" takes the value.
    void FireBang();
    void SendValue(const CTQValue& value);

    void OnAttached() override;
    void OnDetach() override;
    // A slider leaves the class's picture room at the body's start.
    bool HasControlBesideBitmap() const override { return m_kind == GeneratorKind::kInt || m_kind == GeneratorKind::kDouble; }
    void RecalcBounds() override;
    // Zoom and scrolling move the control with the body.
    void OnScroll() override;
    void UpdateCommands() override;
    // A run starting or ending enables or disables the control.
    void OnEditModeChanged() override;

 protected:
    CGeneratorView(GeneratorKind kind, double width, double height, double minWidth, double minHeight);
    void CreateControl();
    void DestroyControl();
    // The control over the body inset by 3, in client pixels.
    void PlaceControl();
    // Whether the patch runs, the run takes the block and its active status is true.
    bool ControlShouldBeEnabled() const;
    void UpdateControlEnabled();
    // The "Settings.value" property, null before the signature is built.
    CTQProperty* ValueProperty() const;
    // Called once a control exists: its text, look, range and value.
    virtual void SetUpControl() = 0;
    // A warning 30041 for a key that cannot be read.
    void ReportLoadFailure(const char* key, const std::exception_ptr& failure);

 private:
    GeneratorKind m_kind;
    std::unique_ptr<IGeneratorControl> m_control;
};

class CButtonGeneratorView : public CGeneratorView {
 public:
    void OnChangedProperty(CTQProperty* property, const CTQValue& previous) override;
    void SaveGuiState() override;
    void LoadGuiState() override;

 protected:
    CButtonGeneratorView(GeneratorKind kind, const char* caption, COLORREF fill);
    ~CButtonGeneratorView() override;
    void SetUpControl() override;
    CTQProperty_String m_caption;
    CTQProperty_Font m_font;
    CTQProperty_Color m_fontColor;
    CTQProperty_Color m_fillColor;
};

class CBangGeneratorView final : public CButtonGeneratorView {
 public:
    CBangGeneratorView();
    ~CBangGeneratorView() override;
    void OnChangedProperty(CTQProperty* property, const CTQValue& previous) override;
    void SaveGuiState() override;
    void LoadGuiState() override;

 private:
    CTQProperty_Boolean m_flat;
};

class CBoolGeneratorView final : public CButtonGeneratorView {
 public:
    CBoolGeneratorView();
    void OnChangedProperty(CTQProperty* property, const CTQValue& previous) override;
    void UpdateParameterProperty(CTQProperty* property, const Qev::IDatatype* value) override;

 protected:
    void SetUpControl() override;
};

// The int and double sliders: range, step and direction.
class CSliderGeneratorView : public CGeneratorView {
 public:
    ~CSliderGeneratorView() override;
    void OnChangedProperty(CTQProperty* property, const CTQValue& previous) override;
    void UpdateParameterProperty(CTQProperty* property, const Qev::IDatatype* value) override;
    void UpdateCommands() override;
    void SaveGuiState() override;
    void LoadGuiState() override;
    // An int slider's values as reals.
    double GetMinimum() const;
    double GetMaximum() const;
    double GetStep() const;
    bool IsInverted() const { return m_invert.GetValue().AsBool(false); }
    // The limits of minimum, maximum and step from the current values.
    virtual void UpdateRangeLimits() = 0;

 protected:
    CSliderGeneratorView(GeneratorKind kind, std::unique_ptr<CTQProperty> min, std::unique_ptr<CTQProperty> max,
                         std::unique_ptr<CTQProperty> step);
    void SetUpControl() override;
    void ApplyRange();
    void ShowValue(const CTQValue& value);
    std::unique_ptr<CTQProperty> m_min, m_max, m_step;
    CTQProperty_Boolean m_invert;
};

class CIntGeneratorView final : public CSliderGeneratorView {
 public:
    static constexpr int kLimit = 1000000;
    CIntGeneratorView();
    void UpdateRangeLimits() override;
};

class CDoubleGeneratorView final : public CSliderGeneratorView {
 public:
    CDoubleGeneratorView();
    void UpdateRangeLimits() override;
};

// An int (kind 0) or double (kind 1) constant, its value drawn in the body.
class CConstGeneratorView final : public CBlockView {
 public:
    explicit CConstGeneratorView(int kind);
    ~CConstGeneratorView() override;
    int GetKind() const noexcept { return m_kind; }
    const std::string& GetValueText() const noexcept { return m_valueText; }
    void UpdateValueText();

    void OnAttached() override;
    void OnDetach() override;
    void OnChangedProperty(CTQProperty* property, const CTQValue& previous) override;
    void UpdateParameterProperty(CTQProperty* property, const Qev::IDatatype* value) override;
    void DrawExtra(IDrawSurface& surface, const CTQRectReal& logical, const CTQRect& device) override;
    void SaveGuiState() override;
    void LoadGuiState() override;

 private:
    int m_kind;
    std::string m_valueText;
    CTQProperty_Font m_font;
    CTQProperty_Color m_fontColor;
    CTQProperty_PointReal m_margins;
    CTQProperty_Enum m_hAlign;
    CTQProperty_Enum m_vAlign;
};

// The generator view of a kernel class, null for the other classes.
CBlockView* CreateGeneratorView(const char* classId);

}  // namespace qev::editor
