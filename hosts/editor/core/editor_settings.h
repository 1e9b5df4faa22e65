#pragma once
// The editor's own settings: every value with its section, name, type and
// default, the catalog filters, the external tools, the session of open
// documents and the install information.
//
// The values live in the user's settings store below
// "Software\\Tenquil\\Qevra\\<section>"; they are read once at start-up and
// written once at exit. Holding Shift at start-up means defaults and no session;
// holding Shift when the main window closes means nothing is saved.
#include <array>
#include <cstdint>
#include <vector>

#include "common/text/tq_string.h"
#include "hosts/editor/core/catalog_filters.h"

class CTQWinAppExt;
class CTQXmlSettings;

namespace qev::editor {

inline constexpr int kMaxExternalTools = 16;
inline constexpr std::uint32_t kSystemTextColor = 0xFFFFFFFFu;
inline constexpr int kMessageLevels = 5;

struct ExternalTool {
    CTQString title;
    CTQString command;
    CTQString arguments;
    CTQString workingDirectory;
    bool autoSave = false;
    bool waitTermination = false;
    bool warnRestart = false;
};

struct EditorSettings {
    // "GeneralSettings"
    int lastOptSelectedPage = 0;
    std::array<std::uint32_t, 16> customColors{};
    int reloadDocs = 1;
    int autoSaveOnLock = 1;
    int savePatchInUndoOnLock = 1;
    int confirmQuitIfLocked = 1;
    int mdiTabbed = 1;
    int detectPatchModify = 1;
    int autoReloadPatch = 0;
    // "EditorSettings"; a grid step outside these bounds is never taken.
    static constexpr int kMinGridStep = 2;
    static constexpr int kMaxGridStep = 50;
    int gridWidth = 10;
    int gridHeight = 10;
    int snapToGrid = 1;
    int showGrid = 1;
    int defObjOrientation = 1;
    // "CatalogViewSettings": Categorized is written, never read (every start is uncategorised).
    int categorized = 0;
    CCatalogFilterList filters;
    int currentFilter = 0;  // index into filters
    // "MessagesSettings", one entry per level (debug, message, warning, error, critical error)
    std::array<std::uint32_t, kMessageLevels> messageFilter{1, 1, 1, 1, 1};
    std::array<std::uint32_t, kMessageLevels> messageColors{0x808080, kSystemTextColor, 0xFF0000, 0x0000FF, 0xFF00FF};
    // "MessagesLoggingSettings": the folder is relative to the program's folder unless absolute.
    int logging = 0;
    CTQString logFolder = ".\\Log";
    static constexpr int kMaxLogQuota = 1048576;
    int logQuota = 4096;  // KB, 0: no limit
    // "Search": object name and description, library names, author name and
    // description, company name and description, licence.
    std::array<int, 8> search{1, 1, 1, 1, 1, 1, 1, 1};
    // "Advanced"
    int processPriorityClass = 1;
    int defaultThreadPriority = 3;
    std::array<std::uint32_t, 3> catalogClassEnabled{1, 1, 1};
    int profilingEnabled = 0;
    int profilingDataAutoreset = 1;
    // "ExternalTools"
    std::vector<ExternalTool> tools;

    const CCatalogFilter& GetCurrentFilter() const { return filters.GetAt(currentFilter); }

    // Reads every value but the session; an absent value (or a binary one of
    // another length) keeps what the member holds.
    void Load(const CTQWinAppExt& app);
    // Writes every value but the session.
    void Save(CTQWinAppExt& app) const;
};

// The documents open at the last exit: references (a file path, then "?" and a
// subpatch block name per level) and the one that was active.
struct Session {
    std::vector<CTQString> documents;
    CTQString active;
};
// Records the non-empty references; "ActiveDocument" only when one was recorded.
void SaveSession(CTQWinAppExt& app, const std::vector<CTQString>& references, const CTQString& active);
Session LoadSession(const CTQWinAppExt& app);

// What start-up and exit do under the Shift rules.
struct ShiftRules {
    bool shiftAtStart = false;
    bool shiftAtClose = false;
    bool LoadsSettings() const noexcept { return !shiftAtStart; }
    bool ReloadsSession() const noexcept { return !shiftAtStart; }
    bool SavesOnExit() const noexcept { return !shiftAtClose; }
};

// Opens the user's store (its folder made where missing); a store that cannot
// be read throws, and its file is left as it is.
void OpenUserStore(CTQXmlSettings& store);

// The install information that the machine-wide store holds (read only).
struct InstallInfo {
    CTQString version;        // "Version", empty when absent
    CTQString customization;  // "Customization", empty when absent
};
// Reads "Software\\Tenquil\\<product>\\InstallInfo" of the machine-wide store;
// false when there is no store or no such key. The file is never written.
bool ReadInstallInfo(const char* product, InstallInfo& info);

}  // namespace qev::editor
