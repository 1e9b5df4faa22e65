#pragma once
// The controls a generator block's view puts on the canvas: a push button that
// fires a bang, a toggle button that sets a bool, and sliders that set an int
// or a double. A control reads its look from its view and tells its view the
// value; the view passes it to the block's parameter ("Settings.bang",
// "Settings.value") while the patch runs.
#include <QImage>
#include <QScrollBar>
#include <array>
#include <string>

#include "hosts/controls/button.h"
#include "hosts/controls/model/colors.h"
#include "hosts/editor/interaction/generator_sliders.h"

// The "Appearance" properties of a generator view that its controls show.
struct GeneratorAppearance {
    std::string caption;
    std::string fontFamily = "Tahoma";
    int fontPixelSize = 11;
    int fontWeight = 400;
    bool fontItalic = false;
    OLE_COLOR fontColor = OLE_SYSTEM_COLOR_FLAG | COLOR_WINDOWTEXT;
    OLE_COLOR fillColor = OLE_SYSTEM_COLOR_FLAG | COLOR_BTNFACE;
    bool flat = false;
    int orientation = 1;  // 1..4: the text's direction
};

// What a control needs of its generator view.
class IGeneratorControlOwner {
 public:
    virtual ~IGeneratorControlOwner() = default;
    virtual GeneratorAppearance GetAppearance() const = 0;
    // The canvas zoom the control is shown at.
    virtual double GetZoom() const = 0;
    // "Settings.bang" gets an empty value: the bang fires.
    virtual void FireBang() = 0;
    // "Settings.value" gets the value.
    virtual void SetBoolValue(bool value) = 0;
    virtual void SetIntValue(int value) = 0;
    virtual void SetDoubleValue(double value) = 0;
};

// What both buttons share: the look from the view, the caption drawn by the
// canvas's text drawing in the caption font and colours.
class CGeneratorButtonCtrl : public CTQButton {
 public:
    // Font, colours (and the flat look, for the bang button) from the view.
    void UpdateAppearance();

 protected:
    CGeneratorButtonCtrl(IGeneratorControlOwner& owner, QWidget* parent);
    void DrawCaption(QPainter& painter, const QString& text, const QRect& item, const QRect& caption, bool pressed,
                     bool disabled, COLORREF textColour) override;
    // The caption's area, in pixels, within the button's rectangle.
    virtual QRect CaptionArea(const QRect& item) const;
    virtual bool TakesFlatLook() const = 0;

    IGeneratorControlOwner& m_owner;
};

class CBangGeneratorButtonCtrl final : public CGeneratorButtonCtrl {
 public:
    CBangGeneratorButtonCtrl(IGeneratorControlOwner& owner, QWidget* parent = nullptr);

 protected:
    bool TakesFlatLook() const override { return true; }
};

class CBoolGeneratorButtonCtrl final : public CGeneratorButtonCtrl {
 public:
    // The gap between the icon and the edge, canvas units.
    static constexpr int kIconGap = 2;

    CBoolGeneratorButtonCtrl(IGeneratorControlOwner& owner, QWidget* parent = nullptr);
    // Also the icon's size from its picture.
    void UpdateIconSize(QSize size) { m_iconSize = size; }
    QSize IconSize() const noexcept { return m_iconSize; }
    // Where the icon goes in the button's rectangle (pixels) for the
    // orientation and zoom, and the caption area left beside it.
    static QRect IconRect(const QRect& item, QSize icon, int orientation, double zoom);
    static QRect CaptionBesideIcon(const QRect& item, QSize icon, int orientation, double zoom);

 protected:
    bool TakesFlatLook() const override { return false; }
    QRect CaptionArea(const QRect& item) const override;
    void DrawIcon(QPainter& painter, bool hasCaption, const QRect& item, const QRect& icon, bool pressed,
                  bool disabled, bool outIcon) override;

 private:
    QSize m_iconSize;
    std::array<QImage, 2> m_icons;  // in (under the pointer) and out
};

// The scroll request of a slider action of the toolkit.
ScrollAction ScrollActionOf(int sliderAction) noexcept;

// What both sliders share: a scroll bar whose requests the model steps, the
// value going to the view.
template <class Model, class T>
class CGeneratorSliderCtrl : public QScrollBar {
 public:
    const Model& GetModel() const noexcept { return m_model; }

 protected:
    CGeneratorSliderCtrl(IGeneratorControlOwner& owner, Qt::Orientation orientation, QWidget* parent)
        : QScrollBar(orientation, parent), m_owner(owner)
    {
        connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { OnAction(action); });
    }
    virtual void Send(T value) = 0;

    IGeneratorControlOwner& m_owner;
    Model m_model;

 private:
    void OnAction(int action)
    {
        // The bar's own move is replaced by the request's: the model steps and clamps.
        const ::SliderMove<T> step = m_model.Scroll(ScrollActionOf(action), value(), sliderPosition());
        setSliderPosition(step.position);
        Send(step.value);
    }
};

class CIntGeneratorSliderCtrl final : public CGeneratorSliderCtrl<CIntSliderModel, int> {
 public:
    CIntGeneratorSliderCtrl(IGeneratorControlOwner& owner, Qt::Orientation orientation, QWidget* parent = nullptr);
    void SetRange(int minimum, int maximum, int step, bool invert);
    void SetValue(int value);

 protected:
    void Send(int value) override { m_owner.SetIntValue(value); }
};

class CDoubleGeneratorSliderCtrl final : public CGeneratorSliderCtrl<CDoubleSliderModel, double> {
 public:
    CDoubleGeneratorSliderCtrl(IGeneratorControlOwner& owner, Qt::Orientation orientation, QWidget* parent = nullptr);
    void SetRange(double minimum, double maximum, double step, bool invert);
    void SetValue(double value);

 protected:
    void Send(double value) override { m_owner.SetDoubleValue(value); }
};

