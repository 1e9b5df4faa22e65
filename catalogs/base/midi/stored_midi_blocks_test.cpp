// The MIDI blocks and the wave file writer saved in a patch and loaded back:
// the pins that their modes made come back from the stored signature (the
// file reader loads its file again for its track outputs), and a stored
// writer whose input lost its read-write flag is declared afresh.
#include <gtest/gtest.h>

#include <string>

#include "catalogs/base/midi/midi_test_files.h"
#include "common/files/test_folder.h"
#include "qev/IPatch.h"
#include "sdk/testing/catalog_kernel.h"

namespace {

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

}  // namespace
