#include "hosts/mobile/core/items/output_items.h"

#include "hosts/mobile/core/items/font_element.h"
#include "hosts/mobile/core/project/attribute_list.h"
#include "hosts/mobile/core/project/project_bounds.h"

namespace Qev::mobile {

template <>
struct AttributeList<LevelOutputItem> {
    static void visit(auto& item, auto&& visit)
    {
        visit("style", item.style);
        visit("min_val", item.minimum);
        visit("max_val", item.maximum);
        visit("peak_val", item.peak);
        visit("skew_factor", item.skewFactor);
        visit("min_val_colour", item.lowColour);
        visit("max_val_colour", item.highColour);
        visit("peak_val_colour", item.peakColour);
        visit("bgnd_colour", item.backgroundColour);
    }
};

template <>
struct AttributeList<ProgressOutputItem> {
    static void visit(auto& item, auto&& visit)
    {
        visit("bgnd_colour", item.backgroundColour);
        visit("progress_colour", item.progressColour);
        visit("min", item.minimum);
        visit("max", item.maximum);
        visit("style", item.style);
    }
};

template <>
struct AttributeList<BaseGraphOutputItem> {
    static void visit(auto& item, auto&& visit)
    {
        visit("min_vert_axis", item.verticalMinimum);
        visit("max_vert_axis", item.verticalMaximum);
        visit("vert_axis_autoscale", item.verticalAutoscale);
        visit("samples_matrix_type", item.samplesMatrixType);
        visit("stroke_thickness", item.strokeThickness);
        visit("num_horz_ticks", item.horizontalTicks);
        visit("num_vert_ticks", item.verticalTicks);
        visit("stroke_colour", item.strokeColour);
        visit("tick_colour", item.tickColour);
        visit("bgnd_colour", item.backgroundColour);
        visit("toolbar_visible", item.toolbarVisible);
    }
};

template <>
struct AttributeList<XvsTGraphOutputItem> {
    static void visit(auto& item, auto&& visit) { visit("time_interval", item.timeInterval); }
};

template <>
struct AttributeList<YvsXGraphOutputItem> {
    static void visit(auto& item, auto&& visit)
    {
        visit("time_interval", item.timeInterval);
        visit("min_horz_axis", item.horizontalMinimum);
        visit("max_horz_axis", item.horizontalMaximum);
        visit("horz_axis_autoscale", item.horizontalAutoscale);
    }
};

template <>
struct AttributeList<MicInputItem> {
    static void visit(auto& item, auto&& visit)
    {
        visit("state", item.state);
        visit("freq", item.frequency);
        visit("bit", item.bit);
        visit("channel", item.channel);
        visit("buffer", item.buffer);
    }
};

namespace {

// An item whose reader is its base's, then its required style, then its list.
template <typename Item>
bool readStyledItem(Item& item, bool basePartRead, const juce::XmlElement& element)
{
    return readWithAttributes(basePartRead && readRequiredStyle(element, Item::kHighestStyle, item.style), element, item);
}

}  // namespace

bool TextOutputItem::readFromElement(const juce::XmlElement& element, int version)
{
    return OutputItem::readFromElement(element, version) && readTextFieldSettings(element, *this);
}

std::unique_ptr<juce::XmlElement> TextOutputItem::createElement() const
{
    auto element = OutputItem::createElement();
    writeTextFieldSettings(*element, *this);
    return element;
}

bool LevelOutputItem::readFromElement(const juce::XmlElement& element, int version)
{
    return readStyledItem(*this, OutputItem::readFromElement(element, version), element);
}

std::unique_ptr<juce::XmlElement> LevelOutputItem::createElement() const
{
    return withAttributes(OutputItem::createElement(), *this);
}

bool ProgressOutputItem::readFromElement(const juce::XmlElement& element, int version)
{
    return readStyledItem(*this, OutputItem::readFromElement(element, version), element);
}

std::unique_ptr<juce::XmlElement> ProgressOutputItem::createElement() const
{
    return withAttributes(OutputItem::createElement(), *this);
}

bool BaseGraphOutputItem::readFromElement(const juce::XmlElement& element, int version)
{
    return readWithAttributes(OutputItem::readFromElement(element, version), element, *this);
}

std::unique_ptr<juce::XmlElement> BaseGraphOutputItem::createElement() const
{
    return withAttributes(OutputItem::createElement(), *this);
}

bool XvsTGraphOutputItem::readFromElement(const juce::XmlElement& element, int version)
{
    return readWithAttributes(BaseGraphOutputItem::readFromElement(element, version), element, *this);
}

std::unique_ptr<juce::XmlElement> XvsTGraphOutputItem::createElement() const
{
    return withAttributes(BaseGraphOutputItem::createElement(), *this);
}

bool YvsXGraphOutputItem::readFromElement(const juce::XmlElement& element, int version)
{
    return readWithAttributes(BaseGraphOutputItem::readFromElement(element, version), element, *this);
}

std::unique_ptr<juce::XmlElement> YvsXGraphOutputItem::createElement() const
{
    return withAttributes(BaseGraphOutputItem::createElement(), *this);
}

bool MicInputItem::readFromElement(const juce::XmlElement& element, int version)
{
    return readWithAttributes(InputItem::readFromElement(element, version), element, *this);
}

std::unique_ptr<juce::XmlElement> MicInputItem::createElement() const
{
    return withAttributes(InputItem::createElement(), *this);
}

// ---- Sizes --------------------------------------------------------------------

void TextOutputItem::checkSizes(SizeCheck& check) const
{
    OutputItem::checkSizes(check);
    checkFontSize(check, kFontElement, font);
}

void BaseGraphOutputItem::checkSizes(SizeCheck& check) const
{
    OutputItem::checkSizes(check);
    check.size("stroke_thickness", strokeThickness, SizeCheck::Extent::Side, "a curve's thickness");
    // A plot is no larger than its window: more bands than pixels draw no more lines.
    check.size("num_vert_ticks", verticalTicks, SizeCheck::Extent::Width, "grid lines, one a pixel");
    check.size("num_horz_ticks", horizontalTicks, SizeCheck::Extent::Height, "grid lines, one a pixel");
}

void XvsTGraphOutputItem::checkSizes(SizeCheck& check) const
{
    BaseGraphOutputItem::checkSizes(check);
    check.above("time_interval", timeInterval, 0.0, kLongestGraphIntervalSeconds, "the seconds a graph shows");
}

void YvsXGraphOutputItem::checkSizes(SizeCheck& check) const
{
    BaseGraphOutputItem::checkSizes(check);
    check.above("time_interval", timeInterval, 0.0, kLongestGraphIntervalSeconds, "the seconds a trail keeps");
}

}  // namespace Qev::mobile
