#include "kernel/engine/patch_compilation_graph.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "kernel/engine/testing/patch_fixture.h"
#include "kernel/patch/block_signature_impl.h"

namespace Qev::testing {
namespace patch_compilation_graph_test {

// Blocks of the patch model's test class: input "a" is required for
// initialization, "b" is optional. Every block of that class needs "a" fed,
// so a patch of them either leaves blocks out or holds a required loop.
class CompiledPatchTest : public ::testing::Test, protected PatchFixture {
protected:
    FakeBlock* Add(const char* label)
    {
        FakeBlock* block = AddBlock<FakeBlock>(label, services, adder);
        m_labels[block] = label;
        return block;
    }
    static IPin* In(FakeBlock* block, const char* id) { return block->GetInputSignature(id)->GetPin(); }
    static IPin* Out(FakeBlock* block, const char* id) { return block->GetOutputSignature(id)->GetPin(); }
    static IPin* Param(FakeBlock* block, const char* id) { return block->Signature().GetParameter(id)->GetPin(); }
    std::string Labels(const std::vector<IBlock*>& blocks)
    {
        std::string labels;
        for (IBlock* block : blocks)
            labels += m_labels.at(block);
        return labels;
    }

    FakeBlockClass adder{"adder"};
    std::map<IBlock*, std::string> m_labels;
};

TEST_F(CompiledPatchTest, UnfedRequiredInputExcludesTheBlockAndItsRequiredDependants)
{
    FakeBlock* a = Add("A");
    FakeBlock* b = Add("B");
    FakeBlock* c = Add("C");
    ASSERT_TRUE(patch->Link(Out(a, "out"), In(b, "a")));     // B depends on A
    ASSERT_TRUE(patch->Link(Out(a, "real"), In(c, "b")));    // C only optionally
    CPatchCompilationGraph graph(*patch);
    CPatchCompilation compilation(graph);
    EXPECT_TRUE(compilation.Compile(1).empty());
    EXPECT_EQ(Labels(compilation.ExcludedBlocks()), "ACB") << "C's own input a is unfed; B follows A";
    EXPECT_EQ(compilation.IgnoredLinks().size(), 2u);
}

TEST_F(CompiledPatchTest, RequiredLoopOnAPatchObject)
{
    FakeBlock* a = Add("A");
    FakeBlock* b = Add("B");
    ASSERT_TRUE(patch->Link(Out(a, "out"), In(b, "a")));
    ASSERT_TRUE(patch->Link(Out(b, "out"), In(a, "a")));
    CPatchCompilationGraph graph(*patch);
    CPatchCompilation compilation(graph);
    EXPECT_TRUE(compilation.Compile(1).empty());
    EXPECT_EQ(compilation.IncludedBlocks().size(), 2u);
}

// Only the kernel's placeholder stands in for a class that could not be made:
// a class of the same id in another catalog is a block like any other.
TEST_F(CompiledPatchTest, ThePlaceholderIsTheKernelsOwn)
{
    FakeBlockClass kernelPlaceholder{"block_placeholder", "kernel"};
    FakeBlockClass otherPlaceholder{"block_placeholder", "other"};
    FakeBlock* source = Add("S");
    FakeBlock* kernel = AddBlock<FakeBlock>("K", services, kernelPlaceholder);
    FakeBlock* other = AddBlock<FakeBlock>("O", services, otherPlaceholder);
    m_labels[kernel] = "K";
    m_labels[other] = "O";
    // Every required input is fed (S and O feed each other), so only the
    // placeholder is left out.
    ASSERT_TRUE(patch->Link(Out(source, "out"), In(other, "a")));
    ASSERT_TRUE(patch->Link(Out(source, "out"), In(kernel, "a")));
    ASSERT_TRUE(patch->Link(Out(other, "out"), In(source, "a")));
    CPatchCompilationGraph graph(*patch);
    EXPECT_FALSE(graph.IsPlaceholder(other));
    EXPECT_TRUE(graph.IsPlaceholder(kernel));
    CPatchCompilation compilation(graph);
    compilation.Compile(1);
    EXPECT_EQ(Labels(compilation.ExcludedBlocks()), "K");
    EXPECT_EQ(compilation.IncludedBlocks().size(), 2u);
}

// A compilation keeps what it asked of the patch until it ends; a link made
// afterwards is seen by the next question (the engine asks whether a block is
// downstream of another while it runs).
TEST_F(CompiledPatchTest, AnswersAreKeptOnlyWhileACompilationRuns)
{
    FakeBlock* a = Add("A");
    FakeBlock* b = Add("B");
    FakeBlock* c = Add("C");
    ASSERT_TRUE(patch->Link(Out(a, "out"), In(b, "a")));
    ASSERT_TRUE(patch->Link(Out(b, "out"), In(a, "a")));
    ASSERT_TRUE(patch->Link(Out(b, "out"), In(c, "a")));
    CPatchCompilationGraph graph(*patch);
    CPatchCompilation compilation(graph);
    graph.BeginCompilation();
    compilation.Compile(1);
    EXPECT_EQ(graph.ConnectedPins(Out(c, "real")).size(), 0u);
    EXPECT_EQ(graph.Describe(In(b, "b")).kind, CompilationGraph::PinKind::Input);
    graph.EndCompilation();
    EXPECT_FALSE(compilation.IsReachable(c, a, {}));
    ASSERT_TRUE(patch->Link(Out(c, "real"), In(a, "b")));
    EXPECT_EQ(graph.ConnectedPins(Out(c, "real")), std::vector<CompilationGraph::Pin>{In(a, "b")});
    EXPECT_TRUE(compilation.IsReachable(c, a, {}));
    EXPECT_EQ(graph.Outputs(c).size(), graph.Outputs(a).size());
}

// While a compilation runs, what a pin is comes from the signature that holds
// it; the answers are those the pins give outside one.
TEST_F(CompiledPatchTest, KeptAnswersAreThoseOfThePins)
{
    FakeBlock* a = Add("A");
    FakeBlock* b = Add("B");
    ASSERT_TRUE(patch->Link(Out(a, "out"), In(b, "a")));
    ASSERT_TRUE(patch->Link(Out(b, "real"), In(a, "b")));
    ASSERT_TRUE(patch->Link(Out(a, "out"), Param(b, "gain")));
    CPatchCompilationGraph asked(*patch);
    CPatchCompilationGraph kept(*patch);
    kept.BeginCompilation();
    std::size_t pins = 0;
    for (IBlock* block : asked.Blocks()) {
        std::vector<CompilationGraph::Pin> all = asked.Inputs(block);
        for (const std::vector<CompilationGraph::Pin>& list : {asked.Outputs(block), asked.Parameters(block)})
            all.insert(all.end(), list.begin(), list.end());
        for (CompilationGraph::Pin pin : {asked.SyncIn(block), asked.SyncOut(block)})
            if (pin)
                all.push_back(pin);
        EXPECT_EQ(kept.Inputs(block), asked.Inputs(block));
        for (CompilationGraph::Pin pin : all) {
            const CompilationGraph::PinInfo expected = asked.Describe(pin);
            const CompilationGraph::PinInfo info = kept.Describe(pin);
            EXPECT_EQ(info.owner, expected.owner);
            EXPECT_EQ(info.kind, expected.kind);
            EXPECT_EQ(info.requiredForInitialization, expected.requiredForInitialization);
            EXPECT_EQ(info.requiredForExecution, expected.requiredForExecution);
            EXPECT_EQ(kept.ConnectedPins(pin), asked.ConnectedPins(pin));
            ++pins;
        }
    }
    EXPECT_GT(pins, 6u);
    kept.EndCompilation();
}

}  // namespace patch_compilation_graph_test
}  // namespace Qev::testing
