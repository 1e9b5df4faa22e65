#include "hosts/editor/options/options_takeover.h"

#include "hosts/editor/app/qevra_gui_app.h"
#include "hosts/editor/core/editor_kernel.h"
#include "hosts/editor/core/patch_doc_manager.h"

namespace qev::editor {

int FindFilterIndex(const CCatalogFilterList& filters, const char* name)
{
    for (int i = 0; i < filters.GetCount(); ++i)
        if (filters.GetAt(i).GetName() == name)
            return i;
    return -1;
}

EditorSettings CopyForOptions(const EditorSettings& settings)
{
    EditorSettings copy = settings;
    copy.filters.Assign(settings.filters);
    return copy;
}

void TakeOverOptions(CQevraGUIApp& app, const EditorSettings& edited, IOptionsHost& host)
{
    EditorSettings& s = app.GetSettings();
    s.reloadDocs = edited.reloadDocs;
    s.autoSaveOnLock = edited.autoSaveOnLock;
    s.savePatchInUndoOnLock = edited.savePatchInUndoOnLock;
    s.confirmQuitIfLocked = edited.confirmQuitIfLocked;
    s.mdiTabbed = edited.mdiTabbed;
    host.ApplyMDITabbed(s.mdiTabbed != 0);
    if ((s.detectPatchModify != 0) != (edited.detectPatchModify != 0)) {
        s.detectPatchModify = edited.detectPatchModify;
        if (CPatchDocManager* documents = app.GetDocuments())
            for (CPatchDocument* document : documents->GetDocuments())
                document->EnableFileWatcher(s.detectPatchModify != 0);
    }
    s.detectPatchModify = edited.detectPatchModify;
    s.autoReloadPatch = edited.autoReloadPatch;
    s.snapToGrid = edited.snapToGrid;
    s.showGrid = edited.showGrid;
    s.gridWidth = edited.gridWidth;
    s.gridHeight = edited.gridHeight;
    s.defObjOrientation = edited.defObjOrientation;

    const CTQString before = s.GetCurrentFilter().GetName();
    const CTQString chosen = edited.GetCurrentFilter().GetName();
    s.filters.Assign(edited.filters);
    const int current = FindFilterIndex(s.filters, chosen.GetString());
    s.currentFilter = current >= 0 ? current : 0;
    if (s.GetCurrentFilter().GetName() != before)
        host.RefillCatalogBar();
    host.RefreshCatalogBar();

    s.messageFilter = edited.messageFilter;
    s.messageColors = edited.messageColors;
    for (int level = 0; level < kMessageLevels; ++level)
        app.GetConsole().SetShown(level, s.messageFilter[static_cast<std::size_t>(level)] != 0);
    const bool switchedOn = edited.logging != 0 && s.logging == 0;
    s.logging = edited.logging;
    s.logFolder = edited.logFolder;
    s.logQuota = edited.logQuota;
    CMessageLog& log = app.GetMessageLog();
    const std::string open = log.IsOpen() ? log.GetFileName() : std::string();
    log.Configure(s.logging != 0, s.logFolder.GetString(), s.logQuota, app.GetProgramFolder());
    if (switchedOn)
        log.Open();
    // The quota holds at once, the file being written kept.
    if (log.IsOpen() || !open.empty())
        log.ApplyQuota(log.IsOpen() ? log.GetFileName() : open);
    s.search = edited.search;

    if (s.processPriorityClass != edited.processPriorityClass) {
        s.processPriorityClass = edited.processPriorityClass;
        ApplyProcessPriority(s.processPriorityClass);
    }
    s.defaultThreadPriority = edited.defaultThreadPriority;
    if ((s.profilingEnabled != 0) != (edited.profilingEnabled != 0)) {
        s.profilingEnabled = edited.profilingEnabled;
        if (CEditorKernel* kernel = app.GetKernel())
            kernel->ApplyProfiling(s);
        else
            s.profilingEnabled = 0;
        if (IMainFrame* frame = app.GetMainFrame())
            frame->ShowProfilingState(s.profilingEnabled != 0);
    }
    s.profilingDataAutoreset = edited.profilingDataAutoreset;
    if (s.catalogClassEnabled != edited.catalogClassEnabled) {
        s.catalogClassEnabled = edited.catalogClassEnabled;
        app.GetConsole().WarningBox(30050);
    }
    host.RefreshPatchViews();
}

}  // namespace qev::editor
