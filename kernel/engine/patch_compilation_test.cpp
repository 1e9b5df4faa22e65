#include "kernel/engine/patch_compilation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/engine/testing/test_block.h"

namespace Qev {
namespace patch_compilation_test {

using testing::IdentityBlock;
using PinKind = CompilationGraph::PinKind;

// What a link runs into.
enum class Into { InitInput, ExecInput, OptionalInput, Parameter, SyncIn };

struct LinkSpec {
    char from;
    char to;
    Into into;
    int output = 0;  // which output of the source block
};

struct PatchSpec {
    std::string blocks;             // one letter per block, in patch order
    std::vector<LinkSpec> links;
    std::string unlinkedRequired = {};  // blocks with an input required for execution and no link
    std::string placeholders = {};
    std::string designTime = {};        // blocks of run level 0
};

// A patch described by letters: every block has two outputs and a sync-out
// pin; each link makes a new target pin on its target block.
class LetterGraph final : public CompilationGraph {
public:
    explicit LetterGraph(const PatchSpec& spec)
    {
        for (char name : spec.blocks) {
            Block& b = m_blocks.emplace_back(name);
            b.outputs = {NewPin(&b.block, PinKind::Output), NewPin(&b.block, PinKind::Output)};
            b.syncOut = NewPin(&b.block, PinKind::SyncOut);
            b.runLevel = spec.designTime.find(name) == std::string::npos ? 1 : 0;
            b.placeholder = spec.placeholders.find(name) != std::string::npos;
            if (spec.unlinkedRequired.find(name) != std::string::npos) {
                PinRecord* input = NewPin(&b.block, PinKind::Input);
                input->info.requiredForExecution = true;
                b.inputs.push_back(input);
            }
            m_byName[name] = &b;
        }
        for (const LinkSpec& link : spec.links) {
            Block& source = *m_byName.at(link.from);
            Block& target = *m_byName.at(link.to);
            PinRecord* into = nullptr;
            switch (link.into) {
            case Into::SyncIn:
                if (!target.syncIn)
                    target.syncIn = NewPin(&target.block, PinKind::SyncIn);
                into = target.syncIn;
                break;
            case Into::Parameter:
                into = NewPin(&target.block, PinKind::Parameter);
                target.parameters.push_back(into);
                break;
            default:
                into = NewPin(&target.block, PinKind::Input);
                into->info.requiredForInitialization = link.into == Into::InitInput;
                into->info.requiredForExecution = link.into == Into::ExecInput;
                target.inputs.push_back(into);
                break;
            }
            PinRecord* from = link.into == Into::SyncIn ? source.syncOut : source.outputs.at(link.output);
            from->connected.push_back(into);
            into->connected.push_back(from);
        }
    }

    IBlock* operator[](char name) { return &m_byName.at(name)->block; }
    std::string Names(const std::vector<IBlock*>& blocks) const
    {
        std::string names;
        for (IBlock* b : blocks)
            names += static_cast<IdentityBlock*>(b)->name;
        return names;
    }

    std::vector<IBlock*> Blocks() override
    {
        std::vector<IBlock*> blocks;
        for (Block& b : m_blocks)
            blocks.push_back(&b.block);
        return blocks;
    }
    std::vector<Pin> Inputs(IBlock* block) override { return Pins(Find(block).inputs); }
    std::vector<Pin> Outputs(IBlock* block) override { return Pins(Find(block).outputs); }
    std::vector<Pin> Parameters(IBlock* block) override { return Pins(Find(block).parameters); }
    Pin SyncIn(IBlock* block) override { return Find(block).syncIn; }
    Pin SyncOut(IBlock* block) override { return Find(block).syncOut; }
    std::vector<Pin> ConnectedPins(Pin pin) override
    {
        return Pins(static_cast<const PinRecord*>(pin)->connected);
    }
    PinInfo Describe(Pin pin) override { return static_cast<const PinRecord*>(pin)->info; }
    std::int32_t RunLevel(IBlock* block) override { return Find(block).runLevel; }
    bool IsPlaceholder(IBlock* block) override { return Find(block).placeholder; }

private:
    struct PinRecord {
        PinInfo info;
        std::vector<PinRecord*> connected;
    };
    struct Block {
        explicit Block(char name) : block(std::string(1, name)) {}
        IdentityBlock block;
        std::vector<PinRecord*> inputs, outputs, parameters;
        PinRecord* syncIn = nullptr;
        PinRecord* syncOut = nullptr;
        std::int32_t runLevel = 1;
        bool placeholder = false;
    };

    PinRecord* NewPin(IBlock* owner, PinKind kind)
    {
        PinRecord& pin = m_pins.emplace_back();
        pin.info.owner = owner;
        pin.info.kind = kind;
        return &pin;
    }
    static std::vector<Pin> Pins(const std::vector<PinRecord*>& pins) { return {pins.begin(), pins.end()}; }
    Block& Find(IBlock* block)
    {
        return *m_byName.at(static_cast<IdentityBlock*>(block)->name[0]);
    }

    std::deque<Block> m_blocks;
    std::deque<PinRecord> m_pins;
    std::map<char, Block*> m_byName;
};

struct OrderCase {
    const char* name;
    PatchSpec patch;
    std::int32_t runLevel;
    const char* order;     // the execution order
    const char* excluded;  // in the order of exclusion
    bool loop = false;     // the order is shorter than the included set
    bool unordered = false;  // no link orders the blocks: compare them as a set
};

TEST(PatchCompilation, OrdersSelectsAndDetectsLoops)
{
    const OrderCase cases[] = {
        {"a cycle of three links: the parameter-only block opens it",
         {"ABC", {{'A', 'B', Into::InitInput}, {'B', 'C', Into::Parameter}, {'C', 'A', Into::OptionalInput}}},
         1, "CAB", ""},
        {"empty patch", {"", {}}, 1, "", ""},
        {"chain of required links", {"CBA", {{'A', 'B', Into::InitInput}, {'B', 'C', Into::InitInput}}}, 1, "ABC", ""},
        {"loop through inputs required for initialization",
         {"AB", {{'A', 'B', Into::InitInput}, {'B', 'A', Into::InitInput}}}, 1, "", "", true},
        {"the same cycle through a parameter: its receiver first",
         {"AB", {{'A', 'B', Into::InitInput}, {'B', 'A', Into::Parameter}}}, 1, "AB", ""},
        {"the same cycle through an optional input: its receiver first",
         {"AB", {{'A', 'B', Into::InitInput}, {'B', 'A', Into::OptionalInput}}}, 1, "AB", ""},
        {"an input required only for execution does not order",
         {"AB", {{'A', 'B', Into::InitInput}, {'B', 'A', Into::ExecInput}}}, 1, "AB", ""},
        {"a sync link counts as required: loop",
         {"AB", {{'A', 'B', Into::SyncIn}, {'B', 'A', Into::InitInput}}}, 1, "", "", true},
        {"blocks behind a loop are never placed",
         {"ABC", {{'A', 'B', Into::InitInput}, {'B', 'A', Into::InitInput}, {'B', 'C', Into::InitInput}}}, 1, "", "",
         true},
        {"fed by two outputs of one block: placed once, after both",
         {"BA", {{'A', 'B', Into::InitInput, 0}, {'A', 'B', Into::InitInput, 1}}}, 1, "AB", ""},
        {"sync link orders like a required one", {"BA", {{'A', 'B', Into::SyncIn}}}, 1, "AB", ""},
        {"unlinked input required for execution excludes the block and its required dependants",
         {"XYZW", {{'X', 'Y', Into::InitInput}, {'X', 'Z', Into::OptionalInput}, {'X', 'W', Into::Parameter}},
          "X"},
         1, "WZ", "XY", false, true},
        {"placeholder is always excluded, and so is what it feeds through required inputs",
         {"PA", {{'P', 'A', Into::ExecInput}}, "", "P"}, 0, "", "PA"},
        {"run level 1 excludes design-time blocks", {"DA", {}, "", "", "D"}, 1, "A", "D"},
        {"run level 0 keeps every block", {"DA", {{'D', 'A', Into::InitInput}}, "", "", "D"}, 0, "DA", ""},
    };
    for (const OrderCase& c : cases) {
        LetterGraph graph(c.patch);
        CPatchCompilation compilation(graph);
        const std::vector<IBlock*> order = compilation.Compile(c.runLevel);
        std::string names = graph.Names(order);
        if (c.unordered)
            std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.order) << c.name;
        EXPECT_EQ(graph.Names(compilation.ExcludedBlocks()), c.excluded) << c.name;
        EXPECT_EQ(order.size() != compilation.IncludedBlocks().size(), c.loop) << c.name;
    }
}

TEST(PatchCompilation, CycleOfThreeCountsAndStartSets)
{
    LetterGraph graph({"ABC", {{'A', 'B', Into::InitInput}, {'B', 'C', Into::Parameter}, {'C', 'A', Into::OptionalInput}}});
    CPatchCompilation compilation(graph);
    compilation.SelectBlocks(1);
    compilation.IgnoreExcludedLinks();
    compilation.ClassifyLinks();
    compilation.CountPendingLinks();
    compilation.FindStartBlocks();
    struct Row {
        char block;
        std::int32_t required, optional, parameter;
    } rows[] = {{'A', 0, 1, 0}, {'B', 1, 0, 0}, {'C', 0, 0, 1}};
    for (const Row& r : rows) {
        const auto& counts = compilation.PendingLinks().at(graph[r.block]);
        EXPECT_EQ(counts.required, r.required) << r.block;
        EXPECT_EQ(counts.optional, r.optional) << r.block;
        EXPECT_EQ(counts.parameter, r.parameter) << r.block;
    }
    EXPECT_EQ(compilation.OptionalOnlyBlocks(), std::set<IBlock*>{graph['A']});
    EXPECT_EQ(compilation.ParameterOnlyBlocks(), std::set<IBlock*>{graph['C']});
    EXPECT_TRUE(compilation.FreeBlocks().empty());
    EXPECT_EQ(graph.Names(compilation.SortBlocks()), "CAB");
}

TEST(PatchCompilation, IndependentChainsArePlacedChainByChainInIdentityOrder)
{
    LetterGraph graph({"abcd", {{'a', 'b', Into::InitInput}, {'c', 'd', Into::InitInput}}});
    CPatchCompilation compilation(graph);
    const std::string order = graph.Names(compilation.Compile(1));
    const bool aFirst = std::less<IBlock*>()(graph['a'], graph['c']);
    EXPECT_EQ(order, aFirst ? "abcd" : "cdab");
}

TEST(PatchCompilation, ExcludedBlocksLinksAreIgnored)
{
    // X is excluded; Z still runs, its link from X ignored.
    LetterGraph graph({"XZ", {{'X', 'Z', Into::OptionalInput}}, "X"});
    CPatchCompilation compilation(graph);
    compilation.Compile(1);
    ASSERT_EQ(compilation.IgnoredLinks().size(), 1u);
    EXPECT_TRUE(compilation.OptionalLinks().empty());
    EXPECT_EQ(compilation.PendingLinks().at(graph['Z']).optional, 0);
}

TEST(PatchCompilation, Reachability)
{
    // A -> B -> C along required links; A -> X -> D only through the excluded X;
    // C and A close a cycle through a parameter.
    LetterGraph graph({"ABCXD",
                       {{'A', 'B', Into::InitInput},
                        {'B', 'C', Into::InitInput},
                        {'C', 'A', Into::Parameter},
                        {'A', 'X', Into::OptionalInput},
                        {'X', 'D', Into::OptionalInput}},
                       "X"});
    CPatchCompilation compilation(graph);
    compilation.Compile(1);
    struct Case {
        char from, to;
        std::string stop;
        bool reachable;
    } cases[] = {
        {'A', 'C', "", true},   {'A', 'B', "", true},  {'C', 'B', "", true},
        {'A', 'D', "", false},  // only through ignored links
        {'A', 'C', "B", false}, // the stop set is not walked through
        {'B', 'D', "", false},  // the cycle C -> A ends
    };
    for (const Case& c : cases) {
        std::set<IBlock*> stop;
        for (char s : c.stop)
            stop.insert(graph[s]);
        EXPECT_EQ(compilation.IsReachable(graph[c.from], graph[c.to], stop), c.reachable)
            << c.from << " -> " << c.to << " stop " << c.stop;
    }
}

// A chain of n blocks, each feeding the next through an input required for
// initialization; the first one may stand for a class that could not be made.
class ChainGraph final : public CompilationGraph {
public:
    ChainGraph(std::size_t n, bool placeholderHead) : m_placeholderHead(placeholderHead)
    {
        m_blocks.reserve(n);
        m_pins.resize(2 * n);
        for (std::size_t i = 0; i < n; ++i) {
            m_blocks.emplace_back(std::to_string(i));
            m_index.emplace(&m_blocks.back(), i);
        }
        for (std::size_t i = 0; i < n; ++i) {
            m_pins[2 * i].info = {&m_blocks[i], PinKind::Input, true, false};
            m_pins[2 * i + 1].info = {&m_blocks[i], PinKind::Output, false, false};
        }
        for (std::size_t i = 0; i + 1 < n; ++i) {
            m_pins[2 * i + 1].connected = &m_pins[2 * (i + 1)];
            m_pins[2 * (i + 1)].connected = &m_pins[2 * i + 1];
        }
    }

    IBlock* At(std::size_t i) { return &m_blocks[i]; }
    std::vector<IBlock*> Blocks() override
    {
        std::vector<IBlock*> blocks;
        for (IdentityBlock& block : m_blocks)
            blocks.push_back(&block);
        return blocks;
    }
    // The head has no input.
    std::vector<Pin> Inputs(IBlock* block) override
    {
        const std::size_t i = m_index.at(block);
        return i == 0 ? std::vector<Pin>{} : std::vector<Pin>{&m_pins[2 * i]};
    }
    std::vector<Pin> Outputs(IBlock* block) override { return {&m_pins[2 * m_index.at(block) + 1]}; }
    std::vector<Pin> Parameters(IBlock*) override { return {}; }
    Pin SyncIn(IBlock*) override { return nullptr; }
    Pin SyncOut(IBlock*) override { return nullptr; }
    std::vector<Pin> ConnectedPins(Pin pin) override
    {
        const PinRecord* connected = static_cast<const PinRecord*>(pin)->connected;
        return connected ? std::vector<Pin>{connected} : std::vector<Pin>{};
    }
    PinInfo Describe(Pin pin) override { return static_cast<const PinRecord*>(pin)->info; }
    std::int32_t RunLevel(IBlock*) override { return 1; }
    bool IsPlaceholder(IBlock* block) override { return m_placeholderHead && block == At(0); }

private:
    struct PinRecord {
        PinInfo info;
        const PinRecord* connected = nullptr;
    };
    std::vector<IdentityBlock> m_blocks;
    std::vector<PinRecord> m_pins;
    std::unordered_map<IBlock*, std::size_t> m_index;
    bool m_placeholderHead;
};

// However long the patch, compilation walks it without recursion.
TEST(PatchCompilation, AChainOfAHundredThousandBlocks)
{
    constexpr std::size_t kBlocks = 100'000;
    {
        ChainGraph graph(kBlocks, false);
        CPatchCompilation compilation(graph);
        const std::vector<IBlock*> order = compilation.Compile(1);
        ASSERT_EQ(order.size(), kBlocks);
        EXPECT_EQ(order.front(), graph.At(0));
        EXPECT_EQ(order.back(), graph.At(kBlocks - 1));
        EXPECT_TRUE(compilation.IsReachable(graph.At(0), graph.At(kBlocks - 1), {}));
        EXPECT_FALSE(compilation.IsReachable(graph.At(0), graph.At(kBlocks - 1), {graph.At(kBlocks / 2)}));
    }
    ChainGraph graph(kBlocks, true);
    CPatchCompilation compilation(graph);
    EXPECT_TRUE(compilation.Compile(1).empty());
    ASSERT_EQ(compilation.ExcludedBlocks().size(), kBlocks) << "the placeholder and all it feeds";
    EXPECT_EQ(compilation.ExcludedBlocks().back(), graph.At(kBlocks - 1));
}

}  // namespace patch_compilation_test
}  // namespace Qev
