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
#include <memory>
#include <string>

#include "hosts/editor/core/editor_kernel.h"
#include "hosts/editor/core/file_watcher.h"
#include "hosts/editor/core/gui_lock.h"
#include "kernel/core/counted_ref.h"
#include "qev/IEngine.h"
#include "qev/IPatch.h"

namespace qev::editor {

struct EditorSettings;
class CPatchDocManager;

// How long a block's call may take to return after a stop before the
// console says which block it is (the console host's grace period).
inline constexpr double kStopGraceSeconds = 3.0;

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
    // The tree became running with SavePatchInUndoOnLock set: the editing
    // history records the patch's runtime-changes point, so that undoing back
    // past it returns the patch to its state at that moment.
    virtual void RecordRuntimeChanges() {}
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

class CPatchDocument final : private IKernelClient {
 public:
    // A root document with a fresh patch of the kernel.
    explicit CPatchDocument(DocumentServices& services);
    // A subpatch document over the inner patch of a subpatch block of the parent.
    CPatchDocument(DocumentServices& services, CPatchDocument& parent, Qev::IPatch* innerPatch, std::string label);
    CPatchDocument(const CPatchDocument&) = delete;
    CPatchDocument& operator=(const CPatchDocument&) = delete;
    ~CPatchDocument();

    void SetView(IPatchDocumentView* view) noexcept { m_view = view; }
    IPatchDocumentView* GetView() const noexcept { return m_view; }
    // The manager that holds the document (set by it); it closes and reopens
    // documents, knows whether the program is quitting and brings the file
    // watcher's reports to the GUI thread.
    void SetManager(CPatchDocManager* manager) noexcept { m_manager = manager; }
    CPatchDocManager* GetManager() const noexcept { return m_manager; }
    CPatchDocument* GetParentDocument() const noexcept { return m_parent; }
    // The subpatch block's label (empty for a root document).
    const std::string& GetLabel() const noexcept { return m_label; }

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
    // A running patch whose block said it came to its end
    // (IEngineStop::HasPatchEnded) stops as the Stop command stops it; true
    // when it did.
    bool StopIfEnded();
    bool InitializePatch();
    bool RunPatch();
    void StopPatch();
    void DeinitializePatch();

    // The engine reference of a subpatch document while its tree runs.
    void SetParentEngine(Qev::IEngine* engine);

    // The title of a subpatch document: the parent's title and the block's label.
    void UpdateSubpatchTitle();
    void SetLabel(std::string label);

    // The current time of the running tree's engine clock in 100 ns ticks; 0
    // when the tree is not running or its engine has no clock.
    Qev::TIME GetRunTime() const;
    // Whether a block may be edited: always while the tree is idle; while it
    // runs, not when the engine runs the block, nor when the block's run level
    // is below the view's.
    bool IsBlockEditable(Qev::IBlock* block) const;

    // Asked before the document closes; false refuses the close. A subpatch
    // document agrees. A running root stops and deinitialises first, after the
    // question 30075, or 30135/30048 once for all when the program quits (when
    // ConfirmQuitIfLocked is set); then a modified document asks to be saved.
    bool SaveModified();
    // Reopens the file (after question 30145 when modified): this document is
    // closed by its manager, so nothing of it may be used afterwards. False when
    // it was cancelled or there is no file or no manager; false too, the
    // document kept and error 30037 told, when the file cannot be read (gone,
    // or empty).
    bool Reload();

    // Watching the file for outside changes: root documents with a file only.
    void EnableFileWatcher(bool on);
    bool IsWatchingFile() const noexcept { return m_watcher != nullptr; }
    // The watcher's report on the GUI thread (message 33771): the console gets
    // 30147, then the document reloads at once (AutoReloadPatch) or after
    // question 30146. A report while one is handled is ignored. A file that went
    // away is not reloaded: the document would be lost with it.
    void OnExternalModification(int code);

 private:
    void AttachPatch();
    void DetachPatch();
    StorageRef StorageForPath(const std::string& path) const;
    void Print(unsigned id);
    void PrintError(unsigned id);
    // The engine's stop step (Stop, Deinitialize) as a long call, the stop
    // requested first; while the block in hand has not returned
    // kStopGraceSeconds after the stop, the console says which it is.
    void RunStopStep(Qev::IEngine& engine, const std::function<void()>& step);
    void RefreshRunState();
    void OnKernelShutdown() override;
    bool StopForClose();
    bool Reload(bool& closed);

    DocumentServices& m_services;
    IPatchDocumentView* m_view = nullptr;
    CPatchDocManager* m_manager = nullptr;
    std::unique_ptr<CTQFileWatcher> m_watcher;
    bool m_handlingModification = false;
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
