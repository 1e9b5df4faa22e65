#pragma once
// What an item's view does with its item when it is built: copy the item's
// settings into its widget (colours into the widget's colour slots, fonts,
// ranges, styles, texts), and paint the items that have no widget.
#include "hosts/mobile/core/items/control_items.h"
#include "hosts/mobile/views/control_widgets.h"
#include "hosts/mobile/core/items/draw_items.h"
#include "hosts/mobile/views/graph_components.h"
#include "hosts/mobile/views/meter_component.h"
#include "hosts/mobile/core/items/output_items.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace Qev::mobile {

// The combo box entries of a `values` text: (id, text) for each non-empty
// line, the id its 1-based line number.
std::vector<std::pair<int, juce::String>> comboEntries(const juce::String& values);

void setUpWidget(juce::HyperlinkButton& button, const HyperlinkButtonDrawItem& item);
void setUpWidget(juce::Slider& slider, const SliderControlItem& item);
void setUpWidget(juce::TextEditor& editor, const TextControlItem& item);
void setUpWidget(juce::TextEditor& editor, const TextOutputItem& item);
void setUpWidget(TextButtonEx& button, const ButtonControlItem& item);
void setUpWidget(TextButtonEx& button, const BooleanButtonControlItem& item);
void setUpWidget(juce::ComboBox& combo, const ComboBoxControlItem& item);
void setUpWidget(RadioGroupComponent& group, const RadioGroupControlItem& item);
void setUpWidget(MeterComponent& meter, const LevelOutputItem& item);
void setUpWidget(MeterComponent& meter, const ProgressOutputItem& item);
void setUpWidget(OscilloscopeComponent& graph, const OscilloscopeOutputItem& item);
void setUpWidget(XvsTGraphComponent& graph, const XvsTGraphOutputItem& item);
void setUpWidget(YvsXGraphComponent& graph, const YvsXGraphOutputItem& item);

// Paints a line, rectangle, ellipse, text or picture item in sheet
// coordinates (the hyperlink item is a widget).
void paintDrawItem(juce::Graphics& g, const SheetItem& item);
// What an image output shows before its first image.
void paintImagePlaceholder(juce::Graphics& g, const RectangularItem& item);

}  // namespace Qev::mobile
