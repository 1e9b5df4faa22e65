#include "hosts/mobile/views/item_handlers.h"

#include "hosts/mobile/core/items/item_geometry.h"
#include "hosts/mobile/remote/wire_value_conversions.h"

#include <FreeImage.h>

#include <cmath>
#include <vector>

namespace Qev::mobile {
namespace {

ItemLink outputLinkOf(const ItemBinding& binding) { return {LinkType::BlockOutput, binding.label, binding.id}; }

bool sameOutput(const ItemLink& link, const ItemBinding& binding)
{
    return link.type == LinkType::BlockOutput && binding.isBound() && link.label == binding.label && link.id == binding.id;
}

bool sameOutput(const ItemLink& link, const SheetBinding& binding)
{
    return link.type == LinkType::BlockOutput && link.label == binding.label && link.id == binding.id;
}

juce::String patchNameOf(const Sheet& sheet)
{
    if (sheet.sheetPatch.isNotEmpty())
        return sheet.sheetPatch;
    const auto& outline = sheet.getProject().outline;
    return outline != nullptr ? outline->importedPatch : juce::String();
}

}  // namespace

// ---- The base ----

SheetItemHandler::SheetItemHandler(SheetItem& item, Sheet& sheet, SheetContext& context)
    : context_(context), item_(item), manager_(context.managerOf(takeConnection(connection_, sheet))),
      patchName_(patchNameOf(sheet))
{
    setBounds(itemViewBounds(item));
    manager_.addKernelStateChangeListener(patchName_, this);
}

const ConnectionParams& SheetItemHandler::takeConnection(ConnectionParams& own, Sheet& sheet)
{
    const ConnectionParams& effective = sheet.getConnection();
    own.host = effective.host;
    own.port = effective.port;
    own.sendChangeMessage();
    return own;
}

SheetItemHandler::~SheetItemHandler()
{
    manager_.removeKernelStateChangeListener(patchName_, this);
    unregisterBindings();
}

void SheetItemHandler::registerBindings()
{
    for (const ItemBinding* binding : {&item_.enabled, &item_.visible})
        if (binding->isBound())
            manager_.addOutputChangeListener(patchName_, outputLinkOf(*binding), this);
    bindingsRegistered_ = true;
}

void SheetItemHandler::unregisterBindings()
{
    if (!bindingsRegistered_)
        return;
    for (const ItemBinding* binding : {&item_.enabled, &item_.visible})
        if (binding->isBound())
            manager_.removeOutputChangeListener(patchName_, outputLinkOf(*binding), this);
    bindingsRegistered_ = false;
}

bool SheetItemHandler::readBinding(const ItemBinding& binding)
{
    try {
        return valueToBool(manager_.getOutputValue(patchName_, outputLinkOf(binding)));
    } catch (const std::exception&) {
        return false;  // the manager has posted the failure; the item shows its default
    }
}

void SheetItemHandler::kernelStateChanged(int previousState, int newState)
{
    state_ = newState;
    if (newState == kNotConnected) {
        unregisterBindings();
        setEnabled(false);
    } else {
        if (previousState == kNotConnected && !bindingsRegistered_)
            registerBindings();
        if (newState == kRunning) {
            auto apply = [this](const ItemBinding& binding, auto&& set) {
                if (binding.isBound())
                    set(readBinding(binding));
                else if (binding.id == "True")
                    set(true);
                else if (binding.id == "False")
                    set(false);
            };
            apply(item_.enabled, [this](bool on) { setEnabled(on); });
            apply(item_.visible, [this](bool on) { setVisible(on); });
        } else {
            setEnabled(false);
        }
    }
    repaint();
}

bool SheetItemHandler::applyBindingOutput(const ItemLink& binding, const output_value& value, bool& wasEnabledBinding)
{
    wasEnabledBinding = false;
    if (sameOutput(binding, item_.enabled)) {
        wasEnabledBinding = true;
        setEnabled(valueToBool(value));
        return true;
    }
    if (sameOutput(binding, item_.visible)) {
        setVisible(valueToBool(value));
        return true;
    }
    return false;
}

void SheetItemHandler::outputChanged(const ItemLink& binding, const output_value& value, const datatype_info&)
{
    bool enabledBinding = false;
    applyBindingOutput(binding, value, enabledBinding);
}

void SheetItemHandler::paint(juce::Graphics& g) { g.setOrigin(-getPosition()); }

void StaticItemHandler::paint(juce::Graphics& g)
{
    g.setOrigin(-getPosition());
    paintDrawItem(g, getItem());
}

HyperlinkButtonDrawItemHandler::HyperlinkButtonDrawItemHandler(HyperlinkButtonDrawItem& item, Sheet& sheet,
                                                               SheetContext& context)
    : SheetItemHandler(item, sheet, context)
{
    button_.setTooltip(item.tooltip);
    setUpWidget(button_, item);
    addAndMakeVisible(button_);
    resized();
}

// ---- Linked items ----

LinkedItemHandler::LinkedItemHandler(LinkedItem& item, Sheet& sheet, SheetContext& context)
    : SheetItemHandler(item, sheet, context), link_(item.link)
{
    setEnabled(false);
}

bool LinkedItemHandler::isCrossedOut() const
{
    return link_.type == LinkType::NotLinked || !available_ || getPatchState() != kRunning;
}

void LinkedItemHandler::paintOverChildren(juce::Graphics& g)
{
    if (isCrossedOut())
        paintNotConnectedCross(g, 0, 0, getWidth(), getHeight());
}

void LinkedItemHandler::adopt(juce::Component& child)
{
    child_ = &child;
    addAndMakeVisible(child);
    child.setBounds(getLocalBounds());
}

void LinkedItemHandler::resized()
{
    if (child_ != nullptr)
        child_->setBounds(getLocalBounds());
}

ControlItemHandler::ControlItemHandler(ControlItem& item, Sheet& sheet, SheetContext& context)
    : LinkedItemHandler(item, sheet, context)
{
}

ControlItemHandler::~ControlItemHandler()
{
    if (registered_)
        getManager().removeParameterChangeListener(getPatchName(), link_, this);
}

void ControlItemHandler::kernelStateChanged(int previousState, int newState)
{
    SheetItemHandler::kernelStateChanged(previousState, newState);
    if (link_.type == LinkType::NotLinked) {
        setEnabled(false);  // nothing to work on
    } else {
        if (newState == kNotConnected) {
            if (registered_)
                getManager().removeParameterChangeListener(getPatchName(), link_, this);
            registered_ = false;
            setEnabled(false);
            available_ = true;
        } else {
            if (previousState == kNotConnected && !registered_) {
                available_ = getManager().addParameterChangeListener(getPatchName(), link_, this);
                registered_ = available_;
            }
            setEnabled(newState == kRunning && available_);
            if (newState == kRunning && available_)
                showValue(getManager().getParameterValue(getPatchName(), link_));
        }
    }
    repaint();
}

void ControlItemHandler::send(const parameter_value& value)
{
    if (link_.type != LinkType::NotLinked && isEnabled())
        getManager().setParameterValue(getPatchName(), link_, value);
}

OutputItemHandler::OutputItemHandler(OutputItem& item, Sheet& sheet, SheetContext& context)
    : LinkedItemHandler(item, sheet, context)
{
}

OutputItemHandler::~OutputItemHandler()
{
    if (registered_)
        getManager().removeOutputChangeListener(getPatchName(), link_, this);
}

void OutputItemHandler::stopItem()
{
    if (registered_)
        getManager().removeOutputChangeListener(getPatchName(), link_, this);
    registered_ = false;
    available_ = false;
    receiving_ = false;
    setEnabled(false);
    repaint();
}

void OutputItemHandler::kernelStateChanged(int previousState, int newState)
{
    patchStateChanging(newState);
    SheetItemHandler::kernelStateChanged(previousState, newState);
    if (link_.type == LinkType::NotLinked) {
        setEnabled(false);
    } else {
        if (newState == kNotConnected) {
            if (registered_)
                getManager().removeOutputChangeListener(getPatchName(), link_, this);
            registered_ = false;
            setEnabled(false);
            available_ = true;
            receiving_ = false;
        } else {
            if (previousState == kNotConnected && !registered_) {
                available_ = getManager().addOutputChangeListener(getPatchName(), link_, this);
                registered_ = available_;
            }
            setEnabled(newState == kRunning && available_);
            receiving_ = newState == kRunning && available_;
            if (receiving_) {
                try {
                    showValue(getManager().getOutputValue(getPatchName(), link_));
                } catch (const std::exception& e) {
                    // An output its block has not produced yet comes with the
                    // notification of its first value.
                    if (std::string(e.what()).find(remote::OUTPUT_HAS_NO_VALUE_YET) != std::string::npos)
                        return repaint();
                    available_ = false;
                    receiving_ = false;
                    setEnabled(false);
                }
            }
        }
    }
    repaint();
}

void OutputItemHandler::outputChanged(const ItemLink& binding, const output_value& value, const datatype_info&)
{
    for (const auto& [index, sheetBinding] : context_.sheetBindings)
        if (sameOutput(binding, sheetBinding) && context_.showSheet)
            context_.showSheet(index, valueToBool(value));
    bool enabledBinding = false;
    if (applyBindingOutput(binding, value, enabledBinding)) {
        if (enabledBinding)
            receiving_ = valueToBool(value);
        return;
    }
    if (receiving_ && binding == link_)
        showValue(value);
}

// ---- The control kinds ----
namespace {

class SliderControlItemHandler final : public ControlItemHandler {
public:
    SliderControlItemHandler(SliderControlItem& item, Sheet& sheet, SheetContext& context)
        : ControlItemHandler(item, sheet, context)
    {
        slider_.setTooltip(item.tooltip);
        setUpWidget(slider_, item);
        slider_.setValue(item.minimum, juce::dontSendNotification);
        // Only the user's moves are sent: a received value is shown without notification.
        slider_.onValueChange = [this] { send(slider_.getValue()); };
        adopt(slider_);
    }
    void showValue(const parameter_value& value) override
    {
        if (const auto number = tryValueToDouble(value))
            slider_.setValue(*number, juce::dontSendNotification);
    }

private:
    juce::Slider slider_;
};

class TextControlItemHandler final : public ControlItemHandler, private juce::TextEditor::Listener {
public:
    TextControlItemHandler(TextControlItem& item, Sheet& sheet, SheetContext& context)
        : ControlItemHandler(item, sheet, context), multiline_(item.multiline)
    {
        setUpWidget(editor_, item);
        editor_.addListener(this);
        adopt(editor_);
    }
    void showValue(const parameter_value& value) override
    {
        received_ = valueToText(value);
        editor_.setText(received_, false);
        modified_ = false;
    }

private:
    void textEditorTextChanged(juce::TextEditor&) override { modified_ = true; }
    void textEditorReturnKeyPressed(juce::TextEditor&) override
    {
        if (!multiline_ && modified_)
            sendText();
    }
    void textEditorFocusLost(juce::TextEditor&) override
    {
        if (modified_)
            sendText();
    }
    void textEditorEscapeKeyPressed(juce::TextEditor&) override
    {
        editor_.setText(received_, true);
        modified_ = false;
    }
    void sendText()
    {
        modified_ = false;
        send(editor_.getText().toStdString());
    }

    juce::TextEditor editor_;
    juce::String received_;
    bool modified_ = false;
    bool multiline_;
};

class ButtonControlItemHandler final : public ControlItemHandler {
public:
    ButtonControlItemHandler(ButtonControlItem& item, Sheet& sheet, SheetContext& context)
        : ControlItemHandler(item, sheet, context)
    {
        setUpWidget(button_, item);
        button_.onClick = [this] { send(Qev::trigger{}); };
        adopt(button_);
    }
    void showValue(const parameter_value&) override {}

private:
    TextButtonEx button_;
};

class CheckboxControlItemHandler final : public ControlItemHandler {
public:
    CheckboxControlItemHandler(CheckboxControlItem& item, Sheet& sheet, SheetContext& context)
        : ControlItemHandler(item, sheet, context)
    {
        box_.setTooltip(item.tooltip);
        box_.setButtonText(item.caption);
        box_.setTextColour(item.textColour);
        box_.setTickBoxColour(item.tickBoxColour);
        box_.setFont(item.font);
        box_.setTickBoxSize(item.tickBoxSize);
        box_.setClickingTogglesState(false);  // the kernel's answer ticks it
        box_.onClick = [this] { send(!received_); };
        adopt(box_);
    }
    void showValue(const parameter_value& value) override
    {
        received_ = valueToBool(value);
        box_.setToggleState(received_, juce::dontSendNotification);
    }

private:
    ToggleButtonEx box_;
    bool received_ = false;
};

class SelectFileControlItemHandler final : public ControlItemHandler, private juce::FilenameComponentListener {
public:
    SelectFileControlItemHandler(SelectFileControlItem& item, Sheet& sheet, SheetContext& context)
        : ControlItemHandler(item, sheet, context),
          chooser_("file", juce::File(), item.filenameEditable, item.isDirectory, false, item.wildcard, {}, {})
    {
        chooser_.setTooltip(item.tooltip);
        chooser_.addListener(this);
        adopt(chooser_);
    }
    void showValue(const parameter_value& value) override
    {
        const juce::String text = valueToText(value);
        if (text.isEmpty())
            shown_ = juce::File();
        else if (juce::File::isAbsolutePath(text) && juce::File(text).exists())
            shown_ = juce::File(text);
        else
            return;  // a path that names nothing keeps the file shown
        chooser_.setCurrentFile(shown_, shown_ != juce::File(), juce::dontSendNotification);
    }
    juce::FilenameComponent& getChooser() { return chooser_; }

private:
    void filenameComponentChanged(juce::FilenameComponent*) override
    {
        // The choice is sent and the shown file stays until the kernel reports
        // the parameter's new value: a path the kernel refuses never shows.
        const juce::File chosen = chooser_.getCurrentFile();
        chooser_.setCurrentFile(shown_, false, juce::dontSendNotification);
        send(chosen.getFullPathName().toStdString());
    }

    juce::FilenameComponent chooser_;
    juce::File shown_;
};

class ComboBoxControlItemHandler final : public ControlItemHandler {
public:
    ComboBoxControlItemHandler(ComboBoxControlItem& item, Sheet& sheet, SheetContext& context)
        : ControlItemHandler(item, sheet, context), sendValue_(item.sendValue)
    {
        combo_.setTooltip(item.tooltip);
        setUpWidget(combo_, item);
        combo_.onChange = [this] {
            if (sendValue_)
                send(combo_.getText().toStdString());
            else
                send(combo_.getSelectedItemIndex());
        };
        adopt(combo_);
    }
    void showValue(const parameter_value& value) override
    {
        if (sendValue_) {
            combo_.setText(valueToText(value), juce::dontSendNotification);
        } else if (const auto index = tryValueToInt(value); index && *index >= 0 && *index < combo_.getNumItems()) {
            combo_.setSelectedItemIndex(*index, juce::dontSendNotification);
        }
    }

private:
    juce::ComboBox combo_;
    bool sendValue_;
};

class RadioGroupControlItemHandler final : public ControlItemHandler, private RadioGroupComponent::Listener {
public:
    RadioGroupControlItemHandler(RadioGroupControlItem& item, Sheet& sheet, SheetContext& context)
        : ControlItemHandler(item, sheet, context), sendValue_(item.sendValue)
    {
        setUpWidget(group_, item);
        group_.addListener(this);
        adopt(group_);
    }
    ~RadioGroupControlItemHandler() override { group_.removeListener(this); }
    void showValue(const parameter_value& value) override
    {
        if (sendValue_) {
            group_.selectChoice(valueToText(value));
        } else if (const auto index = tryValueToInt(value)) {
            switchOn(*index);
        }
    }

private:
    void switchOn(int index)
    {
        const auto& buttons = group_.getButtons();
        if (index >= 0 && index < static_cast<int>(buttons.size()))
            buttons[std::size_t(index)]->setToggleState(true, juce::dontSendNotification);
    }
    void choiceClicked(int index, const juce::String& text) override
    {
        if (sendValue_)
            send(text.toStdString());
        else
            send(index);
        switchOn(index);
    }

    RadioGroupComponent group_;
    bool sendValue_;
};

class BooleanButtonControlItemHandler final : public ControlItemHandler {
public:
    BooleanButtonControlItemHandler(BooleanButtonControlItem& item, Sheet& sheet, SheetContext& context)
        : ControlItemHandler(item, sheet, context), trueColour_(item.trueColour), falseColour_(item.falseColour)
    {
        setUpWidget(button_, item);
        button_.onClick = [this] { send(!received_); };
        adopt(button_);
    }
    void showValue(const parameter_value& value) override
    {
        received_ = valueToBool(value);
        button_.setColour(juce::TextButton::buttonColourId, received_ ? trueColour_ : falseColour_);
    }

private:
    TextButtonEx button_;
    juce::Colour trueColour_, falseColour_;
    bool received_ = false;
};

// ---- The output kinds ----

class TextOutputItemHandler final : public OutputItemHandler {
public:
    TextOutputItemHandler(TextOutputItem& item, Sheet& sheet, SheetContext& context)
        : OutputItemHandler(item, sheet, context)
    {
        setUpWidget(editor_, item);
        adopt(editor_);
    }
    void showValue(const output_value& value) override { editor_.setText(valueToText(value), false); }

private:
    juce::TextEditor editor_;
};

template <class Meter, class Item>
class MeterOutputItemHandler final : public OutputItemHandler {
public:
    MeterOutputItemHandler(Item& item, Sheet& sheet, SheetContext& context)
        : OutputItemHandler(item, sheet, context), minimum_(item.minimum), maximum_(item.maximum)
    {
        meter_.setTooltip(item.tooltip);
        meter_.setSize(getWidth(), getHeight());
        setUpWidget(meter_, item);
        adopt(meter_);
    }
    void showValue(const output_value& value) override
    {
        meter_.setValue(meter::levelFraction(valueToDouble(value), minimum_, maximum_));
    }

private:
    void patchStateChanging(int newState) override
    {
        if (newState == kRunning && meter_.getDecayInterval() > 0)
            meter_.startTimer(meter_.getDecayInterval());
        else
            meter_.stopTimer();
    }

    Meter meter_{0.707f};
    double minimum_, maximum_;
};

template <class Graph, class Item>
class GraphOutputItemHandler : public OutputItemHandler {
public:
    GraphOutputItemHandler(Item& item, Sheet& sheet, SheetContext& context) : OutputItemHandler(item, sheet, context)
    {
        graph_.setTooltip(item.tooltip);
        graph_.setSize(getWidth(), getHeight());
        setUpWidget(graph_, item);
        adopt(graph_);
    }
    void showValue(const output_value&) override {}

protected:
    void patchStateChanging(int newState) override
    {
        graph_.paused = newState != kRunning;
        graph_.resetMode();
        if (graph_.paused) {
            graph_.clearData();
            graph_.refresh();
            channels_ = 0;
        }
    }

    Graph graph_;
    int channels_ = 0;
};

class XvsTGraphOutputItemHandler final : public GraphOutputItemHandler<XvsTGraphComponent, XvsTGraphOutputItem> {
public:
    using GraphOutputItemHandler::GraphOutputItemHandler;
    void showValue(const output_value& value) override
    {
        const auto index = value.which();
        if (index != WIRE_DOUBLE && index != WIRE_INT)
            return;
        if (channels_ == 0) {
            channels_ = 1;
            graph_.setNumChannels(1);
        }
        if (graph_.getNumChannels() != 1) {
            stopItem();
            return;
        }
        const double sample = valueToDouble(value);
        graph_.addSamples(&sample, 1);
    }
};

using YvsXGraphOutputItemHandler = GraphOutputItemHandler<YvsXGraphComponent, YvsXGraphOutputItem>;
using OscilloscopeOutputItemHandler = GraphOutputItemHandler<OscilloscopeComponent, OscilloscopeOutputItem>;

class ImageOutputItemHandler final : public OutputItemHandler {
public:
    ImageOutputItemHandler(ImageOutputItem& item, Sheet& sheet, SheetContext& context)
        : OutputItemHandler(item, sheet, context), item_(item)
    {
    }
    void showValue(const output_value& value) override
    {
        const auto* block = boost::get<Qev::memory_block>(&value);
        if (block == nullptr || block->bytes.empty())
            return;
        image_ = decodeJpeg(block->bytes.data(), block->bytes.size());
        repaint();
    }
    void paint(juce::Graphics& g) override
    {
        g.setOrigin(-getPosition());
        if (image_.isValid())
            g.drawImage(image_, item_.rectangle.toFloat());
        else
            paintImagePlaceholder(g, item_);
    }
    const juce::Image& getImage() const { return image_; }

private:
    ImageOutputItem& item_;
    juce::Image image_;
};

}  // namespace

// ---- The factory and the sheet ----

std::unique_ptr<SheetItemHandler> createItemHandler(SheetItem& item, Sheet& sheet, SheetContext& context)
{
    switch (item.getType()) {
    case ItemType::kLineDraw:
    case ItemType::kRectangleDraw:
    case ItemType::kEllipseDraw:
    case ItemType::kTextDraw:
    case ItemType::kPictureDraw: return std::make_unique<StaticItemHandler>(item, sheet, context);
    case ItemType::kHyperlinkButtonDraw:
        return std::make_unique<HyperlinkButtonDrawItemHandler>(dynamic_cast<HyperlinkButtonDrawItem&>(item), sheet, context);
    case ItemType::kSliderControl:
        return std::make_unique<SliderControlItemHandler>(dynamic_cast<SliderControlItem&>(item), sheet, context);
    case ItemType::kTextControl:
        return std::make_unique<TextControlItemHandler>(dynamic_cast<TextControlItem&>(item), sheet, context);
    case ItemType::kButtonControl:
        return std::make_unique<ButtonControlItemHandler>(dynamic_cast<ButtonControlItem&>(item), sheet, context);
    case ItemType::kCheckboxControl:
        return std::make_unique<CheckboxControlItemHandler>(dynamic_cast<CheckboxControlItem&>(item), sheet, context);
    case ItemType::kSelectFileControl:
        return std::make_unique<SelectFileControlItemHandler>(dynamic_cast<SelectFileControlItem&>(item), sheet, context);
    case ItemType::kComboBoxControl:
        return std::make_unique<ComboBoxControlItemHandler>(dynamic_cast<ComboBoxControlItem&>(item), sheet, context);
    case ItemType::kRadioGroupControl:
        return std::make_unique<RadioGroupControlItemHandler>(dynamic_cast<RadioGroupControlItem&>(item), sheet, context);
    case ItemType::kBooleanButtonControl:
        return std::make_unique<BooleanButtonControlItemHandler>(dynamic_cast<BooleanButtonControlItem&>(item), sheet, context);
    case ItemType::kTextOutput:
        return std::make_unique<TextOutputItemHandler>(dynamic_cast<TextOutputItem&>(item), sheet, context);
    case ItemType::kXvsTGraphOutput:
        return std::make_unique<XvsTGraphOutputItemHandler>(dynamic_cast<XvsTGraphOutputItem&>(item), sheet, context);
    case ItemType::kLevelOutput:
        return std::make_unique<MeterOutputItemHandler<MeterComponent, LevelOutputItem>>(
            dynamic_cast<LevelOutputItem&>(item), sheet, context);
    case ItemType::kImageOutput:
        return std::make_unique<ImageOutputItemHandler>(dynamic_cast<ImageOutputItem&>(item), sheet, context);
    case ItemType::kYvsXGraphOutput:
        return std::make_unique<YvsXGraphOutputItemHandler>(dynamic_cast<YvsXGraphOutputItem&>(item), sheet, context);
    case ItemType::kOscilloscopeOutput:
        return std::make_unique<OscilloscopeOutputItemHandler>(dynamic_cast<OscilloscopeOutputItem&>(item), sheet, context);
    case ItemType::kProgressOutput:
        return std::make_unique<MeterOutputItemHandler<MeterComponent, ProgressOutputItem>>(
            dynamic_cast<ProgressOutputItem&>(item), sheet, context);
    default: return nullptr;
    }
}

SheetHandler::SheetHandler(Sheet& sheet, SheetContext& context) : sheet_(sheet)
{
    for (auto& item : sheet.items)
        if (auto handler = createItemHandler(*item, sheet, context)) {
            addAndMakeVisible(*handler);
            handlers_.push_back(std::move(handler));
        }
}

// ---- Images ----
namespace {

// FreeImage's I/O over a toolkit input stream.
unsigned readProc(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    auto* input = static_cast<juce::InputStream*>(handle);
    if (size == 0)
        return 0;
    const auto bytes = input->read(buffer, static_cast<int>(size * count));
    return bytes > 0 ? static_cast<unsigned>(bytes) / size : 0;
}
unsigned writeProc(void*, unsigned, unsigned, fi_handle) { return 0; }
int seekProc(fi_handle handle, long offset, int origin)
{
    auto* input = static_cast<juce::InputStream*>(handle);
    juce::int64 target = offset;
    if (origin == SEEK_CUR)
        target += input->getPosition();
    else if (origin == SEEK_END)
        target += input->getTotalLength();
    return input->setPosition(target) ? 0 : -1;
}
long tellProc(fi_handle handle) { return static_cast<long>(static_cast<juce::InputStream*>(handle)->getPosition()); }

FreeImageIO streamIO() { return FreeImageIO{readProc, writeProc, seekProc, tellProc}; }

juce::Image imageOf(FIBITMAP* loaded)
{
    if (loaded == nullptr)
        return {};
    FIBITMAP* rgb = FreeImage_ConvertTo24Bits(loaded);
    FreeImage_Unload(loaded);
    if (rgb == nullptr)
        return {};
    FreeImage_FlipVertical(rgb);
    const int width = static_cast<int>(FreeImage_GetWidth(rgb));
    const int height = static_cast<int>(FreeImage_GetHeight(rgb));
    juce::Image image(juce::Image::RGB, width, height, false);
    {
        const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y) {
            const BYTE* row = FreeImage_GetScanLine(rgb, y);
            for (int x = 0; x < width; ++x)
                pixels.setPixelColour(x, y, juce::Colour(row[3 * x + FI_RGBA_RED], row[3 * x + FI_RGBA_GREEN], row[3 * x + FI_RGBA_BLUE]));
        }
    }
    FreeImage_Unload(rgb);
    return image;
}

}  // namespace

bool FreeImageImageFileFormat::canUnderstand(juce::InputStream& input)
{
    char head[16] = {};
    const int got = input.read(head, sizeof head);
    juce::MemoryInputStream start(head, static_cast<std::size_t>(std::max(got, 0)), false);
    FreeImageIO io = streamIO();
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(&io, &start, got);
    return format != FIF_UNKNOWN && FreeImage_FIFSupportsReading(format);
}

juce::Image FreeImageImageFileFormat::decodeImage(juce::InputStream& input)
{
    juce::MemoryBlock bytes;
    const auto position = input.getPosition();
    input.readIntoMemoryBlock(bytes);
    input.setPosition(position);
    return decodeJpeg(bytes.getData(), bytes.getSize());
}

juce::Image decodeJpeg(const void* data, std::size_t size)
{
    juce::MemoryInputStream input(data, size, false);
    FreeImageIO io = streamIO();
    return imageOf(FreeImage_LoadFromHandle(FIF_JPEG, &io, &input, 0));
}

}  // namespace Qev::mobile
