// The contract of the motion-capture readers, through the C3D reader: the
// input pin that each read mode declares, the parameters while the patch
// runs, stored patches in each mode (and one whose stored input does not fit
// its mode), and Polling, whose activations follow the times of the file.
#include <dlfcn.h>
#include <sys/resource.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/varlo/testing/c3d_writer.h"
#include "catalogs/varlo/testing/tsv_writer.h"
#include "common/files/test_folder.h"
#include "qev/IPatch.h"
#include "qev/IPinSignatures.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/kernel_log.h"

namespace mocap_reader_test {

using namespace Qev;
using namespace Qev::testing;
using Qev::varlo::testing::C3DWriter;

constexpr const char* kReader = "QualisysC3DReader";

struct InputCase {
    std::int32_t mode;
    const char* name;
    const char* classID;  // null: no input
};

const InputCase kInputs[] = {
    {0, "InputClock", "trigger"},
    {1, "InputLine", "int"},
    {2, "InputTime", "time"},
    {3, nullptr, nullptr},
};

void ExpectInputOfMode(IBlock* block, const InputCase& c)
{
    SCOPED_TRACE(c.mode);
    if (!c.name) {
        EXPECT_EQ(InputIDs(block), std::vector<std::string>());
        return;
    }
    ASSERT_EQ(InputIDs(block), std::vector<std::string>{"input_read"});
    IInputPinSignature* input = Pins(block).GetInputs()->GetItem("input_read");
    EXPECT_STREQ(input->GetName(), c.name);
    EXPECT_STREQ(input->GetDatatypeClass()->GetID(), c.classID);
}

TEST(MocapReader, StartsInPollingWithoutAnInputAndTheTwoSetOutputs)
{
    DrivenBlock block(kReader, "Varlo");
    EXPECT_EQ(InputIDs(block.Block()), std::vector<std::string>());
    EXPECT_EQ(OutputIDs(block.Block()),
              (std::vector<std::string>{"output_labelled_set", "output__unidentify_labelled_set"}));
    EXPECT_EQ(block.GetInt("read_mode"), 3);
    EXPECT_EQ(block.GetInt("eof_mode"), 0);
    IParameterPinSignature* mode = Pins(block.Block()).GetParameters()->GetItem("read_mode");
    EXPECT_STREQ(mode->GetName(), "ActivationMode");
    EXPECT_FALSE(mode->IsRunTime());
    EXPECT_STREQ(Pins(block.Block()).GetParameters()->GetItem("eof_mode")->GetName(), "LoopMode");
    EXPECT_STREQ(Pins(block.Block()).GetParameters()->GetItem("file_name")->GetName(), "FileName");
}

TEST(MocapReader, EachModeDeclaresItsInputWithOneSignatureChange)
{
    DrivenBlock block(kReader, "Varlo");
    int changes = 0;
    // Line adds "InputLine", Polling takes it away again, and so on.
    for (const std::int32_t mode : {1, 3, 0, 2, 1, 3}) {
        const InputCase& c = kInputs[mode];
        ASSERT_TRUE(block.SetInt("read_mode", mode));
        EXPECT_EQ(block.signatureChanges, ++changes);
        ExpectInputOfMode(block.Block(), c);
    }
    // The eof mode changes no pin.
    ASSERT_TRUE(block.SetInt("eof_mode", 2));
    EXPECT_EQ(block.signatureChanges, changes);
}

TEST(MocapReader, AStoredPatchKeepsTheInputOfItsMode)
{
    tqc::testing::TestFolder folder;
    for (const InputCase& c : kInputs) {
        RunningPatch patch;
        IBlock* block = patch.Add("Varlo", kReader, "reader");
        ASSERT_TRUE(SetInt(block, "read_mode", c.mode));
        ASSERT_TRUE(SetInt(block, "eof_mode", 2));
        Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "reader.qevx");
        IBlock* back = Labelled(*loaded.get(), "reader");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(ParameterInt(back, "read_mode"), c.mode);
        EXPECT_EQ(ParameterInt(back, "eof_mode"), 2);
        ExpectInputOfMode(back, c);
    }
}

// A stored Line reader whose input was written as a trigger: the signature
// is declared afresh with its values, and the input follows the mode.
TEST(MocapReader, AStoredInputOfAnotherTypeThanItsModeIsDeclaredAfresh)
{
    tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add("Varlo", kReader, "reader");
    ASSERT_TRUE(SetInt(block, "read_mode", 1));
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "reader.qevx", [](std::string text) {
        const std::string line = "class-id=\"int\"";
        const std::size_t input = text.rfind("<Input ", text.find("id=\"input_read\""));
        EXPECT_NE(input, std::string::npos) << text;
        const std::size_t type = text.find(line, input);
        EXPECT_NE(type, std::string::npos) << text;
        if (type != std::string::npos)
            text.replace(type, line.size(), "class-id=\"trigger\"");
        return text;
    });
    IBlock* back = Labelled(*loaded.get(), "reader");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ParameterInt(back, "read_mode"), 1);
    ExpectInputOfMode(back, kInputs[1]);
}

// The times the fixture's recorder saw, read through its module's export.
std::vector<TIME> RecordedTimes()
{
    void* module = ::dlopen(QEV_VARLO_FIXTURE_MODULE, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(module, nullptr) << QEV_VARLO_FIXTURE_MODULE;
    if (!module)
        return {};
    const auto recorded =
        reinterpret_cast<std::int32_t (*)(TIME*, std::int32_t)>(::dlsym(module, "VarloFixture_RecordedTimes"));
    std::vector<TIME> times(4096);
    times.resize(static_cast<std::size_t>(std::min(recorded(times.data(), 4096), 4096)));
    ::dlclose(module);
    return times;
}

void ClearRecordedTimes()
{
    void* module = ::dlopen(QEV_VARLO_FIXTURE_MODULE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    reinterpret_cast<void (*)()>(::dlsym(module, "VarloFixture_ClearTimes"))();
    ::dlclose(module);
}

struct PaceCase {
    float rate;
    TIME gap;
};

class MocapReaderPolling : public ::testing::TestWithParam<PaceCase> {};

// Five frames at the rate, Polling with Loop: after a first run, which the
// clock ticks drive until the file's times are known, the next one is
// driven by the patch's start and then by activations the reader asks for
// one frame time after the other. The engine cannot run a requested
// activation early, and a load may make it late: each gap is at least the
// frame time, and a gap of a frame time or two is the rule.
TEST_P(MocapReaderPolling, AsksForItsActivationsOneFrameTimeApart)
{
    const PaceCase c = GetParam();
    tqc::testing::TestFolder folder;
    C3DWriter writer;
    writer.points = 1;
    writer.labels = {"M"};
    writer.labelLength = 1;
    writer.rate = c.rate;
    for (int k = 0; k < 5; ++k)
        writer.frames.push_back({{static_cast<float>(k), 0.0f, 0.0f}});
    const std::vector<std::uint8_t> bytes = writer.Bytes();
    const std::string path = folder.Write("five.c3d", std::string(bytes.begin(), bytes.end()));

    RunningPatch patch;
    IBlock* reader = patch.Add("Varlo", kReader, "reader");
    IBlock* recorder = patch.Add("varlo_fixture", "time_recorder", "recorder");
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(recorder, nullptr);
    ASSERT_TRUE(SetString(reader, "file_name", path));
    patch.Link(reader, "output_labelled_set", recorder, "input");
    ClearRecordedTimes();
    ASSERT_TRUE(patch.Start());
    ASSERT_TRUE(RunningPatch::WaitFor([] { return RecordedTimes().size() >= 3; }));
    patch.Stop();

    ClearRecordedTimes();
    ASSERT_TRUE(patch.Start());
    constexpr std::size_t kTimes = 12;
    ASSERT_TRUE(RunningPatch::WaitFor([] { return RecordedTimes().size() >= kTimes; }));
    patch.Stop();
    const std::vector<TIME> times = RecordedTimes();
    std::vector<TIME> gaps;
    for (std::size_t k = 1; k < kTimes; ++k)
        gaps.push_back(times[k] - times[k - 1]);
    for (const TIME gap : gaps)
        EXPECT_GE(gap, c.gap) << ::testing::PrintToString(gaps);
    std::sort(gaps.begin(), gaps.end());
    EXPECT_LT(gaps[gaps.size() / 2], 3 * c.gap) << ::testing::PrintToString(gaps);
}

INSTANTIATE_TEST_SUITE_P(Rates, MocapReaderPolling,
                         ::testing::Values(PaceCase{100.0f, 100000}, PaceCase{20.0f, 500000}));

// A file whose frames all share one time (a C3D file of a rate beyond the
// tick, TSV files whose Time column repeats one value) gives Polling no step:
// each reader plays, says once that it waits, and idles (under 5 % of a
// core), where it asked to run again at once for ever.
TEST(MocapReader, FramesThatShareOneTimeIdleThePollingReaderWithAMessage)
{
    tqc::testing::TestFolder folder;
    C3DWriter c3d;
    c3d.points = 1;
    c3d.labels = {"M"};
    c3d.labelLength = 1;
    c3d.rate = 1e9f;
    for (int k = 0; k < 5; ++k)
        c3d.frames.push_back({{static_cast<float>(k), 0.0f, 0.0f}});
    const std::vector<std::uint8_t> bytes = c3d.Bytes();
    varlo::testing::TsvMarkerFile markers;
    markers.header.frequency = 100;
    markers.header.markers = {"a"};
    varlo::testing::TsvBodyFile bodies;
    bodies.bodies = {"A"};
    for (int k = 0; k < 5; ++k) {
        markers.rows.push_back({{std::array<double, 3>{double(k), 0, 0}}, 0.0, ""});
        bodies.rows.push_back({k + 1, 0.0, "", {std::array<double, 6>{double(k), 0, 0, 0, 0, 0}}});
    }
    const struct {
        const char* classID;
        std::string path;
    } cases[] = {
        {"QualisysC3DReader", folder.Write("same.c3d", std::string(bytes.begin(), bytes.end()))},
        {"QualisysTSVReader", folder.Write("same.tsv", markers.Text())},
        {"Qualisys6DTSVReader", folder.Write("same6d.tsv", bodies.Text())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.classID);
        const std::size_t logged = KernelLog().size();
        RunningPatch patch;
        IBlock* reader = patch.Add("Varlo", c.classID, "reader");
        ASSERT_NE(reader, nullptr);
        ASSERT_TRUE(SetString(reader, "file_name", c.path));
        ASSERT_TRUE(patch.Start());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto cpu = [] {
            rusage usage{};
            ::getrusage(RUSAGE_SELF, &usage);
            return usage.ru_utime.tv_sec * 1e6 + usage.ru_utime.tv_usec + usage.ru_stime.tv_sec * 1e6 +
                   usage.ru_stime.tv_usec;
        };
        const double before = cpu();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double used = cpu() - before;
        const double wall =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        patch.Stop();
        EXPECT_LT(used / wall, 0.05);
        const std::string log = KernelLog().substr(logged);
        EXPECT_EQ(Occurrences(log, "The frames of the file share one time: polling waits.\n"), 1u) << log;
    }
}

TEST(MocapReader, TheReadModeIsSetBeforeTheRunAndTheEofModeAlsoDuringIt)
{
    tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* reader = patch.Add("Varlo", kReader, "reader");
    ASSERT_TRUE(SetString(reader, "file_name", folder / "none.c3d"));
    ASSERT_TRUE(patch.Start());
    EXPECT_FALSE(SetInt(reader, "read_mode", 1));
    EXPECT_EQ(ParameterInt(reader, "read_mode"), 3);
    EXPECT_TRUE(SetInt(reader, "eof_mode", 3));
    EXPECT_EQ(ParameterInt(reader, "eof_mode"), 3);
    patch.Stop();
    EXPECT_TRUE(SetInt(reader, "read_mode", 1));
}

}  // namespace mocap_reader_test
