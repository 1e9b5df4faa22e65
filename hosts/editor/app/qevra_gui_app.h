#pragma once
// The editor's application object: start-up and shut-down of the editor around
// the kernel, the settings and the session, the console, the GUI lock, the
// documents, and the shell's requests (the command line's files and flags,
// commands from a second instance).
//
// It knows no toolkit. The program hands it the platform (Shift key, display
// depth, the lock's host, the GUI thread's queue, the file dialog and message
// boxes) and a factory of the main frame, which makes and shows the frame and
// its child frames; both are stood in for by the tests.
//
// Start-up (InitInstance), in this order: Shift at start; the settings store
// and, unless Shift is held, the settings; the message log; the main frame; the
// lock and the documents; the frame shown; the kernel's message sink on this
// thread; the process priority; the kernel's start under the lock; the
// true-colour check; the frame's library view and tools; the shell command;
// the queued second-instance commands; AutoStart; the closing console lines.
// Shut-down (ExitInstance): the documents close, then the kernel goes; the log
// closes; unless Shift was held when the frame closed, the settings are saved.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/files/xml_settings.h"
#include "hosts/editor/core/app_ext.h"
#include "hosts/editor/core/console.h"
#include "hosts/editor/core/editor_kernel.h"
#include "hosts/editor/core/editor_settings.h"
#include "hosts/editor/core/gui_lock.h"
#include "hosts/editor/core/patch_doc_manager.h"
#include "hosts/editor/core/patch_document.h"

namespace qev::editor {

class CQevraGUIApp;

// The main frame as the application sees it.
class IMainFrame {
 public:
    virtual ~IMainFrame() = default;
    // Where the console's lines go (the message console bar); null: nowhere yet.
    virtual IConsoleView* GetConsoleView() = 0;
    // The child frames of the documents.
    virtual IDocumentFrames* GetDocumentFrames() = 0;
    // Shown with the start-up show command (a saved placement first).
    virtual void ShowFrame() = 0;
    // After the kernel's start: the library view from the catalogs and the
    // external tools of the Tools menu.
    virtual void OnKernelStarted() {}
    // The profiler's state on the property bar's profiling page.
    virtual void ShowProfilingState(bool enabled) {}
};

class IMainFrameFactory {
 public:
    virtual ~IMainFrameFactory() = default;
    // Null when it cannot be made: the start-up then fails with 30006.
    virtual std::unique_ptr<IMainFrame> CreateMainFrame(CQevraGUIApp& app) = 0;
};

// What the application asks of the system and the toolkit.
class IAppPlatform {
 public:
    virtual ~IAppPlatform() = default;
    virtual bool IsShiftDown() const = 0;
    // Bits per pixel of the primary screen.
    virtual int ColourDepth() const = 0;
    // The folder of the running program.
    virtual std::string ProgramFolder() const = 0;
    // The interface side of the lock over the main frame.
    virtual std::unique_ptr<IGuiLockHost> CreateLockHost(IMainFrame& frame) = 0;
    // Milliseconds of a monotonic 32-bit tick count (the lock's clock).
    virtual std::uint32_t TickCount() const = 0;
    // Runs a long kernel call under the lock and returns when it has ended.
    virtual void RunLongCall(CGuiLock& lock, const std::function<void()>& call) = 0;
    // Runs the call later on the GUI thread, from its event loop.
    virtual void PostToGuiThread(std::function<void()> call) = 0;
    virtual IMessagePresenter* GetPresenter() = 0;
    // The file dialog; false on Cancel (and where there is none).
    virtual bool PromptFileName(bool open, const std::string& filter, std::string& path, const std::string& title = {})
    {
        return false;
    }
};

// What the shell asked for at start: the files to open and the flags (the
// command line's parser fills it).
// A path given to open that names no patch file: a folder, or an entry that
// is no file of data (a FIFO, which opening would wait on, a socket or a
// device).
struct RefusedPath {
    enum class Kind { kFolder, kNotAFile };
    std::string path;
    Kind kind;
};

struct ShellCommand {
    std::vector<std::string> files;
    bool autoStart = false;
    bool autoClose = false;
    bool closeOnFail = false;
    // Started by the shell to take its commands from another instance: the
    // frame starts hidden and nothing is opened by itself.
    bool dde = false;
    // Not opened; each said on the console as a file that could not be
    // opened (and a failure for CloseOnFail).
    std::vector<RefusedPath> refused;
};

// Why a refused path is not opened, as the console says it.
std::string RefusedPathReason(RefusedPath::Kind kind);

// The text of a shell "open" command, `[open("<path>")]`; empty when the
// command is not one.
std::string ParseShellOpenCommand(const std::string& command);

class CQevraGUIApp {
 public:
    // The settings store is the user's unless one is given (tests).
    CQevraGUIApp(IAppPlatform& platform, IMainFrameFactory& frames, CTQXmlSettings* store = nullptr);
    CQevraGUIApp(const CQevraGUIApp&) = delete;
    CQevraGUIApp& operator=(const CQevraGUIApp&) = delete;
    ~CQevraGUIApp();

    void SetKernelLibraryPath(std::string path) { m_kernelLibrary = std::move(path); }
    void SetShellCommand(ShellCommand command) { m_shellCommand = std::move(command); }

    // False after a critical-error box (or, when the shell command failed, without one).
    bool InitInstance();
    // Closes the documents, shuts the kernel down, closes the log and saves the settings.
    int ExitInstance();

    // The main frame begins to close: Shift is read, the documents are asked
    // (the running ones stopped), the session recorded. False refuses the close.
    bool OnMainFrameClosing();
    // Asks every document to be saved, then records the session unless Shift was held.
    bool SaveAllModified();
    // Reopens the documents of the last session; true when one opened.
    bool ReloadSession();
    // The patch view that became active records its document here.
    void NoteActiveDocument(const CPatchDocument& document) { m_activeDocument = document.GetFullPath(); }

    // A command of another instance (a shell "open"): queued until start-up has
    // finished and while the interface is locked, then run in arrival order.
    bool OnDDECommand(const std::string& command);
    // Runs a command at once: the handler's when one is set, else the shell's
    // open command. False when it was not understood or failed.
    bool ExecuteDDECommand(const std::string& command);
    void SetDDEHandler(std::function<bool(const std::string&)> handler) { m_ddeHandler = std::move(handler); }
    std::size_t QueuedDDECommands() const noexcept { return m_ddeQueue.size(); }

    // The commands of the application.
    // The About box's texts: the install information of the machine's store
    // where it has them, else the program's own version with " <Dev>" and the
    // standard edition; the kernel's version from its loader (empty without one).
    AboutTexts GetAboutTexts() const;
    void OnToggleProfiling();
    void OnExportKernelProperties(const std::string& path) { m_kernel->ExportKernelProperties(path); }
    void OnImportKernelProperties(const std::string& path) { m_kernel->ImportKernelProperties(path); }
    void OnResetKernelProperties() { m_kernel->ResetKernelProperties(); }
    // Save All: enabled when an open document is not running.
    bool CanSaveAll() const;
    bool OnSaveAll() { return m_documents && m_documents->SaveAllDocuments(true); }

    IAppPlatform& GetPlatform() const noexcept { return m_platform; }
    EditorSettings& GetSettings() noexcept { return m_settings; }
    const ShiftRules& GetShiftRules() const noexcept { return m_shift; }
    CTQWinAppExt& GetAppExt() noexcept { return m_appExt; }
    CConsole& GetConsole() noexcept { return m_console; }
    CMessageLog& GetMessageLog() noexcept { return m_log; }
    // Null before InitInstance made them.
    IMainFrame* GetMainFrame() const noexcept { return m_frame.get(); }
    CGuiLock* GetLock() const noexcept { return m_lock.get(); }
    CEditorKernel* GetKernel() const noexcept { return m_kernel.get(); }
    CPatchDocManager* GetDocuments() const noexcept { return m_documents.get(); }
    DocumentServices* GetDocumentServices() const noexcept { return m_services.get(); }
    const std::string& GetProgramFolder() const noexcept { return m_programFolder; }
    const ShellCommand& GetShellCommand() const noexcept { return m_shellCommand; }
    // The command line's files that did not open at start, in their order.
    const std::vector<std::string>& GetFailedFiles() const noexcept { return m_failedFiles; }
    bool IsInitialized() const noexcept { return m_initialized; }
    bool IsClosing() const noexcept { return m_closing; }
    bool IsTrueColour() const noexcept { return m_trueColour; }

 private:
    class ConsoleRelay;
    class LockHost;

    bool ProcessShellCommand();
    void RunQueuedDDECommands();
    void OnUnlocked();
    std::optional<std::string> FindBlockReference(const Qev::IObject* block) const;

    IAppPlatform& m_platform;
    IMainFrameFactory& m_frameFactory;
    std::unique_ptr<CTQXmlSettings> m_ownStore;
    CTQXmlSettings& m_store;
    CTQWinAppExt m_appExt;
    EditorSettings m_settings;
    ShiftRules m_shift;
    std::unique_ptr<ConsoleRelay> m_consoleView;
    CMessageLog m_log;
    CConsole m_console;
    std::string m_programFolder;
    std::string m_kernelLibrary;
    ShellCommand m_shellCommand;
    std::vector<std::string> m_failedFiles;
    std::string m_activeDocument;
    std::unique_ptr<IMainFrame> m_frame;
    std::unique_ptr<LockHost> m_lockHost;
    std::unique_ptr<CGuiLock> m_lock;
    std::unique_ptr<CEditorKernel> m_kernel;
    std::unique_ptr<DocumentServices> m_services;
    std::unique_ptr<CPatchDocManager> m_documents;
    std::deque<std::string> m_ddeQueue;
    std::function<bool(const std::string&)> m_ddeHandler;
    bool m_ddeDrainPosted = false;
    bool m_initialized = false;
    bool m_closing = false;
    bool m_trueColour = true;
    bool m_started = false;
    bool m_exited = false;
};

}  // namespace qev::editor
