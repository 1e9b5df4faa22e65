#pragma once
// The live views of a sheet's items: one handler per item, a component at the
// item's place that draws the item or hosts its widget, follows the state of
// the sheet's patch on its kernel, and is enabled and shown by outputs of the
// patch. Control handlers send the user's changes as parameter values; output
// handlers show the outputs the kernel reports. Message thread only.
//
// A handler holds registrations with its kernel manager (state, the enabled
// and visible outputs, its parameter or output) and gives every one back when
// it goes.
#include "hosts/mobile/views/item_view_setup.h"
#include "hosts/mobile/remote/kernel_manager.h"
#include "hosts/mobile/core/project/project.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

namespace Qev::mobile {

// What the handlers of a sheet need of the program around them.
struct SheetContext {
    // The manager of a connection key ("host:port"); never null.
    std::function<QevKernelManager&(const ConnectionParams&)> managerOf;
    // Sheet bindings: the sheet index each output shows or hides (may be empty).
    std::map<int, SheetBinding> sheetBindings;
    std::function<void(int sheetIndex, bool show)> showSheet;
};

class SheetItemHandler : public juce::Component,
                         public juce::TooltipClient,
                         public QevKernelStateChangeListener,
                         public QevOutputChangeListener {
public:
    SheetItemHandler(SheetItem& item, Sheet& sheet, SheetContext& context);
    ~SheetItemHandler() override;

    virtual SheetItem& getItem() const { return item_; }
    juce::String getTooltip() override { return item_.tooltip; }
    void kernelStateChanged(int previousState, int newState) override;
    void outputChanged(const ItemLink& binding, const output_value& value, const datatype_info& info) override;
    void paint(juce::Graphics& g) override;

    const juce::String& getPatchName() const { return patchName_; }
    QevKernelManager& getManager() const { return manager_; }
    int getPatchState() const { return state_; }

protected:
    // Whether a binding is this item's enabled (or visible) output; each applies the value.
    bool applyBindingOutput(const ItemLink& binding, const output_value& value, bool& wasEnabledBinding);
    SheetContext& context_;

private:
    // Sets `own` to the sheet's connection (the project's defaults filled in).
    static const ConnectionParams& takeConnection(ConnectionParams& own, Sheet& sheet);
    void registerBindings();
    void unregisterBindings();
    bool readBinding(const ItemBinding& binding);

    SheetItem& item_;
    ConnectionParams connection_;
    QevKernelManager& manager_;
    juce::String patchName_;
    int state_ = kNotConnected;
    bool bindingsRegistered_ = false;
};

class StaticItemHandler final : public SheetItemHandler {
public:
    using SheetItemHandler::SheetItemHandler;
    void paint(juce::Graphics& g) override;
};

class HyperlinkButtonDrawItemHandler final : public SheetItemHandler {
public:
    HyperlinkButtonDrawItemHandler(HyperlinkButtonDrawItem& item, Sheet& sheet, SheetContext& context);
    void resized() override { button_.setBounds(getLocalBounds()); }
    juce::HyperlinkButton& getButton() { return button_; }

private:
    juce::HyperlinkButton button_{{}, juce::URL()};
};

// What the control and output handlers share: one registration for the
// item's link, the cross while the item cannot work.
class LinkedItemHandler : public SheetItemHandler {
public:
    LinkedItemHandler(LinkedItem& item, Sheet& sheet, SheetContext& context);
    const ItemLink& getLink() const { return link_; }
    bool isAvailable() const { return available_; }
    // Crossed out: unbound, its registration or read failed, or its patch not running.
    bool isCrossedOut() const;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

protected:
    // The widget that fills the handler.
    void adopt(juce::Component& child);
    juce::Component* child_ = nullptr;
    bool available_ = true;
    ItemLink link_;
};

class ControlItemHandler : public LinkedItemHandler, public QevParameterChangeListener {
public:
    ControlItemHandler(ControlItem& item, Sheet& sheet, SheetContext& context);
    ~ControlItemHandler() override;
    void kernelStateChanged(int previousState, int newState) override;
    void parameterChanged(const ItemLink& binding, const parameter_value& value) override { showValue(value); }
    virtual void showValue(const parameter_value& value) = 0;

protected:
    void send(const parameter_value& value);

private:
    bool registered_ = false;
};

class OutputItemHandler : public LinkedItemHandler {
public:
    OutputItemHandler(OutputItem& item, Sheet& sheet, SheetContext& context);
    ~OutputItemHandler() override;
    void kernelStateChanged(int previousState, int newState) override;
    void outputChanged(const ItemLink& binding, const output_value& value, const datatype_info& info) override;
    virtual void showValue(const output_value& value) = 0;
    bool isReceiving() const { return receiving_; }

protected:
    // Before the common part of a state change: the kinds start and stop their widgets.
    virtual void patchStateChanging(int newState) {}
    // Ends the item's registration and crosses it out (a graph whose channels change).
    void stopItem();

private:
    bool registered_ = false;
    bool receiving_ = false;
};

// The handler of an item, or nullptr for a type without one (the microphone input).
std::unique_ptr<SheetItemHandler> createItemHandler(SheetItem& item, Sheet& sheet, SheetContext& context);

// A sheet: its background and one handler per item, in order.
class SheetHandler final : public juce::Component {
public:
    SheetHandler(Sheet& sheet, SheetContext& context);
    void paint(juce::Graphics& g) override { g.fillAll(sheet_.backgroundColour); }
    const std::vector<std::unique_ptr<SheetItemHandler>>& getHandlers() const { return handlers_; }

private:
    Sheet& sheet_;
    std::vector<std::unique_ptr<SheetItemHandler>> handlers_;
};

// A JPEG held in memory as an image (null when the bytes do not decode).
juce::Image decodeJpeg(const void* data, std::size_t size);

// The toolkit's image format over FreeImage: identifies what FreeImage reads,
// decodes JPEG, writes nothing.
class FreeImageImageFileFormat final : public juce::ImageFileFormat {
public:
    juce::String getFormatName() override { return "FreeImage"; }
    bool canUnderstand(juce::InputStream& input) override;
    bool usesFileExtension(const juce::File&) override { return false; }
    juce::Image decodeImage(juce::InputStream& input) override;
    bool writeImageToStream(const juce::Image&, juce::OutputStream&) override { return false; }
};

}  // namespace Qev::mobile
