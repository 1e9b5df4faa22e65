#pragma once
// The project's menu bar: each sub-menu under the root is a name of the bar,
// each selectable entry a command of the application's command manager
// (0x50000, 0x50001, ... in depth-first order), routed like the window's
// toolbar commands. Entries bound to a parameter of the project's patch follow
// it like a sheet control: active while the patch runs, ticked from the values
// the kernel reports, and choosing one sends its value. Message thread only.
//
//   checked      ticked while the flag is true; choosing sends its negation
//   radio group  one command per choice, the integer's choice ticked;
//                choosing sends the choice index as an integer
//   constant     never ticked; choosing sends the item's flag, integer,
//                number or text (a matrix constant sends nothing)
#include "hosts/mobile/remote/kernel_manager.h"
#include "hosts/mobile/core/items/menu_items.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <variant>
#include <vector>

namespace Qev::mobile {

class MenuHandler final : public juce::MenuBarModel, public juce::ApplicationCommandTarget {
public:
    static constexpr juce::CommandID kFirstCommand = 0x50000;
    static constexpr const char* kCategory = "Custom";

    // The value an entry last learnt: nothing yet is the flag false.
    using LastValue = std::variant<bool, int, double, juce::String>;

    class MenuItemHandler;
    class ControlMenuItemHandler;

    // Builds the entries of `root` at once. The bound entries follow `patch`
    // on `manager`.
    MenuHandler(const RootMenuItem& root, juce::ApplicationCommandManager& commands,
                juce::ApplicationCommandTarget* next, QevKernelManager& manager, const juce::String& patch);
    ~MenuHandler() override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int index, const juce::String& name) override;
    void menuItemSelected(int, int) override {}

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return next_; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform(const InvocationInfo& info) override;

    // The bound entry that answers for a command (nullptr for none).
    ControlMenuItemHandler* entryOf(juce::CommandID id) const;

    juce::ApplicationCommandManager& getCommandManager() const { return commands_; }
    QevKernelManager& getKernelManager() const { return manager_; }
    const juce::String& getPatchName() const { return patch_; }
    juce::CommandID takeCommand(ControlMenuItemHandler* entry);

private:
    juce::ApplicationCommandManager& commands_;
    juce::ApplicationCommandTarget* next_;
    QevKernelManager& manager_;
    const juce::String patch_;
    std::map<juce::CommandID, ControlMenuItemHandler*> commandMap_;
    juce::CommandID nextCommand_ = kFirstCommand;
    std::unique_ptr<MenuItemHandler> root_;
};

class MenuHandler::MenuItemHandler {
public:
    virtual ~MenuItemHandler() = default;
    virtual void addToMenu(juce::PopupMenu& menu) = 0;
    virtual void getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo&) {}
    virtual void perform(juce::CommandID) {}
};

// The entries bound to a parameter: registered with the manager as a sheet
// control is, from the patch leaving state 0 until it returns there.
class MenuHandler::ControlMenuItemHandler : public MenuItemHandler,
                                             public QevKernelStateChangeListener,
                                             public QevParameterChangeListener {
public:
    ControlMenuItemHandler(const ControlMenuItem& item, MenuHandler& owner);
    ~ControlMenuItemHandler() override;

    void kernelStateChanged(int previousState, int newState) override;
    void parameterChanged(const ItemLink& binding, const parameter_value& value) override;

    bool isActive() const { return active_; }
    const LastValue& getLastValue() const { return lastValue_; }

protected:
    // Sends a value to the parameter (only while active) and keeps it as the
    // last one until the kernel reports another.
    void send(const parameter_value& value);
    void fillInfo(juce::ApplicationCommandInfo& info, const juce::String& name, bool ticked) const;

    const ControlMenuItem& item_;
    MenuHandler& owner_;
    LastValue lastValue_{false};

private:
    void learn(const parameter_value& value);
    bool active_ = false;
    bool registered_ = false;
};

}  // namespace Qev::mobile
