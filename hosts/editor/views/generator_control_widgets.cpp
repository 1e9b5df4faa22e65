#include "hosts/editor/views/generator_control_widgets.h"

#include <cmath>

#include "hosts/editor/interaction/generator_controls.h"

namespace qev::editor {

namespace {

// What every control widget shares: its view, and the widget it drives.
class CQtGeneratorControl : public IGeneratorControl, public IGeneratorControlOwner {
 public:
    explicit CQtGeneratorControl(CGeneratorView& view) : m_view(view) {}
    ~CQtGeneratorControl() override { delete m_widget.data(); }
    QWidget* Widget() const noexcept { return m_widget.data(); }

    void SetPlacement(const CTQRect& client) override
    {
        if (m_widget)
            m_widget->setGeometry(client.left, client.top, std::max<LONG>(0, client.right - client.left),
                                  std::max<LONG>(0, client.bottom - client.top));
    }
    void SetEnabled(bool enabled) override
    {
        if (m_widget)
            m_widget->setEnabled(enabled);
    }
    bool IsEnabled() const override { return m_widget && m_widget->isEnabled(); }

    GeneratorAppearance GetAppearance() const override
    {
        GeneratorAppearance look;
        look.caption = m_view.GetCaption();
        const LOGFONTA font = m_view.GetFont();
        look.fontFamily = font.lfFaceName;
        look.fontPixelSize = font.lfHeight != 0 ? std::abs(font.lfHeight) : look.fontPixelSize;
        look.fontWeight = font.lfWeight != 0 ? font.lfWeight : look.fontWeight;
        look.fontItalic = font.lfItalic != 0;
        look.fontColor = m_view.GetFontColor();
        look.fillColor = m_view.GetFillColor();
        look.flat = m_view.IsFlat();
        look.orientation = m_view.GetOrientation();
        return look;
    }
    double GetZoom() const override { return m_view.GetZoom(); }
    void FireBang() override { m_view.FireBang(); }
    void SetBoolValue(bool value) override { m_view.SendValue(CTQValue(value)); }
    void SetIntValue(int value) override { m_view.SendValue(CTQValue(static_cast<long>(value))); }
    void SetDoubleValue(double value) override { m_view.SendValue(CTQValue(value)); }

 protected:
    // A new control is shown disabled until its view enables it.
    void Take(QWidget* widget)
    {
        m_widget = widget;
        widget->setEnabled(false);
        widget->setGeometry(0, 0, 0, 0);
        widget->show();
    }
    CGeneratorView& m_view;

 private:
    QPointer<QWidget> m_widget;
};

template <class Button>
class CQtButtonControl final : public CQtGeneratorControl {
 public:
    CQtButtonControl(CGeneratorView& view, QWidget* parent) : CQtGeneratorControl(view)
    {
        m_button = new Button(*this, parent);
        Take(m_button);
    }
    void SetText(const std::string& text) override
    {
        if (Widget() != nullptr)
            m_button->setText(QString::fromStdString(text));
    }
    void RefreshLook() override
    {
        if (Widget() != nullptr)
            m_button->UpdateAppearance();
    }
    void SetOn(bool on) override
    {
        if (Widget() != nullptr)
            m_button->SetCheck(on ? TRUE : FALSE);
    }

 private:
    Button* m_button;
};

template <class Slider, class T>
class CQtSliderControl final : public CQtGeneratorControl {
 public:
    CQtSliderControl(CGeneratorView& view, bool vertical, QWidget* parent) : CQtGeneratorControl(view)
    {
        m_slider = new Slider(*this, vertical ? Qt::Vertical : Qt::Horizontal, parent);
        Take(m_slider);
    }
    void SetRange(double minimum, double maximum, double step, bool invert) override
    {
        if (Widget() != nullptr)
            m_slider->SetRange(static_cast<T>(minimum), static_cast<T>(maximum), static_cast<T>(step), invert);
    }
    void SetPosition(double value) override
    {
        if (Widget() != nullptr)
            m_slider->SetValue(static_cast<T>(value));
    }

 private:
    Slider* m_slider;
};

}  // namespace

std::unique_ptr<IGeneratorControl> CQtGeneratorControls::CreateControl(GeneratorKind kind, bool vertical,
                                                                      CGeneratorView& view)
{
    if (m_parent == nullptr)
        return nullptr;
    switch (kind) {
    case GeneratorKind::kBang: return std::make_unique<CQtButtonControl<CBangGeneratorButtonCtrl>>(view, m_parent);
    case GeneratorKind::kBool: return std::make_unique<CQtButtonControl<CBoolGeneratorButtonCtrl>>(view, m_parent);
    case GeneratorKind::kInt:
        return std::make_unique<CQtSliderControl<CIntGeneratorSliderCtrl, int>>(view, vertical, m_parent);
    case GeneratorKind::kDouble:
        return std::make_unique<CQtSliderControl<CDoubleGeneratorSliderCtrl, double>>(view, vertical, m_parent);
    }
    return nullptr;
}

QWidget* GeneratorControlWidget(IGeneratorControl* control)
{
    auto* widget = dynamic_cast<CQtGeneratorControl*>(control);
    return widget != nullptr ? widget->Widget() : nullptr;
}

}  // namespace qev::editor
