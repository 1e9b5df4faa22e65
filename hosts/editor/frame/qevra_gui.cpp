// QevraGUI: the patch editor's main window on the kernel. Files named on the
// command line open as patch documents, each in a child window.
//
// The application object of the editor stands here in its smallest form: the
// settings store, the kernel's start-up and shut-down, the patch documents and
// their commands (open, save, start, stop), and the Shift rules.
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <list>
#include <memory>

#include "common/files/xml_settings.h"
#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/editor/core/app_ext.h"
#include "hosts/editor/core/console.h"
#include "hosts/editor/core/editor_kernel.h"
#include "hosts/editor/core/editor_settings.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/core/gui_lock.h"
#include "hosts/editor/core/patch_document.h"
#include "hosts/editor/frame/main_frame.h"
#include "hosts/editor/widgets/gui_lock_widgets.h"
#include "kernel/objects/module.h"

namespace qev::editor {
namespace {

namespace fs = std::filesystem;

// Console lines go to the standard error stream until the console bar shows
// them; what a call printed can be taken as one text (lines cut at the
// console's width joined again, level prefixes off).
class StreamConsoleView final : public IConsoleView {
 public:
    void AddConsoleLine(int level, const std::string& line, const char* /*reference*/) override
    {
        std::cerr << line << std::flush;
        if (!m_capturing)
            return;
        // The console cuts a line at its width: the line end that cut goes.
        const bool ends = !line.empty() && line.back() == '\n';
        std::size_t width = m_column;
        for (char c : line)
            width += c != '\n' && (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
        m_column = ends ? 0 : width;
        std::string text = line.rfind(kLevelPrefixes[level], 0) == 0 ? line.substr(5) : line;
        if (ends && (width >= static_cast<std::size_t>(kConsoleWidth) || text.size() == 1))
            text.pop_back();
        m_text += text;
    }
    void BeginCapture()
    {
        m_text.clear();
        m_capturing = true;
    }
    // The captured text on one line.
    std::string EndCapture()
    {
        m_capturing = false;
        std::string text;
        for (char c : m_text)
            text += c == '\n' ? ' ' : c;
        const std::size_t first = text.find_first_not_of(' ');
        return first == std::string::npos ? std::string() : text.substr(first);
    }

 private:
    std::string m_text;
    std::size_t m_column = 0;
    bool m_capturing = false;
};

class BoxPresenter final : public IMessagePresenter {
 public:
    int ShowMessageBox(const std::string& text, const std::string& title, unsigned type) override
    {
        const QString t = QString::fromStdString(title), m = QString::fromStdString(text);
        if ((type & 0xF) == MB_YESNO) {
            const auto answer = QMessageBox::question(QApplication::activeWindow(), t, m,
                                                      QMessageBox::Yes | QMessageBox::No,
                                                      (type & MB_DEFBUTTON2) ? QMessageBox::No : QMessageBox::Yes);
            return answer == QMessageBox::Yes ? IDYES : IDNO;
        }
        if ((type & 0xF0) == MB_ICONERROR)
            QMessageBox::critical(QApplication::activeWindow(), t, m);
        else if ((type & 0xF0) == MB_ICONWARNING)
            QMessageBox::warning(QApplication::activeWindow(), t, m);
        else
            QMessageBox::information(QApplication::activeWindow(), t, m);
        return IDOK;
    }
};

// One open patch file: its document, its canvas and the frame's view of both.
class OpenPatch final : public IFrameDocument, public IPatchDocumentView {
 public:
    explicit OpenPatch(DocumentServices& services) : document(services) { document.SetView(this); }
    std::string GetTitle() const override { return document.GetTitle(); }
    std::string GetPathName() const override { return document.GetPathName(); }
    bool IsModified() const override { return document.IsModified(); }
    bool IsRunning() const override { return document.IsRunning(); }

    void StoreViewState() override {}
    void MarkSaved() override {}
    void MarkModified() override { document.SetModifiedFlag(true); }
    Qev::ERunLevel GetRunLevel() const override { return runLevel; }
    void CreateBlockDisplays() override {}
    void CloseBlockDisplays() override {}
    void RefreshRunState() override {}
    bool IsEmpty() const override { return false; }

    CPatchDocument document;
    CTQDrawView view;
    Qev::ERunLevel runLevel = Qev::RUN_LEVEL_PRODUCTION;
};

class EditorApplication final : public IMainFrameHost {
 public:
    EditorApplication(CTQXmlSettings& store, bool shiftAtStart)
        : m_store(store), m_app(store), m_shiftAtStart(shiftAtStart)
    {
        m_app.SetBaseKeyPath("Qevra");
        if (!shiftAtStart)
            m_settings.Load(m_app);
    }

    bool StartKernel(const std::string& library) { return m_kernel.Start(library, m_settings); }

    int Run(const std::vector<std::string>& files)
    {
        CMainFrame frame(*this);
        m_frame = &frame;

        CQtGuiLockHost lockHost(&frame);
        CGuiLock lock(lockHost, [] {
            return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now().time_since_epoch())
                                                  .count());
        });
        DocumentServices services{m_kernel, m_console, m_settings, lock,
                                  [&lock](const std::function<void()>& call) { RunLongCall(lock, call); }, nullptr};
        m_services = &services;
        if (!frame.Create()) {
            m_console.ErrorBox(30006);
            return 1;
        }
        frame.ApplyMDITabs(m_settings.mdiTabbed != 0);
        frame.ShowFrame();
        for (const std::string& file : files)
            if (OpenDocumentFile(file))
                frame.AddToRecentFileList(fs::absolute(file).string());
        const int result = QApplication::exec();
        // The documents go before the kernel.
        m_patches.clear();
        m_services = nullptr;
        m_frame = nullptr;

        if (!m_shiftAtClose)
            m_settings.Save(m_app);
        return result;
    }

    void Shutdown()
    {
        m_kernel.Shutdown();
        tqc::CatchBoundary("settings store", [this] { m_store.Save(); });
    }

    // ---- IMainFrameHost ------------------------------------------------------------------------
    CTQWinAppExt& GetProfile() override { return m_app; }
    bool ShiftAtStart() const override { return m_shiftAtStart; }
    bool IsShiftHeld() const override
    {
        m_shiftAtClose = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
        return m_shiftAtClose;
    }

    bool OpenDocumentFile(const std::string& path) override
    {
        if (!m_services || !m_kernel.GetKernel())
            return false;
        const std::string full = fs::absolute(path).lexically_normal().string();
        // A file already open gets its window activated.
        for (auto& patch : m_patches)
            if (patch->document.GetPathName() == full) {
                m_frame->ActivateFrame(patch->view);
                return true;
            }
        auto patch = std::make_unique<OpenPatch>(*m_services);
        m_consoleView.BeginCapture();
        const bool loaded = patch->document.Open(full);
        const std::string report = m_consoleView.EndCapture();
        if (!loaded) {
            // The console's report in the status bar until the console bar shows it.
            m_frame->SetStatusText(report.c_str());
            return false;
        }
        OpenPatch& opened = *patch;
        m_patches.push_back(std::move(patch));
        m_frame->AddChildFrame(opened, opened.view);
        return true;
    }

    bool OnCommand(unsigned id, IFrameDocument* active) override
    {
        OpenPatch* patch = Find(active);
        switch (id) {
        case ID_FILE_SAVE: return patch && patch->document.DoFileSave();
        case ID_FILE_SAVE_AS:
            if (patch) {
                const QString path = QFileDialog::getSaveFileName(m_frame, "Save As",
                                                                  QString::fromStdString(patch->GetPathName()),
                                                                  "Qevra Patch (*.qevx)");
                if (!path.isEmpty() && patch->document.Save(path.toStdString()))
                    m_frame->AddToRecentFileList(path.toStdString());
            }
            return true;
        case ID_SAVE_ALL:
            for (auto& open : m_patches)
                if (open->document.CanSave())
                    open->document.DoFileSave();
            return true;
        case ID_FILE_CLOSE:
            for (CChildFrame* child : m_frame->GetChildFrames())
                if (&child->GetDocument() == active)
                    child->close();
            return true;
        case ID_SYSTEM_START:
            if (patch)
                patch->document.OnSystemStart();
            return true;
        case ID_SYSTEM_STOP:
            if (patch)
                patch->document.OnSystemStop();
            return true;
        case ID_PROFILING: m_kernel.ToggleProfiling(m_settings); return true;
        case ID_KERNEL_EXPORT: {
            const QString path = QFileDialog::getSaveFileName(m_frame, "Export", "kernel_settings.qevl",
                                                              "Qevra Kernel Settings (*.qevl);;All Files (*)");
            if (!path.isEmpty())
                m_kernel.ExportKernelProperties(path.toStdString());
            return true;
        }
        case ID_KERNEL_IMPORT: {
            const QString path = QFileDialog::getOpenFileName(m_frame, "Import", QString(),
                                                              "Qevra Kernel Settings (*.qevl);;All Files (*)");
            if (!path.isEmpty())
                m_kernel.ImportKernelProperties(path.toStdString());
            return true;
        }
        case ID_KERNEL_RESET: m_kernel.ResetKernelProperties(); return true;
        default: return false;
        }
    }

    std::optional<CommandState> GetCommandState(unsigned id, IFrameDocument* active) override
    {
        const OpenPatch* patch = Find(active);
        const bool kernel = m_kernel.GetKernel() != nullptr;
        switch (id) {
        case ID_FILE_SAVE:
        case ID_FILE_SAVE_AS: return CommandState{patch && patch->document.CanSave(), false};
        case ID_SAVE_ALL: {
            bool any = false;
            for (const auto& open : m_patches)
                any = any || !open->document.IsRunning();
            return CommandState{any, false};
        }
        case ID_FILE_CLOSE: return CommandState{patch != nullptr, false};
        case ID_SYSTEM_START: return CommandState{patch && patch->document.CanStart(), false};
        case ID_SYSTEM_STOP: return CommandState{patch && patch->document.CanStop(), false};
        case ID_PROFILING: {
            Qev::IProfiler* profiler = m_kernel.GetServices() ? m_kernel.GetServices()->GetKernelProfiler() : nullptr;
            return CommandState{profiler != nullptr, profiler && profiler->IsEnabled()};
        }
        case ID_KERNEL_EXPORT:
        case ID_KERNEL_IMPORT:
        case ID_KERNEL_RESET: return CommandState{kernel, false};
        default: return std::nullopt;
        }
    }

    void ErrorBox(const std::string& text) override
    {
        QMessageBox::critical(m_frame, QString::fromUtf8(FindEditorString(30004)), QString::fromStdString(text));
    }

    bool SaveAllModified() override
    {
        for (auto& patch : m_patches) {
            if (!patch->document.IsModified() || !patch->document.CanSave())
                continue;
            const auto answer = QMessageBox::question(
                m_frame, QString::fromUtf8(FindEditorString(57344)),
                QString("Save changes to %1?").arg(QString::fromStdString(patch->GetTitle())),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            if (answer == QMessageBox::Cancel)
                return false;
            if (answer == QMessageBox::Yes && !patch->document.DoFileSave())
                return false;
        }
        return true;
    }

    void OnChildFrameClosed(IFrameDocument& document) override
    {
        // One window per document: the document closes with it.
        std::erase_if(m_patches, [&](const std::unique_ptr<OpenPatch>& p) { return p.get() == &document; });
    }

    void OnMDITabsChanged(bool on) override { m_settings.mdiTabbed = on ? 1 : 0; }

    void SetRunLevel(IFrameDocument* document, int level) override
    {
        if (OpenPatch* patch = Find(document))
            patch->runLevel = level == 0 ? Qev::RUN_LEVEL_DESIGN : Qev::RUN_LEVEL_PRODUCTION;
    }

 private:
    OpenPatch* Find(IFrameDocument* document) const
    {
        for (const auto& patch : m_patches)
            if (patch.get() == document)
                return patch.get();
        return nullptr;
    }

    CTQXmlSettings& m_store;
    CTQWinAppExt m_app;
    bool m_shiftAtStart;
    mutable bool m_shiftAtClose = false;
    EditorSettings m_settings;
    StreamConsoleView m_consoleView;
    BoxPresenter m_presenter;
    CConsole m_console{&m_consoleView, nullptr, &m_presenter};
    CEditorKernel m_kernel{m_console};
    DocumentServices* m_services = nullptr;
    CMainFrame* m_frame = nullptr;
    std::list<std::unique_ptr<OpenPatch>> m_patches;
};

std::string DefaultKernelLibrary(const char* program)
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    const fs::path folder = error ? fs::absolute(program).parent_path() : self.parent_path();
    return (folder / "QevKernel4.so").string();
}

int Main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setStyle(new CTQMenuStyle);
    std::string kernelLibrary = DefaultKernelLibrary(argv[0]);
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--kernel" && i + 1 < argc)
            kernelLibrary = argv[++i];
        else if (argument == "--help") {
            std::cout << "Usage: QevraGUI [--kernel <library>] [patch.qevx ...]\n";
            return 0;
        } else
            files.push_back(argument);
    }
    tqc::XmlInitialize();
    Qev::CreateModuleMutexes();
    RegisterEditorStrings(nullptr);
    int result = 1;
    {
        CTQXmlSettings store;
        try {
            OpenUserStore(store);
        } catch (const std::exception& error) {
            std::cerr << "QevraGUI: the settings store cannot be read: " << error.what() << "\n";
            return 1;
        }
        const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
        EditorApplication editor(store, shift);
        if (!editor.StartKernel(kernelLibrary))
            std::cerr << "QevraGUI: the kernel \"" << kernelLibrary << "\" did not start; no patch can be opened\n";
        result = editor.Run(files);
        editor.Shutdown();
    }
    tqc::XmlTerminate();
    return result;
}

}  // namespace
}  // namespace qev::editor

int main(int argc, char** argv)
{
    return qev::editor::Main(argc, argv);
}
