// Editing a patch on its canvas with the real kernel: each change one action
// of the view's history, undone back to the first state and redone, copy and
// paste through the clipboard as patch text, refused clipboard texts, and the
// runtime-changes point of a run.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "hosts/editor/canvas/draw_command.h"
#include "hosts/editor/views/editing_actions.h"
#include "hosts/editor/views/label_view.h"
#include "hosts/editor/views/testing_views.h"

namespace qev::editor {
namespace editing_kernel_test {

using namespace testing;

class EditingKernelTest : public PatchViewKernelTest {
 protected:
    static std::string Text(Opened& opened) { return ComparableText(opened.canvas); }
    // One step of the history; a failure is the test's, with its text.
    static void Undo(Opened& opened) { Step(opened, true); }
    static void Redo(Opened& opened) { Step(opened, false); }
    static void Step(Opened& opened, bool undo)
    {
        try {
            if (undo)
                opened.canvas.GetHistory().Undo();
            else
                opened.canvas.GetHistory().Redo();
        } catch (...) {
            ADD_FAILURE() << (undo ? "undo: " : "redo: ") << ExceptionText(std::current_exception());
        }
    }
    static void UndoAll(Opened& opened)
    {
        while (opened.canvas.GetHistory().CanUndo())
            Undo(opened);
    }
    static void RedoAll(Opened& opened)
    {
        while (opened.canvas.GetHistory().CanRedo())
            Redo(opened);
    }
    static int Count(Opened& opened, bool links)
    {
        int count = 0;
        for (CTQDrawObject* object : opened.canvas.GetObjects())
            count += (dynamic_cast<CLinkView*>(object) != nullptr) == links ? 1 : 0;
        return count;
    }
};

TEST_F(EditingKernelTest, AnAddedBlockUndoneAndRedoneComesBackWithItsIdLabelAndPosition)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    opened.canvas.SetSnapToGrid(false);
    const std::string first = Text(opened);

    CBlockView* added = opened.canvas.AddBlock("kernel", "delay", "Kernel.Time.Delay", {300, 200});
    ASSERT_NE(added, nullptr) << view.text;
    const int id = added->GetId();
    const CTQPointReal pos = added->GetPos();
    const std::string label = added->GetLabel();
    EXPECT_EQ(opened.canvas.GetSelection(), std::vector<CTQDrawObject*>{added});
    EXPECT_TRUE(opened.document.GetPatch()->HasBlock(label.c_str()));
    const std::string name = opened.canvas.GetHistory().GetNextUndo()->GetName().GetString();
    EXPECT_EQ(name, std::string("Add Block: ") + added->KernelBlock()->GetClass()->GetName());
    const std::string second = Text(opened);

    for (int round = 0; round < 2; ++round) {
        Undo(opened);
        EXPECT_EQ(opened.canvas.FindObject(id), nullptr);
        EXPECT_FALSE(opened.document.GetPatch()->HasBlock(label.c_str()));
        EXPECT_EQ(Text(opened), first);
        Redo(opened);
        auto* back = dynamic_cast<CBlockView*>(opened.canvas.FindObject(id));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetPos().x, pos.x);
        EXPECT_EQ(back->GetPos().y, pos.y);
        EXPECT_EQ(back->GetLabel(), label);
        EXPECT_EQ(back->GetFullPath(), "Kernel.Time.Delay");
        EXPECT_TRUE(opened.document.GetPatch()->HasBlock(label.c_str()));
        EXPECT_EQ(Text(opened), second);
    }
}

// A class dropped twice from the library: two blocks, each under a label of
// its own that its view shows, both keeping the library path, also in the file.
TEST_F(EditingKernelTest, AClassAddedTwiceGivesTwoBlocksOfTheirOwnLabelsThatKeepTheLibraryPath)
{
    const char* const libraryPath = "Kernel.Time.Delay";
    {
        Opened opened(*this, path);
        ASSERT_TRUE(opened.opened) << view.text;
        CBlockView* first = opened.canvas.AddBlock("kernel", "delay", libraryPath, {300, 200});
        CBlockView* second = opened.canvas.AddBlock("kernel", "delay", libraryPath, {300, 260});
        ASSERT_NE(first, nullptr) << view.text;
        ASSERT_NE(second, nullptr) << view.text;
        EXPECT_EQ(view.text.find("ERR> "), std::string::npos) << view.text;
        Qev::IPatch* patch = opened.document.GetPatch();
        EXPECT_EQ(patch->GetBlocks()->GetCount(), 5);
        EXPECT_NE(first->GetLabel(), second->GetLabel());
        for (CBlockView* block : {first, second}) {
            EXPECT_STREQ(patch->GetBlockLabel(block->KernelBlock()), block->GetLabel().c_str());
            EXPECT_EQ(block->GetFullPath(), libraryPath);
            std::string title, shortText, detailed;
            block->GetDescriptionTexts(title, shortText, detailed);
            EXPECT_NE(detailed.find(std::string("   FullPath : ") + libraryPath), std::string::npos) << detailed;
        }
        ASSERT_TRUE(opened.document.Save(path)) << view.text;
    }
    Opened again(*this, path);
    ASSERT_TRUE(again.opened) << view.text;
    int kept = 0;
    for (CTQDrawObject* object : again.canvas.GetObjects())
        if (auto* block = dynamic_cast<CBlockView*>(object))
            kept += block->GetFullPath() == libraryPath ? 1 : 0;
    EXPECT_EQ(kept, 2);
}

TEST_F(EditingKernelTest, AnUnknownBlockClassReports30040AndAddsNothing)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    view.text.clear();
    EXPECT_EQ(opened.canvas.AddBlock("kernel", "no_such_block", "x", {10, 10}), nullptr);
    EXPECT_NE(view.text.find("Error instantiating BlockID \"no_such_block\", CatalogID \"kernel\""),
              std::string::npos)
        << view.text;
    EXPECT_EQ(opened.canvas.GetObjects().size(), 5u);
    EXPECT_FALSE(opened.canvas.GetHistory().CanUndo());
}

TEST_F(EditingKernelTest, DeletingTwoLinkedBlocksUndoneBringsBackEveryLinkTheyHad)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    // scale is linked to generator and to delay; delay to scale only.
    opened.canvas.DeselectAll();
    opened.canvas.Select(opened.Block("scale"));
    opened.canvas.Select(opened.Block("delay"));
    const std::string first = Text(opened);
    opened.canvas.OnCommand(kCmdEditClear);
    EXPECT_EQ(Count(opened, false), 1);
    EXPECT_EQ(Count(opened, true), 0);
    EXPECT_EQ(opened.document.GetPatch()->GetLinks()->GetCount(), 0);
    EXPECT_STREQ(opened.canvas.GetHistory().GetNextUndo()->GetName().GetString(), "Delete Selection");
    const std::string second = Text(opened);

    for (int round = 0; round < 2; ++round) {
        Undo(opened);
        EXPECT_EQ(Count(opened, false), 3);
        EXPECT_EQ(Count(opened, true), 2);
        EXPECT_EQ(opened.document.GetPatch()->GetLinks()->GetCount(), 2);
        EXPECT_EQ(Text(opened), first);
        Redo(opened);
        EXPECT_EQ(Text(opened), second);
    }
}

// The frame around the canvas: the beeps it gave, and a context menu on which
// the user picks Paste.
class RecordingHost final : public ICanvasHost {
 public:
    int GetMdiMode() const override { return 0; }
    void ActivateFrame(CTQDrawView&) override {}
    int TrackPopupMenu(CTQDrawView&, CTQDrawCommandSet&, CTQPoint) override { return kCmdEditPaste; }
    void Beep() override { ++beeps; }
    int beeps = 0;
};

TEST_F(EditingKernelTest, DeleteInARunningPatchRecordsNothingAndBeeps)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    RecordingHost host;
    opened.canvas.SetHost(&host);
    settings.savePatchInUndoOnLock = 0;
    opened.canvas.Select(opened.Block("delay"));
    opened.document.OnSystemStart();
    ASSERT_TRUE(opened.document.IsRunning()) << view.text;
    opened.canvas.OnCommand(kCmdEditClear);
    EXPECT_FALSE(opened.canvas.GetHistory().CanUndo());
    EXPECT_EQ(opened.canvas.GetObjects().size(), 5u);
    EXPECT_EQ(host.beeps, 1);
    opened.document.OnSystemStop();
    opened.canvas.SetHost(nullptr);
}

TEST_F(EditingKernelTest, ThreePastesOfACopyLandTwentyFortyAndSixtyAwayAndUndoToTheFirstState)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    opened.canvas.SetSnapToGrid(false);
    const std::string first = Text(opened);
    CBlockView* scale = opened.Block("scale");
    CBlockView* delay = opened.Block("delay");
    opened.canvas.DeselectAll();
    opened.canvas.Select(scale);
    opened.canvas.Select(delay);
    for (CLinkView* link : opened.Links())
        if (link->GetSourcePin()->GetOwner() == scale)
            opened.canvas.Select(link);
    const CTQPointReal from = scale->GetPos();
    opened.canvas.OnCommand(kCmdEditCopy);
    EXPECT_EQ(opened.canvas.GetPasteOffset().x, 20.0);
    EXPECT_TRUE(opened.canvas.GetCommandUI(kCmdEditPaste).enabled);

    std::vector<int> firstIds;
    for (int i = 1; i <= 3; ++i) {
        opened.canvas.OnCommand(kCmdEditPaste);
        const std::vector<CTQDrawObject*> pasted = opened.canvas.GetSelection();
        ASSERT_EQ(pasted.size(), 3u) << view.text;
        int links = 0;
        for (CTQDrawObject* object : pasted) {
            if (dynamic_cast<CLinkView*>(object) != nullptr) {
                ++links;
                continue;
            }
            auto* block = dynamic_cast<CBlockView*>(object);
            ASSERT_NE(block, nullptr);
            if (block->GetBlock()->GetClass() == scale->GetBlock()->GetClass()) {
                EXPECT_EQ(block->GetPos().x, from.x + 20.0 * i);
                EXPECT_EQ(block->GetPos().y, from.y + 20.0 * i);
            }
        }
        EXPECT_EQ(links, 1);
        if (i == 1)
            for (CTQDrawObject* object : pasted)
                firstIds.push_back(object->GetId());
        EXPECT_STREQ(opened.canvas.GetHistory().GetNextUndo()->GetName().GetString(), "Paste");
    }
    EXPECT_EQ(opened.canvas.GetObjects().size(), 5u + 9u);
    EXPECT_EQ(opened.document.GetPatch()->GetBlocks()->GetCount(), 3 + 6);
    EXPECT_EQ(opened.document.GetPatch()->GetLinks()->GetCount(), 2 + 3);
    const std::string last = Text(opened);

    UndoAll(opened);
    EXPECT_EQ(Text(opened), first);
    RedoAll(opened);
    EXPECT_EQ(Text(opened), last);
    // The pasted objects come back with the identifiers of the first paste.
    for (const int id : firstIds)
        EXPECT_NE(opened.canvas.FindObject(id), nullptr) << id;
}

TEST_F(EditingKernelTest, APasteFromTheContextMenuCentresTheGroupOnTheClickedPoint)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    opened.canvas.SetSnapToGrid(false);
    RecordingHost host;
    opened.canvas.SetHost(&host);
    opened.canvas.DeselectAll();
    opened.canvas.Select(opened.Block("generator"));
    opened.canvas.Select(opened.Block("delay"));
    opened.canvas.OnCommand(kCmdEditCopy);
    opened.canvas.OnCommand(kCmdEditPaste);  // the paste offset grows; the context menu ignores it
    opened.canvas.ShowContextMenu({0, 0}, {310, 205});
    const std::vector<CTQDrawObject*> pasted = opened.canvas.GetSelection();
    ASSERT_EQ(pasted.size(), 2u) << view.text;
    const CTQPointReal centre = CTQDrawView::GetObjectsCenter(pasted);
    EXPECT_DOUBLE_EQ(centre.x, 310);
    EXPECT_DOUBLE_EQ(centre.y, 205);
    EXPECT_EQ(opened.canvas.GetHistory().UndoCount(), 2);
    opened.canvas.SetHost(nullptr);
}

TEST_F(EditingKernelTest, DuplicatingTheSelectionPastesItByTheOffsetAsOneStep)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    opened.canvas.SetSnapToGrid(false);
    const std::string first = Text(opened);
    CBlockView* generator = opened.Block("generator");
    opened.canvas.SelectOnly(generator);
    opened.canvas.DuplicateSelection({36, 12});
    ASSERT_EQ(opened.canvas.GetSelection().size(), 1u);
    const CTQDrawObject* copy = opened.canvas.GetSelection().front();
    EXPECT_NE(copy, generator);
    EXPECT_EQ(copy->GetPos().x, generator->GetPos().x + 36);
    EXPECT_EQ(copy->GetPos().y, generator->GetPos().y + 12);
    Undo(opened);
    EXPECT_EQ(Text(opened), first);
}

TEST_F(EditingKernelTest, ClipboardTextsThatAreNoPatchOrTooLargeReport30103AndChangeNothing)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    const std::string first = Text(opened);
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"plain words", "hello, world"},
        {"not UTF-8", "<MainPatch version=\"6\"><Patch><Blocks><Block label=\"\xff\xfe\xc0\"/></Blocks></Patch></MainPatch>"},
        {"cut short", "<MainPatch version=\"6\"><Patch><Blocks><Block id=\"1\" catalog=\"kernel\""},
        {"an external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
         "<MainPatch version=\"6\"><Patch>&e;</Patch></MainPatch>"},
        {"one byte over the limit", std::string(kMaxClipboardText + 1, ' ')},
    };
    CMemoryClipboard clipboard;
    opened.canvas.SetClipboard(&clipboard);
    for (const Case& c : cases) {
        clipboard.SetText(c.text);
        view.text.clear();
        opened.canvas.OnCommand(kCmdEditPaste);
        EXPECT_NE(view.text.find("Error pasting patch: "), std::string::npos) << c.name << ": " << view.text;
        EXPECT_FALSE(opened.canvas.GetHistory().CanUndo()) << c.name;
        EXPECT_EQ(opened.canvas.GetObjects().size(), 5u) << c.name;
        EXPECT_EQ(Text(opened), first) << c.name;
    }
    // Empty clipboard: nothing to paste, nothing reported.
    clipboard.Empty();
    view.text.clear();
    EXPECT_FALSE(opened.canvas.GetCommandUI(kCmdEditPaste).enabled);
    opened.canvas.OnCommand(kCmdEditPaste);
    EXPECT_EQ(view.text, "");
}

TEST_F(EditingKernelTest, LinksAreDrawnOnlyWhereTheKernelAllowsThem)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    CBlockView* generator = opened.Block("generator");
    CBlockView* delay = opened.Block("delay");
    CTQLinkPin* output = generator->FindLinkPin(Signature(generator->GetBlock()).GetOutputs()->GetItem("output")->GetPin());
    CTQLinkPin* delayOutput = delay->FindLinkPin(Signature(delay->GetBlock()).GetOutputs()->GetItem("output")->GetPin());
    CTQLinkPin* delayInput = delay->FindLinkPin(Signature(delay->GetBlock()).GetInputs()->GetItem("input")->GetPin());
    ASSERT_TRUE(output && delayOutput && delayInput);
    EXPECT_FALSE(opened.canvas.CanConnectPins(output, delayOutput));
    // The delay's input already has its link from scale.
    EXPECT_EQ(opened.canvas.CanConnectPins(output, delayInput),
              opened.document.GetPatch()->CanLink(generator->GetPinObject(output), delay->GetPinObject(delayInput)));
}

TEST_F(EditingKernelTest, TogglingAnExportOnThreeBlocksIsUndoneToEachBlocksOwnStateLinkIncluded)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    CBlockView* generator = opened.Block("generator");
    CBlockView* first = opened.Block("scale");
    // Two more scale blocks; only the first exports "scalar_value", linked from the generator.
    CBlockView* second = opened.canvas.AddBlock("kernel", "scalar_arith_op_double", "second", {300, 40});
    CBlockView* third = opened.canvas.AddBlock("kernel", "scalar_arith_op_double", "third", {300, 140});
    ASSERT_TRUE(second && third) << view.text;
    // New blocks export their run-time parameters; these two stop.
    opened.canvas.SelectOnly(second);
    opened.canvas.Select(third);
    opened.canvas.OnPropertyCheckToggled("scalar_value", false);
    ASSERT_FALSE(first->IsParameterExported("scalar_value"));
    ASSERT_FALSE(second->IsParameterExported("scalar_value"));
    opened.canvas.SelectOnly(first);
    opened.canvas.OnPropertyCheckToggled("scalar_value", true);
    ASSERT_TRUE(first->IsParameterExported("scalar_value"));
    Qev::IPin* value = Signature(first->GetBlock()).GetParameter("scalar_value")->GetPin();
    CTQLinkPin* valuePin = first->FindLinkPin(value);
    ASSERT_NE(valuePin, nullptr);
    CTQLinkPin* output =
        generator->FindLinkPin(Signature(generator->GetBlock()).GetOutputs()->GetItem("output")->GetPin());
    ASSERT_EQ(output->LinkCount(), 1);
    opened.document.GetPatch()->Link(generator->GetPinObject(output), value);
    auto* link = new CLinkView();
    link->SetLink(opened.document.GetPatch()->GetLinks()->GetAt(opened.document.GetPatch()->GetLinks()->GetCount() - 1));
    opened.canvas.AddObject(link, true);
    ASSERT_EQ(first->FindLinkPin(value)->LinkCount(), 1);
    const int links = opened.document.GetPatch()->GetLinks()->GetCount();

    // Export on all three, undone to one exported and two not.
    opened.canvas.DeselectAll();
    for (CBlockView* block : {first, second, third})
        opened.canvas.Select(block);
    opened.canvas.OnPropertyCheckToggled("scalar_value", true);
    for (CBlockView* block : {first, second, third})
        EXPECT_TRUE(block->IsParameterExported("scalar_value"));
    EXPECT_STREQ(opened.canvas.GetHistory().GetNextUndo()->GetName().GetString(), "Toggle Export Link");
    Undo(opened);
    EXPECT_TRUE(first->IsParameterExported("scalar_value"));
    EXPECT_FALSE(second->IsParameterExported("scalar_value"));
    EXPECT_FALSE(third->IsParameterExported("scalar_value"));

    // Stop exporting: the first loses its pin and the link; undone, both come back.
    opened.canvas.SelectOnly(first);
    opened.canvas.OnPropertyCheckToggled("scalar_value", false);
    EXPECT_FALSE(first->IsParameterExported("scalar_value"));
    EXPECT_EQ(opened.document.GetPatch()->GetLinks()->GetCount(), links - 1);
    Undo(opened);
    EXPECT_TRUE(first->IsParameterExported("scalar_value"));
    ASSERT_NE(first->FindLinkPin(value), nullptr);
    EXPECT_EQ(first->FindLinkPin(value)->LinkCount(), 1);
    EXPECT_EQ(opened.document.GetPatch()->GetLinks()->GetCount(), links);
}

TEST_F(EditingKernelTest, APatchPinItsLinkAndALabelSurviveTheUndoOfADeletionAndOfTheRuntimeChanges)
{
    {
        // The pin, its link and a label saved with the patch, so that the canvas shows them.
        Qev::counted_ref<Qev::IPatch> saved(kernel.GetKernel()->CreatePatch());
        saved->LoadPatch(path.c_str(), "", "");
        Qev::IPatchPin* result = saved->AddPatchPin();
        result->SetName("result");
        result->AddPropertySet(kGuiMdi);
        SetGuiPoint(result, "Appearance.Pos", 150, 150);
        ASSERT_NE(saved->Link(Signature(saved->GetBlock("delay")).GetOutputs()->GetItem("output")->GetPin(), result),
                  nullptr);
        Qev::ICustomObject* label = saved->AddCustomObject();
        label->AddPropertySet(kGuiMdi);
        SetGuiString(label, "GuiObjectType", "Label");
        SetGuiPoint(label, "Appearance.Pos", 40, 200);
        SetGuiString(label, "Appearance.Text", "kept");
        saved->SavePatch(path.c_str(), "", "");
    }
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    opened.canvas.SetSnapToGrid(false);
    Qev::IPatch* patch = opened.document.GetPatch();
    EXPECT_EQ(Count(opened, true), 3);
    const std::string first = Text(opened);
    opened.canvas.SelectOnly(opened.Block("delay"));
    opened.canvas.OnCommand(kCmdEditClear);
    EXPECT_EQ(patch->GetLinks()->GetCount(), 1);
    Undo(opened);
    EXPECT_EQ(patch->GetLinks()->GetCount(), 3);
    EXPECT_EQ(Text(opened), first);

    opened.document.OnSystemStart();
    ASSERT_TRUE(opened.document.IsRunning()) << view.text;
    opened.document.OnSystemStop();
    Undo(opened);
    EXPECT_EQ(patch->GetPatchPins()->GetCount(), 1);
    EXPECT_EQ(patch->GetLinks()->GetCount(), 3);
    EXPECT_EQ(Count(opened, true), 3);
    EXPECT_EQ(patch->GetCustomObjects()->GetCount(), 1);
    const auto labels = [&] {
        std::vector<CLabelObjectView*> views;
        for (CTQDrawObject* object : opened.canvas.GetObjects())
            if (auto* label = dynamic_cast<CLabelObjectView*>(object))
                views.push_back(label);
        return views;
    };
    ASSERT_EQ(labels().size(), 1u);
    EXPECT_EQ(labels()[0]->GetText(), "kept");
    // The objects made again are shown as pasted ones are: the canvas scrolls
    // to the label below its window.
    opened.canvas.ScrollTo({0, 0});
    EXPECT_EQ(Text(opened), first);
    Redo(opened);
    EXPECT_EQ(patch->GetPatchPins()->GetCount(), 1);
    EXPECT_EQ(labels().size(), 1u);
    opened.canvas.ScrollTo({0, 0});
    EXPECT_EQ(Text(opened), first);
}

TEST_F(EditingKernelTest, UndoingPastTheRuntimeChangesPointReturnsThePatchToItsStateAtTheStart)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    ASSERT_EQ(settings.savePatchInUndoOnLock, 1);
    const std::string atStart = Text(opened);
    opened.document.OnSystemStart();
    ASSERT_TRUE(opened.document.IsRunning()) << view.text;
    ASSERT_TRUE(opened.canvas.GetHistory().CanUndo());
    EXPECT_STREQ(opened.canvas.GetHistory().GetNextUndo()->GetName().GetString(), "Runtime Changes");
    // The point is recorded without marking the document modified.
    EXPECT_FALSE(opened.document.IsModified());
    EXPECT_FALSE(opened.canvas.IsModified());
    // A change during the run that no action records.
    opened.document.GetPatch()->SetBlockLabel(opened.Block("delay")->GetBlock(), "renamed");
    opened.document.OnSystemStop();
    const std::string afterRun = Text(opened);
    ASSERT_NE(afterRun, atStart);

    for (int round = 0; round < 2; ++round) {
        Undo(opened);
        EXPECT_FALSE(opened.document.IsModified());  // back to what the file holds
        EXPECT_EQ(Text(opened), atStart);
        EXPECT_EQ(Count(opened, true), 2);
        EXPECT_TRUE(opened.document.GetPatch()->HasBlock("delay"));
        Redo(opened);
        EXPECT_TRUE(opened.document.IsModified());
        EXPECT_EQ(Text(opened), afterRun);
        EXPECT_TRUE(opened.document.GetPatch()->HasBlock("renamed"));
    }
}

}  // namespace editing_kernel_test
}  // namespace qev::editor
