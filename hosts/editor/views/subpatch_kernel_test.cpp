// Subpatch blocks on the canvas with the real kernel: their views and the pin
// views inside, the subpatch view opened through the document manager and tied
// to its block view, its run state, export and import with their failures.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "hosts/editor/core/patch_doc_manager.h"
#include "hosts/editor/views/subpatch_block_view.h"
#include "hosts/editor/views/subpatch_pin_view.h"
#include "hosts/editor/views/testing_views.h"

namespace qev::editor {
namespace subpatch_kernel_test {

using namespace testing;
namespace fs = std::filesystem;

// Rectangles and sizes as text, so that a failure shows them.
std::string R(const CTQRectReal& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}
std::string R(const CTQSizeReal& s) { return std::to_string(s.cx) + "x" + std::to_string(s.cy); }

// The main frame's document windows: a patch view per document.
class ViewFrames final : public IDocumentFrames {
 public:
    struct Entry {
        Entry(CPatchDocument& document, CEditorKernel& kernel, CConsole& console)
            : canvas(document, kernel, console, &viewport)
        {
            canvas.SetFrame(&frame);
        }
        canvas_test::FakeViewport viewport;
        RecordingFrame frame;
        CPatchView canvas;
    };
    ViewFrames(CEditorKernel& kernel, CConsole& console) : m_kernel(kernel), m_console(console) {}
    void OpenFrame(CPatchDocument& document) override
    {
        auto& entry = entries.emplace_back(std::make_unique<Entry>(document, m_kernel, m_console));
        entry->canvas.SetPostedQueue(&queue);
        entry->canvas.OnInitialUpdate();
        steps.push_back("open " + document.GetTitle());
    }
    void CloseFrame(CPatchDocument& document) override
    {
        steps.push_back("close " + document.GetTitle());
        std::erase_if(entries, [&](const auto& entry) { return &entry->canvas.GetDocument() == &document; });
    }
    void ActivateFrame(CPatchDocument& document) override { steps.push_back("activate " + document.GetTitle()); }
    CPatchView* ViewOf(CPatchDocument* document)
    {
        for (const auto& entry : entries)
            if (&entry->canvas.GetDocument() == document)
                return &entry->canvas;
        return nullptr;
    }

    CTQPostedQueue queue;
    std::vector<std::unique_ptr<Entry>> entries;
    std::vector<std::string> steps;

 private:
    CEditorKernel& m_kernel;
    CConsole& m_console;
};

class SubpatchKernelTest : public PatchViewKernelTest {
 protected:
    void SetUp() override
    {
        PatchViewKernelTest::SetUp();
        demo = s_folder->folder / "subpatch_demo.qevx";
        fs::copy_file(std::string(QEV_EXAMPLES) + "/demo.qevx", demo, fs::copy_options::overwrite_existing);
        manager.SetFrames(&frames);
        manager.SetFileDialog([this](bool open, const std::string& /*filter*/, const std::string& title, std::string& chosen) {
            dialogs.push_back(open);
            titles.push_back(title);
            if (answers.empty())
                return false;
            chosen = answers.front();
            answers.pop_front();
            return true;
        });
    }
    // The root document of the demo and its canvas.
    CPatchView* OpenDemo()
    {
        CPatchDocument* document = manager.OpenDocumentFile(demo);
        return document != nullptr ? frames.ViewOf(document) : nullptr;
    }
    static CSubpatchBlockView* SubpatchView(CPatchView& canvas, const char* label)
    {
        return dynamic_cast<CSubpatchBlockView*>(canvas.FindObjectView(canvas.GetPatch()->GetBlock(label)));
    }
    // The console's text since the last take, its cut lines joined again.
    std::string Take()
    {
        std::string text;
        for (const TranscriptView::Line& line : Uncut(view.lines))
            text += line.text;
        view.text.clear();
        view.lines.clear();
        return text;
    }
    std::vector<std::string> BlockLabels(Qev::IPatch* patch)
    {
        std::vector<std::string> labels;
        for (std::int32_t i = 0; i < patch->GetBlocks()->GetCount(); ++i)
            labels.emplace_back(patch->GetBlockLabel(patch->GetBlocks()->GetAt(i)));
        std::sort(labels.begin(), labels.end());
        return labels;
    }

    std::string demo;
    std::deque<std::string> answers;
    std::vector<bool> dialogs;
    std::vector<std::string> titles;
    // The frames outlive the manager, whose destructor closes what is open.
    ViewFrames frames{kernel, console};
    CPatchDocManager manager{services};
};

TEST_F(SubpatchKernelTest, TheFactoryGivesTheSubpatchClassesAndTheirPinBlocksTheirViews)
{
    struct Case {
        const char* classId;
        const std::type_info& view;
        const char* caption;
    };
    const Case cases[] = {
        {"subpatch", typeid(CSubpatchBlockView), nullptr},
        {"for_loop", typeid(CSubpatchBlockView), nullptr},
        {"subpatch_input_pin", typeid(CSubpatchInputPinView), "<input>"},
        {"subpatch_output_pin", typeid(CSubpatchOutputPinView), "<output>"},
        {"subpatch_parameter_pin", typeid(CSubpatchParamPinView), "<param>"},
        {"subpatch_activation_pin", typeid(CBlockView), nullptr},
        {"delay", typeid(CBlockView), nullptr},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CBlockView> made(CPatchView::CreateObjectView(c.classId, "kernel"));
        EXPECT_EQ(typeid(*made), c.view) << c.classId;
        if (auto* pin = dynamic_cast<CSubpatchPinView*>(made.get())) {
            EXPECT_STREQ(pin->GetCaption(), c.caption);
            EXPECT_STREQ(pin->GetIdText(), "<id>");
        }
    }
    // The same class of another catalog is a plain block.
    std::unique_ptr<CBlockView> other(CPatchView::CreateObjectView("subpatch", "base"));
    EXPECT_EQ(typeid(*other), typeid(CBlockView));

    // Orientation to caption direction; outside 1-4 the drawing refuses.
    const int directions[][2] = {{1, 4}, {2, 1}, {3, 2}, {4, 3}};
    for (const auto& [orientation, direction] : directions)
        EXPECT_EQ(CaptionDirection(orientation), direction) << orientation;
    EXPECT_THROW(CaptionDirection(0), CTQLogicException);
    EXPECT_THROW(CaptionDirection(5), CTQLogicException);
}

TEST_F(SubpatchKernelTest, TheSubpatchViewShowsTheInnerPatchAndIsTiedToItsBlockViewWhicheverWayItOpens)
{
    CPatchView* root = OpenDemo();
    ASSERT_NE(root, nullptr) << view.text;
    CSubpatchBlockView* offset = SubpatchView(*root, "offset");
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(root->FindSubpatchBlockView("offset"), offset);
    EXPECT_EQ(root->FindSubpatchBlockView("Offset"), nullptr);
    EXPECT_EQ(root->FindSubpatchBlockView("scale"), nullptr);
    EXPECT_EQ(root->GetSubpatchBlockView(), nullptr);

    // The block's three commands, with their texts.
    root->SelectOnly(offset);
    CTQOwnedCommandSet commands = root->BuildCommandSet(offset->GetPos(), offset, kHitBody, -1);
    const std::pair<int, const char*> expected[] = {
        {kCmdEditSubpatch, "Edit Subpatch"}, {kCmdImportSubpatch, "Import Subpatch"}, {kCmdExportSubpatch, "Export Subpatch"}};
    for (const auto& [id, text] : expected) {
        const CTQDrawCommand* command = commands->Find(id, true);
        ASSERT_NE(command, nullptr) << id;
        EXPECT_STREQ(command->GetText().GetString(), text);
        EXPECT_EQ(command->GetGroup(), kGroupEditor);
        EXPECT_EQ(command->GetFlags() & ~unsigned(CTQDrawCommand::kDisabled), 19u);
    }

    // Double-click opens it: a subpatch document of the root on the inner patch.
    offset->OnDoubleClick({}, offset->GetPos());
    CPatchView* inner = offset->GetSubpatchView();
    ASSERT_NE(inner, nullptr);
    CPatchDocument& document = inner->GetDocument();
    EXPECT_EQ(document.GetParentDocument(), &root->GetDocument());
    EXPECT_EQ(document.GetPatch(), offset->GetInnerPatch());
    EXPECT_EQ(document.GetTitle(), "subpatch_demo.qevx - offset");
    EXPECT_EQ(inner->GetSubpatchBlockView(), offset);
    auto* in = dynamic_cast<CSubpatchInputPinView*>(inner->FindObjectView(document.GetPatch()->GetBlock("in")));
    auto* out = dynamic_cast<CSubpatchOutputPinView*>(inner->FindObjectView(document.GetPatch()->GetBlock("out")));
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(R(in->GetFrameRect()), R(in->GetBodyRect()));
    ASSERT_TRUE(in->GetCaptionFont().has_value());

    // The subpatch view offers the two view commands; the root view does not.
    CTQOwnedCommandSet innerCommands = inner->BuildCommandSet({0, 0}, nullptr, kHitNothing, -1);
    EXPECT_NE(innerCommands->Find(kCmdViewImportSubpatch, true), nullptr);
    EXPECT_NE(innerCommands->Find(kCmdViewExportSubpatch, true), nullptr);
    CTQOwnedCommandSet rootCommands = root->BuildCommandSet({0, 0}, nullptr, kHitNothing, -1);
    EXPECT_EQ(rootCommands->Find(kCmdViewImportSubpatch, true), nullptr);

    // Edit Subpatch again brings the same view to the front.
    offset->ExecuteCommand(kCmdEditSubpatch, {}, kHitBody, -1);
    EXPECT_EQ(offset->GetSubpatchView(), inner);
    EXPECT_EQ(frames.steps.back(), "activate subpatch_demo.qevx - offset");

    // A new label reaches the subpatch document's title.
    CTQProperty* label = offset->FindProperty("Signature.Label");
    ASSERT_NE(label, nullptr);
    label->SetValue(CTQValue("shift"), nullptr);
    EXPECT_TRUE(root->GetPatch()->HasBlock("shift")) << view.text;
    EXPECT_EQ(document.GetTitle(), "subpatch_demo.qevx - shift");
    EXPECT_EQ(root->FindSubpatchBlockView("shift"), offset);

    // Closed by its frame, the view lets the block view go; opened by its
    // reference, the new view ties itself to the same block view.
    manager.CloseDocument(document);
    EXPECT_EQ(offset->GetSubpatchView(), nullptr);
    CPatchDocument* reopened = manager.OpenDocumentPath(demo + "?shift");
    ASSERT_NE(reopened, nullptr);
    CPatchView* again = frames.ViewOf(reopened);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetSubpatchBlockView(), offset);
    EXPECT_EQ(offset->GetSubpatchView(), again);
}

TEST_F(SubpatchKernelTest, AForLoopOpensItsInnerPatchAndANewSubpatchBlockGetsAnEmptyOne)
{
    CPatchView* root = OpenDemo();
    ASSERT_NE(root, nullptr) << view.text;
    for (const char* classId : {"subpatch", "for_loop"}) {
        auto* added = dynamic_cast<CSubpatchBlockView*>(AddNamedBlock(*root, "kernel", classId, classId, {300, 250}));
        ASSERT_NE(added, nullptr) << classId << view.text;
        ASSERT_TRUE(added->SubpatchBlock().HasPatch()) << classId;
        // The loop comes with the pin blocks of its counter; a subpatch with nothing.
        if (std::string(classId) == "subpatch") {
            EXPECT_EQ(added->GetInnerPatch()->GetBlocks()->GetCount(), 0);
        }
        CPatchView* inner = added->OpenSubpatchView();
        ASSERT_NE(inner, nullptr) << classId;
        EXPECT_EQ(inner->GetPatch(), added->GetInnerPatch());
        EXPECT_EQ(inner->GetDocument().GetTitle(), std::string("subpatch_demo.qevx - ") + classId);
    }
    // Closing the root closes its subpatch documents first.
    manager.CloseDocument(root->GetDocument());
    EXPECT_TRUE(manager.GetDocuments().empty());
    EXPECT_TRUE(frames.entries.empty());
}

TEST_F(SubpatchKernelTest, DeletingASubpatchBlockWhoseViewIsOpenClosesTheViewFirst)
{
    CPatchView* root = OpenDemo();
    ASSERT_NE(root, nullptr) << view.text;
    CSubpatchBlockView* offset = SubpatchView(*root, "offset");
    ASSERT_NE(offset, nullptr);
    ASSERT_NE(offset->OpenSubpatchView(), nullptr);
    ASSERT_EQ(manager.GetDocuments().size(), 2u);
    root->SelectOnly(offset);
    root->OnEditClear();
    EXPECT_FALSE(root->GetPatch()->HasBlock("offset"));
    EXPECT_EQ(manager.GetDocuments().size(), 1u);
    EXPECT_EQ(frames.steps.back(), "close subpatch_demo.qevx - offset");
    // The undo brings the block back with its inner patch, unopened.
    root->GetHistory().Undo();
    CSubpatchBlockView* back = SubpatchView(*root, "offset");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSubpatchView(), nullptr);
    EXPECT_EQ(BlockLabels(back->GetInnerPatch()), (std::vector<std::string>{"add", "in", "out"}));
}

TEST_F(SubpatchKernelTest, AnEditInsideASubpatchMarksItAndItsRootModifiedSoThatClosingTheRootAsksToSave)
{
    CPatchView* root = OpenDemo();
    ASSERT_NE(root, nullptr) << view.text;
    CPatchDocument& rootDocument = root->GetDocument();
    CSubpatchBlockView* offset = SubpatchView(*root, "offset");
    ASSERT_NE(offset, nullptr);
    CPatchView* inner = offset->OpenSubpatchView();
    ASSERT_NE(inner, nullptr);
    CPatchDocument& document = inner->GetDocument();
    EXPECT_FALSE(document.IsModified());
    EXPECT_FALSE(rootDocument.IsModified());

    // A block added inside: the subpatch, its root and the root's history are modified.
    ASSERT_NE(AddNamedBlock(*inner, "kernel", "delay", "later", {120, 80}), nullptr) << view.text;
    EXPECT_TRUE(document.IsModified());
    EXPECT_TRUE(rootDocument.IsModified());
    EXPECT_TRUE(root->IsModified());
    // Undone inside, the subpatch is as saved; the root's file still has to take the change.
    inner->GetHistory().Undo();
    EXPECT_FALSE(document.IsModified());
    EXPECT_TRUE(rootDocument.IsModified());
    inner->GetHistory().Redo();

    // Closing the root asks to save it; Cancel keeps both open, No loses the edit knowingly.
    presenter.answer = IDCANCEL;
    EXPECT_FALSE(rootDocument.SaveModified());
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_NE(presenter.boxes[0].find("subpatch_demo.qevx"), std::string::npos) << presenter.boxes[0];
    // Yes saves the root file with the inner block, and neither document is modified after it.
    presenter.answer = IDYES;
    EXPECT_TRUE(rootDocument.SaveModified());
    EXPECT_FALSE(rootDocument.IsModified());
    EXPECT_FALSE(document.IsModified());
    EXPECT_FALSE(inner->IsModified());
    EXPECT_NE(ReadFile(demo).find("later"), std::string::npos);

    // An edit of the root itself marks only the root.
    ASSERT_NE(AddNamedBlock(*root, "kernel", "delay", "sooner", {40, 200}), nullptr) << view.text;
    EXPECT_TRUE(rootDocument.IsModified());
    EXPECT_FALSE(document.IsModified());
    root->GetHistory().Undo();
    EXPECT_FALSE(rootDocument.IsModified());
}

TEST_F(SubpatchKernelTest, TheSubpatchViewFollowsTheRunOfTheHoldingPatch)
{
    CPatchView* root = OpenDemo();
    ASSERT_NE(root, nullptr) << view.text;
    CSubpatchBlockView* offset = SubpatchView(*root, "offset");
    CPatchView* inner = offset->OpenSubpatchView();
    ASSERT_NE(inner, nullptr);
    CPatchDocument& rootDocument = root->GetDocument();
    rootDocument.OnSystemStart();
    ASSERT_TRUE(rootDocument.IsRunning()) << view.text;
    EXPECT_EQ(inner->GetDocument().GetEngine(), rootDocument.GetEngine());
    EXPECT_FALSE(inner->IsEditMode());
    EXPECT_FALSE(root->IsEditMode());
    // No import while the engine runs the inner patch.
    root->SelectOnly(offset);
    CTQOwnedCommandSet commands = root->BuildCommandSet(offset->GetPos(), offset, kHitBody, -1);
    EXPECT_FALSE(commands->Find(kCmdImportSubpatch, true)->IsEnabled());
    EXPECT_TRUE(commands->Find(kCmdExportSubpatch, true)->IsEnabled());
    Qev::IPatch* before = offset->GetInnerPatch();
    answers.push_back(demo);
    offset->ImportSubpatch();
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(offset->GetInnerPatch(), before);

    rootDocument.OnSystemStop();
    EXPECT_FALSE(rootDocument.IsRunning());
    EXPECT_EQ(inner->GetDocument().GetEngine(), nullptr);
    EXPECT_TRUE(inner->IsEditMode());
    EXPECT_TRUE(root->IsEditMode());
}

TEST_F(SubpatchKernelTest, ASubpatchExportedAndImportedIntoAnotherPatchSurvivesASaveAndAReopen)
{
    const std::string exported = s_folder->folder / "exported_offset.qevx";
    const std::string other = s_folder->folder / "importing.qevx";
    fs::remove(exported);
    {
        CPatchView* root = OpenDemo();
        ASSERT_NE(root, nullptr) << view.text;
        CSubpatchBlockView* offset = SubpatchView(*root, "offset");
        // Cancel writes nothing.
        offset->ExportSubpatch();
        EXPECT_FALSE(fs::exists(exported));
        answers.push_back(exported);
        offset->ExportSubpatch();
        EXPECT_EQ(dialogs, (std::vector<bool>{false, false}));
        EXPECT_EQ(titles, (std::vector<std::string>{"Select the exported patch name", "Select the exported patch name"}));
        ASSERT_TRUE(fs::exists(exported)) << view.text;
    }
    manager.CloseAllDocuments();
    Take();

    // Another patch with a new subpatch block imports the file.
    CPatchDocument* document = manager.NewDocument();
    CPatchView* canvas = frames.ViewOf(document);
    ASSERT_NE(canvas, nullptr);
    auto* sub = dynamic_cast<CSubpatchBlockView*>(AddNamedBlock(*canvas, "kernel", "subpatch", "sub", {200, 150}));
    ASSERT_NE(sub, nullptr) << view.text;
    const std::size_t inputsBefore = sub->GetInputRecords().size();
    ASSERT_NE(sub->OpenSubpatchView(), nullptr);
    ASSERT_TRUE(canvas->GetHistory().CanUndo());
    answers.push_back(exported);
    sub->ExecuteCommand(kCmdImportSubpatch, {}, kHitBody, -1);
    EXPECT_NE(Take().find("Importing a patch will destroy the current subpatch."), std::string::npos);
    EXPECT_EQ(titles.back(), "Select a patch to import");
    EXPECT_EQ(BlockLabels(sub->GetInnerPatch()), (std::vector<std::string>{"add", "in", "out"}));
    // The block took the inner pins; the import cannot be undone.
    EXPECT_EQ(sub->GetInputRecords().size(), inputsBefore + 1);
    EXPECT_FALSE(canvas->GetHistory().CanUndo());
    // The open subpatch view was closed and opened again on the new inner patch.
    CPatchView* inner = sub->GetSubpatchView();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetPatch(), sub->GetInnerPatch());
    EXPECT_NE(inner->FindObjectView(inner->GetPatch()->GetBlock("add")), nullptr);
    ASSERT_TRUE(document->Save(other)) << view.text;
    manager.CloseAllDocuments();

    CPatchDocument* reopened = manager.OpenDocumentFile(other);
    ASSERT_NE(reopened, nullptr) << view.text;
    CSubpatchBlockView* again = SubpatchView(*frames.ViewOf(reopened), "sub");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(BlockLabels(again->GetInnerPatch()), (std::vector<std::string>{"add", "in", "out"}));
    CPatchView* innerAgain = again->OpenSubpatchView();
    ASSERT_NE(innerAgain, nullptr);
    EXPECT_NE(dynamic_cast<CSubpatchInputPinView*>(innerAgain->FindObjectView(innerAgain->GetPatch()->GetBlock("in"))),
              nullptr);
}

TEST_F(SubpatchKernelTest, AnImportThatCannotLoadOrAnExportThatCannotSaveChangesNothingAndSaysWhy)
{
    CPatchView* root = OpenDemo();
    ASSERT_NE(root, nullptr) << view.text;
    CSubpatchBlockView* offset = SubpatchView(*root, "offset");
    CPatchView* inner = offset->OpenSubpatchView();
    ASSERT_NE(inner, nullptr);
    Qev::IPatch* before = offset->GetInnerPatch();
    const fs::path words = s_folder->folder / "words.qevx";
    std::ofstream(words) << "no patch at all";
    const fs::path cut = s_folder->folder / "cut.qevx";
    {
        std::ifstream whole(demo);
        std::string text((std::istreambuf_iterator<char>(whole)), {});
        std::ofstream(cut) << text.substr(0, text.size() / 2);
    }
    const fs::path folder = s_folder->folder / "a_folder.qevx";
    fs::create_directories(folder);
    for (const fs::path& file : {fs::path(s_folder->folder / "missing.qevx"), words, cut, folder}) {
        Take();
        answers.push_back(file.string());
        offset->ImportSubpatch();
        const std::string text = Take();
        EXPECT_NE(text.find("Error loading patch \"" + file.string() + "\""), std::string::npos) << file << text;
        EXPECT_EQ(offset->GetInnerPatch(), before) << file;
        EXPECT_EQ(offset->GetSubpatchView(), inner) << file;
        EXPECT_EQ(BlockLabels(before), (std::vector<std::string>{"add", "in", "out"}));
    }
    // Cancel after the warning: nothing else.
    offset->ImportSubpatch();
    EXPECT_EQ(offset->GetInnerPatch(), before);

    answers.push_back(s_folder->folder / "no_such_folder/x.qevx");
    offset->ExportSubpatch();
    EXPECT_NE(Take().find("Error saving patch \""), std::string::npos);
}

TEST_F(SubpatchKernelTest, TheSubpatchViewsImportCommandRunsInTheHoldingViewAfterwards)
{
    const std::string exported = s_folder->folder / "posted_import.qevx";
    CPatchView* root = OpenDemo();
    ASSERT_NE(root, nullptr) << view.text;
    CSubpatchBlockView* offset = SubpatchView(*root, "offset");
    CPatchView* inner = offset->OpenSubpatchView();
    ASSERT_NE(inner, nullptr);
    // Export from the subpatch view's own command.
    answers.push_back(exported);
    inner->OnCommand(kCmdViewExportSubpatch);
    ASSERT_TRUE(fs::exists(exported)) << view.text;

    Qev::IPatch* before = offset->GetInnerPatch();
    answers.push_back(exported);
    inner->OnCommand(kCmdViewImportSubpatch);
    // Nothing yet: the import waits for the holding view's turn.
    EXPECT_EQ(offset->GetInnerPatch(), before);
    EXPECT_EQ(offset->GetSubpatchView(), inner);
    frames.queue.RunPending();
    EXPECT_NE(offset->GetInnerPatch(), before);
    ASSERT_NE(offset->GetSubpatchView(), nullptr);
    EXPECT_EQ(offset->GetSubpatchView()->GetPatch(), offset->GetInnerPatch());
    EXPECT_EQ(BlockLabels(offset->GetInnerPatch()), (std::vector<std::string>{"add", "in", "out"}));
}

TEST_F(SubpatchKernelTest, AParameterPinIsASmallBoxWhoseOutputTakesAStripAndWhoseCaptionFontFollowsItsSize)
{
    CPatchView* root = OpenDemo();
    ASSERT_NE(root, nullptr) << view.text;
    CPatchView* inner = SubpatchView(*root, "offset")->OpenSubpatchView();
    ASSERT_NE(inner, nullptr);
    inner->SetSnapToGrid(false);
    auto* pin = dynamic_cast<CSubpatchParamPinView*>(inner->AddBlock("kernel", "subpatch_parameter_pin", "p", {100, 100}));
    ASSERT_NE(pin, nullptr) << view.text;
    EXPECT_EQ(R(pin->GetSize()), R(CTQSizeReal{40, 20}));
    EXPECT_EQ(pin->GetOrientation(), 2);
    const CTQRectReal body = pin->GetBodyRect();
    EXPECT_EQ(R(pin->GetFrameRect()), R(body));
    EXPECT_EQ(R(pin->GetCaptionRect()), R(CTQRectReal{body.left, body.top, body.right, body.bottom - 5}));
    const PinRecord& output = pin->FindOutputRecord("output");
    ASSERT_GE(output.linkPinIndex, 0);
    EXPECT_EQ(R(pin->GetLinkPin(output.linkPinIndex)->GetRect()),
              R(CTQRectReal{body.left, body.bottom - 5, body.right, body.bottom}));
    // The size does not go below 20 either way.
    EXPECT_THROW(pin->SizeProperty().SetValue(CTQValue(CTQSizeReal{19, 40}), nullptr), CTQLogicException);

    struct Case {
        int orientation;
        double width, height;
        const char* family;
    };
    const Case cases[] = {
        {1, 28, 40, "Small"}, {1, 30, 20, "Tahoma"}, {3, 29.5, 40, "Small"}, {2, 28, 40, "Tahoma"},
        {2, 40, 29, "Small"}, {4, 40, 30, "Tahoma"}, {4, 20, 20, "Small"},
    };
    for (const Case& c : cases) {
        pin->OrientationProperty().SetValue(CTQValue(long(c.orientation)), nullptr);
        pin->SetSize(c.width, c.height);
        inner->RecalcLayout();
        ASSERT_TRUE(pin->GetCaptionFont().has_value());
        EXPECT_EQ(pin->GetCaptionFont()->first, c.family) << c.orientation << " " << c.width << "x" << c.height;
        EXPECT_EQ(pin->GetCaptionFont()->second, std::string(c.family) == "Small" ? 8.0 : 11.0);
        // The strip lies on the orientation's side.
        const CTQRectReal frame = pin->GetFrameRect();
        const CTQRectReal strip = pin->GetLinkPin(pin->FindOutputRecord("output").linkPinIndex)->GetRect();
        const CTQRectReal expected[4] = {{frame.right - 5, frame.top, frame.right, frame.bottom},
                                         {frame.left, frame.bottom - 5, frame.right, frame.bottom},
                                         {frame.left, frame.top, frame.left + 5, frame.bottom},
                                         {frame.left, frame.top, frame.right, frame.top + 5}};
        EXPECT_EQ(R(strip), R(expected[c.orientation - 1])) << c.orientation;
    }
}

}  // namespace subpatch_kernel_test
}  // namespace qev::editor
