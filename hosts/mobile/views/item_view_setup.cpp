#include "hosts/mobile/views/item_view_setup.h"

#include "hosts/mobile/core/project/value_text.h"

#include <algorithm>

namespace Qev::mobile {
namespace {

constexpr float kPi = juce::MathConstants<float>::pi;

juce::Slider::SliderStyle sliderStyle(int style)
{
    switch (style) {
    case 1: return juce::Slider::LinearVertical;
    case 2: return juce::Slider::LinearBar;
    case 3: return juce::Slider::Rotary;
    case 4: return juce::Slider::IncDecButtons;
    default: return juce::Slider::LinearHorizontal;
    }
}

juce::Slider::TextEntryBoxPosition textBoxPosition(int position)
{
    switch (position) {
    case 0: return juce::Slider::NoTextBox;
    case 2: return juce::Slider::TextBoxRight;
    case 3: return juce::Slider::TextBoxAbove;
    case 4: return juce::Slider::TextBoxBelow;
    default: return juce::Slider::TextBoxLeft;
    }
}

void applyTextFieldSettings(juce::TextEditor& editor, const TextFieldSettings& item)
{
    editor.setColour(juce::TextEditor::backgroundColourId, item.backgroundColour);
    editor.setColour(juce::TextEditor::outlineColourId, item.outlineColour);
    editor.setColour(juce::TextEditor::textColourId, item.textColour);
    editor.setMultiLine(item.multiline, true);
    editor.setFont(item.font);
}

void applyButtonSettings(TextButtonEx& button, const ButtonItem& item)
{
    button.setButtonText(item.caption);
    button.setColour(juce::TextButton::textColourOnId, item.textOnColour);
    button.setColour(juce::TextButton::textColourOffId, item.textOffColour);
    button.setFont(item.font);
    button.setTooltip(item.buttonTooltip);
    button.setConnectedEdges(item.connectedEdgeFlags());
}

void applyMeterColours(MeterComponent& meter, juce::Colour low, juce::Colour peak, juce::Colour high,
                       juce::Colour background)
{
    meter.setColour(MeterComponent::kLow, low);
    meter.setColour(MeterComponent::kPeak, peak);
    meter.setColour(MeterComponent::kHigh, high);
    meter.setColour(MeterComponent::kBackground, background);
}

void applyMeterSettings(MeterComponent& meter, const meter::Settings& settings)
{
    meter.setMode(settings.mode);
    meter.setSegments(settings.segments);
    meter.setSegmentGap(settings.segmentGap);
}

void applyGraphSettings(BaseGraphComponent& graph, const BaseGraphOutputItem& item)
{
    graph.yAxis = {item.verticalMinimum, item.verticalMaximum};
    graph.yAutoscale = item.verticalAutoscale;
    graph.strokeThickness = item.strokeThickness;
    graph.horizontalGridLines = item.horizontalTicks;
    graph.verticalGridLines = item.verticalTicks;
    graph.curveColours.front() = item.strokeColour;
    graph.gridColour = item.tickColour;
    graph.backgroundColour = item.backgroundColour;
    graph.setToolbarVisible(item.toolbarVisible);
    graph.updateLayout();
}

}  // namespace

std::vector<std::pair<int, juce::String>> comboEntries(const juce::String& values)
{
    std::vector<std::pair<int, juce::String>> entries;
    const auto lines = splitLines(values);
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].isNotEmpty())
            entries.emplace_back(i + 1, lines[i]);
    return entries;
}

void setUpWidget(juce::HyperlinkButton& button, const HyperlinkButtonDrawItem& item)
{
    button.setColour(juce::HyperlinkButton::textColourId, item.colour);
    button.setButtonText(item.caption);
    button.setURL(juce::URL(item.url));
    button.setFont(item.font, false, juce::Justification::centred);
}

void setUpWidget(juce::Slider& slider, const SliderControlItem& item)
{
    slider.setSliderStyle(sliderStyle(item.style));
    slider.setColour(juce::Slider::backgroundColourId, item.backgroundColour);
    slider.setColour(juce::Slider::thumbColourId, item.thumbColour);
    slider.setColour(juce::Slider::trackColourId, item.trackColour);
    slider.setTextValueSuffix(item.unitName);
    slider.setTextBoxStyle(textBoxPosition(item.textPosition), item.textEditable, item.textWidth, item.textHeight);
    slider.setColour(juce::Slider::textBoxBackgroundColourId, item.textBackgroundColour);
    slider.setColour(juce::Slider::textBoxTextColourId, item.textColour);
    slider.setColour(juce::Slider::textBoxOutlineColourId, item.textOutlineColour);
    slider.setRotaryParameters(1.2f * kPi, 2.8f * kPi, false);
    slider.setRange(item.minimum, item.maximum, item.step);
    slider.setSkewFactor(item.skewFactor);
}

void setUpWidget(juce::TextEditor& editor, const TextControlItem& item)
{
    editor.setReadOnly(false);
    editor.setScrollbarsShown(true);
    applyTextFieldSettings(editor, item);
}

void setUpWidget(juce::TextEditor& editor, const TextOutputItem& item)
{
    editor.setReadOnly(true);
    editor.setScrollbarsShown(false);
    applyTextFieldSettings(editor, item);
}

void setUpWidget(TextButtonEx& button, const ButtonControlItem& item)
{
    applyButtonSettings(button, item);
    button.setColour(juce::TextButton::buttonColourId, item.colour);
}

void setUpWidget(TextButtonEx& button, const BooleanButtonControlItem& item)
{
    button.setColour(juce::TextButton::buttonColourId, item.trueColour);
    button.setColour(juce::TextButton::buttonColourId, item.falseColour);
    applyButtonSettings(button, item);
}

void setUpWidget(juce::ComboBox& combo, const ComboBoxControlItem& item)
{
    combo.setColour(juce::ComboBox::backgroundColourId, item.backgroundColour);
    combo.setColour(juce::ComboBox::outlineColourId, item.outlineColour);
    combo.setColour(juce::ComboBox::textColourId, item.textColour);
    combo.setColour(juce::ComboBox::buttonColourId, item.buttonColour);
    combo.clear(juce::dontSendNotification);
    for (const auto& [id, text] : comboEntries(item.values))
        combo.addItem(text, id);
}

void setUpWidget(RadioGroupComponent& group, const RadioGroupControlItem& item)
{
    group.setFont(item.font);
    group.setHorizontal(!item.vertical);
    if (group.getChoices() != item.values)
        group.setChoices(item.values);
    group.setBackgroundColour(item.backgroundColour);
    group.setTextColour(item.textColour);
    group.setOutlineColour(item.outlineColour);
    group.setTickBoxColour(item.buttonColour);
    group.setTickBoxSize(item.boxSize);
    group.setGroupName(item.groupName);
}

void setUpWidget(MeterComponent& meter, const LevelOutputItem& item)
{
    applyMeterSettings(meter, meter::levelSettings(item.style, item.rectangle.getWidth(), item.rectangle.getHeight()));
    applyMeterColours(meter, item.lowColour, item.peakColour, item.highColour, item.backgroundColour);
    meter.setPeakFraction(meter::levelPeakFraction(item.minimum, item.maximum, item.peak));
    meter.rebuildImage();
}

void setUpWidget(MeterComponent& meter, const ProgressOutputItem& item)
{
    applyMeterSettings(meter, meter::progressSettings(item.style, item.rectangle.getWidth(), item.rectangle.getHeight()));
    applyMeterColours(meter, item.progressColour, item.progressColour, item.progressColour, item.backgroundColour);
    meter.setPeakFraction(1.0f);
    meter.rebuildImage();
}

void setUpWidget(OscilloscopeComponent& graph, const OscilloscopeOutputItem& item) { applyGraphSettings(graph, item); }

void setUpWidget(XvsTGraphComponent& graph, const XvsTGraphOutputItem& item)
{
    applyGraphSettings(graph, item);
    graph.timeIntervalMs = item.timeInterval * 1000;
    graph.updateLayout();
}

void setUpWidget(YvsXGraphComponent& graph, const YvsXGraphOutputItem& item)
{
    applyGraphSettings(graph, item);
    graph.timeIntervalMs = item.timeInterval * 1000;
    graph.xAxis = {item.horizontalMinimum, item.horizontalMaximum};
    graph.xAutoscale = item.horizontalAutoscale;
    graph.updateLayout();
}

namespace {

void paintShape(juce::Graphics& g, const RectangularItem& item, const ShapeSettings& shape, int cornerSize, bool ellipse)
{
    const int t = std::max(0, shape.borderThickness);
    auto area = item.rectangle;
    if (!ellipse && cornerSize != 0)
        area = area.reduced(t / 2);
    const auto bounds = area.toFloat();
    const bool rounded = !ellipse && cornerSize >= 1;
    if (!shape.fillColour.isTransparent()) {
        g.setColour(shape.fillColour);
        if (ellipse)
            g.fillEllipse(bounds);
        else if (rounded)
            g.fillRoundedRectangle(bounds, float(cornerSize));
        else
            g.fillRect(area);
    }
    if (!shape.borderColour.isTransparent()) {
        g.setColour(shape.borderColour);
        if (ellipse)
            g.drawEllipse(bounds, float(t));
        else if (rounded)
            g.drawRoundedRectangle(bounds, float(cornerSize), float(t));
        else
            g.drawRect(area, t);
    }
}

}  // namespace

void paintDrawItem(juce::Graphics& g, const SheetItem& item)
{
    if (const auto* line = dynamic_cast<const LineDrawItem*>(&item)) {
        g.setColour(line->colour);
        g.drawLine(line->start.toFloat().x, line->start.toFloat().y, line->end.toFloat().x, line->end.toFloat().y,
                   float(line->thickness));
    } else if (const auto* rectangle = dynamic_cast<const RectangleDrawItem*>(&item)) {
        paintShape(g, *rectangle, *rectangle, rectangle->cornerSize, false);
    } else if (const auto* ellipse = dynamic_cast<const EllipseDrawItem*>(&item)) {
        paintShape(g, *ellipse, *ellipse, 0, true);
    } else if (const auto* text = dynamic_cast<const TextDrawItem*>(&item)) {
        g.setColour(text->colour);
        g.setFont(text->font);
        g.drawFittedText(text->text, text->rectangle, juce::Justification(text->justification), 99999, 1.0f);
    } else if (const auto* picture = dynamic_cast<const PictureDrawItem*>(&item)) {
        const juce::File file(juce::File::isAbsolutePath(picture->imagePath) ? picture->imagePath : juce::String());
        if (file.existsAsFile()) {
            const auto image = juce::ImageFileFormat::loadFrom(file);
            if (image.isValid())
                g.drawImage(image, picture->rectangle.toFloat());
        } else {
            g.drawRect(picture->rectangle, 1);
            g.drawFittedText("Picture not found", picture->rectangle, juce::Justification::centred, 100, 1.0f);
        }
    }
}

void paintImagePlaceholder(juce::Graphics& g, const RectangularItem& item)
{
    g.drawRect(item.rectangle, 1);
    g.drawFittedText("Output Image", item.rectangle, juce::Justification::centred, 100, 1.0f);
}

}  // namespace Qev::mobile
