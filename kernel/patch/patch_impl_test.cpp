#include "kernel/patch/patch_impl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kernel/patch/block_pins.h"
#include "kernel/patch/block_signature_impl.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "kernel/patch/testing/fake_patch_services.h"
#include "qev/IScalarDatatypes.h"

namespace Qev::testing {
namespace patch_impl_test {

class PatchTest : public ::testing::Test {
protected:
    PatchTest() : patch(new CPatchImpl(&services, Kernel())) {}

    static IKernel* Kernel()
    {
        static int kernel = 0;
        return reinterpret_cast<IKernel*>(&kernel);
    }
    FakeBlock* Add(const char* label, FakeBlockClass* blockClass = nullptr)
    {
        counted<FakeBlock> block(new FakeBlock(services, blockClass ? *blockClass : adder));
        block->InitInstance(nullptr, nullptr, nullptr);
        patch->AddBlock(block.get(), label);
        return block.get();
    }
    static IPin* In(FakeBlock* block, const char* id) { return block->GetInputSignature(id)->GetPin(); }
    static IPin* Out(FakeBlock* block, const char* id) { return block->GetOutputSignature(id)->GetPin(); }
    static IPin* Param(FakeBlock* block, const char* id) { return block->Signature().GetParameter(id)->GetPin(); }
    std::size_t Topology() const { return services.events.topologyChanges.size(); }

    FakePatchServices services;
    FakeBlockClass adder{"adder"};
    counted<CPatchImpl> patch;
};

TEST_F(PatchTest, LabelsAreMadeUnique)
{
    struct Case {
        const char* requested;
        const char* label;
    };
    const Case cases[] = {
        {"", "adder_1"},       // the class name and _1
        {"", "adder_2"},       // taken: the next number
        {"gain", "gain"},      // free: as requested
        {"gain", "adder_3"},   // taken, no underscore: the class name
        {"x_7", "x_7"},        //
        {"x_7", "x_2"},        // taken: the same base from 2
        {"x_7", "x_3"},        //
        {"y_", "y_"},          //
        {"y_", "y_1"},         // taken, ending in an underscore: from 1
        {"adder_1", "adder_4"},
    };
    for (const Case& c : cases) {
        FakeBlock* block = Add(c.requested);
        EXPECT_STREQ(patch->GetBlockLabel(block), c.label) << c.requested;
        EXPECT_EQ(patch->GetBlock(c.label), block);
    }
    EXPECT_EQ(patch->GetBlocks()->GetCount(), 10);
}

// Null arguments are refused with the patch's own errors, and the patch stays
// as it was.
TEST_F(PatchTest, NullArgumentsAreRefused)
{
    FakeBlock* block = Add("block");
    counted<IDatatype> value(services.CreateDatatype("kernel", "int"));
    struct Case {
        const char* call;
        std::function<void()> run;
        const char* error;
    };
    const Case cases[] = {
        {"SetBlockLabel, a free label", [&] { patch->SetBlockLabel(nullptr, "free"); }, "Null pointer to block.\n"},
        {"SetBlockLabel, a taken label", [&] { patch->SetBlockLabel(nullptr, "block"); }, "Null pointer to block.\n"},
        {"SetBlockParameterValue by id", [&] { patch->SetBlockParameterValue(nullptr, "gain", value.get()); },
         "Null pointer to block.\n"},
        {"SetBlockParameterValue, no id",
         [&] { patch->SetBlockParameterValue(block, static_cast<const char*>(nullptr), value.get()); },
         "Null pin pointer.\n"},
        {"RemovePatchPin", [&] { patch->RemovePatchPin(nullptr); }, "Null pin pointer.\n"},
        {"AddBlock", [&] { patch->AddBlock(nullptr, "other"); }, "Null pointer to block.\n"},
        {"LoadPatchFromBinary", [&] { patch->LoadPatchFromBinary(nullptr, 16, nullptr, "base", "qevx"); },
         "LoadPatchFromBinary -- no suitable patchstorage found\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ThrownText(c.run), c.error) << c.call;
        EXPECT_EQ(patch->GetBlocks()->GetCount(), 1) << c.call;
        EXPECT_FALSE(patch->HasBlock("free")) << c.call;
        EXPECT_EQ(patch->GetBlock("block"), block) << c.call;
    }
    EXPECT_FALSE(patch->SetBlockParameterValue(nullptr, block->Signature().GetParameter("gain"), value.get()));
    EXPECT_THROW(patch->RemoveCustomObject(nullptr), ICollectionException);
}

// The class of an output in place of a generic input is found however many
// such blocks stand in a row before the one that fixes it.
TEST_F(PatchTest, PinDatatypesResolveAlongChainsOfAnyLength)
{
    constexpr int kBlocks = 50'000;
    FakeBlock* source = Add("source");
    std::vector<FakeBlock*> chain;
    for (int i = 0; i < kBlocks; ++i)
        chain.push_back(Add(("in place " + std::to_string(i)).c_str()));
    // Linked from the tail: each link finds its source still unresolved.
    for (int i = kBlocks - 1; i > 0; --i)
        ASSERT_TRUE(patch->Link(Out(chain[i - 1], "same"), In(chain[i], "follow")));
    ASSERT_TRUE(patch->Link(Out(source, "out"), In(chain[0], "follow")));
    EXPECT_STREQ(patch->ResolvePinDatatype(chain.back()->GetOutputSignature("same"))->GetID(), "int");
}

// Linking a chain from its head resolves each new link's source back along
// the chain; remembered answers keep that to one step per link.
TEST_F(PatchTest, AChainLinksInLinearTimeFromEitherEnd)
{
    constexpr int kBlocks = 20'000;
    for (const bool headFirst : {true, false}) {
        patch->Clear();
        FakeBlock* source = Add("source");
        std::vector<FakeBlock*> chain;
        for (int i = 0; i < kBlocks; ++i)
            chain.push_back(Add(("in place " + std::to_string(i)).c_str()));
        const auto started = std::chrono::steady_clock::now();
        for (int k = 0; k < kBlocks; ++k) {
            const int i = headFirst ? k : kBlocks - 1 - k;
            IPin* from = i == 0 ? Out(source, "out") : Out(chain[i - 1], "same");
            ASSERT_TRUE(patch->Link(from, In(chain[i], "follow")));
        }
        // Quadratic linking takes hours here; linear, well under a second.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << headFirst;
        EXPECT_STREQ(patch->ResolvePinDatatype(chain.back()->GetOutputSignature("same"))->GetID(), "int");
    }
}

// What the patch remembers of resolved classes never outlives the change that
// makes it wrong: after every edit, each in-place output of a chain resolves
// as it does with nothing remembered.
TEST_F(PatchTest, ResolvedDatatypesFollowEveryChangeOfThePinGraph)
{
    FakeBlock* source = Add("source");
    std::vector<FakeBlock*> chain;
    for (int i = 0; i < 4; ++i)
        chain.push_back(Add(("chain " + std::to_string(i)).c_str()));
    IPatchPin* left = patch->AddPatchPin();
    IPatchPin* right = patch->AddPatchPin();
    const auto resolved = [&](FakeBlock* block) -> std::string {
        IObjectClass* datatypeClass = patch->ResolvePinDatatype(block->GetOutputSignature("same"));
        return datatypeClass ? datatypeClass->GetID() : "unknown";
    };
    const auto link = [&](IPin* from, IPin* to) { ASSERT_TRUE(patch->Link(from, to)); };
    struct Edit {
        const char* what;
        std::function<void()> apply;
        const char* tail;  // what the last block's output resolves to afterwards
    };
    const Edit edits[] = {
        {"linked from the head",
         [&] {
             link(Out(source, "out"), In(chain[0], "follow"));
             for (int i = 1; i < 4; ++i)
                 link(Out(chain[i - 1], "same"), In(chain[i], "follow"));
         },
         "int"},
        {"the head unlinked", [&] { patch->Unlink(Out(source, "out"), In(chain[0], "follow")); }, "unknown"},
        {"fed a double", [&] { link(Out(source, "real"), In(chain[0], "follow")); }, "double"},
        {"the middle unlinked", [&] { patch->Unlink(Out(chain[1], "same"), In(chain[2], "follow")); }, "unknown"},
        {"the middle through patch pins",
         [&] {
             link(Out(chain[1], "same"), left);
             link(right, In(chain[2], "follow"));
         },
         "unknown"},
        {"the patch pins joined",
         [&] {
             left->SetName("bus");
             right->SetName("bus");
         },
         "double"},
        {"the patch pins parted", [&] { right->SetName("other"); }, "unknown"},
        {"joined again", [&] { right->SetName("bus"); }, "double"},
        {"a followed input of a class of its own",
         [&] { chain[1]->Signature().AddInput("follow", "kernel", "int", false, false, 0); },
         "int"},
        {"its block removed",
         [&] {
             patch->RemoveBlock(chain[1]);
             chain.erase(chain.begin() + 1);  // the patch held the block's last reference
         },
         "unknown"},
        {"the patch pin removed", [&] { patch->RemovePatchPin(right); }, "unknown"},
    };
    for (const Edit& edit : edits) {
        try { edit.apply(); } catch (const IException& e) { ADD_FAILURE() << edit.what << e.GetDescription(); }
        std::vector<std::string> remembered;
        for (FakeBlock* block : chain)
            remembered.push_back(resolved(block));
        patch->ForgetResolvedDatatypes();
        for (std::size_t i = 0; i < chain.size(); ++i)
            EXPECT_EQ(remembered[i], resolved(chain[i])) << edit.what << ", block " << i;
        EXPECT_EQ(remembered.back(), edit.tail) << edit.what;
    }
}

TEST_F(PatchTest, LabelErrors)
{
    FakeBlock* first = Add("first");
    FakeBlock* second = Add("second");
    patch->SetBlockLabel(first, "first");  // its own label again
    EXPECT_STREQ(patch->GetBlockLabel(first), "first");
    patch->SetBlockLabel(first, patch->GetBlockLabel(first));  // the very text the patch lends
    EXPECT_STREQ(patch->GetBlockLabel(first), "first");
    EXPECT_EQ(patch->GetBlock("first"), first);
    EXPECT_EQ(ThrownText([&] { patch->SetBlockLabel(first, ""); }), "Trying to set an empty label.\n");
    EXPECT_EQ(ThrownText([&] { patch->SetBlockLabel(first, "second"); }), "Trying to set a duplicate label.\n");
    patch->SetBlockLabel(second, "renamed");
    EXPECT_FALSE(patch->HasBlock("second"));
    EXPECT_TRUE(patch->HasBlock("renamed"));
    EXPECT_NE(ThrownText([&] { patch->GetBlock("second"); }), "");
    counted<FakeBlock> outside(new FakeBlock(services, adder));
    EXPECT_NE(ThrownText([&] { patch->GetBlockLabel(outside.get()); }), "");
    EXPECT_EQ(ThrownText([&] { patch->AddBlock(first, "again"); }), "Block has already been added to the patch.\n");
    EXPECT_EQ(ThrownText([&] { patch->RemoveBlock(outside.get()); }),
              "Cannot remove this block from the patch as it has never been added to it.\n");
}

TEST_F(PatchTest, OneTopologyEventPerOutermostBracket)
{
    patch->BeginUpdate();
    for (int i = 0; i < 10; ++i)
        Add("");
    EXPECT_EQ(Topology(), 0u);
    patch->EndUpdate();
    EXPECT_EQ(Topology(), 1u);

    Add("single");
    EXPECT_EQ(Topology(), 2u);
    patch->EndUpdate();  // without BeginUpdate
    EXPECT_EQ(Topology(), 3u);
    EXPECT_EQ(services.events.topologyChanges.back(), patch.get());
}

TEST_F(PatchTest, AddingABlockPreparesProfilingAndItsPins)
{
    FakeBlock* block = Add("b");
    EXPECT_EQ(services.profiler.infos[block].size(), 12u);
    EXPECT_TRUE(services.profiler.infos[block].count("profiler::user/object::execute"));
    auto* pin = dynamic_cast<CBlockInputPinImpl*>(In(block, "a"));
    EXPECT_EQ(pin->GetPatch(), patch.get());
    patch->RemoveBlock(block);
    EXPECT_TRUE(services.profiler.infos[block].empty());
}

TEST_F(PatchTest, DatatypeRule)
{
    services.AddConverter("kernel:int", "kernel:double");
    FakeBlockClass typed{"typed"};
    FakeBlock* source = Add("source");
    FakeBlock* sink = Add("sink");
    struct Case {
        const char* what;
        IPin* from;
        IPin* to;
        bool linkable;
    };
    // A block whose inputs need an interface the int class lacks.
    FakeBlock* needy = Add("needy", &typed);
    needy->GetInputSignature("any")->GetRequiredInterfaces()->Add("kernel", "arith_op");
    FakeBlock* strict = Add("strict", &typed);
    strict->GetInputSignature("any")->GetRequiredInterfaces()->Add("kernel", "no_such_op");
    services.GetDatatypeClass("kernel", "double")->GetInterfaces()->Add("kernel", "arith_op");
    const Case cases[] = {
        {"int to int", Out(source, "out"), In(sink, "a"), true},
        {"int to double with a converter", Out(source, "out"), In(sink, "b"), true},
        {"double to int without one", Out(source, "real"), In(sink, "a"), false},
        {"int to trigger parameter", Out(source, "out"), Param(sink, "kernel::active_trigger"), true},
        {"int to run-time parameter", Out(source, "out"), Param(sink, "gain"), true},
        {"int to design-time parameter", Out(source, "out"), Param(sink, "fixed"), false},
        {"to a generic input", Out(source, "real"), In(sink, "any"), true},
        {"interfaces reached by conversion", Out(source, "out"), In(needy, "any"), true},
        {"interfaces nobody implements", Out(source, "out"), In(strict, "any"), false},
        {"unknown in-place datatype", Out(source, "same"), In(sink, "a"), true},
        {"input to input", In(source, "a"), In(sink, "a"), false},
        {"output to output", Out(source, "out"), Out(sink, "out"), false},
        {"null", nullptr, In(sink, "a"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(patch->CanLink(c.from, c.to), c.linkable) << c.what;

    // Once an int output feeds the followed input, the in-place output is int.
    FakeBlock* feeder = Add("feeder");
    patch->Link(Out(feeder, "out"), In(source, "follow"));
    EXPECT_TRUE(patch->CanLink(Out(source, "same"), In(sink, "b")));
    patch->Unlink(Out(feeder, "out"), In(source, "follow"));
    patch->Link(Out(feeder, "real"), In(source, "follow"));
    EXPECT_FALSE(patch->CanLink(Out(source, "same"), In(sink, "a")));
}

TEST_F(PatchTest, LinkingRefusals)
{
    FakeBlock* first = Add("first");
    FakeBlock* second = Add("second");
    FakeBlock* sink = Add("sink");
    EXPECT_EQ(ThrownText([&] { patch->Link(nullptr, In(sink, "a")); }), "Null pin pointer.\n");
    EXPECT_FALSE(patch->CanLink(nullptr, In(sink, "a")));

    ILink* link = patch->Link(Out(first, "out"), In(sink, "a"));
    EXPECT_EQ(link->GetSourcePin(), Out(first, "out"));
    // A second source is refused; the same source again is accepted.
    EXPECT_EQ(ThrownText([&] { patch->Link(Out(second, "out"), In(sink, "a")); }),
              "The selected pins cannot be linked.\n");
    ILink* again = patch->Link(Out(first, "out"), In(sink, "a"));
    EXPECT_NE(again, link);
    EXPECT_EQ(patch->GetLinks()->GetCount(), 2);
    EXPECT_EQ(patch->GetFeedingPin(In(sink, "a")), Out(first, "out"));
    EXPECT_EQ(patch->GetFeedingPin(In(sink, "b")), nullptr);

    // Unlink removes the first matching link and disconnects it.
    counted<ILink> held(link);
    patch->Unlink(Out(first, "out"), In(sink, "a"));
    EXPECT_EQ(patch->GetLinks()->GetAt(0), again);
    EXPECT_EQ(link->GetSourcePin(), nullptr);
    EXPECT_NE(ThrownText([&] { patch->Unlink(Out(second, "out"), In(sink, "a")); }), "");

    // Sync pins: once per pair.
    IPin* syncOut = first->Signature().GetSyncOutSignature()->GetPin();
    IPin* syncIn = sink->Signature().GetSyncInSignature()->GetPin();
    patch->Link(syncOut, syncIn);
    EXPECT_FALSE(patch->CanLink(syncOut, syncIn));
    EXPECT_TRUE(patch->CanLink(second->Signature().GetSyncOutSignature()->GetPin(), syncIn));
}

TEST_F(PatchTest, SameNamedPatchPinsActAsOne)
{
    FakeBlock* source = Add("source");
    FakeBlock* sink = Add("sink");
    IPatchPin* left = patch->AddPatchPin();
    IPatchPin* right = patch->AddPatchPin();
    patch->Link(Out(source, "out"), left);
    patch->Link(right, In(sink, "a"));
    EXPECT_TRUE(patch->GetLinkedPins(Out(source, "out"), false).empty());
    left->SetName("bus");
    right->SetName("bus");
    EXPECT_EQ(patch->GetLinkedPins(Out(source, "out"), false), CPatchImpl::PinSet{In(sink, "a")});
    EXPECT_EQ(patch->GetConnectedPins(In(sink, "a"), true), CPatchImpl::PinSet{Out(source, "out")});

    // A name that joins pins that cannot be linked is refused and the old one kept.
    IPatchPin* other = patch->AddPatchPin();
    FakeBlock* realSource = Add("real");
    patch->Link(Out(realSource, "real"), other);
    EXPECT_EQ(ThrownText([&] { other->SetName("bus"); }), "Found a bad connection.\n");
    EXPECT_STREQ(other->GetName(), "");
    // Also across patch pins an input keeps one source.
    other->SetName("other");
    EXPECT_FALSE(patch->CanLink(Out(realSource, "out"), right));
}

TEST_F(PatchTest, RemovingABlockRemovesItsLinks)
{
    FakeBlock* source = Add("source");
    FakeBlock* sink = Add("sink");
    patch->Link(Out(source, "out"), In(sink, "a"));
    patch->Link(source->Signature().GetSyncOutSignature()->GetPin(), sink->Signature().GetSyncInSignature()->GetPin());
    counted<FakeBlock> keep(source);
    patch->RemoveBlock(source);
    EXPECT_EQ(patch->GetLinks()->GetCount(), 0);
    EXPECT_EQ(In(sink, "a")->GetIncomingLinks()->GetCount(), 0);
    EXPECT_EQ(ThrownText([&] { patch->Unlink(Out(source, "out"), In(sink, "a")); }),
              "The item specified was not found in the collection.\nInstance identifier (InstID) of the item was "
              "0.\n");
    EXPECT_EQ(dynamic_cast<CBlockInputPinImpl*>(In(source, "a"))->GetPatch(), nullptr);
}

TEST_F(PatchTest, APinMakesItsLinkCollectionsWhenFirstLinked)
{
    FakeBlock* source = Add("source");
    FakeBlock* sink = Add("sink");
    IPin* syncIn = sink->Signature().GetSyncInSignature()->GetPin();
    IPin* syncOut = source->Signature().GetSyncOutSignature()->GetPin();
    const std::vector<IPin*> pins = {In(sink, "a"), In(sink, "b"), Out(source, "out"), Param(sink, "gain"),
                                     syncIn, syncOut};
    // Read through const, an unlinked pin lends the shared empty collection and makes none.
    for (IPin* pin : pins) {
        EXPECT_EQ(std::as_const(*pin).GetIncomingLinks(), NoLinks());
        EXPECT_EQ(std::as_const(*pin).GetOutgoingLinks(), NoLinks());
    }
    patch->Link(Out(source, "out"), In(sink, "a"));
    patch->Link(syncOut, syncIn);
    EXPECT_FALSE(patch->CanLink(syncOut, syncIn));  // one sync link between two blocks
    for (auto [pin, incoming] : {std::pair{In(sink, "a"), true}, std::pair{Out(source, "out"), false},
                                 std::pair{syncIn, true}, std::pair{syncOut, false}}) {
        const ILinkCollection* links =
            incoming ? std::as_const(*pin).GetIncomingLinks() : std::as_const(*pin).GetOutgoingLinks();
        ASSERT_NE(links, NoLinks());
        ASSERT_EQ(links->GetCount(), 1);
        EXPECT_EQ(links, incoming ? pin->GetIncomingLinks() : pin->GetOutgoingLinks());
        EXPECT_EQ(std::as_const(*pin).GetIncomingLinks() == NoLinks(), !incoming);
    }
    EXPECT_EQ(std::as_const(*In(sink, "b")).GetIncomingLinks(), NoLinks());
    EXPECT_EQ(std::as_const(*Param(sink, "gain")).GetIncomingLinks(), NoLinks());

    // A collection asked for to be changed is made once, whoever asks first.
    IPin* b = In(sink, "b");
    std::vector<ILinkCollection*> seen(8);
    std::vector<std::thread> threads;
    for (ILinkCollection*& s : seen)
        threads.emplace_back([&s, b] { s = b->GetIncomingLinks(); });
    for (std::thread& t : threads)
        t.join();
    for (ILinkCollection* s : seen)
        EXPECT_EQ(s, std::as_const(*b).GetIncomingLinks());
    EXPECT_NE(seen[0], NoLinks());

    patch->Unlink(Out(source, "out"), In(sink, "a"));
    EXPECT_EQ(std::as_const(*In(sink, "a")).GetIncomingLinks()->GetCount(), 0);
    EXPECT_EQ(NoLinks()->GetCount(), 0);
}

TEST_F(PatchTest, ParameterChangesAndTheirNotifications)
{
    FakeBlock* block = Add("block");
    counted<IDatatype> value(services.CreateDatatype("kernel", "int"));
    dynamic_cast<IInt*>(value.get())->SetValue(4);

    // A user change at depth 1 of a top-level patch is not announced.
    EXPECT_TRUE(patch->SetBlockParameterValue(block, "gain", value.get()));
    EXPECT_EQ(ValueText(block->GetParameterSignature("gain")->GetDatatype()), "4");
    EXPECT_TRUE(services.events.parameterChanges.empty());

    // The same made by a block reacting to it (depth 2) is.
    FakeBlock* follower = Add("follower");
    block->afterGainChanged = [&] {
        counted<IDatatype> echo(services.CreateDatatype("kernel", "int"));
        dynamic_cast<IInt*>(echo.get())->SetValue(9);
        patch->SetBlockParameterValue(follower, "gain", echo.get());
    };
    dynamic_cast<IInt*>(value.get())->SetValue(5);
    EXPECT_TRUE(patch->SetBlockParameterValue(block, "gain", value.get()));
    ASSERT_EQ(services.events.parameterChanges.size(), 1u);
    EXPECT_EQ(services.events.parameterChanges[0].source, follower);
    EXPECT_EQ(services.events.parameterChanges[0].value, "9");

    // Standard parameters act on the scheduling info at once.
    services.events.parameterChanges.clear();
    auto* scheduling = dynamic_cast<CBlockSchedulingInfoImpl*>(block->GetSchedulingInfo());
    counted<IDatatype> trigger(services.CreateDatatype("kernel", "trigger"));
    EXPECT_TRUE(patch->SetBlockParameterValue(block, "kernel::active_trigger", trigger.get()));
    EXPECT_FALSE(scheduling->IsActive());
    EXPECT_EQ(ValueText(block->Signature().GetActiveStatusParameter()->GetDatatype()), "0");
    counted<IDatatype> mode(services.CreateDatatype("kernel", "int"));
    EXPECT_TRUE(patch->SetBlockParameterValue(block, "kernel::sync_in_mode", mode.get()));
    EXPECT_EQ(scheduling->GetSyncInMode(), 0);
    std::vector<std::string> fired;
    for (const auto& change : services.events.parameterChanges)
        fired.push_back(change.parameterID + "=" + change.value);
    EXPECT_EQ(fired, (std::vector<std::string>{"kernel::active_trigger=<null>", "kernel::active_status=0",
                                               "kernel::sync_in_mode=0"}));
}

TEST_F(PatchTest, ASecondThreadIsRefusedWhileTheFirstIsInside)
{
    FakeBlock* block = Add("block");
    counted<IDatatype> value(services.CreateDatatype("kernel", "int"));
    bool otherResult = true;
    block->afterGainChanged = [&] {
        std::thread other([&] { otherResult = patch->SetBlockParameterValue(block, "gain", value.get()); });
        other.join();
    };
    dynamic_cast<IInt*>(value.get())->SetValue(1);
    EXPECT_TRUE(patch->SetBlockParameterValue(block, "gain", value.get()));
    EXPECT_FALSE(otherResult);
}

// Two threads that change parameters at once: each change is the caller's
// own, and none is told back, whichever thread is refused meanwhile.
TEST_F(PatchTest, ChangesFromTwoThreadsAtOnceAreNotToldBack)
{
    constexpr int kChanges = 20'000;
    FakeBlock* blocks[] = {Add("a"), Add("b")};
    std::atomic<int> applied{0};
    std::vector<std::thread> threads;
    for (FakeBlock* block : blocks)
        threads.emplace_back([&, block] {
            counted<IDatatype> value(services.CreateDatatype("kernel", "int"));
            for (int i = 0; i < kChanges; ++i) {
                dynamic_cast<IInt*>(value.get())->SetValue(i);
                if (patch->SetBlockParameterValue(block, "gain", value.get()))
                    ++applied;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GT(applied.load(), 0);
    EXPECT_EQ(services.events.parameterChanges.size(), 0u);
}

// A change in the patch's order waits for the other thread's change to end,
// and is applied after it; one that waits too long is told busy, not refused.
TEST_F(PatchTest, AChangeInOrderWaitsForTheOtherThreadInstead)
{
    FakeBlock* block = Add("block");
    IParameterPinSignature* gain = block->Signature().GetParameter("gain");
    counted<IDatatype> first(services.CreateDatatype("kernel", "int"));
    counted<IDatatype> second(services.CreateDatatype("kernel", "int"));
    dynamic_cast<IInt*>(first.get())->SetValue(1);
    dynamic_cast<IInt*>(second.get())->SetValue(2);
    std::vector<std::int32_t> applied;
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    block->afterGainChanged = [&] {
        applied.push_back(dynamic_cast<IInt*>(gain->GetDatatype())->GetValue());
        if (applied.size() != 1)
            return;
        inside = true;
        while (!release)
            std::this_thread::yield();
    };
    std::thread first_([&] { EXPECT_TRUE(patch->SetBlockParameterValue(block, gain, first.get())); });
    while (!inside)
        std::this_thread::yield();
    EXPECT_EQ(patch->SetBlockParameterValueInOrder(block, gain, second.get(), std::chrono::milliseconds(20)),
              CPatchImpl::OrderedChange::kBusy);
    EXPECT_EQ(applied, std::vector<std::int32_t>{1});
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release = true;
    });
    EXPECT_EQ(patch->SetBlockParameterValueInOrder(block, gain, second.get(), std::chrono::seconds(20)),
              CPatchImpl::OrderedChange::kApplied);
    first_.join();
    releaser.join();
    EXPECT_EQ(applied, (std::vector<std::int32_t>{1, 2}));
    // Within the thread's own change, a change in order is made at once.
    bool nested = false;
    block->afterGainChanged = [&] {
        applied.push_back(dynamic_cast<IInt*>(gain->GetDatatype())->GetValue());
        if (std::exchange(nested, true))
            return;
        EXPECT_EQ(patch->SetBlockParameterValueInOrder(block, gain, second.get(), std::chrono::seconds(0)),
                  CPatchImpl::OrderedChange::kApplied);
    };
    EXPECT_TRUE(patch->SetBlockParameterValue(block, gain, first.get()));
    EXPECT_EQ(applied, (std::vector<std::int32_t>{1, 2, 1, 2}));
}

TEST_F(PatchTest, OpenPatchesAreFoundByInstanceId)
{
    const INST_ID id = patch->GetInstanceID();
    EXPECT_TRUE(CPatchImpl::GetOpenPatchIds().count(id));
    IPatch* found = CPatchImpl::get_open_patch(id);
    EXPECT_EQ(found, patch.get());
    found->Release();
    patch.reset();
    try {
        CPatchImpl::get_open_patch(id);
        FAIL() << "found a closed patch";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "CPatchImpl::get_open_patch( INST_ID instance_id = " + std::to_string(id) + " ) - not found");
    }
    EXPECT_EQ(ThrownText([&] { CPatchImpl(&services, nullptr); }), "Null pointer to kernel.\n");
}

// A host that keeps a patch in a static made before the first patch releases
// it at exit, after the statics made later are gone: the registry of open
// patches is still there. The child process runs this test alone, so that
// its holder is made before any patch.
TEST(PatchRegistry, APatchHeldByAStaticMadeBeforeItIsReleasedAtExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static FakePatchServices services;
            static counted<CPatchImpl> held;
            static int kernel = 0;
            held.reset(new CPatchImpl(&services, reinterpret_cast<IKernel*>(&kernel)));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(PatchTest, CustomObjects)
{
    ICustomObject* object = patch->AddCustomObject();
    object->SetPropertyInt("editor", "x", 3);
    EXPECT_EQ(patch->GetCustomObjects()->GetCount(), 1);
    counted<CCustomObjectImpl> stranger(new CCustomObjectImpl(&services));
    EXPECT_NE(ThrownText([&] { patch->RemoveCustomObject(stranger.get()); }), "");
    EXPECT_EQ(patch->GetCustomObjects()->GetCount(), 1);
    patch->RemoveCustomObject(object);
    EXPECT_EQ(patch->GetCustomObjects()->GetCount(), 0);
}

}  // namespace patch_impl_test
}  // namespace Qev::testing
