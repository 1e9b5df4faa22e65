// The editor's main window on the real kernel, off screen, with its bars shown
// (the property bar and the message console among them): a patch of 2000
// generator blocks without a layout of their own opened until the window is
// idle again (its console takes several warnings per block), all its blocks
// selected and moved by a key, and the move undone, each until the window is
// idle again. The console's append beside a plain text edit's append, on an
// empty console and on a full one.
#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "common/files/test_folder.h"
#include "common/files/xml_settings.h"
#include "hosts/editor/app/qevra_gui_app.h"
#include "hosts/editor/app/qt_app_platform.h"
#include "hosts/editor/bars/console_bar.h"
#include "hosts/editor/bars/property_bar.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/frame/editor_main_frame.h"
#include "hosts/editor/frame/main_frame.h"
#include "hosts/editor/widgets/draw_view_widget.h"
#include "hosts/loader/kernel_loader.h"
#include "kernel/objects/module.h"
#include "qev/IError.h"

namespace {

using namespace qev::editor;
namespace fs = std::filesystem;

constexpr int kBlocks = 2000;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The demo's generator block repeated under ids and labels of their own, in a
// patch without links and without the editor's properties.
std::string LargePatch()
{
    const std::string demo = ReadText(std::string(QEV_EXAMPLES) + "/demo.qevx");
    const std::size_t start = demo.find("<Block ");
    const std::size_t end = demo.find("</Block>", start);
    if (start == std::string::npos || end == std::string::npos)
        throw std::runtime_error("no block in the demo patch");
    const std::string block = demo.substr(start, end + 8 - start);
    std::string patch = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<MainPatch version=\"6\">\n"
                        "<Patch><Properties/><Blocks>\n";
    for (int i = 0; i < kBlocks; ++i) {
        std::string copy = std::regex_replace(block, std::regex(" id=\"6\""), " id=\"" + std::to_string(1000 + i) + "\"",
                                              std::regex_constants::format_first_only);
        copy = std::regex_replace(copy, std::regex("label=\"generator\""), "label=\"g" + std::to_string(i) + "\"");
        patch += copy + "\n";
    }
    patch += "</Blocks><Links/></Patch>\n</MainPatch>\n";
    return patch;
}

// The kernel library in a folder of its own with the patch storage registered.
struct KernelFolder {
    KernelFolder()
    {
        kernel = folder / fs::path(QEV_KERNEL_LIBRARY).filename().string();
        fs::copy_file(QEV_KERNEL_LIBRARY, kernel);
        Qev::CKernelLoader loader(kernel, false);
        Qev::counted_ref<Qev::IKernel> registrar = loader.CreateKernel(false);
        registrar->Initialize(nullptr, Qev::KERNEL_INIT_KEEP_DEVICE_MAP | Qev::KERNEL_INIT_NO_REMOTE_SERVER);
        if (Qev::IError* error = registrar->RegisterModule(QEV_PATCH_STORAGE_MODULE)) {
            const std::string text = error->GetDescription();
            error->Release();
            throw std::runtime_error("cannot register the patch storage: " + text);
        }
        registrar->Deinitialize();
        patch = folder.Write("large.qevx", LargePatch());
    }
    tqc::testing::TestFolder folder;
    std::string kernel;
    std::string patch;
};

KernelFolder& Folder()
{
    static KernelFolder folder;
    return folder;
}

class Presenter final : public IMessagePresenter {
 public:
    int ShowMessageBox(const std::string&, const std::string&, unsigned) override { return IDNO; }
};

// Until nothing is left to do: posted events, paints, deferred layouts.
void WaitIdle()
{
    for (int round = 0; round < 1000; ++round) {
        QCoreApplication::sendPostedEvents();
        if (!QCoreApplication::instance()->eventDispatcher()->processEvents(QEventLoop::AllEvents))
            if (!QCoreApplication::instance()->eventDispatcher()->processEvents(QEventLoop::AllEvents))
                return;
    }
}

// The editor started on a settings file of its own, its frame shown with its bars.
struct Editor {
    Editor() : store(), app(platform, frames, &store)
    {
        store.Open((Folder().folder / "settings.xml").c_str(), false);
        app.SetKernelLibraryPath(Folder().kernel);
        if (!app.InitInstance() || !frames.GetFrame())
            throw std::runtime_error("the editor did not start");
        frame = frames.GetFrame();
        frame->resize(1280, 900);
        frame->show();
        WaitIdle();
        if (!frame->GetPropertyBar()->isVisible() || !frame->GetConsoleBar()->isVisible())
            throw std::runtime_error("the property bar and the console are not shown");
    }
    ~Editor()
    {
        for (CChildFrame* child : frame->GetChildFrames())
            child->close();
        WaitIdle();
        app.ExitInstance();
    }
    CChildFrame& Open()
    {
        if (!app.GetDocuments()->OpenDocumentFile(Folder().patch))
            throw std::runtime_error("the patch did not open");
        WaitIdle();
        CChildFrame* child = frame->GetActiveChild();
        if (!child)
            throw std::runtime_error("the patch did not open");
        return *child;
    }
    Presenter boxes;
    CQtAppPlatform platform{&boxes};
    CEditorFrameFactory frames;
    CTQXmlSettings store;
    CQevraGUIApp app;
    CMainFrame* frame = nullptr;
};

void BM_MainFrameOpenLargePatch(benchmark::State& state)
{
    Editor editor;
    for (auto _ : state) {
        CChildFrame& child = editor.Open();
        state.PauseTiming();
        if (child.GetView().GetObjects().size() < static_cast<std::size_t>(kBlocks))
            state.SkipWithError("the patch's blocks are not all shown");
        child.close();
        WaitIdle();
        editor.frame->GetConsoleBar()->Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainFrameOpenLargePatch)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every block laid out on a grid: Select All, and one arrow key on the canvas
// moves them all; Undo puts them back.
struct Selection {
    explicit Selection(Editor& editor) : editor(editor), child(editor.Open()), view(child.GetView())
    {
        int i = 0;
        for (CTQDrawObject* object : view.GetObjects())
            object->SetPos({40.0 + 90 * (i % 50), 40.0 + 60 * (i / 50)}, false), ++i;
        WaitIdle();
    }
    void SelectAll()
    {
        editor.frame->OnCommand(ID_EDIT_SELECT_ALL);
        WaitIdle();
        if (view.GetSelection().size() < static_cast<std::size_t>(kBlocks))
            throw std::runtime_error("Select All did not select every block");
    }
    void Deselect()
    {
        view.DeselectAll();
        WaitIdle();
    }
    void Move()
    {
        QTest::keyClick(child.GetViewWidget()->viewport(), Qt::Key_Right, Qt::ShiftModifier);
        WaitIdle();
    }
    void Undo()
    {
        editor.frame->OnCommand(ID_EDIT_UNDO);
        WaitIdle();
    }
    Editor& editor;
    CChildFrame& child;
    CTQDrawView& view;
};

void BM_MainFrameSelectAllBlocks(benchmark::State& state)
{
    Editor editor;
    Selection selection(editor);
    for (auto _ : state) {
        selection.SelectAll();
        state.PauseTiming();
        selection.Deselect();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainFrameSelectAllBlocks)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MainFrameMoveAllBlocks(benchmark::State& state)
{
    Editor editor;
    Selection selection(editor);
    selection.SelectAll();
    for (auto _ : state) {
        selection.Move();
        state.PauseTiming();
        selection.Undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainFrameMoveAllBlocks)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MainFrameUndoMoveAllBlocks(benchmark::State& state)
{
    Editor editor;
    Selection selection(editor);
    selection.SelectAll();
    for (auto _ : state) {
        state.PauseTiming();
        selection.Move();
        state.ResumeTiming();
        selection.Undo();
    }
}
BENCHMARK(BM_MainFrameUndoMoveAllBlocks)->Unit(benchmark::kMillisecond)->Iterations(5);

// One warning line appended to the console holding state.range(0) lines.
void BM_ConsoleAppendLine(benchmark::State& state)
{
    CConsoleBar console;
    console.resize(800, 200);
    console.show();
    for (int i = 0; i < state.range(0); ++i)
        console.AddMessage(2, "WRN> A line the console already holds, as long as a warning is " + std::to_string(i) + "\n",
                           nullptr);
    WaitIdle();
    for (auto _ : state) {
        console.AddMessage(2, "WRN> Block g1: its property Appearance.Pos could not be read\n", nullptr);
        WaitIdle();
    }
}
BENCHMARK(BM_ConsoleAppendLine)->Arg(0)->Arg(4000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The baseline: a plain text edit keeping as many lines, appended the toolkit's way.
void BM_PlainTextAppendLine(benchmark::State& state)
{
    QPlainTextEdit edit;
    edit.setReadOnly(true);
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit.setMaximumBlockCount(4096);
    edit.resize(800, 200);
    edit.show();
    for (int i = 0; i < state.range(0); ++i)
        edit.appendPlainText("WRN> A line the console already holds, as long as a warning is " + QString::number(i));
    WaitIdle();
    for (auto _ : state) {
        edit.appendPlainText("WRN> Block g1: its property Appearance.Pos could not be read");
        WaitIdle();
    }
}
BENCHMARK(BM_PlainTextAppendLine)->Arg(0)->Arg(4000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Qev::CreateModuleMutexes();
    QApplication application(argc, argv);
    tqc::XmlInitialize();
    RegisterEditorStrings(nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tqc::XmlTerminate();
    return 0;
}
