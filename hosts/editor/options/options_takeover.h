#pragma once
// The take-over of the options after OK, without the toolkit: the options
// dialog edits a copy of the application's settings; after OK the copy's
// values are taken over in their order and what changes at once is applied
// (tabbed mode, file watchers, catalog bar, console levels and colours, the
// log, the process priority, the profiler, the restart warning, the patch
// views). What belongs to the main frame, the library view, the patch views and
// the search bar goes through the host.
#include "hosts/editor/core/editor_settings.h"

namespace qev::editor {

class CQevraGUIApp;

class IOptionsHost {
 public:
    virtual ~IOptionsHost() = default;
    // The main frame switches its documents' tabs on or off.
    virtual void ApplyMDITabbed(bool tabbed) = 0;
    // The library view: refilled when the current filter changed, refreshed always.
    virtual void RefillCatalogBar() = 0;
    virtual void RefreshCatalogBar() = 0;
    // Every patch view re-reads the editor settings (grid, snap, orientation).
    virtual void RefreshPatchViews() = 0;
    // The search bar drops its remembered search texts (the search page's button).
    virtual void ClearSearchHistory() = 0;
};

// The index of the filter of that name in the list, -1 when none.
int FindFilterIndex(const CCatalogFilterList& filters, const char* name);

// A copy of the application's settings for the dialog; the filter list is a
// copy of the application's (built-in and user filters).
EditorSettings CopyForOptions(const EditorSettings& settings);

// Takes over `edited` after OK, in the order of the options command.
void TakeOverOptions(CQevraGUIApp& app, const EditorSettings& edited, IOptionsHost& host);

}  // namespace qev::editor
