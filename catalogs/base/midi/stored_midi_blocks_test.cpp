// The MIDI blocks and the wave file writer saved in a patch and loaded back:
// the pins that their modes made come back from the stored signature (the
// file reader loads its file again for its track outputs), and a stored
// writer whose input lost its read-write flag is declared afresh.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "catalogs/base/midi/midi_test_files.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "qev/IPatch.h"
#include "sdk/testing/catalog_kernel.h"

namespace stored_midi_blocks_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::testing::midi;

TEST(StoredMidiBlocks, ThePinsOfTheirModesComeBack)
{
    const tqc::testing::TestFolder folder;
    const std::string file = WriteFile(
        folder / "two.mid",
        Join({Header(1, 2, 96), Track(Join({At(0, Meta(0x01, "Melody")), At(0, {0x90, 60, 1}), At(0, EndOfTrack())})),
              Track(Join({At(0, Meta(0x01, "Bass")), At(0, {0x91, 36, 1}), At(0, EndOfTrack())}))}));
    RunningPatch patch;
    IBlock* reader = patch.Add("base", "ReadMidi", "reader");
    ASSERT_TRUE(SetString(reader, "File", file));
    IBlock* generator = patch.Add("base", "MessageGenerator", "generator");
    ASSERT_TRUE(SetInt(generator, "Sync", 3));
    ASSERT_TRUE(SetInt(generator, "Channel", 0));
    IBlock* field = patch.Add("base", "MessageField", "field");
    ASSERT_TRUE(SetInt(field, "Choice Field", 1));
    IBlock* writer = patch.Add("base", "audiosave", "writer");
    ASSERT_TRUE(SetString(writer, "file", folder / "out.wav"));
    ASSERT_TRUE(SetInt(writer, "format", 0));

    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "midi.qevx");
    IBlock* r = Labelled(*loaded.get(), "reader");
    IBlock* g = Labelled(*loaded.get(), "generator");
    IBlock* f = Labelled(*loaded.get(), "field");
    IBlock* w = Labelled(*loaded.get(), "writer");
    ASSERT_TRUE(r && g && f && w);
    EXPECT_EQ(Pins(r).GetOutputs()->GetCount(), 2);
    EXPECT_STREQ(Pins(r).GetOutputs()->GetItem("Output001")->GetName(), "Bass");
    EXPECT_EQ(ParameterText(r, "File"), file);
    EXPECT_FALSE(Pins(g).GetInputs()->Contains("Input"));
    for (const char* id : {"Period", "Phase", "AbsoluteTime"})
        EXPECT_TRUE(Pins(g).GetParameters()->Contains(id)) << id;
    EXPECT_EQ(ParameterInt(g, "Channel"), 0);
    EXPECT_EQ(Pins(f).GetOutputs()->GetCount(), 5);
    EXPECT_TRUE(Pins(f).GetOutputs()->Contains("Bite2"));
    EXPECT_EQ(ParameterInt(w, "format"), 0);
    EXPECT_EQ(ParameterText(w, "file"), folder / "out.wav");
    EXPECT_TRUE(Pins(w).GetInputs()->GetItem("input_audio_stream")->IsReadWrite());

    // A writer whose stored input is not read-write: declared afresh, read-write again.
    Held<IPatch> edited = SavedAndLoaded(patch.Patch(), folder / "edited.qevx", [](std::string text) {
        const std::string from = "id=\"input_audio_stream\" name=\"Audio\" read-write=\"1\"";
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos);
        return at == std::string::npos ? text
                                       : text.replace(at, from.size(),
                                                      "id=\"input_audio_stream\" name=\"Audio\" read-write=\"0\"");
    });
    IBlock* fresh = Labelled(*edited.get(), "writer");
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(Pins(fresh).GetInputs()->GetItem("input_audio_stream")->IsReadWrite());
}

// A stored reader whose file is a FIFO: the console loads the patch (the
// reader opens its file while its signature is checked) without waiting for a
// writer, says why the file cannot be played, and ends as it does with a
// missing file.
TEST(StoredMidiBlocks, AReaderOfAFifoDoesNotHoldTheConsole)
{
    const tqc::testing::TestFolder folder;
    const std::string file = WriteFile(
        folder / "one.mid", Join({Header(0, 1, 96), Track(Join({At(0, {0x90, 60, 1}), At(0, EndOfTrack())}))}));
    const std::string fifo = folder / "fifo.mid";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    RunningPatch patch;
    IBlock* reader = patch.Add("base", "ReadMidi", "reader");
    ASSERT_TRUE(SetString(reader, "File", file));
    const std::string stored = folder / "fifo.qevx";
    // The name is stored relative to the patch's folder.
    SavedAndLoaded(patch.Patch(), stored, [&](std::string text) {
        const std::size_t at = text.find("one.mid");
        EXPECT_NE(at, std::string::npos) << text;
        if (at != std::string::npos)
            text.replace(at, 7, "fifo.mid");
        return text;
    });
    // The kernel's log beside the console receives the block's message.
    const std::filesystem::path logFolder = std::filesystem::path(QEV_CONSOLE).parent_path() / "log";
    const auto before = tqc::testing::ReadLogFiles(logFolder);
    tqc::testing::TestProcess run({QEV_CONSOLE, stored, "--nowindow", "--num-repetitions", "1", "--max-execution-time",
                                   "2"},
                                  folder / "run.out", folder / "run.err");
    ASSERT_TRUE(run.Started());
    const auto start = std::chrono::steady_clock::now();
    while (!run.HasEnded() && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(run.HasEnded()) << "the console still waits on the FIFO";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_THAT(tqc::testing::LoggedSince(logFolder, before), ::testing::HasSubstr("fifo.mid: Not a regular file"));
}

}  // namespace stored_midi_blocks_test
