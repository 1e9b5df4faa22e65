// The control blocks of QevBase in patches: stored signatures loaded back,
// and the example patch written through the kernel, run by the engine and by
// the console, and saved again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>
#include <string>

#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "qev/IPatch.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace base_patch_test {

using namespace Qev;
using namespace Qev::testing;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;
using tqc::testing::TestProcess;

const std::string kExample = std::string(QEV_EXAMPLES) + "/base_demo.qevx";

TEST(StoredSetReset, AnOlderSignatureWithResetRequiredAtInitIsDeclaredAgainWithItsParameterValues)
{
    const TestFolder folder;
    RunningPatch patch;
    IBlock* latch = patch.Add("base", "SetReset", "latch");
    ASSERT_TRUE(SetInt(latch, "UndefinedBehaviour", 2));
    const std::string reset = "id=\"Reset\" name=\"Reset\" read-write=\"0\" required_for_execution=\"1\" "
                              "required_for_initialization=\"";
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "old.qevx", [&](std::string text) {
        return ReplacedOnce(text, reset + "0\"", reset + "1\"");
    });
    IBlock* copy = Labelled(*loaded.get(), "latch");
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(Pins(copy).GetInputs()->GetItem("Reset")->IsRequiredForInitialization());
    EXPECT_EQ(ParameterInt(copy, "UndefinedBehaviour"), 2);
}

TEST(StoredThresholdCrossing, ItsModeAndThresholdAreLoadedBack)
{
    const TestFolder folder;
    RunningPatch patch;
    IBlock* cross = patch.Add("base", "ThresholdCrossing", "cross");
    ASSERT_TRUE(SetInt(cross, "Mode", 2));
    ASSERT_TRUE(SetParameter(cross, "Threshold", "double",
                             [](IDatatype* d) { dynamic_cast<IDouble&>(*d).SetValue(-0.25); }));
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "cross.qevx");
    IBlock* copy = Labelled(*loaded.get(), "cross");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ParameterInt(copy, "Mode"), 2);
    EXPECT_EQ(dynamic_cast<IDouble&>(*Pins(copy).GetParameters()->GetItem("Threshold")->GetDatatype()).GetValue(),
              -0.25);
}

std::vector<std::string> OutputIDsOf(IBlock* block)
{
    std::vector<std::string> ids;
    auto* outputs = Pins(block).GetOutputs();
    for (std::int32_t i = 0; i < outputs->GetCount(); ++i)
        ids.emplace_back(outputs->GetAt(i)->GetID());
    return ids;
}

TEST(StoredDemux, ItsOutputsComeBackAndACountPastTheBoundGivesAFreshSignature)
{
    const TestFolder folder;
    RunningPatch patch;
    IBlock* route = patch.Add("base", "Demux", "route");
    ASSERT_TRUE(SetInt(route, "NOutput", 4));
    ASSERT_TRUE(SetInt(route, "TypeDemux", 3));
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "route.qevx");
    IBlock* copy = Labelled(*loaded.get(), "route");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(OutputIDsOf(copy), (std::vector<std::string>{"Output000", "Output001", "Output002", "Output003"}));
    EXPECT_EQ(ParameterInt(copy, "TypeDemux"), 3);
    // A count edited past the bound: the stored outputs are not trusted.
    Held<IPatch> edited = SavedAndLoaded(*loaded.get(), folder / "edited.qevx", [](std::string text) {
        return ReplacedOnce(text, "<Value>4</Value>", "<Value>5000</Value>");
    });
    IBlock* fresh = Labelled(*edited.get(), "route");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(OutputIDsOf(fresh), (std::vector<std::string>{"Output000", "Output001"}));
}

TEST(StoredTypeCast, ItsTypeComesBackAlsoWhenASignatureWithoutOutputIsDeclaredAfresh)
{
    const TestFolder folder;
    RunningPatch patch;
    IBlock* cast = patch.Add("base", "ConversionLegacy", "cast");
    ASSERT_TRUE(SetInt(cast, "Type", 5));
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "cast.qevx");
    IBlock* copy = Labelled(*loaded.get(), "cast");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ParameterInt(copy, "Type"), 5);
    EXPECT_STREQ(Pins(copy).GetInputs()->GetItem("Input")->GetDatatypeClass()->GetID(), "double-matrix");
    EXPECT_FALSE(Pins(copy).GetInputs()->GetItem("Input")->IsReadWrite());
    Held<IPatch> broken = SavedAndLoaded(*loaded.get(), folder / "broken.qevx", [](std::string text) {
        const std::size_t begin = text.find("<Output ");
        const std::size_t end = text.find("/>", begin);
        EXPECT_NE(end, std::string::npos);
        return end == std::string::npos ? text : text.erase(begin, end + 2 - begin);
    });
    IBlock* fresh = Labelled(*broken.get(), "cast");
    ASSERT_NE(fresh, nullptr);
    // Declared afresh, then the stored Type given back: the pins follow it.
    EXPECT_EQ(ParameterInt(fresh, "Type"), 5);
    EXPECT_STREQ(Pins(fresh).GetOutputs()->GetItem("Output")->GetDatatypeClass()->GetID(), "double-matrix");
    EXPECT_FALSE(Pins(fresh).GetInputs()->GetItem("Input")->IsReadWrite());
}

IDatatype* OutputOf(IPatch& patch, const char* label, const char* output)
{
    IBlock* block = Labelled(patch, label);
    EXPECT_NE(block, nullptr) << label;
    return block ? Pins(block).GetOutputs()->GetItem(output)->GetDatatype() : nullptr;
}

// The example as the engine runs it: the latch is set, and the counter turns
// round 0, 0.25 .. 1 while the detector fires at each 0.75; the dice throws
// 1 to 7 and its duplicates are removed; the steps go round 1 to 4 and the
// demultiplexer sends them to its two outputs in turn.
void ExpectRunsTheExample(const std::string& path)
{
    RunningPatch run;
    run.Patch().LoadPatch(path.c_str(), "base", "qevx");
    ASSERT_TRUE(run.Start());
    // The engine gives the outputs their datatypes; the first crossing comes at the fourth tick.
    IDatatype* latched = OutputOf(run.Patch(), "latch", "Output");
    IDatatype* count = OutputOf(run.Patch(), "count", "Output");
    IDatatype* crossed = OutputOf(run.Patch(), "cross", "Output");
    ASSERT_TRUE(latched && count && crossed);
    const TIME before = crossed->GetCreationTime();
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return dynamic_cast<IBool&>(*latched).GetValue(); }));
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return crossed->GetCreationTime() != before; }));
    std::set<double> seen;
    RunningPatch::WaitFor([&] {
        seen.insert(dynamic_cast<IDouble&>(*count).GetValue());
        return seen.size() >= 5;
    });
    EXPECT_EQ(seen, (std::set<double>{0.0, 0.25, 0.5, 0.75, 1.0}));

    IDatatype* dice = OutputOf(run.Patch(), "dice", "RandomOutput");
    IDatatype* deduped = OutputOf(run.Patch(), "dedupe", "Output");
    IDatatype* even = OutputOf(run.Patch(), "route", "Output000");
    IDatatype* odd = OutputOf(run.Patch(), "route", "Output001");
    ASSERT_TRUE(dice && deduped && even && odd);
    std::set<std::int32_t> thrown, routedEven, routedOdd;
    RunningPatch::WaitFor([&] {
        thrown.insert(dynamic_cast<IInt&>(*dice).GetValue());
        routedEven.insert(dynamic_cast<IInt&>(*even).GetValue());
        routedOdd.insert(dynamic_cast<IInt&>(*odd).GetValue());
        return thrown.size() >= 4 && routedEven.size() >= 2 && routedOdd.size() >= 2;
    });
    EXPECT_GE(thrown.size(), 4u);
    EXPECT_GE(*thrown.begin(), 1);
    EXPECT_LE(*thrown.rbegin(), 7);
    EXPECT_STREQ(deduped->GetClass()->GetID(), "int");
    // Four steps round, two outputs: each output sees two of the steps (a value
    // not yet written reads 0).
    routedEven.erase(0);
    routedOdd.erase(0);
    EXPECT_EQ(routedEven.size() + routedOdd.size(), 4u);
    run.Stop();
    EXPECT_THAT(PrivateDataText(Labelled(run.Patch(), "dice")), ::testing::HasSubstr("1.000000 7.000000"));
}

TEST(BaseExample, ThePatchWrittenThroughTheKernelLatchesCountsAndDetectsTheCrossing)
{
    const TestFolder folder;
    const std::string written = WrittenLikeExample(QEV_MAKE_BASE_DEMO, kExample, folder);
    for (const std::string& path : {written, kExample}) {
        SCOPED_TRACE(path);
        ExpectRunsTheExample(path);
    }
}

TEST(BaseExample, SavedAgainItIsTheSameFile)
{
    const TestFolder folder;
    RunningPatch run;
    run.Patch().LoadPatch(kExample.c_str(), "base", "qevx");
    const std::string again = folder / "again.qevx";
    run.Patch().SavePatch(again.c_str(), "base", "qevx");
    EXPECT_EQ(WithoutInstanceIds(ReadAll(again)), WithoutInstanceIds(ReadAll(kExample)));
}

TEST(BaseExample, RunsInQevConsole)
{
    const TestFolder folder;
    ExpectRunsInConsole(QEV_CONSOLE, kExample, folder);
}

}  // namespace base_patch_test
