// The control blocks of QevBase in patches: stored signatures loaded back,
// and the example patch written through the kernel, run by the engine and by
// the console, and saved again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "qev/IPatch.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace {

using namespace Qev;
using namespace Qev::testing;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;
using tqc::testing::TestProcess;

const std::string kExample = std::string(QEV_EXAMPLES) + "/base_demo.qevx";

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST(StoredSetReset, AnOlderSignatureWithResetRequiredAtInitIsDeclaredAgainWithItsParameterValues)
{
    const TestFolder folder;
    RunningPatch patch;
    IBlock* latch = patch.Add("base", "SetReset", "latch");
    ASSERT_TRUE(SetInt(latch, "UndefinedBehaviour", 2));
    const std::string reset = "id=\"Reset\" name=\"Reset\" read-write=\"0\" required_for_execution=\"1\" "
                              "required_for_initialization=\"";
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "old.qevx", [&](std::string text) {
        return Replaced(text, reset + "0\"", reset + "1\"");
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

IDatatype* OutputOf(IPatch& patch, const char* label, const char* output)
{
    IBlock* block = Labelled(patch, label);
    EXPECT_NE(block, nullptr) << label;
    return block ? Pins(block).GetOutputs()->GetItem(output)->GetDatatype() : nullptr;
}

// The example as the engine runs it: the latch is set, and the counter turns
// round 0, 0.25 .. 1 while the detector fires at each 0.75.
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

}  // namespace
