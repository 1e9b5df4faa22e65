#pragma once
// The open patch documents of the editor and what acts on all of them: making,
// opening and closing documents (a root closes its subpatch documents first),
// "path?A?B" references, the queries of the other parts (all documents, the
// running ones), saving all, the file dialogs' filter from the kernel's patch
// storages, and the hop of the file watchers' reports to the GUI thread.
//
// The frames that show a document's view are the program's: the manager asks
// them through IDocumentFrames, which the main frame implements.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/threads/platform/win32_api.h"
#include "hosts/editor/core/patch_document.h"

namespace Qev {
class IKernelServices;
}

namespace qev::editor {

// The watcher's message to the manager's window: wParam the code, lParam the
// document's serial.
inline constexpr UINT WM_PATCH_FILE_CHANGED = 0x8000 + 1003;

class IDocumentFrames {
 public:
    virtual ~IDocumentFrames() = default;
    // A new document's view and frame (the view is given to the document).
    virtual void OpenFrame(CPatchDocument& document) = 0;
    // Before the document goes.
    virtual void CloseFrame(CPatchDocument& document) = 0;
    virtual void ActivateFrame(CPatchDocument& document) = 0;
    // A patch without a file saved under the name its user chose (the recent files take it).
    virtual void DocumentNamed(CPatchDocument& /*document*/) {}
};

// The patterns "*.ext" of a storage class's extension list (";" separated,
// "\\" escapes the next character, an empty last piece dropped), joined by "; ".
std::string PatchFilePatterns(const char* extensions);
// The Open (or Save As) dialog's filter: "<class name> (<patterns>)|<patterns>|"
// for every patch-storage class of every catalog that can load (save), in the
// kernel's order, then "All Files (*.*)|*.*||".
std::string BuildPatchFileFilter(Qev::IKernelServices* services, bool open);
// The extension (".qevx") of a filter's first pattern, which a saved name
// typed without one is given; empty when that pattern has no extension.
std::string DefaultPatchExtension(const std::string& filter);

class CPatchDocManager {
 public:
    // The file dialog: open or save, its filter and the proposed name; the
    // chosen path, or false on Cancel.
    // The dialog's title is empty for the toolkit's own.
    using FileDialog =
        std::function<bool(bool open, const std::string& filter, const std::string& title, std::string& path)>;
    // The subpatch block of a document by its label: its inner patch (null when
    // the document has no subpatch block of that name).
    using SubpatchFinder = std::function<Qev::IPatch*(CPatchDocument& document, const std::string& label)>;

    // Made on the GUI thread: the watchers' reports are delivered to it.
    explicit CPatchDocManager(DocumentServices& services);
    CPatchDocManager(const CPatchDocManager&) = delete;
    CPatchDocManager& operator=(const CPatchDocManager&) = delete;
    // Closes what is still open (no questions).
    ~CPatchDocManager();

    void SetFrames(IDocumentFrames* frames) noexcept { m_frames = frames; }
    void SetFileDialog(FileDialog dialog) { m_fileDialog = std::move(dialog); }
    void SetSubpatchFinder(SubpatchFinder finder) { m_findSubpatch = std::move(finder); }
    DocumentServices& GetServices() const noexcept { return m_services; }

    // The main frame's close has begun (SaveModified then asks once for all).
    void SetQuitting(bool quitting) noexcept { m_quitting = quitting; }
    bool IsQuitting() const noexcept { return m_quitting; }

    // An empty root document.
    CPatchDocument* NewDocument();
    // The subpatch document of a subpatch block of the parent: an open one is
    // activated and returned.
    CPatchDocument* NewDocumentWith(CPatchDocument& parent, Qev::IPatch* innerPatch, const std::string& label);
    // Opens the file (a document of the same path is activated and returned);
    // null when it cannot be opened (the console has the reason).
    CPatchDocument* OpenDocumentFile(const std::string& path);
    // A file path followed by "?" and a subpatch block label per level: the
    // last document, or null as soon as a part cannot be opened or found (what
    // opened stays open).
    CPatchDocument* OpenDocumentPath(const std::string& reference);
    // Closes the document after its subpatch documents.
    void CloseDocument(CPatchDocument& document);
    // Tells the frames that a document without a file has one now.
    void DocumentNamed(CPatchDocument& document);
    // Takes the first document and closes it until none is left.
    void CloseAllDocuments();
    // Asks every root document (SaveModified) before the program quits; false
    // as soon as one refuses.
    bool SaveAllModified();
    // Saves every document that is not running, not empty and modified (or all
    // of them with `evenUnmodified`); false at the first save that fails.
    bool SaveAllDocuments(bool evenUnmodified = false);

    std::vector<CPatchDocument*> GetDocuments(bool includeSubpatchDocuments = true) const;
    std::vector<CPatchDocument*> GetRunningDocuments(bool includeSubpatchDocuments = true) const;
    // The open document of the patch (by its instance id); null when none.
    CPatchDocument* FindDocumentByPatchID(std::uint64_t instanceID) const;
    // The document of the patch as FindDocumentByPatchID finds it; the patch of a
    // subpatch block inside an open document (at any depth) gets its document
    // opened from there, level by level. Null when no open document holds it.
    CPatchDocument* OpenDocumentByPatchID(std::uint64_t instanceID);
    bool Contains(const CPatchDocument* document) const noexcept;

    // The file dialog with the storages' filter; false without a dialog or on Cancel.
    bool PromptFileName(bool open, const std::string& proposed, std::string& path, const std::string& title = {});
    // Starts the watcher on the document's file, reporting to the manager's window.
    bool StartWatching(CPatchDocument& document, CTQFileWatcher& watcher);

 private:
    static LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    CPatchDocument* Adopt(std::unique_ptr<CPatchDocument> document);

    DocumentServices& m_services;
    IDocumentFrames* m_frames = nullptr;
    FileDialog m_fileDialog;
    SubpatchFinder m_findSubpatch;
    bool m_quitting = false;
    std::vector<std::unique_ptr<CPatchDocument>> m_documents;
    // Serials of the watched documents: a report for a document that went is dropped.
    std::map<LPARAM, CPatchDocument*> m_watched;
    LPARAM m_nextSerial = 1;
    HWND m_window = nullptr;
};

// The inner patch of the subpatch block of that label in the patch; null when
// there is no such block or it is no subpatch.
Qev::IPatch* FindSubpatchByLabel(Qev::IPatch* patch, const std::string& label);
// The patch or the inner patch of one of its subpatch blocks (at any depth) that
// satisfies `match`, with the subpatch blocks' labels from the patch down to it
// in `labels` (none for the patch itself); null when none does.
Qev::IPatch* FindNestedPatch(Qev::IPatch* patch, const std::function<bool(Qev::IPatch&)>& match,
                             std::vector<std::string>* labels = nullptr);

}  // namespace qev::editor
