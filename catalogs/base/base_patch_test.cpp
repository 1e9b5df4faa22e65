// The control blocks of QevBase in patches: stored signatures loaded back,
// and the example patch written through the kernel, run by the engine and by
// the console, and saved again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

// The latch's output as the engine runs the example: true once "arm" sets it.
bool LatchedBy(const std::string& path)
{
    RunningPatch run;
    run.Patch().LoadPatch(path.c_str(), "base", "qevx");
    IBlock* latch = Labelled(run.Patch(), "latch");
    EXPECT_NE(latch, nullptr);
    if (!latch || !run.Start())
        return false;
    IDatatype* output = Pins(latch).GetOutputs()->GetItem("Output")->GetDatatype();
    return RunningPatch::WaitFor([&] { return output && dynamic_cast<IBool&>(*output).GetValue(); });
}

TEST(BaseExample, ThePatchWrittenThroughTheKernelLatchesTheFlipFlop)
{
    const TestFolder folder;
    const std::string written = WrittenLikeExample(QEV_MAKE_BASE_DEMO, kExample, folder);
    for (const std::string& path : {written, kExample})
        EXPECT_TRUE(LatchedBy(path)) << path;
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
