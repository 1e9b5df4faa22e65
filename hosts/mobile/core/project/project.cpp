#include "hosts/mobile/core/project/project.h"

#include "hosts/mobile/core/project/attribute_list.h"
#include "hosts/mobile/core/project/refusal_note.h"
#include "hosts/mobile/core/project/xml_files.h"

namespace Qev::mobile {

// The Properties element, in the order the loader reads it.
template <>
struct AttributeList<Project> {
    static void visit(auto& project, auto&& visit)
    {
        visit("dialog_colour", project.dialogColour);
        visit("dialog_caption", project.dialogCaption);
        visit("dialog_rect", project.dialogRect);
        visit("save_dialog_pos", project.saveDialogPos);
        visit("tab_orientation", project.tabOrientation);
        visit("hide_tab_on_single_sheet", project.hideTabOnSingleSheet);
        visit("toolbar_visible", project.toolbarVisible);
        visit("conn_btns_visible", project.connButtonsVisible);
        visit("ctrl_btns_visible", project.ctrlButtonsVisible);
        visit("time_code_visible", project.timeCodeVisible);
        visit("autoconnect", project.autoconnect);
        visit("autostart", project.autostart);
        visit("autostop", project.autostop);
        visit("always_create_new_patch", project.alwaysCreateNewPatch);
        visit("connection_timeout", project.connectionTimeout);
        visit("log_btn_visible", project.logButtonVisible);
        visit("tooltips_enabled", project.tooltipsEnabled);
        visit("tooltip_bgnd_colour", project.tooltipBackgroundColour);
        visit("tooltip_text_colour", project.tooltipTextColour);
        visit("tooltip_outline_colour", project.tooltipOutlineColour);
    }
};

namespace {

constexpr const char* kSheetBindingPrefix = "QevSheetBind";

// A new outline read from `holder`'s PatchOutline child, or nullptr.
std::unique_ptr<ImportedPatchOutline> loadOutline(const juce::XmlElement& holder, int version)
{
    auto outline = std::make_unique<ImportedPatchOutline>();
    if (!outline->load(holder, version))
        return nullptr;
    return outline;
}

void setConnection(ConnectionParams& connection, const juce::String& host, int port)
{
    connection.host = host;
    connection.port = port;
    connection.sendChangeMessage();
}

}  // namespace

bool readSheetBinding(const juce::XmlElement& element, juce::StringRef property, SheetBinding& binding)
{
    return readLabelAndId(element, kSheetBindingPrefix + juce::String(property), binding.label, binding.id);
}

Sheet::Sheet(Project& owner)
    : number(static_cast<int>(owner.sheets.size()) + 1),
      backgroundColour(owner.dialogColour.contrasting(0.3f)),
      project_(owner)
{
    title = "Sheet " + juce::String(number);
    connection.host = {};
    connection.port = 0;
    addChangeListener(&owner);
}

Sheet::~Sheet()
{
    // The items go first: they hold the sheet as their listener.
    items.clear();
}

ConnectionParams& Sheet::getConnection()
{
    if (connection.host.isEmpty()) {
        connection.host = project_.connectionParams.host;
        connection.sendChangeMessage();
    }
    if (connection.port == 0) {
        connection.port = project_.connectionParams.port;
        connection.sendChangeMessage();
    }
    return connection;
}

void Sheet::changeListenerCallback(juce::ChangeBroadcaster*)
{
    sendChangeMessage();
}

bool Sheet::load(const juce::XmlElement& element, int version)
{
    const auto refuse = [this](const juce::String& reason) {
        loadError_ = reason;
        return false;
    };
    loadError_ = {};
    if (element.getTagName() != kElementName)
        return refuse("an element " + element.getTagName() + " stands among the Sheets");
    title = element.getStringAttribute("title");
    number = static_cast<int>(project_.sheets.size()) + 1;
    readAttribute(element, "bgnd_colour", backgroundColour);

    const auto* itemList = findChild(element, "SheetItems");
    if (itemList == nullptr)
        return refuse("SheetItems is missing");
    items.clear();
    for (const auto* child : childElements(*itemList)) {
        RefusalNote note;
        auto item = readSheetItem(*child, version, this);
        if (item == nullptr) {
            int type = -1;
            readAttribute(*child, "type", type);
            return refuse("item " + juce::String(static_cast<int>(items.size()) + 1) + " (type " + juce::String(type)
                          + "): " + note.reasonOr("it cannot be read"));
        }
        items.push_back(std::move(item));
    }

    if (version == 1) {
        sheetPatch = {};
        setConnection(connection, {}, 0);
        return true;
    }
    sheetPatch = element.getStringAttribute("SheetPatch");
    if (sheetPatch.isEmpty())
        return true;
    if (!connection.readFromXml(element))
        return refuse("ConnectionParams is missing (a sheet with a SheetPatch of its own needs one)");
    outline = loadOutline(element, version);
    readSheetBinding(element, kVisibleProperty, visibilityBinding);
    return true;
}

Project::Project()
{
    connectionParams.addChangeListener(this);
    dataLoggingParams.addChangeListener(this);
    rootMenu.addChangeListener(this);
}

Project::~Project()
{
    sheets.clear();
    connectionParams.removeChangeListener(this);
    dataLoggingParams.removeChangeListener(this);
    rootMenu.removeChangeListener(this);
}

void Project::changeListenerCallback(juce::ChangeBroadcaster*)
{
    sendChangeMessage();
}

void Project::reset()
{
    sheets.clear();
    outline.reset();
    setConnection(connectionParams, ConnectionParams::kDefaultHost, ConnectionParams::kDefaultPort);
    dataLoggingParams.copyFrom(DataLoggingParams());
    dataLoggingParams.sendChangeMessage();
    clearDatabasePassword_ = false;
}

bool Project::refuse(const juce::String& reason)
{
    loadError_ = reason;
    return false;
}

bool Project::load(const juce::File& file, ScreenSize largestScreen)
{
    loadError_ = {};
    const auto root = readXmlFile(file);
    if (root == nullptr)
        return refuse("the file cannot be read as a project's XML");
    if (root->getTagName() != kProjectRootName)
        return refuse("its root element is " + root->getTagName() + ", not " + kProjectRootName);
    int version = 0;
    readAttribute(*root, "version", version);
    if (version != 1 && version != 2)
        return refuse(root->hasAttribute("version") ? "version " + juce::String(version) + " is neither 1 nor 2"
                                                    : juce::String("its version is missing"));

    reset();
    const auto* properties = findChild(*root, "Properties");
    if (properties == nullptr)
        return refuse("Properties is missing");
    readAttributeList(*properties, *this);

    if (!connectionParams.readFromXml(*root))
        return refuse("ConnectionParams is missing");
    // The password of a designer's file: used, kept in memory only.
    dataLoggingParams.readFromXml(*root, file);
    clearDatabasePassword_ = dataLoggingParams.log_database_password.isNotEmpty();

    if (const auto* menu = findChild(*root, "Menu")) {
        readAttribute(*menu, "visible", menuVisible);
        RefusalNote note;
        if (const auto* top = firstChildElement(*menu); top != nullptr && !rootMenu.readFromElement(*top, version))
            return refuse("Menu: " + note.reasonOr("it cannot be read"));
    }

    projectFile_ = file.getFullPathName();
    outline = loadOutline(*root, version);

    const auto* sheetList = findChild(*root, "Sheets");
    if (sheetList == nullptr)
        return refuse("Sheets is missing");
    for (const auto* child : childElements(*sheetList)) {
        auto sheet = std::make_unique<Sheet>(*this);
        if (!sheet->load(*child, version))
            return refuse("sheet " + juce::String(static_cast<int>(sheets.size()) + 1) + " \"" + sheet->title + "\", "
                          + sheet->getLoadError());
        sheets.push_back(std::move(sheet));
    }
    if (const juce::String beyond = checkProjectBounds(*this, largestScreen); beyond.isNotEmpty())
        return refuse(beyond);
    return true;
}

std::vector<UnresolvedLink> findUnresolvedLinks(const Project& project)
{
    std::vector<UnresolvedLink> unresolved;
    const auto check = [&unresolved](const Sheet* sheet, const juce::String& item, const ItemLink& link,
                                     const ImportedPatchOutline* outline) {
        if (link.type != LinkType::NotLinked && (outline == nullptr || !link.isValidIn(*outline)))
            unresolved.push_back({sheet, item, link, outline == nullptr});
    };

    for (const auto& sheet : project.sheets) {
        const auto* outline = sheet->sheetPatch.isNotEmpty() ? sheet->outline.get() : project.outline.get();
        for (std::size_t index = 0; index < sheet->items.size(); ++index) {
            const auto* item = dynamic_cast<const LinkedItem*>(sheet->items[index].get());
            if (item == nullptr)
                continue;
            const auto name = sheet->title + ": " + describeItem(*item, static_cast<int>(index));
            check(sheet.get(), name, item->link, outline);
        }
    }

    const auto checkMenu = [&](const auto& self, const MenuItem& entry) -> void {
        if (const auto* control = dynamic_cast<const ControlMenuItem*>(&entry))
            check(nullptr, control->label, control->link, project.outline.get());
        if (const auto* menu = dynamic_cast<const SubMenuItem*>(&entry))
            for (const auto& child : menu->items)
                self(self, *child);
    };
    checkMenu(checkMenu, project.rootMenu);
    return unresolved;
}

}  // namespace Qev::mobile
