#pragma once
// The document of one patch open in the editor, without the toolkit: a root
// document shows a patch file; a subpatch document shows the inner patch of a
// subpatch block opened from its parent. A tree of documents runs as one: the
// run commands given to any document act on the root, which owns the engine.
//
// Run states of the root: idle (no engine), initialized but not executing
// (engine, ready to run), executing (engine, not ready to run).
//
// The document reaches its view (the editing history's saved mark and modified
// propagation, the view state, block displays, updates) through
// IPatchDocumentView, which the patch view implements.
#include <cstdint>
#include <functional>
#include <string>

#include "hosts/editor/core/editor_kernel.h"
#include "hosts/editor/core/gui_lock.h"
#include "kernel/core/counted_ref.h"
#include "qev/IEngine.h"
#include "qev/IPatch.h"

namespace qev::editor {

struct EditorSettings;

class IPatchDocumentView {
 public:
    virtual ~IPatchDocumentView() = default;
    // Stores the view state and the editor data of every object into the patch.
    virtual void StoreViewState() = 0;
    // The editing history marks its current position as the saved state.
    virtual void MarkSaved() = 0;
    // The editing history is marked modified (a subpatch below changed).
    virtual void MarkModified() = 0;
    virtual Qev::ERunLevel GetRunLevel() const = 0;
    virtual void CreateBlockDisplays() = 0;
    virtual void CloseBlockDisplays() = 0;
    // All views update with the run-state hint; frame titles and command states refresh.
    virtual void RefreshRunState() = 0;
    // The view holds no drawing object.
    virtual bool IsEmpty() const = 0;
};

// What every document shares: the kernel, the console, the settings, the lock
// and the runner of long kernel calls.
struct DocumentServices {
    CEditorKernel& kernel;
    CConsole& console;
    EditorSettings& settings;
    CGuiLock& lock;
    CEditorKernel::LongCallRunner runLong;
    // Saves the modified documents before a run (the application's SaveAllDocuments).
    std::function<void()> saveAllModified;
};

class CPatchDocument {
 public:
    // A root document with a fresh patch of the kernel.
    explicit CPatchDocument(DocumentServices& services);
    // A subpatch document over the inner patch of a subpatch block of the parent.
    CPatchDocument(DocumentServices& services, CPatchDocument& parent, Qev::IPatch* innerPatch, std::string label);
    CPatchDocument(const CPatchDocument&) = delete;
    CPatchDocument& operator=(const CPatchDocument&) = delete;
    ~CPatchDocument();

    void SetView(IPatchDocumentView* view) noexcept { m_view = view; }

    Qev::IPatch* GetPatch() const noexcept { return m_patch.get(); }
    Qev::IEngine* GetEngine() const noexcept;
    CPatchDocument& GetRootDocument() noexcept;
    const CPatchDocument& GetRootDocument() const noexcept;
    bool IsSubpatchDocument() const noexcept { return m_parent != nullptr; }
    bool IsRunning() const noexcept;
    bool IsReadyToRun() const noexcept { return m_readyToRun; }
    bool IsEmpty() const { return !m_view || m_view->IsEmpty(); }
    const std::string& GetPathName() const noexcept { return m_pathName; }
    // The root's path, then "?" and the block label per subpatch level; empty
    // while the root has no file.
    std::string GetFullPath() const;
    const std::string& GetTitle() const noexcept { return m_title; }
    // The console reference of the document's view (the patch, no object).
    std::string GetReference() const;

    bool IsModified() const noexcept { return m_modified; }
    // A subpatch that becomes modified marks its parent's history modified,
    // and so on up to the root.
    void SetModifiedFlag(bool modified);

    // Under the lock: false after the console got the reason (the document is
    // then discarded by the caller).
    bool Open(const std::string& path);
    bool Save(const std::string& path);
    // A subpatch document saves nothing (its root file holds it).
    bool DoFileSave();

    // The commands' states.
    bool CanStart() const noexcept { return !GetRootDocument().IsRunning() || m_readyToRun; }
    bool CanStop() const noexcept { return GetRootDocument().IsRunning(); }
    bool CanSave() const noexcept { return !GetRootDocument().IsRunning() && !IsSubpatchDocument(); }

    void OnSystemStart();
    void OnSystemStop();
    bool InitializePatch();
    bool RunPatch();
    void StopPatch();
    void DeinitializePatch();

    // The engine reference of a subpatch document while its tree runs.
    void SetParentEngine(Qev::IEngine* engine);

 private:
    void AttachPatch();
    void DetachPatch();
    StorageRef StorageForPath(const std::string& path) const;
    void Print(unsigned id);
    void PrintError(unsigned id);
    void RefreshRunState();

    DocumentServices& m_services;
    IPatchDocumentView* m_view = nullptr;
    Qev::counted_ref<Qev::IPatch> m_patch;
    Qev::counted_ref<Qev::IEngine> m_engine;
    Qev::counted_ref<Qev::IEngine> m_parentEngine;
    CPatchDocument* m_parent = nullptr;
    bool m_readyToRun = false;
    bool m_modified = false;
    bool m_registered = false;
    std::string m_pathName;
    std::string m_label;
    std::string m_title;
};

}  // namespace qev::editor
