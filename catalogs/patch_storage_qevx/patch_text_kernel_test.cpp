// Copy and paste as the editor does them, through the kernel library: a patch
// of kernel blocks, a patch pin, a custom object and links, its selections
// saved as text by the patch object with the XML storage module, and each text
// pasted into another patch of the kernel.
#include <gtest/gtest.h>

#include <malloc.h>

#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "kernel/objects/collection_impl.h"
#include "kernel/patch/testing/patch_object_kinds.h"
#include "sdk/testing/catalog_kernel.h"

namespace patch_text_kernel_test {

using namespace Qev;
using namespace Qev::testing;

using Objects = CObjectCollectionImpl<IObject>;

IPin* Output(IBlock* block, const char* id) { return Pins(block).GetOutputs()->GetItem(id)->GetPin(); }
IPin* Input(IBlock* block, const char* id) { return Pins(block).GetInputs()->GetItem(id)->GetPin(); }

std::string Copied(IPatch& patch, IPatchObjectCollection* selection)
{
    char* text = patch.SavePatchToText(selection, "base", "qevx");
    const std::string copy = text ? text : "";
    patch.FreeTextBuffer(text, "base", "qevx");
    return copy;
}

TEST(PatchTextInTheKernel, SelectionsOfEveryKindOfObjectArePastedWhole)
{
    RunningPatch source;
    IPatch& patch = source.Patch();
    IBlock* generator = source.Add("kernel", "int_generator", "generator");
    IBlock* first = source.Add("kernel", "arith_op", "first");
    IBlock* second = source.Add("kernel", "arith_op", "second");
    IPatchPin* result = patch.AddPatchPin();
    result->SetName("result");
    ICustomObject* note = patch.AddCustomObject();
    note->SetPropertyValueFromText("gui-mdi", "Text", "a note");
    ILink* toFirst = patch.Link(Output(generator, "output"), Input(first, "input_1"));
    ILink* toSecond = patch.Link(Output(first, "output"), Input(second, "input_1"));
    ILink* toResult = patch.Link(Output(second, "output"), result);
    ASSERT_TRUE(toFirst && toSecond && toResult);

    struct Case {
        const char* name;
        std::vector<IObject*> selection;
        const char* pasted;  // the objects a paste into another patch creates
        bool whole;          // the text holds both ends of each of its links
    };
    const Case cases[] = {
        {"blocks with their link", {first, second, toSecond}, "block block link", true},
        {"a patch pin with its link and block", {result, toResult, second}, "block pin link", true},
        {"a custom object", {note}, "custom", true},
        // The target is an input of a block left out: the link is not written.
        {"a link whose target block is not selected", {first, toSecond}, "block", true},
        // Written, but its source is not in the other patch: dropped there.
        {"a link whose source block is not selected", {second, toSecond}, "block", false},
        {"nothing of the patch", {}, "", true},
    };
    for (const Case& c : cases) {
        Held<Objects> selection(new Objects);
        for (IObject* object : c.selection)
            selection->Add(object);
        const std::string text = Copied(patch, selection.get());
        ASSERT_NE(text, "") << c.name;

        Held<IPatch> other(TestKernel().CreatePatch());
        Held<Objects> created(new Objects);
        other->LoadPatchFromText(text.c_str(), created.get(), nullptr, nullptr);
        EXPECT_EQ(KindsOf(created.get()), c.pasted) << c.name;
        for (std::int32_t i = 0; i < created->GetCount(); ++i) {
            if (auto* block = dynamic_cast<IBlock*>(created->GetAt(i))) {
                EXPECT_TRUE(other->GetBlocks()->Contains(block)) << c.name;
            }
        }
        if (c.whole) {
            EXPECT_EQ(WithoutInstanceIds(Copied(*other.get(), created.get())), WithoutInstanceIds(text)) << c.name;
        }
    }

    // Pasted into its own patch, the link reaches its source block there.
    Held<Objects> selection(new Objects);
    selection->Add(result);
    selection->Add(toResult);
    Held<Objects> created(new Objects);
    patch.LoadPatchFromText(Copied(patch, selection.get()).c_str(), created.get(), "base", "qevx");
    ASSERT_EQ(KindsOf(created.get()), "pin link");
    EXPECT_EQ(dynamic_cast<IBlockPin*>(dynamic_cast<ILink*>(created->GetAt(1))->GetSourcePin())->GetBlock(), second);
}

TEST(PatchTextInTheKernel, AFailedPasteTakesBackWhatItMade)
{
    RunningPatch target;
    IBlock* kept = target.Add("kernel", "int_generator", "kept");
    Held<Objects> created(new Objects);
    created->Add(kept);  // what the caller held before
    // The second block names a datatype that no catalog has.
    const std::string text =
        "<MainPatch version=\"6\"><Patch><Blocks>"
        "<Block id=\"1\" catalog=\"kernel\" class-id=\"int_generator\" label=\"made\"/>"
        "<Block id=\"2\" catalog=\"kernel\" class-id=\"arith_op\" label=\"broken\"><Parameters>"
        "<Parameter catalog=\"nowhere\" class-id=\"nothing\" id=\"p\"><Value>1</Value></Parameter>"
        "</Parameters></Block></Blocks></Patch></MainPatch>";
    EXPECT_THROW(target.Patch().LoadPatchFromText(text.c_str(), created.get(), nullptr, nullptr), IException);
    EXPECT_EQ(KindsOf(created.get()), "block");
    EXPECT_EQ(target.Patch().GetBlocks()->GetCount(), 1);
}

#if defined(__GLIBC__)
// A chain of kernel blocks with the editor's properties, saved and loaded
// again: the document's elements, several times the bytes of the blocks made
// of them, leave no holes among the loaded patch's objects, where they would
// stay free but resident for as long as the patch.
TEST(PatchFileInTheKernel, ALoadLeavesNoHolesOfItsDocumentAmongThePatchsObjects)
{
    constexpr int kBlocks = 2000;
    tqc::testing::TestFolder folder;
    const std::string path = folder / "chain.qevx";
    {
        RunningPatch source;
        IBlock* previous = source.Add("kernel", "int_generator", "generator");
        for (int i = 1; i < kBlocks; ++i) {
            const std::string label = "add_" + std::to_string(i);
            IBlock* block = source.Add("kernel", "scalar_arith_op_int", label.c_str());
            auto* properties = dynamic_cast<IPropertyContainer*>(block);
            ASSERT_NE(properties, nullptr);
            properties->SetPropertyValueFromText("gui-mdi", "Appearance.Pos", (std::to_string(40 * i) + ";40").c_str());
            properties->SetPropertyValueFromText("gui-mdi", "Appearance.Orientation", "1");
            properties->SetPropertyValueFromText("gui-mdi", "DisplaySyncInVisible", "0");
            source.Link(previous, "output", block, "input");
            previous = block;
        }
        source.Patch().SavePatch(path.c_str(), "base", "qevx");
    }
    Held<IPatch> loaded(TestKernel().CreatePatch());
    const std::size_t freeBefore = ::mallinfo2().fordblks;
    loaded->LoadPatch(path.c_str(), "base", "qevx");
    const std::size_t freeAfter = ::mallinfo2().fordblks;
    ASSERT_EQ(loaded->GetBlocks()->GetCount(), kBlocks);
    const double freePerBlock =
        (static_cast<double>(freeAfter) - static_cast<double>(freeBefore)) / static_cast<double>(kBlocks);
    EXPECT_LT(freePerBlock, 512.0);
}
#endif

}  // namespace patch_text_kernel_test
