// The patch view in its window on the real kernel: a patch of kernel blocks
// and a display block drawn at three zooms, drawn the same after a save and a
// reopen, and run with the display docked on the canvas through the hosted
// window backend; editing scripts driven with the mouse and the keys, undone
// and redone. With QEV_SCREENSHOT_DIR set the pictures are written there.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QImage>
#include <QWidget>

#include <string>
#include <tuple>
#include <vector>

#include "common/windows/window_backend.h"
#include "hosts/controls/testing/qt_testing.h"
#include "hosts/controls/testing/screenshots.h"
#include "hosts/editor/views/qt_patch_clipboard.h"
#include "hosts/editor/views/testing_view_points.h"
#include "hosts/editor/views/testing_views.h"
#include "hosts/editor/canvas/draw_command.h"
#include "hosts/editor/views/block_view.h"
#include "hosts/editor/views/label_view.h"
#include "hosts/editor/views/patch_pin_view.h"
#include "hosts/editor/views/patch_view.h"
#include "hosts/editor/views/unplaced_layout.h"
#include "hosts/controls/proptree/prop_tree_rows_qt.h"
#include "hosts/editor/widgets/draw_prop_tree.h"
#include "hosts/editor/widgets/draw_view_widget.h"
#include "qev/IBlockOperations.h"
#include "qev/IScalarDatatypes.h"

namespace qev::editor {
namespace patch_view_widget_test {

using namespace testing;
using tqc::testing::ClickAt;
using tqc::testing::MoveTo;
using tqc::testing::SaveScreenshot;

// The toolkit's clipboard as the patch view uses it (the system's text/plain).

// The canvas as the window shows it.
QImage Grab(CTQDrawViewWidget& widget)
{
    QApplication::processEvents();
    return widget.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class PatchViewWidgetTest : public DocumentKernelTest {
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
        path = s_folder->folder / "canvas.qevx";
        Qev::counted_ref<Qev::IPatch> patch(kernel.GetKernel()->CreatePatch());
        Qev::IBlock* generator = Add(*patch.get(), "kernel", "double_generator", "generator", {20, 30});
        Qev::IBlock* scale = Add(*patch.get(), "kernel", "scalar_arith_op_double", "scale", {130, 40});
        Qev::IBlock* delay = Add(*patch.get(), "kernel", "delay", "delay", {250, 30});
        Qev::IBlock* repeats = Add(*patch.get(), "base", "remove_duplicates", "repeats", {340, 110});
        Qev::IBlock* display = Add(*patch.get(), "window_fixture", "solid_display", "display", {40, 130});
        dynamic_cast<Qev::IPropertyContainer*>(display)->SetPropertyValueFromText("gui-mdi", "Appearance.Size",
                                                                                  "160;120");
        patch->Link(Signature(delay).GetOutputs()->GetItem("output")->GetPin(),
                    Signature(repeats).GetInputs()->GetAt(0)->GetPin());
        patch->Link(Signature(generator).GetOutputs()->GetItem("output")->GetPin(),
                    Signature(scale).GetInputs()->GetItem("input")->GetPin());
        patch->Link(Signature(scale).GetOutputs()->GetItem("output")->GetPin(),
                    Signature(delay).GetInputs()->GetItem("input")->GetPin());
        Qev::counted_ref<Qev::IDatatype> docked(kernel.GetServices()->CreateDatatype("kernel", "bool"));
        dynamic_cast<Qev::IBool&>(*docked.get()).SetValue(true);
        patch->SetBlockParameterValue(display, "kernel::window_docked", docked.get());
        auto* delayState = dynamic_cast<Qev::IPropertyContainer*>(delay);
        delayState->SetPropertyValueFromText("gui-mdi", "Appearance.Orientation", "2");
        patch->SavePatch(path.c_str(), "", "");
    }
    Qev::IBlock* Add(Qev::IPatch& patch, const char* catalog, const char* classId, const char* label, CTQPointReal at)
    {
        Qev::counted_ref<Qev::IBlock> block(kernel.GetServices()->CreateBlock(catalog, classId));
        dynamic_cast<Qev::IBlockOperations&>(*block.get()).InitInstance(nullptr, nullptr, nullptr);
        patch.AddBlock(block.get(), label);
        auto* state = dynamic_cast<Qev::IPropertyContainer*>(block.get());
        state->AddPropertySet("gui-mdi");
        state->SetPropertyValueFromText("gui-mdi", "Appearance.Pos",
                                        (std::to_string(int(at.x)) + ";" + std::to_string(int(at.y))).c_str());
        return block.get();
    }

    // A document of the file shown in a window of its own.
    struct Shown {
        // With the editor's settings given, the canvas takes their grid.
        Shown(PatchViewWidgetTest& test, const std::string& file, const EditorSettings* settings = nullptr)
            : document(test.services), canvas(document, test.kernel, test.console)
        {
            if (settings != nullptr)
                canvas.SetSettings(settings);
            widget.resize(480, 320);
            widget.SetView(&canvas);
            widget.show();
            // The mouse reaches a window on the screen only.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
            canvas.SetDisplayHost({test.backend, widget.viewport()});
            opened = document.Open(file);
            if (opened)
                canvas.OnInitialUpdate();
            canvas.ShowGrid(false);
        }
        ~Shown() { widget.SetView(nullptr); }
        CBlockView* Block(const char* label)
        {
            return dynamic_cast<CBlockView*>(canvas.FindObjectView(document.GetPatch()->GetBlock(label)));
        }
        CTQDrawViewWidget widget;
        CPatchDocument document;
        CPatchView canvas;
        bool opened = false;
    };

    void LoadBackend()
    {
        std::string error;
        backend = m_backend.Load(QEV_QT_BACKEND, error);
        ASSERT_NE(backend, nullptr) << error;
    }
    void TearDown() override
    {
        m_backend.Reset();
        kernel.Shutdown();
    }

    // A link drawn with the mouse from the delay's output to the middle of the pin's first strip.
    static void LinkDelayToPin(Shown& shown, CPatchPinView* pin);

    tqc::windows::IWindowBackend* backend = nullptr;
    HostedBackend m_backend;
};

// The colour of a canvas pixel as 0xRRGGBB.
unsigned Pixel(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

TEST_F(PatchViewWidgetTest, TheCanvasIsDrawnAtThreeZoomsAndTheSameAfterASaveAndAReopen)
{
    QImage before;
    {
        Shown shown(*this, path);
        ASSERT_TRUE(shown.opened) << view.text;
        CBlockView* scale = shown.Block("scale");
        ASSERT_NE(scale, nullptr);
        for (double zoom : {0.5, 1.0, 2.0}) {
            shown.canvas.SetZoomFactor(zoom);
            shown.canvas.ScrollTo({0, 0});
            const QImage image = Grab(shown.widget);
            SaveScreenshot(image, "patch_view_zoom_" + std::to_string(int(zoom * 100)) + ".png");
            // The block's outline is black, its body white, at every zoom.
            const CTQRectReal body = scale->GetBodyRect();
            const int x = int(std::lround((body.left + body.right) / 2 * zoom));
            EXPECT_EQ(Pixel(image, x, int(std::lround(body.top * zoom))), 0x000000u) << zoom;
            EXPECT_EQ(Pixel(image, x, int(std::lround(body.top * zoom)) + 2), 0xFFFFFFu) << zoom;
        }
        shown.canvas.SetZoomFactor(1.0);
        shown.canvas.ScrollTo({0, 0});
        // A selected block is outlined in red.
        shown.canvas.Select(scale);
        const QImage selected = Grab(shown.widget);
        SaveScreenshot(selected, "patch_view_selected.png");
        EXPECT_EQ(Pixel(selected, int((scale->GetBodyRect().left + scale->GetBodyRect().right) / 2),
                        int(scale->GetBodyRect().top)),
                  0xFF0000u);
        shown.canvas.DeselectAll();
        before = Grab(shown.widget);
        ASSERT_TRUE(shown.document.Save(path)) << view.text;
    }
    Shown again(*this, path);
    ASSERT_TRUE(again.opened) << view.text;
    const QImage after = Grab(again.widget);
    SaveScreenshot(after, "patch_view_reopened.png");
    EXPECT_EQ(after, before);
}

TEST_F(PatchViewWidgetTest, ARunDocksTheDisplayOnTheCanvasAndTheStopClosesIt)
{
    LoadBackend();
    ASSERT_NE(backend, nullptr);
    Shown shown(*this, path);
    ASSERT_TRUE(shown.opened) << view.text;
    CBlockView* display = shown.Block("display");
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(display->IsResizable());
    EXPECT_NE(display->GetDisplayLayout(), nullptr);

    shown.document.OnSystemStart();
    ASSERT_TRUE(shown.document.IsRunning()) << view.text;
    Qev::block_display_manager* displays = shown.canvas.GetBlockDisplayManager();
    ASSERT_NE(displays, nullptr);
    ASSERT_EQ(displays->GetWindows().size(), 1u);
    const auto& window = displays->GetWindows().front();
    EXPECT_TRUE(window->IsDocked());
    EXPECT_TRUE(display->HasDisplay());
    // Docked in the canvas's window, on the block's owner-drawn area.
    const CTQRect area = display->GetOwnerDrawnRect();
    EXPECT_EQ(window->GetDockedRect(), (tqc::windows::RectI{area.left, area.top, area.right, area.bottom}));
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    QImage running = shown.widget.grab().toImage();
    SaveScreenshot(running, "patch_view_running.png");
    // The docked window moves with the canvas.
    shown.canvas.SetZoomFactor(2.0);
    shown.canvas.ScrollTo({0, 0});
    const CTQRect zoomed = display->GetOwnerDrawnRect();
    EXPECT_EQ(window->GetDockedRect(), (tqc::windows::RectI{zoomed.left, zoomed.top, zoomed.right, zoomed.bottom}));
    EXPECT_EQ(window->GetHostZoom(), 2.0);

    shown.document.OnSystemStop();
    EXPECT_FALSE(shown.document.IsRunning());
    EXPECT_EQ(shown.canvas.GetBlockDisplayManager(), nullptr);
    EXPECT_FALSE(display->HasDisplay());
    EXPECT_EQ(view.text.find("ERR> "), std::string::npos) << view.text;
}

TEST_F(PatchViewWidgetTest, ClosingTheViewWhileALinkIsBeingDrawnDropsTheUnfinishedLink)
{
    int links = 0;
    {
        Shown shown(*this, path);
        ASSERT_TRUE(shown.opened) << view.text;
        links = shown.canvas.GetPatch()->GetLinks()->GetCount();
        // A fixed-size block: the generator's slider view is resizable, its handle over its one output.
        CBlockView* generator = shown.Block("scale");
        CTQLinkPin* output =
            generator->FindLinkPin(Signature(generator->GetBlock()).GetOutputs()->GetItem("output")->GetPin());
        QWidget* viewport = shown.widget.viewport();
        MoveTo(viewport, ClientPoint(shown.canvas, output));
        ClickAt(viewport, ClientPoint(shown.canvas, output));
        ASSERT_TRUE(shown.canvas.IsTrackingLink());
        MoveTo(viewport, ClientPoint(shown.canvas, output) + QPoint(60, 90));
        shown.canvas.Close();
        EXPECT_FALSE(shown.canvas.IsTracking());
    }
    CPatchDocument document(services);
    ASSERT_TRUE(document.Open(path));
    EXPECT_EQ(document.GetPatch()->GetLinks()->GetCount(), links);
}

void PatchViewWidgetTest::LinkDelayToPin(Shown& shown, CPatchPinView* pin)
{
    CPatchView& canvas = shown.canvas;
    CBlockView* delay = shown.Block("delay");
    CTQLinkPin* output = delay->FindLinkPin(Signature(delay->GetBlock()).GetOutputs()->GetItem("output")->GetPin());
    ASSERT_NE(output, nullptr);
    QWidget* viewport = shown.widget.viewport();
    const QPoint end = ClientCentre(canvas, pin->GetLinkPin(0)->GetRect());
    for (const QPoint point : {ClientPoint(canvas, output), end}) {
        MoveTo(viewport, point);
        ClickAt(viewport, point);
    }
}

// The patch text with the canvas layout stored first, scrolled to the origin,
// as the kernel tests compare it.
std::string LayoutText(CPatchView& canvas)
{
    canvas.ScrollTo({0, 0});
    return ComparableText(canvas);
}

// The parameter item of the block in the property control, edited as the user
// does: a click on its value, the new text typed, Return.
void EditParameter(CTQDrawPropTree& control, CBlockView* block, const char* parameter, const char* text)
{
    CTQProperty* item = block->Parameters().FindItem(parameter);
    ASSERT_NE(item, nullptr) << parameter;
    tqc::CTQPropTreeItem* row = control.GetItemFromProperty(item);
    ASSERT_NE(row, nullptr) << parameter;
    QWidget* list = control.GetListWindow();
    const CTQRect& cell = row->GetValueRect();
    const QPoint at(cell.left + 20, (cell.top + cell.bottom) / 2);
    ASSERT_LT(at.y(), list->height()) << "the row is below the control's list";
    MoveTo(list, at);
    ClickAt(list, at);
    QWidget* editor = tqc::GetRowEditor(row);
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
}

// Undo, as the Edit menu gives it, until nothing is left to undo: the steps made.
int UndoAll(CPatchView& canvas)
{
    int steps = 0;
    for (; canvas.GetHistory().CanUndo(); ++steps) {
        canvas.OnCommand(kCmdEditUndo);
        QApplication::processEvents();
    }
    return steps;
}

void RedoAll(CPatchView& canvas)
{
    while (canvas.GetHistory().CanRedo()) {
        canvas.OnCommand(kCmdEditRedo);
        QApplication::processEvents();
    }
}

// The views of a kind on the canvas.
template <class View>
int CountOf(CPatchView& canvas)
{
    int count = 0;
    for (CTQDrawObject* object : canvas.GetObjects())
        count += dynamic_cast<View*>(object) != nullptr ? 1 : 0;
    return count;
}

// The links of the canvas, in its order.
std::vector<CLinkView*> LinksOf(CPatchView& canvas)
{
    std::vector<CLinkView*> links;
    for (CTQDrawObject* object : canvas.GetObjects())
        if (auto* link = dynamic_cast<CLinkView*>(object))
            links.push_back(link);
    return links;
}

// A link the patch refuses (an int output onto an image input) ends where it is dropped, dragged or clicked: no link, no rubber
// line left on the pointer, and the status bar names both pins' datatypes.
// An input that has its link already says so.
TEST_F(PatchViewWidgetTest, ALinkThePatchRefusesEndsTheDrawingAndTheStatusBarSaysWhy)
{
    const std::string refusing = s_folder->folder / "refusing.qevx";
    {
        Qev::counted_ref<Qev::IPatch> patch(kernel.GetKernel()->CreatePatch());
        Qev::IBlock* generator = Add(*patch.get(), "kernel", "double_generator", "generator", {20, 30});
        Qev::IBlock* scale = Add(*patch.get(), "kernel", "scalar_arith_op_double", "scale", {160, 30});
        Add(*patch.get(), "kernel", "scalar_arith_op_double", "delay", {160, 150});
        Add(*patch.get(), "base", "Bayer2RBG", "display", {300, 30});
        Add(*patch.get(), "base", "CAccumulator", "counter", {20, 150});
        patch->Link(Signature(generator).GetOutputs()->GetItem("output")->GetPin(),
                    Signature(scale).GetInputs()->GetItem("input")->GetPin());
        patch->SavePatch(refusing.c_str(), "", "");
    }
    Shown shown(*this, refusing);
    ASSERT_TRUE(shown.opened) << view.text;
    RecordingFrame frame;
    shown.canvas.SetFrame(&frame);
    Qev::IPatch& patch = *shown.canvas.GetPatch();
    const int links = patch.GetLinks()->GetCount();
    CBlockView* display = shown.Block("display");
    CBlockView* delay = shown.Block("delay");
    CBlockView* scale = shown.Block("scale");
    CBlockView* counter = shown.Block("counter");
    CTQLinkPin* output = counter->FindLinkPin(Signature(counter->GetBlock()).GetOutputs()->GetItem("output")->GetPin());
    CTQLinkPin* other = delay->FindLinkPin(Signature(delay->GetBlock()).GetOutputs()->GetItem("output")->GetPin());
    CTQLinkPin* bang = display->FindLinkPin(Signature(display->GetBlock()).GetInputs()->GetItem("INPUT_MATRIX")->GetPin());
    CTQLinkPin* fed = scale->FindLinkPin(Signature(scale->GetBlock()).GetInputs()->GetItem("input")->GetPin());
    ASSERT_NE(output, nullptr);
    ASSERT_NE(bang, nullptr);
    ASSERT_NE(fed, nullptr);
    QWidget* viewport = shown.widget.viewport();
    const std::string refused =
        "No link from \"Output\" (Int datatype (Kernel Catalog)) to \"Image\" (Image): the patch does not link "
        "these datatypes";
    struct Case {
        const char* name;
        CTQLinkPin* source;
        CTQLinkPin* target;
        bool dragged;
        std::string status;
    };
    const Case cases[] = {
        {"dragged onto the image input", output, bang, true, refused},
        {"clicked onto the image input", output, bang, false, refused},
        {"dragged onto an input fed already", other, fed, true,
         "No link to \"Input\" (Generic datatype) from \"Output\" (Generic datatype): the input already has a "
         "link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.status.clear();
        const QPoint from = ClientPoint(shown.canvas, c.source);
        const QPoint to = ClientPoint(shown.canvas, c.target);
        MoveTo(viewport, from);
        if (c.dragged) {
            tqc::testing::PressAt(viewport, from);
            ASSERT_TRUE(shown.canvas.IsTrackingLink());
            MoveTo(viewport, (from + to) / 2);
            MoveTo(viewport, to);
            tqc::testing::ReleaseAt(viewport, to);
        } else {
            ClickAt(viewport, from);
            ASSERT_TRUE(shown.canvas.IsTrackingLink());
            MoveTo(viewport, (from + to) / 2);
            MoveTo(viewport, to);
            ClickAt(viewport, to);
        }
        EXPECT_FALSE(shown.canvas.IsTrackingLink());
        EXPECT_FALSE(shown.canvas.IsTracking());
        EXPECT_EQ(patch.GetLinks()->GetCount(), links);
        EXPECT_EQ(frame.status, c.status);
        EXPECT_EQ(CountOf<CLinkView>(shown.canvas), links);
    }
    shown.canvas.SetFrame(nullptr);
}

// A patch written by hand, as the examples' README teaches: eight blocks
// and four links, no position and none of the editor's own values. The
// blocks come on the grid clear of each other, the linked ones in columns by
// the longest chain of links from a source, the others below in rows in the
// order written; no link passes under a block (its own two included), and
// the console says nothing of the values left out.
TEST_F(PatchViewWidgetTest, AHandWrittenPatchWithoutPositionsOpensLaidOutOnTheGridWithoutAWarning)
{
    const std::string written = s_folder->folder / "by_hand.qevx";
    const char* const blocks[][3] = {
        {"kernel", "double_generator", "generator"}, {"kernel", "scalar_arith_op_double", "times_four"},
        {"kernel", "delay", "later"},                {"base", "CAccumulator", "count"},
        {"base", "Bayer2RBG", "colours"},            {"kernel", "double_generator", "second"},
        {"kernel", "scalar_arith_op_double", "sum"}, {"kernel", "delay", "afterwards"},
    };
    // Source and target blocks (1-based) of the links, output to input: a
    // chain of four, and a link from a second source to a sink, across the
    // chain's middle columns.
    const int linked[][2] = {{1, 2}, {2, 7}, {7, 3}, {6, 8}};
    {
        std::ofstream out(written);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MainPatch version=\"6\">\n  <Patch>\n    <Blocks>\n";
        int id = 0;
        for (const auto& b : blocks)
            out << "      <Block id=\"" << ++id << "\" catalog=\"" << b[0] << "\" class-id=\"" << b[1]
                << "\" label=\"" << b[2] << "\"/>\n";
        out << "    </Blocks>\n    <Links>\n";
        for (const auto& l : linked)
            out << "      <Link><Pin type=\"source\" block=\"" << l[0] << "\" id=\"output\"/>"
                << "<Pin type=\"target\" block=\"" << l[1] << "\" id=\"input\" target_type=\"input\"/></Link>\n";
        out << "    </Links>\n  </Patch>\n</MainPatch>\n";
    }
    const std::size_t before = view.lines.size();
    Shown shown(*this, written);
    ASSERT_TRUE(shown.opened) << view.text;
    std::string said;
    for (std::size_t i = before; i < view.lines.size(); ++i)
        if (view.lines[i].level >= kWarning)
            said += view.lines[i].text;
    EXPECT_EQ(said, "");
    EXPECT_EQ(shown.canvas.GetPatch()->GetLinks()->GetCount(), 4);
    EXPECT_EQ(CountOf<CLinkView>(shown.canvas), 4);
    const CTQPointReal grid = shown.canvas.GetGridStep();
    std::vector<CTQRectReal> places;
    for (const auto& b : blocks) {
        CBlockView* block = shown.Block(b[2]);
        ASSERT_NE(block, nullptr) << b[2];
        const CTQRectReal rect = block->GetRect();
        SCOPED_TRACE(b[2]);
        EXPECT_DOUBLE_EQ(std::fmod(rect.left, grid.x), 0.0);
        EXPECT_DOUBLE_EQ(std::fmod(rect.top, grid.y), 0.0);
        EXPECT_GE(rect.left, 0.0);
        EXPECT_GE(rect.top, 0.0);
        for (const CTQRectReal& other : places)
            EXPECT_FALSE(rect.left < other.right && other.left < rect.right && rect.top < other.bottom &&
                         other.top < rect.bottom)
                << "over a block placed before it";
        places.push_back(rect);
    }
    // Sources left, sinks right; the blocks without links below, in the order written.
    const auto at = [&](int block) { return places[static_cast<std::size_t>(block - 1)]; };
    EXPECT_EQ(at(1).left, at(6).left);
    EXPECT_LT(at(1).top, at(6).top);
    EXPECT_LT(at(1).right, at(2).left);
    EXPECT_LT(at(2).right, at(7).left);
    EXPECT_LT(at(7).right, at(3).left);
    // A column by the longest chain of links from a source: the second
    // source's sink one column right of it.
    EXPECT_EQ(at(2).left, at(8).left);
    double linkedBottom = 0;
    for (int block : {1, 2, 3, 6, 7, 8})
        linkedBottom = std::max(linkedBottom, at(block).bottom);
    for (int block : {4, 5})
        EXPECT_GT(at(block).top, linkedBottom) << blocks[block - 1][2];
    EXPECT_EQ(at(4).top, at(5).top);
    EXPECT_LT(at(4).right, at(5).left);
    // Every link from left to right, under no block but its own two ends.
    std::size_t under = 0;
    for (CTQDrawObject* object : shown.canvas.GetObjects()) {
        auto* link = dynamic_cast<CLinkView*>(object);
        if (link == nullptr)
            continue;
        const std::vector<CTQPointReal>& points = link->GetPoints();
        ASSERT_GE(points.size(), 2u);
        EXPECT_LT(points.front().x, points.back().x);
        for (std::size_t k = 0; k + 1 < points.size(); ++k)
            for (const auto& b : blocks) {
                CBlockView* block = shown.Block(b[2]);
                if (SegmentCrosses(points[k], points[k + 1], block->GetBodyRect())) {
                    ++under;
                    ADD_FAILURE() << "a link passes under " << b[2];
                }
            }
    }
    EXPECT_EQ(under, 0u);
    shown.canvas.ScrollTo({0, 0});
    SaveScreenshot(Grab(shown.widget), "hand_written_patch.png");
}

// A patch written by hand: blocks (catalog, class, label) and links (source
// block, output, target block, input; blocks 1-based), without positions.
// Blocks given an orientation keep it, still without a position.
std::string WriteByHand(const std::string& path, const std::vector<std::array<std::string, 3>>& blocks,
                        const std::vector<std::tuple<int, std::string, int, std::string>>& links,
                        const std::vector<int>& orientations = {})
{
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MainPatch version=\"6\">\n  <Patch>\n    <Blocks>\n";
    int id = 0;
    for (const auto& b : blocks) {
        out << "      <Block id=\"" << ++id << "\" catalog=\"" << b[0] << "\" class-id=\"" << b[1] << "\" label=\"" << b[2]
            << "\"";
        if (static_cast<std::size_t>(id) <= orientations.size())
            out << "><Properties><PropertySet name=\"gui-mdi\"><Property name=\"Appearance.Orientation\">"
                << orientations[static_cast<std::size_t>(id - 1)] << "</Property></PropertySet></Properties></Block>\n";
        else
            out << "/>\n";
    }
    out << "    </Blocks>\n    <Links>\n";
    for (const auto& [from, output, to, input] : links)
        out << "      <Link><Pin type=\"source\" block=\"" << from << "\" id=\"" << output << "\"/>"
            << "<Pin type=\"target\" block=\"" << to << "\" id=\"" << input << "\" target_type=\"input\"/></Link>\n";
    out << "    </Links>\n  </Patch>\n</MainPatch>\n";
    return path;
}

// The end of a link's line where it leaves its pin's rectangle, for an end
// within it (a pin that stands inside its block's edge): the part within
// is the pin's own.
CTQPointReal OutOfPin(CTQPointReal end, CTQPointReal next, const CTQRectReal& pin)
{
    if (end.x < pin.left || end.x > pin.right || end.y < pin.top || end.y > pin.bottom)
        return end;
    double t = 1;
    const double d[2] = {next.x - end.x, next.y - end.y};
    const double from[2] = {end.x, end.y};
    const double low[2] = {pin.left, pin.top}, high[2] = {pin.right, pin.bottom};
    for (int axis = 0; axis < 2; ++axis)
        if (d[axis] != 0)
            t = std::min(t, ((d[axis] > 0 ? high[axis] : low[axis]) - from[axis]) / d[axis]);
    return {end.x + t * d[0], end.y + t * d[1]};
}

// The links of the canvas that pass through a block's body, the link's own
// two blocks included, each named; the part of a line within its end's pin is
// the pin's.
std::size_t LinksUnderBlocks(CPatchView& canvas)
{
    std::size_t under = 0;
    for (CTQDrawObject* object : canvas.GetObjects()) {
        auto* link = dynamic_cast<CLinkView*>(object);
        if (link == nullptr)
            continue;
        std::vector<CTQPointReal> points = link->GetPoints();
        if (points.size() >= 2) {
            points.front() = OutOfPin(points.front(), points[1], link->GetSourcePin()->GetRect());
            points.back() = OutOfPin(points.back(), points[points.size() - 2], link->GetTargetPin()->GetRect());
        }
        for (std::size_t k = 0; k + 1 < points.size(); ++k)
            for (CTQDrawObject* other : canvas.GetObjects())
                if (auto* block = dynamic_cast<CBlockView*>(other);
                    block != nullptr && SegmentCrosses(points[k], points[k + 1], block->GetBodyRect())) {
                    ++under;
                    ADD_FAILURE() << "a link passes under " << block->GetLabel();
                }
    }
    return under;
}

// A double generator linked to four delays, and an int generator to ten,
// written by hand: the delays open one below the other beside their
// generator, within one screen (the four) or the height of the ten stacked,
// every link clear of the blocks.
TEST_F(PatchViewWidgetTest, AFanOfDelaysWrittenByHandOpensWithinOneScreen)
{
    for (const auto& [generator, delays] : {std::pair{"double_generator", 4}, std::pair{"int_generator", 10}}) {
        SCOPED_TRACE(generator);
        std::vector<std::array<std::string, 3>> blocks{{"kernel", generator, "source"}};
        std::vector<std::tuple<int, std::string, int, std::string>> links;
        for (int i = 0; i < delays; ++i) {
            blocks.push_back({"kernel", "delay", "delay" + std::to_string(i + 1)});
            links.emplace_back(1, "output", i + 2, "input");
        }
        const std::size_t before = view.lines.size();
        Shown shown(*this, WriteByHand(s_folder->folder / (std::string(generator) + "_fan.qevx"), blocks, links));
        ASSERT_TRUE(shown.opened) << view.text;
        for (std::size_t i = before; i < view.lines.size(); ++i)
            EXPECT_LT(view.lines[i].level, kWarning) << view.lines[i].text;
        EXPECT_EQ(CountOf<CLinkView>(shown.canvas), delays);
        double bottom = 0, right = 0, height = 0;
        for (int i = 0; i < delays; ++i) {
            const CTQRectReal rect = shown.Block(("delay" + std::to_string(i + 1)).c_str())->GetBodyRect();
            bottom = std::max(bottom, rect.bottom);
            right = std::max(right, rect.right);
            height += rect.bottom - rect.top + 2 * kUnplacedGap;
            EXPECT_GT(rect.left, shown.Block("source")->GetBodyRect().right);
        }
        EXPECT_LE(bottom, height + kUnplacedGap);
        if (delays == 4) {
            EXPECT_LE(bottom, 600);
            EXPECT_LE(right, 800);
        }
        EXPECT_EQ(LinksUnderBlocks(shown.canvas), 0u);
        shown.widget.resize(480, static_cast<int>(bottom) + 40);
        shown.canvas.ScrollTo({0, 0});
        SaveScreenshot(Grab(shown.widget), std::string(generator) + "_fan.png");
    }
}

// The loop of the issue list, written by hand: generator -> sum -> delay ->
// scalar -> the sum's second input, and a second delay linked to itself. The
// feedback link is the one drawn back: out of the scalar to its right, down
// below every block, back left of the sum and into it; the self-link goes
// round its own block. No link passes under a block.
TEST_F(PatchViewWidgetTest, ALoopWrittenByHandIsDrawnWithItsFeedbackLinkRoundTheBlocks)
{
    const std::string written = WriteByHand(
        s_folder->folder / "loop.qevx",
        {{"kernel", "double_generator", "generator"},
         {"kernel", "arith_op", "sum"},
         {"kernel", "delay", "delay"},
         {"kernel", "scalar_arith_op_double", "scalar"},
         {"kernel", "delay", "echo"}},
        {{1, "output", 2, "input_1"}, {2, "output", 3, "input"}, {3, "output", 4, "input"}, {4, "output", 2, "input_2"},
         {5, "output", 5, "input"}});
    const std::size_t before = view.lines.size();
    Shown shown(*this, written);
    ASSERT_TRUE(shown.opened) << view.text;
    for (std::size_t i = before; i < view.lines.size(); ++i)
        EXPECT_LT(view.lines[i].level, kWarning) << view.lines[i].text;
    ASSERT_EQ(CountOf<CLinkView>(shown.canvas), 5);
    const CTQRectReal sum = shown.Block("sum")->GetBodyRect(), delay = shown.Block("delay")->GetBodyRect();
    const CTQRectReal scalar = shown.Block("scalar")->GetBodyRect(), echo = shown.Block("echo")->GetBodyRect();
    EXPECT_LT(sum.right, delay.left);
    EXPECT_LT(delay.right, scalar.left);
    double bottom = 0;
    for (const char* label : {"generator", "sum", "delay", "scalar"})
        bottom = std::max(bottom, shown.Block(label)->GetBodyRect().bottom);
    for (CTQDrawObject* object : shown.canvas.GetObjects()) {
        auto* link = dynamic_cast<CLinkView*>(object);
        if (link == nullptr)
            continue;
        const std::vector<CTQPointReal>& points = link->GetPoints();
        const CTQDrawObject* from = link->GetSourcePin()->GetOwner();
        const CTQDrawObject* to = link->GetTargetPin()->GetOwner();
        double lowest = 0;
        for (const CTQPointReal& p : points)
            lowest = std::max(lowest, p.y);
        if (from == shown.Block("scalar") && to == shown.Block("sum")) {
            ASSERT_EQ(points.size(), 6u);
            EXPECT_GT(points[1].x, scalar.right);
            EXPECT_GT(lowest, bottom);
            EXPECT_LT(points[4].x, sum.left);
        } else if (from == shown.Block("echo")) {
            ASSERT_EQ(points.size(), 6u);
            EXPECT_GT(lowest, echo.bottom);
            EXPECT_GT(points[1].x, echo.right);
            EXPECT_LT(points[4].x, echo.left);
        } else {
            EXPECT_LT(points.front().x, points.back().x);
        }
    }
    EXPECT_EQ(LinksUnderBlocks(shown.canvas), 0u);
    shown.widget.resize(520, 260);
    shown.canvas.ScrollTo({0, 0});
    SaveScreenshot(Grab(shown.widget), "loop_patch.png");
}

// The side of a block's body its pin stands on, as the outward direction
// across that edge: the edge nearest the pin's rectangle's centre.
CTQPointReal OutwardOf(const CTQLinkPin& pin, const CTQRectReal& body)
{
    const CTQRectReal& r = pin.GetRect();
    const double x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    const double left = std::fabs(x - body.left), right = std::fabs(x - body.right);
    const double top = std::fabs(y - body.top), bottom = std::fabs(y - body.bottom);
    const double nearest = std::min({left, right, top, bottom});
    return nearest == left ? CTQPointReal{-1, 0} : nearest == right ? CTQPointReal{1, 0}
                           : nearest == top ? CTQPointReal{0, -1} : CTQPointReal{0, 1};
}

// The loop written by hand with its blocks turned, their pins on every side:
// each link leaves its source's pin and enters its target's across the side
// the pin stands on, none under a block.
TEST_F(PatchViewWidgetTest, ALoopOfTurnedBlocksIsLaidOutWithItsLinksLeavingAndEnteringTheirPinsSides)
{
    // On the canvas's own grid, and on the grid of the editor's settings (16 x 8).
    for (const auto& [orientations, snapped] :
         {std::pair{std::vector<int>{1, 3, 2, 4, 3}, false}, std::pair{std::vector<int>{3, 4, 3, 2, 4}, false},
          std::pair{std::vector<int>{2, 2, 4, 3, 1}, false}, std::pair{std::vector<int>{3, 4, 3, 2, 4}, true},
          std::pair{std::vector<int>{2, 3, 1, 4, 2}, true}}) {
        std::string name = snapped ? "turned_loop_settings" : "turned_loop";
        for (int o : orientations)
            name += "_" + std::to_string(o);
        SCOPED_TRACE(name);
        const std::string written = WriteByHand(
            s_folder->folder / (name + ".qevx"),
            {{"kernel", "double_generator", "generator"},
             {"kernel", "arith_op", "sum"},
             {"kernel", "delay", "delay"},
             {"kernel", "scalar_arith_op_double", "scalar"},
             {"kernel", "delay", "echo"}},
            {{1, "output", 2, "input_1"},
             {2, "output", 3, "input"},
             {3, "output", 4, "input"},
             {4, "output", 2, "input_2"},
             {5, "output", 5, "input"}},
            orientations);
        const std::size_t before = view.lines.size();
        settings.snapToGrid = 1;
        settings.gridWidth = 16;
        settings.gridHeight = 8;
        Shown shown(*this, written, snapped ? &settings : nullptr);
        if (snapped) {
            EXPECT_EQ(shown.canvas.GetGridStep().x, 16);
        }
        ASSERT_TRUE(shown.opened) << view.text;
        for (std::size_t i = before; i < view.lines.size(); ++i)
            EXPECT_LT(view.lines[i].level, kWarning) << view.lines[i].text;
        for (std::size_t i = 0; i < 5; ++i) {
            const char* label = std::array{"generator", "sum", "delay", "scalar", "echo"}[i];
            EXPECT_EQ(shown.Block(label)->GetOrientation(), orientations[i]) << label;
        }
        ASSERT_EQ(CountOf<CLinkView>(shown.canvas), 5);
        std::size_t misdirected = 0;
        for (CLinkView* link : LinksOf(shown.canvas)) {
            const std::vector<CTQPointReal>& points = link->GetPoints();
            ASSERT_GE(points.size(), 2u);
            const auto out = [&](const CTQLinkPin* pin, CTQPointReal at, CTQPointReal next) {
                const auto* block = dynamic_cast<const CBlockView*>(pin->GetOwner());
                const CTQPointReal n = OutwardOf(*pin, block->GetBodyRect());
                return (next.x - at.x) * n.x + (next.y - at.y) * n.y > 0;
            };
            if (!out(link->GetSourcePin(), points[0], points[1]) ||
                !out(link->GetTargetPin(), points.back(), points[points.size() - 2])) {
                ++misdirected;
                ADD_FAILURE() << dynamic_cast<const CBlockView*>(link->GetSourcePin()->GetOwner())->GetLabel() << " -> "
                              << dynamic_cast<const CBlockView*>(link->GetTargetPin()->GetOwner())->GetLabel();
            }
        }
        EXPECT_EQ(misdirected, 0u);
        EXPECT_EQ(LinksUnderBlocks(shown.canvas), 0u);
        shown.widget.resize(640, 400);
        shown.canvas.ScrollTo({0, 0});
        SaveScreenshot(Grab(shown.widget), name + ".png");
    }
}

// The editing script: two blocks added and linked with the mouse, a parameter
// edited in the property control, a label and a patch pin linked to a block,
// copies pasted, cut and pasted back; every step undone to the first text and
// redone to the last, and again after a run, back past its point.
TEST_F(PatchViewWidgetTest, AScriptAddsLinksCopiesCutsAndPastesThenUndoesEveryStepAndRedoesThemAll)
{
    LoadBackend();
    ASSERT_NE(backend, nullptr);
    Shown shown(*this, path);
    ASSERT_TRUE(shown.opened) << view.text;
    CQtPatchClipboard clipboard;
    shown.canvas.SetClipboard(&clipboard);
    shown.widget.resize(640, 480);
    CPatchView& canvas = shown.canvas;
    // The property control beside the canvas, in a window of its own.
    tqc::testing::TestWindow properties(QSize(320, 700));
    properties.move(680, 40);
    CTQDrawPropTree control;
    control.Create(QRect(0, 0, 320, 700), &properties, 1, 0x10000000);
    properties.ShowAndWait();
    canvas.SetPropertyCtrl(&control);
    const std::string first = LayoutText(canvas);
    const int links = canvas.GetPatch()->GetLinks()->GetCount();

    CBlockView* generator = canvas.AddBlock("kernel", "double_generator", "Kernel.Generators.Double", {250, 200});
    CBlockView* delay = canvas.AddBlock("kernel", "delay", "Kernel.Time.Delay", {360, 230});
    ASSERT_TRUE(generator && delay) << view.text;
    const std::string generatorLabel = generator->GetLabel();
    CTQLinkPin* output =
        generator->FindLinkPin(Signature(generator->GetBlock()).GetOutputs()->GetItem("output")->GetPin());
    CTQLinkPin* input = delay->FindLinkPin(Signature(delay->GetBlock()).GetInputs()->GetItem("input")->GetPin());
    ASSERT_TRUE(output && input);
    const auto client = [&](const CTQLinkPin* pin) { return ClientPoint(canvas, pin); };
    QWidget* viewport = shown.widget.viewport();
    MoveTo(viewport, client(output));
    ClickAt(viewport, client(output));
    ASSERT_TRUE(canvas.IsTrackingLink());
    MoveTo(viewport, client(input));
    ClickAt(viewport, client(input));
    ASSERT_EQ(output->LinkCount(), 1);
    ASSERT_EQ(input->LinkCount(), 1);
    EXPECT_EQ(canvas.GetPatch()->GetLinks()->GetCount(), links + 1);
    SaveScreenshot(Grab(shown.widget), "editing_added_and_linked.png");

    // The generator's value edited in its parameter item.
    canvas.SelectOnly(generator);
    canvas.RefreshProperties();
    ASSERT_TRUE(control.ShowsView(&canvas));
    const auto value = [&] {
        return dynamic_cast<Qev::IDouble&>(*Signature(generator->GetBlock()).GetParameter("value")->GetDatatype())
            .GetValue();
    };
    const double before = value();
    EditParameter(control, generator, "value", "7.25");
    EXPECT_EQ(value(), 7.25);
    // The undo list names the parameter as its row in the bar does, not by its id.
    const tqc::CTQPropTreeItem* valueRow = control.GetItemFromProperty(generator->Parameters().FindItem("value"));
    ASSERT_NE(valueRow, nullptr);
    EXPECT_EQ(std::string(canvas.GetHistory().GetNextUndo()->GetName().GetString()),
              std::string("Change Property: '") + valueRow->GetLabel().GetString() + "'");
    EXPECT_STRNE(valueRow->GetLabel().GetString(), "Settings.value");
    SaveScreenshot(properties.grab().toImage(), "editing_parameter_edited.png");

    // A label and a patch pin, the pin linked from the first delay with the mouse.
    CGuiObjectView* label = canvas.AddGuiObject(kGuiObjectLabel, {130, 270});
    ASSERT_NE(label, nullptr);
    CPatchPinView* pin = canvas.AddPatchPin({420, 60});
    ASSERT_NE(pin, nullptr);
    LinkDelayToPin(shown, pin);
    ASSERT_EQ(pin->GetLinkPin(0)->LinkCount(), 1);

    // Copy the two new blocks with their link, the label and the pin; paste
    // them twice, cut the second copy and paste it back.
    canvas.DeselectAll();
    for (CTQDrawObject* object : std::initializer_list<CTQDrawObject*>{generator, delay, output->GetLink(0), label, pin})
        canvas.Select(object);
    canvas.OnCommand(kCmdEditCopy);
    EXPECT_NE(QGuiApplication::clipboard()->text().indexOf("<MainPatch"), -1);
    canvas.OnCommand(kCmdEditPaste);
    ASSERT_EQ(canvas.GetSelection().size(), 5u) << view.text;
    canvas.OnCommand(kCmdEditPaste);
    ASSERT_EQ(canvas.GetSelection().size(), 5u) << view.text;
    canvas.OnCommand(kCmdEditCut);
    EXPECT_EQ(canvas.GetPatch()->GetLinks()->GetCount(), links + 3);
    canvas.OnCommand(kCmdEditPaste);
    ASSERT_EQ(canvas.GetSelection().size(), 5u) << view.text;
    EXPECT_EQ(canvas.GetPatch()->GetLinks()->GetCount(), links + 4);
    EXPECT_EQ(canvas.GetPatch()->GetPatchPins()->GetCount(), 3);
    EXPECT_EQ(canvas.GetPatch()->GetCustomObjects()->GetCount(), 3);
    SaveScreenshot(Grab(shown.widget), "editing_pasted.png");
    const std::string last = LayoutText(canvas);

    // two blocks, the link, the parameter, the label, the pin, its link, three pastes, the cut
    const int recorded = 11;
    EXPECT_EQ(UndoAll(canvas), recorded);
    EXPECT_EQ(LayoutText(canvas), first);
    SaveScreenshot(Grab(shown.widget), "editing_all_undone.png");
    RedoAll(canvas);
    EXPECT_EQ(LayoutText(canvas), last);
    canvas.DeselectAll();
    SaveScreenshot(Grab(shown.widget), "editing_all_redone.png");
    auto* again = dynamic_cast<CBlockView*>(canvas.FindObjectView(canvas.GetPatch()->GetBlock(generatorLabel.c_str())));
    ASSERT_NE(again, nullptr);
    generator = again;
    EXPECT_EQ(value(), 7.25);
    EXPECT_NE(before, 7.25);

    // A start and a stop, then back past the point of the run: the links, the
    // patch pins and the labels of the last state all come back, and every
    // earlier step still undoes.
    shown.document.OnSystemStart();
    ASSERT_TRUE(shown.document.IsRunning()) << view.text;
    EXPECT_STREQ(canvas.GetHistory().GetNextUndo()->GetName().GetString(), "Runtime Changes");
    QApplication::processEvents();
    shown.document.OnSystemStop();
    ASSERT_FALSE(shown.document.IsRunning());
    canvas.OnCommand(kCmdEditUndo);
    QApplication::processEvents();
    EXPECT_EQ(LayoutText(canvas), last);
    EXPECT_EQ(canvas.GetPatch()->GetLinks()->GetCount(), links + 4);
    EXPECT_EQ(CountOf<CLinkView>(canvas), links + 4);
    EXPECT_EQ(CountOf<CPatchPinView>(canvas), 3);
    EXPECT_EQ(CountOf<CLabelObjectView>(canvas), 3);
    SaveScreenshot(Grab(shown.widget), "editing_run_undone.png");
    EXPECT_EQ(UndoAll(canvas), recorded);
    EXPECT_EQ(LayoutText(canvas), first);
    RedoAll(canvas);
    canvas.DeselectAll();
    EXPECT_EQ(CountOf<CPatchPinView>(canvas), 3);
    EXPECT_EQ(CountOf<CLabelObjectView>(canvas), 3);
    EXPECT_EQ(canvas.GetPatch()->GetLinks()->GetCount(), links + 4);
    const std::string redone = LayoutText(canvas);

    // Text from another program that is no patch.
    QGuiApplication::clipboard()->setText("a line of some other program");
    view.text.clear();
    canvas.OnCommand(kCmdEditPaste);
    EXPECT_NE(view.text.find("Error pasting patch: "), std::string::npos) << view.text;
    EXPECT_EQ(LayoutText(canvas), redone);
    canvas.SetPropertyCtrl(nullptr);
}

// Labels and patch pins in each orientation, a pin linked to a block with the
// mouse; the canvas drawn the same after a save and a reopen.
TEST_F(PatchViewWidgetTest, LabelsAndPatchPinsAreDrawnInEachOrientationAndTheSameAfterAReopen)
{
    QImage before;
    {
        Shown shown(*this, path);
        ASSERT_TRUE(shown.opened) << view.text;
        shown.widget.resize(640, 480);
        CPatchView& canvas = shown.canvas;
        std::vector<CPatchPinView*> pins;
        for (int orientation = 1; orientation <= 4; ++orientation) {
            auto* label = dynamic_cast<CLabelObjectView*>(
                canvas.AddGuiObject(kGuiObjectLabel, {110.0 + 130 * (orientation - 1), 290}));
            ASSERT_NE(label, nullptr);
            label->SetSize(orientation % 2 == 1 ? 120 : 40, orientation % 2 == 1 ? 40 : 110);
            label->FindProperty("Appearance.Text")->SetValue(CTQValue(("Label " + std::to_string(orientation)).c_str()),
                                                            nullptr);
            label->FindProperty("Appearance.BorderSize")->SetValue(CTQValue(1L), nullptr);
            label->OrientationProperty().SetValue(CTQValue(static_cast<long>(orientation)), nullptr);
            CPatchPinView* pin = canvas.AddPatchPin({80.0 + 130 * (orientation - 1), 410});
            ASSERT_NE(pin, nullptr);
            pin->NameProperty().SetValue(CTQValue(("pin " + std::to_string(orientation)).c_str()), nullptr);
            pin->OrientationProperty().SetValue(CTQValue(static_cast<long>(orientation)), nullptr);
            pin->SetSize(orientation % 2 == 1 ? 36 : 70, orientation % 2 == 1 ? 70 : 36);
            pins.push_back(pin);
        }
        // A small pin writes in the small font.
        CPatchPinView* small = canvas.AddPatchPin({560, 300});
        ASSERT_NE(small, nullptr);
        small->NameProperty().SetValue(CTQValue("s"), nullptr);
        EXPECT_EQ(small->GetFontFamily(), "Small");
        canvas.ScrollTo({0, 0});
        LinkDelayToPin(shown, pins[0]);
        QWidget* viewport = shown.widget.viewport();
        EXPECT_EQ(pins[0]->GetLinkPin(0)->LinkCount(), 1);
        EXPECT_EQ(canvas.GetPatch()->GetPatchPins()->GetAt(0)->GetIncomingLinks()->GetCount(), 1);
        canvas.DeselectAll();
        canvas.ScrollTo({0, 0});
        MoveTo(viewport, QPoint(630, 10));
        canvas.InvalidateAll();
        before = Grab(shown.widget);
        SaveScreenshot(before, "gui_objects_orientations.png");
        // The pin's outline is black, its inside the fill colour.
        const CTQRectReal box = pins[1]->GetBodyRect();
        EXPECT_EQ(Pixel(before, int(box.left), int(box.top + (box.bottom - box.top) / 4)), 0x000000u);
        EXPECT_EQ(Pixel(before, int(box.left) + 8, int(box.top) + 8), 0xDCDCDCu);
        // Selected, in red.
        canvas.Select(pins[1]);
        const QImage selected = Grab(shown.widget);
        EXPECT_EQ(Pixel(selected, int(box.left), int(box.top + (box.bottom - box.top) / 4)), 0xFF0000u);
        canvas.DeselectAll();
        ASSERT_TRUE(shown.document.Save(path)) << view.text;
    }
    Shown again(*this, path);
    ASSERT_TRUE(again.opened) << view.text;
    again.widget.resize(640, 480);
    again.canvas.ScrollTo({0, 0});
    const QImage after = Grab(again.widget);
    SaveScreenshot(after, "gui_objects_reopened.png");
    EXPECT_EQ(after, before);
}

// Labels of the table's texts in the window, measured as it draws them: each
// grown to show its text whole, its text's pixels within its rectangle, and
// the canvas drawn the same after a save and a reopen.
TEST_F(PatchViewWidgetTest, LabelsGrowWithTheirTextsAsTheWindowDrawsThem)
{
    QImage before;
    std::vector<CTQSizeReal> sizes;
    {
        Shown shown(*this, path);
        ASSERT_TRUE(shown.opened) << view.text;
        shown.widget.resize(900, 640);
        CPatchView& canvas = shown.canvas;
        double y = 20;
        std::vector<CLabelObjectView*> labels;
        for (const LabelTextCase& c : LabelTextCases()) {
            auto* label = dynamic_cast<CLabelObjectView*>(canvas.AddGuiObject(kGuiObjectLabel, {20, y}));
            ASSERT_NE(label, nullptr);
            label->FindProperty("Appearance.BorderSize")->SetValue(CTQValue(1L), nullptr);
            label->FindProperty("Appearance.Text")->SetValue(CTQValue(c.text.c_str()), nullptr);
            EXPECT_TRUE(ShowsTextWhole(*label)) << c.name;
            const CTQSizeReal need = label->TextSize();
            EXPECT_EQ(label->GetSize().cx, std::max(kLabelWidth, need.cx)) << c.name;
            EXPECT_EQ(label->GetSize().cy, std::max(kLabelHeight, need.cy)) << c.name;
            sizes.push_back(label->GetSize());
            labels.push_back(label);
        }
        // Turned, the lines stand downwards.
        auto* turned = dynamic_cast<CLabelObjectView*>(canvas.AddGuiObject(kGuiObjectLabel, {820, 20}));
        ASSERT_NE(turned, nullptr);
        turned->FindProperty("Appearance.BorderSize")->SetValue(CTQValue(1L), nullptr);
        turned->OrientationProperty().SetValue(CTQValue(2L), nullptr);
        turned->FindProperty("Appearance.Text")->SetValue(CTQValue(LabelTextCases()[2].text.c_str()), nullptr);
        EXPECT_TRUE(ShowsTextWhole(*turned));
        EXPECT_GT(turned->GetSize().cy, turned->GetSize().cx);
        sizes.push_back(turned->GetSize());
        // One below the other, the turned one on the right.
        for (CLabelObjectView* label : labels) {
            label->SetPosValue({20, y});
            y += label->GetSize().cy + 16;
        }
        turned->SetPosValue({720, 20});
        canvas.DeselectAll();
        canvas.ScrollTo({0, 0});
        MoveTo(shown.widget.viewport(), QPoint(890, 630));
        canvas.InvalidateAll();
        before = Grab(shown.widget);
        SaveScreenshot(before, "labels_grown.png");
        // Each text's dark pixels stand inside its label's border, on its
        // lines (none in the strip right of its widest line).
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const CTQRectReal body = labels[i]->GetBodyRect();
            if (body.bottom > before.height() - 2 || labels[i]->GetText().empty())
                continue;
            int dark = 0;
            for (int py = int(body.top) + 1; py < int(body.bottom) - 1; ++py)
                for (int px = int(body.left) + 1; px < std::min(int(body.right) - 1, before.width()); ++px)
                    dark += qGray(before.pixel(px, py)) < 128;
            EXPECT_GT(dark, 10) << LabelTextCases()[i].name;
        }
        ASSERT_TRUE(shown.document.Save(path)) << view.text;
    }
    Shown again(*this, path);
    ASSERT_TRUE(again.opened) << view.text;
    again.widget.resize(900, 640);
    again.canvas.ScrollTo({0, 0});
    std::vector<CTQSizeReal> reopened;
    for (auto it = again.canvas.GetObjects().rbegin(); it != again.canvas.GetObjects().rend(); ++it)
        if (auto* label = dynamic_cast<CLabelObjectView*>(*it))
            reopened.push_back(label->GetSize());
    ASSERT_EQ(reopened.size(), sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(reopened[i].cx, sizes[i].cx) << i;
        EXPECT_EQ(reopened[i].cy, sizes[i].cy) << i;
    }
    MoveTo(again.widget.viewport(), QPoint(890, 630));
    EXPECT_EQ(Grab(again.widget), before);
}

// The script with a label and a patch pin: added, the pin linked to a block,
// cut and pasted, every step undone to the first text and redone to the last.
TEST_F(PatchViewWidgetTest, AScriptWithALabelAndALinkedPatchPinUndoesAndRedoesEveryStep)
{
    Shown shown(*this, path);
    ASSERT_TRUE(shown.opened) << view.text;
    CQtPatchClipboard clipboard;
    shown.canvas.SetClipboard(&clipboard);
    CPatchView& canvas = shown.canvas;
    const std::string first = LayoutText(canvas);
    ASSERT_NE(canvas.AddGuiObject(kGuiObjectLabel, {300, 200}), nullptr);
    CPatchPinView* pin = canvas.AddPatchPin({420, 60});
    ASSERT_NE(pin, nullptr);
    LinkDelayToPin(shown, pin);
    ASSERT_EQ(pin->GetLinkPin(0)->LinkCount(), 1);
    // Cut the pin with its link, paste it back.
    canvas.SelectOnly(pin);
    canvas.OnCommand(kCmdEditCut);
    EXPECT_EQ(canvas.GetPatch()->GetPatchPins()->GetCount(), 0);
    canvas.OnCommand(kCmdEditPaste);
    EXPECT_EQ(canvas.GetPatch()->GetPatchPins()->GetCount(), 1);
    SaveScreenshot(Grab(shown.widget), "gui_objects_script.png");
    const std::string last = LayoutText(canvas);
    EXPECT_EQ(UndoAll(canvas), 5);  // the label, the pin, the link, the cut, the paste
    EXPECT_EQ(LayoutText(canvas), first);
    EXPECT_EQ(canvas.GetPatch()->GetCustomObjects()->GetCount(), 0);
    RedoAll(canvas);
    EXPECT_EQ(LayoutText(canvas), last);
}

}  // namespace patch_view_widget_test
}  // namespace qev::editor
