// The patch view on the real kernel: a patch of kernel blocks opened, laid
// out, run, saved and opened again, with the block and link views' saved
// state read back from the patch file.
#include "hosts/editor/views/patch_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include <thread>

#include "common/media/riff_wave.h"
#include "common/windows/message_pump.h"
#include "examples/patch_builder.h"
#include "hosts/editor/canvas/canvas_test_support.h"
#include "hosts/editor/views/testing_views.h"
#include "hosts/editor/views/block_view.h"
#include "hosts/editor/views/gui_mdi.h"
#include "hosts/editor/views/link_view.h"
#include "qev/IBlockOperations.h"
#include "qev/ICatalog.h"
#include "qev/IProperty.h"
#include "qev/IScalarDatatypes.h"

namespace qev::editor {
namespace patch_view_kernel_test {

using namespace testing;



TEST_F(PatchViewKernelTest, TheCanvasHoldsAViewPerBlockAndLinkWithPinsPlacedPerOrientation)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    EXPECT_EQ(opened.canvas.GetObjects().size(), 5u);
    CBlockView* scale = opened.Block("scale");
    ASSERT_NE(scale, nullptr);
    EXPECT_TRUE(scale->ArePinsBuilt());
    EXPECT_EQ(scale->GetLabel(), "scale");
    // The sync-in record leads the inputs and stays hidden.
    ASSERT_GE(scale->GetInputRecords().size(), 2u);
    EXPECT_EQ(scale->GetInputRecords()[0]->linkPinIndex, 0);
    EXPECT_FALSE(scale->GetSyncInPin()->IsVisible());
    // Five standard parameters come before the block's own; none is exported.
    ASSERT_GE(scale->GetParameterOrder().size(), 5u);
    EXPECT_EQ(scale->GetParameterOrder()[0], "kernel::active_status");
    EXPECT_EQ(scale->GetParameterOrder()[4], "kernel::log_level");
    EXPECT_EQ(scale->GetExportedCount(), 0);
    EXPECT_FALSE(scale->IsResizable());
    // Each parameter has its property item, named by its id.
    for (const std::string& id : scale->GetParameterOrder())
        EXPECT_NE(scale->FindProperty(ParameterPropertyKey(id).c_str()), nullptr) << id;
    EXPECT_NE(scale->Parameters().GetActiveStatusItem(), nullptr);

    // Orientation 1: inputs on the left edge, outputs beyond the right edge.
    const CTQRectReal body = scale->GetBodyRect();
    const PinRecord& input = scale->FindInputRecord("input");
    const PinRecord& output = scale->FindOutputRecord("output");
    EXPECT_EQ(scale->GetLinkPin(input.linkPinIndex)->GetRect().left, body.left);
    EXPECT_EQ(scale->GetLinkPin(output.linkPinIndex)->GetRect().left, body.right);
    // Turned to 2: inputs along the top, outputs below the bottom edge.
    scale->OrientationProperty().SetValue(CTQValue(2L), nullptr);
    const CTQRectReal turned = scale->GetBodyRect();
    EXPECT_EQ(scale->GetLinkPin(input.linkPinIndex)->GetRect().top, turned.top);
    EXPECT_EQ(scale->GetLinkPin(output.linkPinIndex)->GetRect().top, turned.bottom);
    EXPECT_EQ(turned.right - turned.left, body.bottom - body.top);

    // The links run from the output pin's outer end to the input pin's outer end.
    for (CLinkView* link : opened.Links()) {
        ASSERT_NE(link->GetLink(), nullptr);
        ASSERT_GE(link->GetPoints().size(), 2u);
        EXPECT_EQ(link->GetPoints().front().x, link->GetSourcePin()->GetAnchor().x);
        EXPECT_EQ(link->GetPoints().back().y, link->GetTargetPin()->GetAnchor().y);
    }
    // A patch made without the editor has none of its keys: the defaults stand, unsaid.
    EXPECT_EQ(view.text.find("WRN> "), std::string::npos) << view.text;
}

TEST_F(PatchViewKernelTest, SavingWritesTheKeyTablesAndTheReopenedPatchIsEqual)
{
    std::string saved;
    std::vector<CTQRectReal> bodies;
    {
        Opened opened(*this, path);
        ASSERT_TRUE(opened.opened) << view.text;
        const char* labels[] = {"generator", "scale", "delay"};
        for (int i = 0; i < 3; ++i) {
            CBlockView* block = opened.Block(labels[i]);
            block->SetPosValue({30.0 + 120 * i, 40.5 + 10 * i});
        }
        opened.Block("delay")->OrientationProperty().SetValue(CTQValue(3L), nullptr);
        opened.Links().front()->AddBend({100, 200});
        opened.canvas.SetZoomFactor(1.5);
        ASSERT_TRUE(opened.document.Save(path)) << view.text;

        Qev::IPatch* patch = opened.document.GetPatch();
        EXPECT_EQ(GuiKeys(dynamic_cast<Qev::IPropertyContainer*>(patch)),
                  (std::set<std::string>{"Private.ZoomFactor", "Private.RunLevel", "Private.ScrollPos"}));
        auto* block = dynamic_cast<Qev::IPropertyContainer*>(patch->GetBlock("scale"));
        EXPECT_EQ(GuiKeys(block),
                  (std::set<std::string>{"Appearance.Pos", "Private.ZOrder", "Private.ObjID", "Appearance.Size",
                                         "Appearance.Orientation", "Private.ExportedParams", "Private.Selected",
                                         "Private.ParamsOrder", "Private.FullPath", "DisplaySyncInVisible",
                                         "DisplaySyncOutVisible"}));
        EXPECT_EQ(GetGuiString(block, "Appearance.Pos"), "150;50.5");
        EXPECT_EQ(GetGuiString(block, "Private.ExportedParams"), "");
        EXPECT_EQ(GetGuiString(block, "DisplaySyncInVisible"), "0");
        std::set<std::string> linkKeys;
        for (CLinkView* link : opened.Links())
            for (const std::string& key : GuiKeys(link->GetLink()))
                linkKeys.insert(key);
        EXPECT_EQ(linkKeys, (std::set<std::string>{"Private.SrcPinDelta", "Private.SrcPinNdx", "Private.DstPinDelta",
                                                  "Private.DstPinNdx", "Private.NumPins", "Private.Pin_0",
                                                  "Private.Selected", "Private.ZOrder", "Private.ObjID"}));
        saved = PatchText(*patch);
        for (const char* label : labels)
            bodies.push_back(opened.Block(label)->GetBodyRect());
    }
    view.text.clear();
    Opened again(*this, path);
    ASSERT_TRUE(again.opened) << view.text;
    EXPECT_EQ(again.canvas.GetZoom(), 1.5);
    const char* labels[] = {"generator", "scale", "delay"};
    for (int i = 0; i < 3; ++i) {
        const CTQRectReal body = again.Block(labels[i])->GetBodyRect();
        EXPECT_EQ(body.left, bodies[i].left) << labels[i];
        EXPECT_EQ(body.top, bodies[i].top) << labels[i];
        EXPECT_EQ(body.right, bodies[i].right) << labels[i];
        EXPECT_EQ(body.bottom, bodies[i].bottom) << labels[i];
    }
    EXPECT_EQ(again.Block("delay")->GetOrientation(), 3);
    std::size_t bends = 0;
    for (CLinkView* link : again.Links())
        bends += link->DragPinCount();
    EXPECT_EQ(bends, 1u);
    again.canvas.StoreViewState();
    EXPECT_EQ(PatchText(*again.document.GetPatch()), saved);
    EXPECT_EQ(view.text.find("WRN> "), std::string::npos) << view.text;
}

TEST_F(PatchViewKernelTest, UnreadableKeysAreReportedAndLeaveTheDefaults)
{
    {
        Qev::counted_ref<Qev::IPatch> patch(kernel.GetKernel()->CreatePatch());
        patch->LoadPatch(path.c_str(), "", "");
        auto* scale = dynamic_cast<Qev::IPropertyContainer*>(patch->GetBlock("scale"));
        scale->AddPropertySet(kGuiMdi);
        SetGuiString(scale, "Appearance.Pos", "10,20");
        SetGuiString(scale, "Private.ZOrder", "2x");
        auto* own = dynamic_cast<Qev::IPropertyContainer*>(patch.get());
        own->AddPropertySet(kGuiMdi);
        SetGuiString(own, "Private.ZoomFactor", "large");
        SetGuiString(own, "Private.RunLevel", "2");
        SetGuiPoint(own, "Private.ScrollPos", 4, 0);
        Qev::ILink* link = patch->GetLinks()->GetAt(0);
        link->AddPropertySet(kGuiMdi);
        SetGuiInt(link, "Private.NumPins", 3);
        SetGuiPoint(link, "Private.Pin_0", 50, 60);
        SetGuiPoint(link, "Private.Pin_2", 70, 80);
        patch->SavePatch(path.c_str(), "", "");
    }
    settings.gridWidth = 8;
    settings.showGrid = 0;
    Opened opened(*this, path, {60, 60});
    ASSERT_TRUE(opened.opened);
    // The zoom that is not a number is skipped; the scroll position is still restored.
    EXPECT_EQ(opened.viewport.scroll.x, 4);
    EXPECT_EQ(opened.canvas.GetGridStep().x, 8);
    EXPECT_FALSE(opened.canvas.IsGridShown());
    // The key, the stored text, what the key keeps and the block.
    EXPECT_NE(view.text.find("Error loading property \"Appearance.Pos\": the stored text \"10,20\" is no point "
                             "\"x;y\" (block \"scale\")"),
              std::string::npos)
        << view.text;
    EXPECT_NE(view.text.find("Error loading property \"Private.ZOrder\": the stored text \"2x\" is no 32-bit "
                             "integer (block \"scale\")"),
              std::string::npos);
    EXPECT_NE(view.text.find("Error loading property \"Private.Pin_1\""), std::string::npos);
    EXPECT_EQ(opened.canvas.GetZoom(), 1.0);
    EXPECT_EQ(opened.canvas.RunLevel(), 1);
    std::size_t bends = 0;
    for (CLinkView* link : opened.Links())
        bends += link->DragPinCount();
    EXPECT_EQ(bends, 2u);
}

// Stored sizes beyond the canvas's bounds (a side below 1 or above 10000, or
// not a number) are refused: each is said with the block and the size it is
// drawn at instead, and the blocks are laid out by their own sizes, within a
// screen of each other. A size within the bounds is taken without a word.
TEST_F(PatchViewKernelTest, StoredSizesBeyondTheCanvasBoundsAreRefusedAndSaidWithTheSizeUsed)
{
    const struct {
        const char* block;
        const char* size;
        bool taken;
    } cases[] = {{"generator", "-5;1e9", false}, {"scale", "100000;100000", false}, {"delay", "nan;48", false}};
    {
        Qev::counted_ref<Qev::IPatch> patch(kernel.GetKernel()->CreatePatch());
        patch->LoadPatch(path.c_str(), "", "");
        for (const auto& c : cases) {
            auto* block = dynamic_cast<Qev::IPropertyContainer*>(patch->GetBlock(c.block));
            block->AddPropertySet(kGuiMdi);
            SetGuiString(block, "Appearance.Size", c.size);
        }
        patch->SavePatch(path.c_str(), "", "");
    }
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    // The warnings without the console's line cuts, prefixes and spaces.
    const auto bare = [](std::string text) {
        for (std::size_t at = text.find("WRN> "); at != std::string::npos; at = text.find("WRN> ", at))
            text.erase(at, 5);
        std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
        return text;
    };
    const std::string text = bare(view.text);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        CBlockView* block = opened.Block(c.block);
        ASSERT_NE(block, nullptr);
        const CTQSizeReal size = block->GetSize();
        EXPECT_TRUE(SizeWithinCanvas(size.cx, size.cy));
        const std::string said = std::string("Error loading property \"Appearance.Size\": the stored size \"") +
                                 c.size + "\" lies outside 1 to 10000 on a side: the size " +
                                 GuiPointText(size.cx, size.cy) + " is used (block \"" + c.block + "\")";
        EXPECT_NE(text.find(bare(said)), std::string::npos) << said << "\n" << view.text;
        const CTQRectReal body = block->GetBodyRect();
        EXPECT_LE(body.bottom, 1000);
        EXPECT_LE(body.right, 1000);
    }
    // Taken when within the bounds: the generator keeps the size it is given.
    view.text.clear();
    {
        Qev::counted_ref<Qev::IPatch> patch(kernel.GetKernel()->CreatePatch());
        patch->LoadPatch(path.c_str(), "", "");
        auto* generator = dynamic_cast<Qev::IPropertyContainer*>(patch->GetBlock("generator"));
        SetGuiString(generator, "Appearance.Size", "200;30");
        for (const char* other : {"scale", "delay"})
            dynamic_cast<Qev::IPropertyContainer*>(patch->GetBlock(other))->ClearPropertySet(kGuiMdi);
        patch->SavePatch(path.c_str(), "", "");
    }
    Opened again(*this, path);
    ASSERT_TRUE(again.opened) << view.text;
    EXPECT_EQ(view.text.find("WRN> "), std::string::npos) << view.text;
    EXPECT_EQ(again.Block("generator")->GetSize().cx, 200);
    EXPECT_EQ(again.Block("generator")->GetSize().cy, 30);
}

TEST_F(PatchViewKernelTest, ARunSwitchesTheEditModeAndTheTimersAndStoppingFlushesTheQueue)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    CBlockView* delay = opened.Block("delay");
    CTQProperty* item = delay->Parameters().FindItem("delay");
    ASSERT_NE(item, nullptr);

    opened.document.OnSystemStart();
    ASSERT_TRUE(opened.document.IsRunning()) << view.text;
    EXPECT_FALSE(opened.canvas.IsEditMode());
    EXPECT_EQ(opened.frame.timers, (std::map<int, int>{{1, 40}, {2, 500}}));

    Qev::IParameterPinSignature* parameter = Signature(delay->GetBlock()).GetParameter("delay");
    Qev::counted_ref<Qev::IDatatype> first(kernel.GetServices()->CreateDatatype("kernel", "time"));
    Qev::counted_ref<Qev::IDatatype> second(kernel.GetServices()->CreateDatatype("kernel", "time"));
    delay->HandleParameterValueChanged(delay->GetBlock(), Qev::counted_ref<const Qev::IParameterPinSignature>(parameter),
                                       Qev::counted_ref<const Qev::IDatatype>(first.get()));
    delay->HandleParameterValueChanged(delay->GetBlock(), Qev::counted_ref<const Qev::IParameterPinSignature>(parameter),
                                       Qev::counted_ref<const Qev::IDatatype>(second.get()));
    EXPECT_EQ(opened.canvas.QueuedValueCount(), 1u);
    EXPECT_EQ(opened.canvas.QueuedValue(item), second.get());

    opened.document.OnSystemStop();
    EXPECT_FALSE(opened.document.IsRunning());
    EXPECT_TRUE(opened.canvas.IsEditMode());
    EXPECT_EQ(opened.frame.timers, (std::map<int, int>{{1, 0}, {2, 0}}));
    EXPECT_EQ(opened.canvas.QueuedValueCount(), 0u);
}

TEST_F(PatchViewKernelTest, ClosingLeavesNoSinkRegisteredAndEveryObjectInThePatch)
{
    const int before = CBlockView::RegisteredViewCount();
    {
        Opened opened(*this, path);
        ASSERT_TRUE(opened.opened);
        EXPECT_EQ(CBlockView::RegisteredViewCount(), before + 3);
        EXPECT_TRUE(opened.Block("scale")->AreSinksRegistered());
        opened.canvas.Close();
        EXPECT_EQ(CBlockView::RegisteredViewCount(), before);
        EXPECT_EQ(opened.document.GetPatch()->GetBlocks()->GetCount(), 3);
        EXPECT_EQ(opened.document.GetPatch()->GetLinks()->GetCount(), 2);
        // An event after the close reaches no view.
        Qev::IBlock* scale = opened.document.GetPatch()->GetBlock("scale");
        kernel.GetEventDispatcher()->FireBlockSignatureChanged(
            scale, dynamic_cast<Qev::IBlockOperations&>(*scale).GetSignature());
    }
    EXPECT_EQ(CBlockView::RegisteredViewCount(), before);
}

TEST_F(PatchViewKernelTest, ABlocksOwnMessagesReachTheConsoleWhileItsViewIsOnTheCanvas)
{
    {
        Qev::counted_ref<Qev::IPatch> patch(kernel.GetKernel()->CreatePatch());
        patch->LoadPatch(path.c_str(), "", "");
        Qev::IBlock* sum = Add(*patch.get(), "weighted_sum", "sum");
        Link(*patch.get(), patch->GetBlock("generator"), "output", sum, "input");
        // Weights of two rows: the sum reports them at its Init, and the run fails.
        Qev::examples::PatchBuilder(*kernel.GetKernel())
            .SetDoubleMatrix(*patch.get(), sum, "paramWeights", 2, 2, [](std::int32_t, std::int32_t) { return 1.0; });
        patch->SavePatch(path.c_str(), "", "");
    }
    // The application finds the document of a block; here every block is the patch's.
    kernel.SetBlockReferenceFinder([](const Qev::IObject*) { return std::optional<std::string>("layout.qevx"); });
    const auto sumLines = [&] { return view.text.find("single row") != std::string::npos; };
    {
        Opened opened(*this, path);
        ASSERT_TRUE(opened.opened);
        view.text.clear();
        opened.document.OnSystemStart();
        EXPECT_FALSE(opened.document.IsRunning());
        PumpThreadQueueUntil(sumLines);
        EXPECT_TRUE(sumLines()) << view.text;
    }
    // Without the view the block's messages have no sink.
    CPatchDocument document(services);
    ASSERT_TRUE(document.Open(path));
    view.text.clear();
    document.OnSystemStart();
    PumpThreadQueueUntil([] { return false; });
    EXPECT_FALSE(sumLines()) << view.text;
}

TEST_F(PatchViewKernelTest, DeletingAViewDeletesItsKernelObject)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened);
    Qev::IPatch* patch = opened.document.GetPatch();
    CLinkView* link = opened.Links().front();
    opened.canvas.RemoveObject(link);
    delete link;
    EXPECT_EQ(patch->GetLinks()->GetCount(), 1);
    CBlockView* scale = opened.Block("scale");
    opened.canvas.RemoveObject(scale);
    delete scale;
    EXPECT_EQ(patch->GetBlocks()->GetCount(), 2);
    EXPECT_EQ(patch->GetLinks()->GetCount(), 0);
}

TEST_F(PatchViewKernelTest, ALinkIntoAParameterMakesTheBlockShowItsPin)
{
    {
        Qev::counted_ref<Qev::IPatch> patch(kernel.GetKernel()->CreatePatch());
        patch->LoadPatch(path.c_str(), "", "");
        Qev::IBlock* generator = patch->GetBlock("generator");
        Qev::IBlock* delay = patch->GetBlock("delay");
        Qev::IPin* target = Signature(delay).GetParameter("reset")->GetPin();
        Qev::IPin* source = Signature(generator).GetOutputs()->GetAt(0)->GetPin();
        if (!patch->CanLink(source, target))
            GTEST_SKIP() << "the kernel does not link these pins";
        patch->Link(source, target);
        patch->SavePatch(path.c_str(), "", "");
    }
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened);
    CBlockView* delay = opened.Block("delay");
    EXPECT_TRUE(delay->IsParameterExported("reset"));
    EXPECT_EQ(delay->GetExportedCount(), 1);
    EXPECT_EQ(opened.Links().size(), 3u);
}

TEST_F(PatchViewKernelTest, ASignatureThatLosesAnInputKeepsTheOtherLinksAndDropsTheHangingOne)
{
    {
        Qev::counted_ref<Qev::IPatch> patch(kernel.GetKernel()->CreatePatch());
        patch->LoadPatch(path.c_str(), "", "");
        Qev::IBlock* sum = Add(*patch.get(), "arith_op", "sum");
        Qev::counted_ref<Qev::IDatatype> three(kernel.GetServices()->CreateDatatype("kernel", "int"));
        dynamic_cast<Qev::IInt&>(*three.get()).SetValue(3);
        ASSERT_TRUE(patch->SetBlockParameterValue(sum, "num_inputs", three.get()));
        ASSERT_EQ(Signature(sum).GetInputs()->GetCount(), 3);
        Qev::IBlock* generator = patch->GetBlock("generator");
        Link(*patch.get(), generator, "output", sum, "input_1");
        Link(*patch.get(), generator, "output", sum, "input_3");
        patch->SavePatch(path.c_str(), "", "");
    }
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    ASSERT_EQ(opened.Links().size(), 4u);
    view.text.clear();
    Qev::IPatch* patch = opened.document.GetPatch();
    Qev::IBlock* sum = patch->GetBlock("sum");
    Qev::counted_ref<Qev::IDatatype> two(kernel.GetServices()->CreateDatatype("kernel", "int"));
    dynamic_cast<Qev::IInt&>(*two.get()).SetValue(2);
    ASSERT_TRUE(patch->SetBlockParameterValue(sum, "num_inputs", two.get()));
    // The event reached the view on this thread: it rebuilt its pins.
    CBlockView* view = opened.Block("sum");
    EXPECT_EQ(view->GetInputRecords().size(), 3u);  // sync-in and two inputs
    EXPECT_EQ(opened.Links().size(), 3u);
    EXPECT_EQ(this->view.text, "WRN> Removed 1 hanging link(s)\n");
    const PinRecord& first = view->FindInputRecord("input_1");
    EXPECT_EQ(view->GetLinkPin(first.linkPinIndex)->LinkCount(), 1);
    EXPECT_EQ(patch->GetLinks()->GetCount(), 3);
}

TEST_F(PatchViewKernelTest, AnEventFiredOnAnotherThreadIsHandledOnTheViewsThread)
{
    {
        Qev::counted_ref<Qev::IPatch> patch(kernel.GetKernel()->CreatePatch());
        patch->LoadPatch(path.c_str(), "", "");
        Add(*patch.get(), "arith_op", "sum");
        patch->SavePatch(path.c_str(), "", "");
    }
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened);
    CBlockView* sum = opened.Block("sum");
    ASSERT_EQ(sum->GetInputRecords().size(), 3u);  // sync-in and two inputs
    Qev::IPatch* patch = opened.document.GetPatch();
    std::thread worker([&] {
        Qev::counted_ref<Qev::IDatatype> three(kernel.GetServices()->CreateDatatype("kernel", "int"));
        dynamic_cast<Qev::IInt&>(*three.get()).SetValue(3);
        patch->SetBlockParameterValue(patch->GetBlock("sum"), "num_inputs", three.get());
    });
    worker.join();
    // The event waits for this thread's queue.
    EXPECT_EQ(sum->GetInputRecords().size(), 3u);
    bool quit = false;
    for (int i = 0; i < 200 && sum->GetInputRecords().size() == 3u; ++i) {
        tqc::windows::DrainThreadMessages(quit);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(sum->GetInputRecords().size(), 4u);
}

TEST_F(PatchViewKernelTest, ALinkDrawnOnTheCanvasIsMadeInTheKernel)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened);
    Qev::IPatch* patch = opened.document.GetPatch();
    CBlockView* generator = opened.Block("generator");
    CBlockView* delay = opened.Block("delay");
    patch->Unlink(Signature(patch->GetBlock("scale")).GetOutputs()->GetItem("output")->GetPin(),
                  Signature(delay->GetBlock()).GetInputs()->GetItem("input")->GetPin());
    auto* link = new CLinkView();
    CTQLinkPin* from = generator->GetLinkPin(generator->FindOutputRecord("output").linkPinIndex);
    CTQLinkPin* to = delay->GetLinkPin(delay->FindInputRecord("input").linkPinIndex);
    opened.canvas.AddObject(link, true);  // the view a link being drawn knows
    link->SetSourcePin(from);
    link->SetTargetPin(to);
    opened.canvas.RemoveObject(link);
    opened.canvas.AddObject(link, false);
    ASSERT_NE(link->GetLink(), nullptr);
    EXPECT_EQ(link->GetLink()->GetSourcePin(), generator->GetPinObject(from));
    EXPECT_TRUE(patch->GetLinks()->Contains(generator->GetPinObject(from), delay->GetPinObject(to)));
}

TEST_F(PatchViewKernelTest, TheBodyIsRoundedAndAnInactiveBlockIsCrossedAndGrey)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened);
    CBlockView* scale = opened.Block("scale");
    const CTQRectReal body = scale->GetBodyRect();
    int part = -1;
    EXPECT_EQ(scale->HitTest({body.left + 15, body.top + 15}, part), kHitBody);
    EXPECT_EQ(scale->HitTest({body.left + 0.2, body.top + 0.2}, part), kHitNothing);  // the cut corner

    canvas_test::RecordingSurface plain;
    scale->Draw(plain);
    ASSERT_FALSE(plain.shapes.empty());
    EXPECT_EQ(plain.shapes.front().color, CBlockView::kActiveOutline);
    EXPECT_EQ(std::count_if(plain.shapes.begin(), plain.shapes.end(), [](auto& s) { return s.width == 2; }), 0);

    // The active-status item shows false (as the kernel would tell it).
    ASSERT_NE(scale->Parameters().GetActiveStatusItem(), nullptr);
    scale->Parameters().GetActiveStatusItem()->SetValue(CTQValue(false), scale);
    opened.canvas.SetRunLevel(2);
    opened.document.OnSystemStart();
    ASSERT_TRUE(opened.document.IsRunning());
    canvas_test::RecordingSurface crossed;
    scale->Draw(crossed);
    EXPECT_EQ(crossed.shapes.front().color, CBlockView::kInactiveOutline);
    EXPECT_EQ(std::count_if(crossed.shapes.begin(), crossed.shapes.end(),
                            [](auto& s) { return s.kind == 'L' && s.width == 2 && s.color == CBlockView::kInactiveOutline; }),
              2);
    opened.canvas.Select(scale);
    canvas_test::RecordingSurface selected;
    scale->Draw(selected);
    EXPECT_EQ(selected.shapes.front().color, CBlockView::kSelectedOutline);
    opened.document.OnSystemStop();
}

TEST_F(PatchViewKernelTest, TheDemoOpensWithAPlainViewForTheGeneratorAndTheSubpatch)
{
    Opened opened(*this, std::string(QEV_EXAMPLES) + "/demo.qevx");
    ASSERT_TRUE(opened.opened) << view.text;
    Qev::IPatch* patch = opened.document.GetPatch();
    int blocks = 0, links = 0;
    for (CTQDrawObject* object : opened.canvas.GetObjects()) {
        if (auto* block = dynamic_cast<CBlockView*>(object)) {
            ++blocks;
            EXPECT_TRUE(block->ArePinsBuilt());
        } else if (dynamic_cast<CLinkView*>(object) != nullptr) {
            ++links;
        }
    }
    EXPECT_EQ(blocks, patch->GetBlocks()->GetCount());
    EXPECT_EQ(links, patch->GetLinks()->GetCount());
    EXPECT_NE(opened.Block("generator"), nullptr);
    EXPECT_NE(opened.Block("offset"), nullptr);
    EXPECT_EQ(view.text.find("hanging"), std::string::npos) << view.text;
}

TEST_F(PatchViewKernelTest, TheSelectionIsDescribedByCategory)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened);
    opened.canvas.Select(opened.Block("scale"));
    opened.canvas.Select(opened.Block("delay"));
    opened.canvas.Select(opened.Links().front());
    opened.canvas.DescribeSelection();
    EXPECT_EQ(opened.frame.title, "Multiple selection");
    EXPECT_EQ(opened.frame.shortText, "Selected 3 object(s)\n");
    EXPECT_EQ(opened.frame.detailed, "Selected 3 object(s)\n     2 Kernel Object(s)\n     1 Link(s)\n");
    opened.canvas.DeselectAll();
    opened.canvas.DescribeSelection();
    EXPECT_EQ(opened.frame.title, "");
}

TEST_F(PatchViewKernelTest, ALinkNamesItsEndsInItsTooltipAndDescription)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened);
    CLinkView* link = nullptr;
    for (CLinkView* candidate : opened.Links())
        if (candidate->GetLink()->GetSourcePin() ==
            Signature(opened.document.GetPatch()->GetBlock("generator")).GetOutputs()->GetItem("output")->GetPin())
            link = candidate;
    ASSERT_NE(link, nullptr);
    const std::string output = Signature(opened.Block("generator")->GetBlock()).GetOutputs()->GetItem("output")->GetName();
    const std::string input = Signature(opened.Block("scale")->GetBlock()).GetInputs()->GetItem("input")->GetName();
    CTQString tip;
    EXPECT_TRUE(link->GetToolTip({0, 0}, kHitBody, -1, tip));
    EXPECT_EQ(std::string(tip.GetString()), "<Link> [Source=Block; Label=\"generator\"; Pin=\"" + output +
                                                 "\"] - [Target=Block; Label=\"scale\"; Pin=\"" + input + "\"]");
    opened.canvas.SelectOnly(link);
    opened.canvas.DescribeSelection();
    EXPECT_EQ(opened.frame.title, "Link");
    EXPECT_EQ(opened.frame.shortText.rfind("Source Object:\n   Type     : Block\n   Pin      : " + output +
                                               "\n   Label    : generator\nDestination Object:\n",
                                           0),
              0u)
        << opened.frame.shortText;
    EXPECT_NE(opened.frame.shortText.find("Datatype:\n   Class    : "), std::string::npos);
    EXPECT_NE(opened.frame.detailed.find("Datatype Description:\n"), std::string::npos);
}

TEST_F(PatchViewKernelTest, ABlocksTooltipsAndDescriptionAreItsSignaturesTexts)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened);
    CBlockView* generator = opened.Block("generator");
    ASSERT_NE(generator, nullptr);
    const Qev::IObjectClass* blockClass = generator->GetBlock()->GetClass();
    const std::string className = blockClass->GetName();
    const std::string catalogName = blockClass->GetCatalog()->GetName();
    CTQString tip;
    EXPECT_TRUE(generator->GetToolTip({0, 0}, kHitBody, -1, tip));
    const std::string classOrPath = generator->GetFullPath().empty() ? className : generator->GetFullPath();
    EXPECT_EQ(std::string(tip.GetString()), "<Block> Label=\"generator\"; Class=\"" + classOrPath +
                                                 "\"; Catalog=\"" + catalogName + "\"");

    // Over its output pin and over its sync-out pin (a signature of none of the three kinds).
    Qev::IOutputPinSignature* output = Signature(generator->GetBlock()).GetOutputs()->GetItem("output");
    const int outputPin = generator->IndexOfLinkPin(generator->FindLinkPin(output->GetPin()));
    EXPECT_TRUE(generator->GetToolTip({0, 0}, kHitLinkPin, outputPin, tip));
    EXPECT_EQ(std::string(tip.GetString()), "<Block Pin> Type=Output; Name=\"" + std::string(output->GetName()) +
                                                 "\"; Datatype=\"" + output->GetDatatypeClass()->GetName() + "\"");
    const int syncOut = generator->IndexOfLinkPin(generator->GetSyncOutPin());
    EXPECT_TRUE(generator->GetToolTip({0, 0}, kHitLinkPin, syncOut, tip));
    EXPECT_EQ(std::string(tip.GetString()).rfind("<Block Pin> Type=Unknown; ", 0), 0u) << tip.GetString();

    opened.canvas.SelectOnly(generator);
    opened.canvas.DescribeSelection();
    EXPECT_EQ(opened.frame.title, "Block: generator");
    EXPECT_EQ(opened.frame.shortText.rfind("Signature:\n   Label    : generator\n   Class    : " + className + "\n", 0),
              0u)
        << opened.frame.shortText;
    EXPECT_NE(opened.frame.detailed.find("   Catalog  : " + catalogName + "\n"), std::string::npos);

    // Locate (42216) asks the main frame's catalog bar for the block's class.
    generator->ExecuteCommand(42216, {0, 0}, kHitBody, -1);
    ASSERT_EQ(opened.frame.located.size(), 1u);
    EXPECT_EQ(opened.frame.located[0], blockClass);
}

TEST_F(PatchViewKernelTest, TickingAParametersCheckBoxExportsItAsAPinAndUntickingHidesIt)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened);
    CBlockView* delay = opened.Block("delay");
    ASSERT_NE(delay, nullptr);
    CTQProperty* item = delay->Parameters().FindItem("delay");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->IsSelectable());
    const bool before = delay->IsParameterExported("delay");
    const int pins = delay->LinkPinCount();
    // The property bar's tree sets the selection for the check box; the view hears of it.
    item->SetSelected(!before, nullptr);
    EXPECT_EQ(delay->IsParameterExported("delay"), !before);
    EXPECT_EQ(delay->LinkPinCount(), pins + (before ? -1 : 1));
    item->SetSelected(before, nullptr);
    EXPECT_EQ(delay->IsParameterExported("delay"), before);
    EXPECT_EQ(delay->LinkPinCount(), pins);
}

TEST_F(PatchViewKernelTest, ZoomStepsStopAtTheirBounds)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened);
    struct Case {
        double from;
        int command;
        double to;
    };
    const Case cases[] = {{7.95, kCmdZoomIn, 8.0},  {8.0, kCmdZoomIn, 8.0},    {0.15, kCmdZoomOut, 0.1},
                          {0.1, kCmdZoomOut, 0.1}, {1.0, kCmdZoomQuarter, 0.25}, {1.0, kCmdZoomQuarter + 5, 4.0}};
    for (const Case& c : cases) {
        opened.canvas.SetZoomFactor(c.from);
        opened.canvas.OnZoomCommand(c.command);
        EXPECT_DOUBLE_EQ(opened.canvas.GetZoom(), c.to) << c.from << " " << c.command;
    }
}

#ifdef QEV_SYSTEM_MODULE
// A kernel with the system catalog, whose audio file reader says that its
// patch has come to its end at the end of its file when its end-of-file
// action is Stop.
class PatchEndKernelTest : public PatchViewKernelTest {
 protected:
    static void SetUpTestSuite()
    {
        PatchViewKernelTest::SetUpTestSuite();
        s_folder->Register(QEV_BASE_DATATYPES_MODULE);
        s_folder->Register(QEV_SYSTEM_MODULE);
    }
};

// A silent mono 16-bit wave file of that many frames at 48 kHz.
std::string SilentWave(std::uint32_t frames)
{
    using namespace qev::wave;
    return Preamble(36 + frames * 2) + FormatChunk(MakeFormat(kPcm, 1, 48000, 16)) + ChunkHeader("data", frames * 2) +
           std::string(frames * 2, '\0');
}

// A patch whose block says it has come to its end stops in the editor as
// its Stop command stops it: the view back in edit mode, its timers off, the
// engine gone; the Stop's messages on the console.
TEST_F(PatchEndKernelTest, APatchThatComesToItsEndStopsAsTheStopCommandStopsIt)
{
    constexpr std::int32_t kEndOfFileStop = 0;
    const std::string wave = s_folder->folder / "short.wav";
    std::ofstream(wave, std::ios::binary) << SilentWave(9600);  // 0.2 s
    const std::string file = s_folder->folder / "ends.qevx";
    {
        Qev::examples::PatchBuilder builder(*kernel.GetKernel());
        Qev::counted_ref<Qev::IPatch> patch(kernel.GetKernel()->CreatePatch());
        Qev::IBlock* reader = builder.Add(*patch.get(), "system", "audio_file_reader_mmstream", "reader");
        builder.SetString(*patch.get(), reader, "filename", wave.c_str());
        builder.SetInt(*patch.get(), reader, "eof", kEndOfFileStop);
        patch->SavePatch(file.c_str(), "", "");
    }
    Opened opened(*this, file);
    ASSERT_TRUE(opened.opened) << view.text;
    opened.document.OnSystemStart();
    ASSERT_TRUE(opened.document.IsRunning()) << view.text;
    EXPECT_FALSE(opened.canvas.IsEditMode());
    view.text.clear();
    // The view's refresh timer, as the frame fires it.
    const auto start = std::chrono::steady_clock::now();
    while (opened.document.IsRunning() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        opened.canvas.OnTimer(kRefreshTimer);
        std::this_thread::sleep_for(std::chrono::milliseconds(kRefreshTimerMs));
    }
    EXPECT_FALSE(opened.document.IsRunning()) << "still running after 10 s";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(opened.document.GetEngine(), nullptr);
    EXPECT_TRUE(opened.canvas.IsEditMode());
    EXPECT_EQ(opened.frame.timers, (std::map<int, int>{{1, 0}, {2, 0}}));
    EXPECT_EQ(view.text.find("Error"), std::string::npos) << view.text;
}
#endif

}  // namespace patch_view_kernel_test
}  // namespace qev::editor
