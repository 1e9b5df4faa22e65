// Subpatches in their windows on the real kernel: the subpatch view opened by
// a double-click on the block, its pin blocks drawn as captioned boxes, the
// inner patch exported from the subpatch view, imported into a subpatch block
// of another patch, saved and reopened. With QEV_SCREENSHOT_DIR set the
// pictures are written there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <cmath>
#include <deque>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "hosts/controls/testing/screenshots.h"
#include "hosts/editor/core/patch_doc_manager.h"
#include "hosts/editor/views/subpatch_block_view.h"
#include "hosts/editor/views/subpatch_pin_view.h"
#include "hosts/editor/views/testing_view_points.h"
#include "hosts/editor/views/testing_views.h"
#include "hosts/editor/widgets/draw_view_widget.h"
#include "qev/IScalarDatatypes.h"

namespace qev::editor {
namespace {

using namespace testing;
using tqc::testing::SaveScreenshot;
namespace fs = std::filesystem;

QImage GrabCanvas(CTQDrawViewWidget& widget)
{
    QApplication::processEvents();
    return widget.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

unsigned PixelAt(const QImage& image, double x, double y)
{
    return image.pixel(int(std::lround(x)), int(std::lround(y))) & 0xFFFFFF;
}

// Every document in a window of its own, as the main frame shows them.
class WindowFrames final : public IDocumentFrames {
 public:
    struct Window {
        Window(CPatchDocument& document, CEditorKernel& kernel, CConsole& console) : canvas(document, kernel, console)
        {
            widget.resize(560, 320);
            widget.SetView(&canvas);
            widget.show();
        }
        ~Window() { widget.SetView(nullptr); }
        CTQDrawViewWidget widget;
        CPatchView canvas;
    };
    WindowFrames(CEditorKernel& kernel, CConsole& console) : m_kernel(kernel), m_console(console) {}
    void OpenFrame(CPatchDocument& document) override
    {
        auto& window = windows.emplace_back(std::make_unique<Window>(document, m_kernel, m_console));
        window->canvas.SetPostedQueue(&queue);
        window->canvas.SetDisplayHost({backend, window->widget.viewport()});
        window->canvas.OnInitialUpdate();
        window->canvas.ShowGrid(false);
        window->canvas.SetSnapToGrid(false);
    }
    void CloseFrame(CPatchDocument& document) override
    {
        std::erase_if(windows, [&](const auto& window) { return &window->canvas.GetDocument() == &document; });
    }
    void ActivateFrame(CPatchDocument& document) override
    {
        if (Window* window = Of(&document))
            window->widget.raise();
    }
    Window* Of(CPatchDocument* document)
    {
        for (const auto& window : windows)
            if (&window->canvas.GetDocument() == document)
                return window.get();
        return nullptr;
    }

    CTQPostedQueue queue;
    // Where the block displays are made (none until a test loads the backend).
    tqc::windows::IWindowBackend* backend = nullptr;
    std::vector<std::unique_ptr<Window>> windows;

 private:
    CEditorKernel& m_kernel;
    CConsole& m_console;
};

class SubpatchWidgetTest : public DocumentKernelTest {
 protected:
    static void SetUpTestSuite()
    {
        DocumentKernelTest::SetUpTestSuite();
        s_folder->Register(QEV_FIXTURE_MODULE);
        s_folder->Register(QEV_BASE_DATATYPES_MODULE);
        s_folder->Register(QEV_BASE_MODULE);
    }
    void SetUp() override
    {
        ASSERT_TRUE(kernel.Start(s_folder->kernel, settings)) << view.text;
        settings.autoSaveOnLock = 0;
        demo = s_folder->folder / "windows_demo.qevx";
        fs::copy_file(std::string(QEV_EXAMPLES) + "/demo.qevx", demo, fs::copy_options::overwrite_existing);
        manager.SetFrames(&frames);
        manager.SetFileDialog([this](bool /*open*/, const std::string& /*filter*/, const std::string& /*title*/, std::string& chosen) {
            if (answers.empty())
                return false;
            chosen = answers.front();
            answers.pop_front();
            return true;
        });
    }
    void TearDown() override
    {
        manager.CloseAllDocuments();
        hosted.Reset();
        kernel.Shutdown();
    }
    static CSubpatchBlockView* SubpatchOf(CPatchView& canvas, const char* label)
    {
        return dynamic_cast<CSubpatchBlockView*>(canvas.FindObjectView(canvas.GetPatch()->GetBlock(label)));
    }
    static CBlockView* BlockOf(CPatchView& canvas, const char* label)
    {
        return dynamic_cast<CBlockView*>(canvas.FindObjectView(canvas.GetPatch()->GetBlock(label)));
    }
    // Puts the block's centre at the point (the demo has no layout of its own).
    static void Place(CPatchView& canvas, const char* label, CTQPointReal centre)
    {
        CBlockView* block = BlockOf(canvas, label);
        ASSERT_NE(block, nullptr) << label;
        block->BeginUpdate(true);
        CTQDrawAutoUpdateObject bracket(block);
        block->SetPos(centre, false);
    }
    // The canvas layout as text, without the selection flags.
    static std::string LayoutText(CPatchView& canvas)
    {
        canvas.StoreViewState();
        static const std::regex selected(R"(<Property name="Private.Selected">[01]</Property>)");
        return std::regex_replace(PatchText(*canvas.GetPatch()), selected, "");
    }
    // A box of a pin view: black outline at the top, most of the inside grey.
    static void ExpectPinBox(const QImage& image, const CSubpatchPinView& pin)
    {
        const CTQRectReal frame = pin.GetFrameRect();
        EXPECT_EQ(PixelAt(image, (frame.left + frame.right) / 2, frame.top), 0x000000u) << pin.GetCaption();
        int grey = 0, all = 0;
        for (int y = int(frame.top) + 1; y < int(frame.bottom) - 1; ++y)
            for (int x = int(frame.left) + 1; x < int(frame.right) - 1; ++x, ++all)
                grey += (image.pixel(x, y) & 0xFFFFFF) == 0xDCDCDCu ? 1 : 0;
        EXPECT_GT(grey * 2, all) << pin.GetCaption() << ": " << grey << " of " << all;
    }

    std::string demo;
    std::deque<std::string> answers;
    HostedBackend hosted;
    WindowFrames frames{kernel, console};
    CPatchDocManager manager{services};
};

TEST_F(SubpatchWidgetTest, ASubpatchIsEditedInItsWindowExportedImportedIntoAnotherPatchSavedAndReopened)
{
    CPatchDocument* root = manager.OpenDocumentFile(demo);
    ASSERT_NE(root, nullptr) << view.text;
    WindowFrames::Window* rootWindow = frames.Of(root);
    CPatchView& canvas = rootWindow->canvas;
    canvas.ScrollTo({0, 0});
    Place(canvas, "generator", {100, 60});
    Place(canvas, "scale", {230, 60});
    Place(canvas, "delay", {320, 60});
    Place(canvas, "offset", {430, 60});
    CSubpatchBlockView* offset = SubpatchOf(canvas, "offset");
    ASSERT_NE(offset, nullptr);

    // A double-click on the block opens its inner patch in a window of its own.
    QTest::mouseDClick(rootWindow->widget.viewport(), Qt::LeftButton, {}, ClientCentre(canvas, offset->GetBodyRect()));
    CPatchView* inner = offset->GetSubpatchView();
    ASSERT_NE(inner, nullptr);
    WindowFrames::Window* innerWindow = frames.Of(&inner->GetDocument());
    ASSERT_NE(innerWindow, nullptr);
    EXPECT_EQ(inner->GetSubpatchBlockView(), offset);
    Place(*inner, "in", {50, 110});
    Place(*inner, "add", {180, 110});
    Place(*inner, "out", {310, 110});

    // A parameter pin and a block of the base catalog inside, laid out for the picture.
    AddNamedBlock(*inner, "kernel", "subpatch_parameter_pin", "gain", {180, 30});
    AddNamedBlock(*inner, "base", "remove_duplicates", "repeats", {310, 230});
    ASSERT_TRUE(inner->GetPatch()->HasBlock("gain") && inner->GetPatch()->HasBlock("repeats")) << view.text;
    // The parameter pin's output drawn with the mouse to the adder's value,
    // which the subpatch block then offers as its parameter.
    CBlockView* add = BlockOf(*inner, "add");
    add->SetParameterExported("scalar_value", true);
    frames.queue.RunPending();
    CTQLinkPin* gainOutput = BlockOf(*inner, "gain")->GetLinkPin(BlockOf(*inner, "gain")->FindOutputRecord("output").linkPinIndex);
    CTQLinkPin* value = add->GetLinkPin(add->FindParameterRecord("scalar_value").linkPinIndex);
    inner->ScrollTo({0, 0});
    // The clicks go to the canvas as its window hands them on (two windows
    // of one test would contend for the mouse grab of a link being drawn).
    const auto click = [&](CTQLinkPin* pin) {
        const QPoint at = ClientPoint(*inner, pin);
        inner->OnMouseMove({double(at.x()), double(at.y())}, 0);
        inner->OnLButtonDown({double(at.x()), double(at.y())}, 0);
        inner->OnLButtonUp({double(at.x()), double(at.y())}, 0);
    };
    click(gainOutput);
    ASSERT_TRUE(inner->IsTrackingLink());
    click(value);
    EXPECT_FALSE(inner->IsTrackingLink());
    // The link gives the pin block its class: both blocks' pins are made again
    // (the posted rebuilds run as the event loop would run them).
    frames.queue.RunPending();
    ASSERT_EQ(add->GetLinkPin(add->FindParameterRecord("scalar_value").linkPinIndex)->LinkCount(), 1) << view.text;
    std::string gainParameter;
    for (const auto& record : offset->GetParameterRecords())
        if (record->id.find("::") == std::string::npos)
            gainParameter = record->id;
    ASSERT_FALSE(gainParameter.empty());
    offset->SetParameterExported(gainParameter, true);
    frames.queue.RunPending();
    EXPECT_EQ(offset->GetExportedCount(), 1);
    inner->DeselectAll();
    inner->ScrollTo({0, 0});
    const QImage pins = GrabCanvas(innerWindow->widget);
    SaveScreenshot(pins, "subpatch_pins.png");
    for (const char* label : {"in", "out", "gain"}) {
        auto* pin = dynamic_cast<CSubpatchPinView*>(BlockOf(*inner, label));
        ASSERT_NE(pin, nullptr) << label;
        ExpectPinBox(pins, *pin);
    }
    // The block outside took the new pin; the holding canvas shows it.
    canvas.DeselectAll();
    canvas.ScrollTo({0, 0});
    SaveScreenshot(GrabCanvas(rootWindow->widget), "subpatch_block.png");

    // Export from the subpatch view's command.
    const std::string exported = s_folder->folder / "exported_subpatch.qevx";
    fs::remove(exported);
    answers.push_back(exported);
    inner->OnCommand(kCmdViewExportSubpatch);
    ASSERT_TRUE(fs::exists(exported)) << view.text;

    // Another patch: a new subpatch block imports the file.
    CPatchDocument* other = manager.NewDocument();
    WindowFrames::Window* otherWindow = frames.Of(other);
    ASSERT_NE(otherWindow, nullptr);
    auto* sub = dynamic_cast<CSubpatchBlockView*>(AddNamedBlock(otherWindow->canvas, "kernel", "subpatch", "sub", {160, 120}));
    ASSERT_NE(sub, nullptr) << view.text;
    answers.push_back(exported);
    // As the block's context menu runs it.
    sub->ExecuteCommand(kCmdImportSubpatch, sub->GetPos(), kHitBody, -1);
    ASSERT_TRUE(sub->GetInnerPatch()->HasBlock("gain")) << view.text;
    EXPECT_TRUE(sub->GetInnerPatch()->HasBlock("repeats"));
    otherWindow->canvas.DeselectAll();
    otherWindow->canvas.ScrollTo({0, 0});
    const QImage imported = GrabCanvas(otherWindow->widget);
    SaveScreenshot(imported, "subpatch_imported.png");
    const std::string importedText = LayoutText(otherWindow->canvas);
    const std::string saved = s_folder->folder / "imported_subpatch.qevx";
    ASSERT_TRUE(other->Save(saved)) << view.text;
    manager.CloseAllDocuments();

    // Reopened: the same canvas, the same inner patch in its window.
    CPatchDocument* reopened = manager.OpenDocumentFile(saved);
    ASSERT_NE(reopened, nullptr) << view.text;
    WindowFrames::Window* again = frames.Of(reopened);
    again->canvas.ScrollTo({0, 0});
    EXPECT_EQ(LayoutText(again->canvas), importedText);
    EXPECT_EQ(GrabCanvas(again->widget), imported);
    CSubpatchBlockView* subAgain = SubpatchOf(again->canvas, "sub");
    ASSERT_NE(subAgain, nullptr);
    CPatchView* innerAgain = subAgain->OpenSubpatchView();
    ASSERT_NE(innerAgain, nullptr);
    WindowFrames::Window* innerAgainWindow = frames.Of(&innerAgain->GetDocument());
    innerAgain->ScrollTo({0, 0});
    const QImage pinsAgain = GrabCanvas(innerAgainWindow->widget);
    SaveScreenshot(pinsAgain, "subpatch_pins_reopened.png");
    // The export kept the inner canvas's layout: it is drawn as it was.
    EXPECT_EQ(pinsAgain, pins);
    for (const char* label : {"in", "out", "gain"}) {
        auto* pin = dynamic_cast<CSubpatchPinView*>(BlockOf(*innerAgain, label));
        ASSERT_NE(pin, nullptr) << label;
        ExpectPinBox(pinsAgain, *pin);
    }
}

}  // namespace
}  // namespace qev::editor

namespace qev::editor {
namespace {

TEST_F(SubpatchWidgetTest, ARunDocksTheDisplaysOfAnOpenSubpatchViewAndTheStopClosesThem)
{
    std::string error;
    frames.backend = hosted.Load(QEV_QT_BACKEND, error);
    ASSERT_NE(frames.backend, nullptr) << error;
    CPatchDocument* root = manager.OpenDocumentFile(demo);
    ASSERT_NE(root, nullptr) << view.text;
    CPatchView& canvas = frames.Of(root)->canvas;
    CSubpatchBlockView* offset = SubpatchOf(canvas, "offset");
    CPatchView* inner = offset->OpenSubpatchView();
    ASSERT_NE(inner, nullptr);
    auto* display = inner->AddBlock("window_fixture", "solid_display", "display", {160, 160});
    ASSERT_NE(display, nullptr) << view.text;
    Qev::counted_ref<Qev::IDatatype> docked(kernel.GetServices()->CreateDatatype("kernel", "bool"));
    dynamic_cast<Qev::IBool&>(*docked.get()).SetValue(true);
    inner->GetPatch()->SetBlockParameterValue(display->KernelBlock(), "kernel::window_docked", docked.get());

    root->OnSystemStart();
    ASSERT_TRUE(root->IsRunning()) << view.text;
    // The holding view's displays brought the subpatch view's with them.
    Qev::block_display_manager* displays = inner->GetBlockDisplayManager();
    ASSERT_NE(displays, nullptr);
    ASSERT_EQ(displays->GetWindows().size(), 1u);
    EXPECT_TRUE(displays->GetWindows().front()->IsDocked());
    EXPECT_TRUE(display->HasDisplay());
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    SaveScreenshot(frames.Of(&inner->GetDocument())->widget.grab().toImage(), "subpatch_running.png");

    root->OnSystemStop();
    EXPECT_EQ(inner->GetBlockDisplayManager(), nullptr);
    EXPECT_FALSE(display->HasDisplay());
    EXPECT_EQ(view.text.find("ERR> "), std::string::npos) << view.text;
}

}  // namespace
}  // namespace qev::editor
