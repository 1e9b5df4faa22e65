#pragma once
// The generator views' controls as widgets over the canvas window: the bang
// and bool buttons and the int and double sliders of the interaction library,
// children of the canvas's viewport, placed and enabled by their views.
#include <QPointer>
#include <QWidget>

#include "hosts/editor/views/generator_views.h"

namespace qev::editor {

class CQtGeneratorControls final : public IGeneratorControlFactory {
 public:
    // The widget the controls are children of: the canvas window's viewport.
    explicit CQtGeneratorControls(QWidget* parent) : m_parent(parent) {}
    std::unique_ptr<IGeneratorControl> CreateControl(GeneratorKind kind, bool vertical,
                                                     CGeneratorView& view) override;

 private:
    QPointer<QWidget> m_parent;
};

// The widget of a control made by CQtGeneratorControls, null otherwise.
QWidget* GeneratorControlWidget(IGeneratorControl* control);

}  // namespace qev::editor
