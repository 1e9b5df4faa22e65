#include "hosts/editor/core/editor_settings.h"

#include <algorithm>

#include "common/base/exceptions.h"
#include "common/files/registry_paths.h"
#include "common/files/settings_locations.h"
#include "common/files/xml_settings.h"
#include "hosts/editor/core/app_ext.h"
#include "hosts/editor/core/reg_key.h"

namespace qev::editor {
namespace {

constexpr const char* kGeneral = "GeneralSettings";
constexpr const char* kEditor = "EditorSettings";
constexpr const char* kCatalogView = "CatalogViewSettings";
constexpr const char* kMessages = "MessagesSettings";
constexpr const char* kLogging = "MessagesLoggingSettings";
constexpr const char* kSearch = "Search";
constexpr const char* kAdvanced = "Advanced";
constexpr const char* kTools = "ExternalTools";
constexpr const char* kLastSession = "LastSession";

constexpr const char* kSearchEntries[] = {"ObjectName",  "ObjectDescr", "LibraryNames", "AuthorName",
                                          "AuthorDescr", "CompanyName", "CompanyDescr", "Licence"};

// One int value and the member it goes to: loading and saving walk the same table.
struct IntValue {
    const char* section;
    const char* entry;
    int EditorSettings::*member;
};

const IntValue kGeneralValues[] = {
    {kGeneral, "ReloadDocs", &EditorSettings::reloadDocs},
    {kGeneral, "AutoSaveOnLock", &EditorSettings::autoSaveOnLock},
    {kGeneral, "SavePatchInUndoOnLock", &EditorSettings::savePatchInUndoOnLock},
    {kGeneral, "ConfirmQuitIfLocked", &EditorSettings::confirmQuitIfLocked},
    {kGeneral, "MDITabbed", &EditorSettings::mdiTabbed},
    {kGeneral, "DetectPatchModify", &EditorSettings::detectPatchModify},
    {kGeneral, "AutoReloadPatch", &EditorSettings::autoReloadPatch},
    {kEditor, "GridWidth", &EditorSettings::gridWidth},
    {kEditor, "GridHeight", &EditorSettings::gridHeight},
    {kEditor, "SnapToGrid", &EditorSettings::snapToGrid},
    {kEditor, "ShowGrid", &EditorSettings::showGrid},
    {kEditor, "DefObjOrientation", &EditorSettings::defObjOrientation},
};

const IntValue kAdvancedValues[] = {
    {kAdvanced, "ProcessPriorityClass", &EditorSettings::processPriorityClass},
    {kAdvanced, "DefaultThreadPriority", &EditorSettings::defaultThreadPriority},
};

const IntValue kProfilingValues[] = {
    {kAdvanced, "ProfilingEnabled", &EditorSettings::profilingEnabled},
    {kAdvanced, "ProfilingDataAutoreset", &EditorSettings::profilingDataAutoreset},
};

template <std::size_t N>
void LoadInts(const CTQWinAppExt& app, EditorSettings& s, const IntValue (&values)[N])
{
    for (const IntValue& v : values)
        s.*v.member = app.GetProfileInt(v.section, v.entry, s.*v.member);
}

template <std::size_t N>
void SaveInts(CTQWinAppExt& app, const EditorSettings& s, const IntValue (&values)[N])
{
    for (const IntValue& v : values)
        app.WriteProfileInt(v.section, v.entry, s.*v.member);
}

template <typename T, std::size_t N>
void LoadBinary(const CTQWinAppExt& app, const char* section, const char* entry, std::array<T, N>& values)
{
    std::array<T, N> read{};
    if (app.GetProfileBinary(section, entry, read.data(), sizeof read))
        values = read;
}

template <typename T, std::size_t N>
void SaveBinary(CTQWinAppExt& app, const char* section, const char* entry, const std::array<T, N>& values)
{
    app.WriteProfileBinary(section, entry, values.data(), sizeof values);
}

CTQString ToolKey(int index)
{
    return tqc::JoinKeyPath(kTools, tqc::NumberedName("Tool_%02d", index));
}

ExternalTool LoadTool(const CTQWinAppExt& app, const char* key)
{
    ExternalTool tool;
    tool.title = app.GetProfileString(key, "Title");
    tool.command = app.GetProfileString(key, "Command");
    tool.arguments = app.GetProfileString(key, "Arguments");
    tool.workingDirectory = app.GetProfileString(key, "WorkingDirectory");
    tool.autoSave = app.GetProfileInt(key, "AutoSave", 0) != 0;
    tool.waitTermination = app.GetProfileInt(key, "WaitTermination", 0) != 0;
    tool.warnRestart = app.GetProfileInt(key, "WarnRestart", 0) != 0;
    return tool;
}

void SaveTool(CTQWinAppExt& app, const char* key, const ExternalTool& tool)
{
    app.WriteProfileString(key, "Title", tool.title);
    app.WriteProfileString(key, "Command", tool.command);
    app.WriteProfileString(key, "Arguments", tool.arguments);
    app.WriteProfileString(key, "WorkingDirectory", tool.workingDirectory);
    app.WriteProfileInt(key, "AutoSave", tool.autoSave);
    app.WriteProfileInt(key, "WaitTermination", tool.waitTermination);
    app.WriteProfileInt(key, "WarnRestart", tool.warnRestart);
}

}  // namespace

void EditorSettings::Load(const CTQWinAppExt& app)
{
    lastOptSelectedPage = app.GetProfileInt(kGeneral, "LastOptSelectedPage", lastOptSelectedPage);
    LoadBinary(app, kGeneral, "CustomColors", customColors);
    LoadInts(app, *this, kGeneralValues);

    categorized = 0;
    filters.Load(app, kCatalogView);
    const CTQString current = app.GetProfileString(kCatalogView, "CurCatalogFilter", GetCurrentFilter().GetName());
    currentFilter = 0;
    for (int i = 0; i < filters.GetCount(); ++i) {
        if (filters.GetAt(i).GetName() == current) {
            currentFilter = i;
            break;
        }
    }

    LoadBinary(app, kMessages, "Filter", messageFilter);
    LoadBinary(app, kMessages, "Colors", messageColors);
    logging = app.GetProfileInt(kLogging, "Logging", logging);
    logFolder = app.GetProfileString(kLogging, "LogFolder", logFolder);
    logQuota = app.GetProfileInt(kLogging, "LogQuota", logQuota);
    // A store edited by hand may hold what the options never accept (a grid
    // step of 0 would move every block to a position that is no number).
    gridWidth = std::clamp(gridWidth, kMinGridStep, kMaxGridStep);
    gridHeight = std::clamp(gridHeight, kMinGridStep, kMaxGridStep);
    logQuota = std::clamp(logQuota, 0, kMaxLogQuota);
    for (std::size_t i = 0; i < search.size(); ++i)
        search[i] = app.GetProfileInt(kSearch, kSearchEntries[i], search[i]);
    LoadInts(app, *this, kAdvancedValues);
    LoadBinary(app, kAdvanced, "CatalogClassEnabled", catalogClassEnabled);
    LoadInts(app, *this, kProfilingValues);

    const int count = std::min(app.GetProfileInt(kTools, "Count", 0), kMaxExternalTools);
    for (int i = 0; i < count; ++i)
        tools.push_back(LoadTool(app, ToolKey(i)));
}

void EditorSettings::Save(CTQWinAppExt& app) const
{
    app.WriteProfileInt(kGeneral, "LastOptSelectedPage", lastOptSelectedPage);
    SaveBinary(app, kGeneral, "CustomColors", customColors);
    SaveInts(app, *this, kGeneralValues);

    app.WriteProfileInt(kCatalogView, "Categorized", categorized);
    app.WriteProfileString(kCatalogView, "CurCatalogFilter", GetCurrentFilter().GetName());
    filters.Save(app, kCatalogView);

    SaveBinary(app, kMessages, "Filter", messageFilter);
    SaveBinary(app, kMessages, "Colors", messageColors);
    app.WriteProfileInt(kLogging, "Logging", logging);
    app.WriteProfileString(kLogging, "LogFolder", logFolder);
    app.WriteProfileInt(kLogging, "LogQuota", logQuota);
    for (std::size_t i = 0; i < search.size(); ++i)
        app.WriteProfileInt(kSearch, kSearchEntries[i], search[i]);
    SaveInts(app, *this, kAdvancedValues);
    SaveBinary(app, kAdvanced, "CatalogClassEnabled", catalogClassEnabled);
    SaveInts(app, *this, kProfilingValues);

    app.WriteProfileInt(kTools, "Count", static_cast<int>(tools.size()));
    for (std::size_t i = 0; i < tools.size(); ++i)
        SaveTool(app, ToolKey(static_cast<int>(i)), tools[i]);
}

void SaveSession(CTQWinAppExt& app, const std::vector<CTQString>& references, const CTQString& active)
{
    int written = 0;
    for (const CTQString& reference : references)
        if (!reference.IsEmpty())
            app.WriteProfileString(kLastSession, tqc::NumberedName("Document%i", written++), reference);
    app.WriteProfileInt(kLastSession, "NumOpenDocs", written);
    if (written >= 1)
        app.WriteProfileString(kLastSession, "ActiveDocument", active);
}

Session LoadSession(const CTQWinAppExt& app)
{
    Session session;
    const int count = app.GetProfileInt(kLastSession, "NumOpenDocs", 0);
    for (int i = 0; i < count; ++i) {
        const CTQString entry = tqc::NumberedName("Document%i", i);
        if (!app.HasProfileEntry(kLastSession, entry))
            break;  // a count beyond the stored entries promises nothing more
        session.documents.push_back(app.GetProfileString(kLastSession, entry));
    }
    session.active = app.GetProfileString(kLastSession, "ActiveDocument");
    return session;
}

void OpenUserStore(CTQXmlSettings& store)
{
    if (!tqc::MakeUserSettingsFolder())
        throw CTQWin32Exception(ERROR_PATH_NOT_FOUND);
    store.Open(tqc::GetUserSettingsPath().c_str());
}

bool ReadInstallInfo(const char* product, InstallInfo& info)
{
    const std::string path = tqc::FindMachineSettingsPath();
    if (path.empty())
        return false;
    try {
        CTQXmlSettings store;
        store.Load(path.c_str());  // loading never writes; nothing here modifies the store
        CTQRegKey key;
        key.Open(store, tqc::GetInstallInfoKeyPath(product), nullptr);
        for (auto [entry, text] : {std::pair{"Version", &info.version}, std::pair{"Customization", &info.customization}}) {
            try {
                key.GetString(entry, *text);
            } catch (const CTQWin32Exception&) {
                *text = CTQString();
            }
        }
        return true;
    } catch (const CTQException&) {
        return false;
    }
}

}  // namespace qev::editor
