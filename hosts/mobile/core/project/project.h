#pragma once
// A panel project: one control panel for a patch that runs on a remote kernel,
// read from its project file (".qevrad"), which a designer tool writes and the
// panel only reads.
//
//   <QevRADproject version="2">                      version 1 or 2
//     <Properties dialog_caption=".." .. />          required
//     <ConnectionParams host=".." port=".."/>        required
//     <DataLoggingParams .. />                       optional
//     <Menu visible="1"><MenuItem type="1000">..</MenuItem></Menu>   optional
//     <PatchOutline imported_patch="..">..</PatchOutline>            optional
//     <Sheets>                                       required
//       <Sheet title=".." bgnd_colour=".." SheetPatch="..">
//         <SheetItems><SheetItem type=".." ../>..</SheetItems>       required
//         <ConnectionParams/>   version 2 with a SheetPatch: required
//         <PatchOutline/>       version 2 with a SheetPatch: optional
//         <QevSheetBindSheetVisible label=".." id=".."/>             optional
//       </Sheet>
//     </Sheets>
//   </QevRADproject>
//
// Element names and attribute keys are case-sensitive; a named child is the
// first child element of that name wherever it stands; other elements and
// attributes are ignored. Change messages of the connection and logging
// records, the menu and the sheets (and through the sheets, their items) reach
// the project, which announces them again.
#include "hosts/mobile/core/settings/connection_params.h"
#include "hosts/mobile/core/settings/data_logging_params.h"
#include "hosts/mobile/core/items/menu_items.h"
#include "hosts/mobile/core/project/patch_outline.h"
#include "hosts/mobile/core/project/project_bounds.h"
#include "hosts/mobile/core/items/sheet_item.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

namespace Qev::mobile {

inline constexpr const char* kProjectRootName = "QevRADproject";
inline constexpr const char* kProjectFileExtension = ".qevrad";

class Project;

// A pair read from a sheet's binding element QevSheetBind{property}.
struct SheetBinding {
    juce::String label;
    juce::String id;

    bool operator==(const SheetBinding&) const = default;
};

// From the child QevSheetBind{property} of `element` (each missing attribute
// empty); false, the binding unchanged, when there is none.
bool readSheetBinding(const juce::XmlElement& element, juce::StringRef property, SheetBinding& binding);

// A page (tab) of the panel with its items.
class Sheet final : public juce::ChangeBroadcaster, public juce::ChangeListener {
public:
    static constexpr const char* kElementName = "Sheet";
    static constexpr const char* kVisibleProperty = "SheetVisible";

    // Numbered after the owner's sheets, coloured to stand out from its dialog.
    explicit Sheet(Project& owner);
    ~Sheet() override;
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    // Reads a Sheet element of a file of that version; when it fails,
    // getLoadError says why ("item 3 (type 2000): style 9 is not within ...").
    bool load(const juce::XmlElement& element, int version);
    const juce::String& getLoadError() const { return loadError_; }

    // The sheet's connection with what it leaves open (empty host, port 0)
    // taken from the project's.
    ConnectionParams& getConnection();

    Project& getProject() const { return project_; }

    // An item announced a change: announce one.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    juce::String title;
    int number;
    juce::Colour backgroundColour;
    std::vector<std::unique_ptr<SheetItem>> items;
    // Only a sheet that drives a patch of its own has one.
    std::unique_ptr<ImportedPatchOutline> outline;
    ConnectionParams connection;  // empty host and port 0: the project's
    // The patch the sheet drives; empty: the project outline's imported patch.
    juce::String sheetPatch;
    SheetBinding visibilityBinding;
    // Set by the window: the index of the sheet's tab.
    int tabIndex = -1;

private:
    Project& project_;
    juce::String loadError_;
};

class Project final : public juce::ChangeBroadcaster, public juce::ChangeListener {
public:
    Project();
    ~Project() override;
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    // Reads the project file. False when it cannot be read, its root is not
    // QevRADproject of version 1 or 2, a required element, the menu or a
    // sheet fails, or a size, count or rectangle is beyond its bound
    // (project_bounds.h, the window measured against `largestScreen`); the
    // caller then discards the project. getLoadError says why, naming the
    // element or item, the attribute and the value. An outline that fails to
    // read leaves the project without one.
    bool load(const juce::File& file, ScreenSize largestScreen = kAssumedLargestScreen);
    const juce::String& getLoadError() const { return loadError_; }

    // Drops the sheets and the outline and sets the connection and logging
    // records back to their defaults (announcing both); the properties and the
    // menu stay.
    void reset();

    // The full path of the file of the last load that got that far.
    const juce::String& getFile() const { return projectFile_; }

    // Whether the file gave the database password in clear. The panel keeps
    // such a password in memory only (settings file and log never hold it);
    // the start-up can tell the user that the project file exposes it.
    bool hasClearDatabasePassword() const { return clearDatabasePassword_; }

    // Something announced a change: announce one.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    juce::Colour dialogColour{0xfff0ffff};
    juce::String dialogCaption = "QevRAD";
    juce::Rectangle<int> dialogRect{0, 0, 600, 400};
    bool saveDialogPos = true;
    int tabOrientation = 0;  // 0 tabs at top, 1 bottom, 2 left, 3 right
    bool hideTabOnSingleSheet = true;
    bool menuVisible = false;
    bool toolbarVisible = true;
    bool connButtonsVisible = true;
    bool ctrlButtonsVisible = true;
    bool timeCodeVisible = true;
    bool autoconnect = true;
    bool autostart = false;
    bool autostop = true;
    bool logButtonVisible = false;
    bool alwaysCreateNewPatch = true;
    int connectionTimeout = 10;  // seconds
    bool tooltipsEnabled = true;
    juce::Colour tooltipBackgroundColour{0xffeeeebb};
    juce::Colour tooltipTextColour{0xff000000};
    juce::Colour tooltipOutlineColour{0x4d000000};
    DataLoggingParams dataLoggingParams;
    RootMenuItem rootMenu;
    ConnectionParams connectionParams;
    std::unique_ptr<ImportedPatchOutline> outline;
    std::vector<std::unique_ptr<Sheet>> sheets;

private:
    bool refuse(const juce::String& reason);

    juce::String projectFile_;
    juce::String loadError_;
    bool clearDatabasePassword_ = false;
};

// An item or menu entry whose link names nothing of the outline its patch has.
struct UnresolvedLink {
    const Sheet* sheet;  // nullptr for a menu entry
    juce::String item;   // "<sheet title>: item <index> (type <id>)", or the menu entry's label
    ItemLink link;
    // True when there was no outline to check against (a project without one,
    // or a sheet with a patch of its own and no outline of it).
    bool noOutline = false;
};

// The links of the project's items and control menu entries that do not
// resolve: a sheet's items against its own outline when it drives a patch of
// its own, else against the project's; the menu against the project's. Links
// that are not linked are left out.
std::vector<UnresolvedLink> findUnresolvedLinks(const Project& project);

}  // namespace Qev::mobile
