#include "hosts/mobile/app/menu_handler.h"

namespace Qev::mobile {
namespace {

using Handler = MenuHandler::MenuItemHandler;

std::unique_ptr<Handler> createHandler(const MenuItem& item, MenuHandler& owner);

class SubMenuItemHandler final : public Handler {
public:
    SubMenuItemHandler(const SubMenuItem& item, MenuHandler& owner) : item_(item)
    {
        for (const auto& child : item.items)
            children_.push_back(child != nullptr ? createHandler(*child, owner) : nullptr);
    }

    juce::PopupMenu buildPopup()
    {
        juce::PopupMenu menu;
        for (const auto& child : children_)
            if (child != nullptr)
                child->addToMenu(menu);
        return menu;
    }
    void addToMenu(juce::PopupMenu& menu) override { menu.addSubMenu(item_.label, buildPopup(), true); }

    const SubMenuItem& item() const { return item_; }
    const std::vector<std::unique_ptr<Handler>>& children() const { return children_; }

private:
    const SubMenuItem& item_;
    std::vector<std::unique_ptr<Handler>> children_;
};

class SeparatorMenuItemHandler final : public Handler {
public:
    void addToMenu(juce::PopupMenu& menu) override { menu.addSeparator(); }
};

class ConstantMenuItemHandler final : public MenuHandler::ControlMenuItemHandler {
public:
    ConstantMenuItemHandler(const ConstantMenuItem& item, MenuHandler& owner)
        : ControlMenuItemHandler(item, owner), value_(item.value), command_(owner.takeCommand(this))
    {
    }
    void addToMenu(juce::PopupMenu& menu) override { menu.addCommandItem(&owner_.getCommandManager(), command_); }
    void getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo& info) override
    {
        fillInfo(info, item_.label, false);
    }
    void perform(juce::CommandID) override
    {
        // The wire carries the constant's flag, integer, number or text; a
        // matrix constant has no parameter value to send.
        std::visit(
            [this](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, juce::String>)
                    send(parameter_value(value.toStdString()));
                else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> || std::is_same_v<T, double>)
                    send(parameter_value(value));
            },
            value_);
    }

private:
    const ConstantValue& value_;
    const juce::CommandID command_;
};

class CheckedMenuItemHandler final : public MenuHandler::ControlMenuItemHandler {
public:
    CheckedMenuItemHandler(const CheckedMenuItem& item, MenuHandler& owner)
        : ControlMenuItemHandler(item, owner), command_(owner.takeCommand(this))
    {
    }
    void addToMenu(juce::PopupMenu& menu) override { menu.addCommandItem(&owner_.getCommandManager(), command_); }
    void getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo& info) override
    {
        const auto* flag = std::get_if<bool>(&lastValue_);
        fillInfo(info, item_.label, flag != nullptr && *flag);
    }
    void perform(juce::CommandID) override
    {
        if (const auto* flag = std::get_if<bool>(&lastValue_))
            send(parameter_value(!*flag));
    }

private:
    const juce::CommandID command_;
};

class RadioGroupMenuItemHandler final : public MenuHandler::ControlMenuItemHandler {
public:
    RadioGroupMenuItemHandler(const RadioGroupMenuItem& item, MenuHandler& owner)
        : ControlMenuItemHandler(item, owner), choices_(item.choices)
    {
        for (int choice = 0; choice < choices_.size(); ++choice) {
            const auto id = owner.takeCommand(this);
            choiceOf_[id] = choice;
            commandOf_[choice] = id;
        }
    }
    void addToMenu(juce::PopupMenu& menu) override
    {
        for (const auto& [choice, id] : commandOf_)
            menu.addCommandItem(&owner_.getCommandManager(), id);
    }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        const auto found = choiceOf_.find(id);
        if (found == choiceOf_.end())
            return;
        const auto* index = std::get_if<int>(&lastValue_);
        fillInfo(info, choices_[found->second], index != nullptr && *index == found->second);
    }
    void perform(juce::CommandID id) override
    {
        if (const auto found = choiceOf_.find(id); found != choiceOf_.end())
            send(parameter_value(found->second));
    }

private:
    const juce::StringArray& choices_;
    std::map<juce::CommandID, int> choiceOf_;
    std::map<int, juce::CommandID> commandOf_;
};

std::unique_ptr<Handler> createHandler(const MenuItem& item, MenuHandler& owner)
{
    switch (item.getType()) {
    case MenuItemType::kSubMenu: return std::make_unique<SubMenuItemHandler>(static_cast<const SubMenuItem&>(item), owner);
    case MenuItemType::kSeparator: return std::make_unique<SeparatorMenuItemHandler>();
    case MenuItemType::kConstant:
        return std::make_unique<ConstantMenuItemHandler>(static_cast<const ConstantMenuItem&>(item), owner);
    case MenuItemType::kChecked:
        return std::make_unique<CheckedMenuItemHandler>(static_cast<const CheckedMenuItem&>(item), owner);
    case MenuItemType::kRadioGroup:
        return std::make_unique<RadioGroupMenuItemHandler>(static_cast<const RadioGroupMenuItem&>(item), owner);
    default: return nullptr;
    }
}

}  // namespace

// ------------------------------------------------------------- the menu bar

MenuHandler::MenuHandler(const RootMenuItem& root, juce::ApplicationCommandManager& commands,
                         juce::ApplicationCommandTarget* next, QevKernelManager& manager, const juce::String& patch)
    : commands_(commands), next_(next), manager_(manager), patch_(patch)
{
    root_ = std::make_unique<SubMenuItemHandler>(root, *this);
}

MenuHandler::~MenuHandler() { root_.reset(); }

juce::CommandID MenuHandler::takeCommand(ControlMenuItemHandler* entry)
{
    commandMap_[nextCommand_] = entry;
    return nextCommand_++;
}

MenuHandler::ControlMenuItemHandler* MenuHandler::entryOf(juce::CommandID id) const
{
    const auto found = commandMap_.find(id);
    return found != commandMap_.end() ? found->second : nullptr;
}

juce::StringArray MenuHandler::getMenuBarNames()
{
    juce::StringArray names;
    for (const auto& child : static_cast<const SubMenuItemHandler&>(*root_).item().items)
        if (child != nullptr)
            names.add(child->label);
    return names;
}

juce::PopupMenu MenuHandler::getMenuForIndex(int index, const juce::String&)
{
    const auto& children = static_cast<const SubMenuItemHandler&>(*root_).children();
    if (index < 0 || index >= static_cast<int>(children.size()))
        return {};
    // A bar entry that is no sub-menu opens an empty menu.
    if (auto* sub = dynamic_cast<SubMenuItemHandler*>(children[static_cast<std::size_t>(index)].get()))
        return sub->buildPopup();
    return {};
}

void MenuHandler::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    for (const auto& [id, entry] : commandMap_)
        commands.add(id);
}

void MenuHandler::getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (auto* entry = entryOf(id))
        entry->getCommandInfo(id, info);
}

bool MenuHandler::perform(const InvocationInfo& info)
{
    auto* entry = entryOf(info.commandID);
    if (entry == nullptr)
        return false;
    entry->perform(info.commandID);
    return true;
}

// ------------------------------------------------------------ bound entries

MenuHandler::ControlMenuItemHandler::ControlMenuItemHandler(const ControlMenuItem& item, MenuHandler& owner)
    : item_(item), owner_(owner)
{
    if (item_.link.type == LinkType::NotLinked)
        return;
    auto& manager = owner_.getKernelManager();
    manager.addKernelStateChangeListener(owner_.getPatchName(), this);
    // The manager reports changes only: an entry made while the patch is
    // connected learns its state now.
    if (const int state = manager.getPatchState(owner_.getPatchName()); state != kNotConnected)
        kernelStateChanged(kNotConnected, state);
}

MenuHandler::ControlMenuItemHandler::~ControlMenuItemHandler()
{
    if (item_.link.type == LinkType::NotLinked)
        return;
    auto& manager = owner_.getKernelManager();
    if (registered_)
        manager.removeParameterChangeListener(owner_.getPatchName(), item_.link, this);
    manager.removeKernelStateChangeListener(owner_.getPatchName(), this);
}

void MenuHandler::ControlMenuItemHandler::kernelStateChanged(int, int newState)
{
    auto& manager = owner_.getKernelManager();
    const auto& patch = owner_.getPatchName();
    if (newState == kNotConnected) {
        if (registered_)
            manager.removeParameterChangeListener(patch, item_.link, this);
        registered_ = false;
    } else if (!registered_) {
        registered_ = manager.addParameterChangeListener(patch, item_.link, this);
    }
    active_ = newState == kRunning && registered_;
    if (active_)
        learn(manager.getParameterValue(patch, item_.link));
    owner_.getCommandManager().commandStatusChanged();
}

void MenuHandler::ControlMenuItemHandler::parameterChanged(const ItemLink&, const parameter_value& value)
{
    learn(value);
    owner_.getCommandManager().commandStatusChanged();
}

void MenuHandler::ControlMenuItemHandler::learn(const parameter_value& value)
{
    if (const auto* flag = boost::get<bool>(&value))
        lastValue_ = *flag;
    else if (const auto* integer = boost::get<int>(&value))
        lastValue_ = *integer;
    else if (const auto* number = boost::get<double>(&value))
        lastValue_ = *number;
    else if (const auto* text = boost::get<std::string>(&value))
        lastValue_ = juce::String(*text);
}

void MenuHandler::ControlMenuItemHandler::send(const parameter_value& value)
{
    if (!active_)
        return;
    owner_.getKernelManager().setParameterValue(owner_.getPatchName(), item_.link, value);
    learn(value);
    owner_.getCommandManager().commandStatusChanged();
}

void MenuHandler::ControlMenuItemHandler::fillInfo(juce::ApplicationCommandInfo& info, const juce::String& name,
                                                   bool ticked) const
{
    info.setInfo(name, name, kCategory, 0);
    info.setActive(active_);
    info.setTicked(ticked);
}

}  // namespace Qev::mobile
