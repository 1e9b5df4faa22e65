// The MIDI file reader made by class id and driven through its hooks on
// files the test writes: its outputs per mode, the timing of its internal
// clock, the mixed mode's one message per activation, the buffered mode and
// the external audio clock, the restart at the end, and files that cannot be
// played.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "catalogs/base/midi/midi_test_files.h"
#include "common/files/test_folder.h"
#include "qev/IAudioClock.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IMIDI.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/typed_access.h"

namespace read_midi_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::testing::midi;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::uint32_t Word(IDatatype* datatype) { return dynamic_cast<IMIDI&>(*datatype).GetMessageWord(); }

std::vector<std::pair<std::uint32_t, std::int32_t>> Entries(IDatatype* datatype)
{
    auto& buffer = dynamic_cast<IMIDIBUFFER&>(*datatype);
    std::vector<std::pair<std::uint32_t, std::int32_t>> entries;
    for (std::int32_t i = 0; i < buffer.GetCount(); ++i)
        entries.emplace_back(buffer.GetAt(i)->message, buffer.GetAt(i)->time);
    return entries;
}

ITimeBasedActivationInfo& Timing(DrivenBlock& block)
{
    return *block.Operations().GetSchedulingInfo()->GetTimeBasedActivationInfo();
}

// Two note tracks, named by their text events, at 96 ticks per quarter.
Bytes TwoTracks()
{
    return Join({Header(1, 2, 96),
                 Track(Join({At(0, Meta(0x01, "Melody")), At(0, {0x90, 60, 100}), At(2, {0x80, 60, 0}),
                             At(0, EndOfTrack())})),
                 Track(Join({At(0, Meta(0x01, "Bass")), At(1, {0x91, 36, 90}), At(0, EndOfTrack())}))});
}

struct Reader {
    explicit Reader(const std::string& file) { EXPECT_TRUE(block.SetString("File", file)); }
    DrivenBlock block{"ReadMidi"};
};

TEST(ReadMidi, MultiChannelHasAnOutputPerTrackNamedByItsText)
{
    const tqc::testing::TestFolder folder;
    Reader reader(WriteFile(folder / "two.mid", TwoTracks()));
    IBlockSignatureOperations& pins = Pins(reader.block.Block());
    ASSERT_EQ(pins.GetOutputs()->GetCount(), 2);
    EXPECT_STREQ(pins.GetOutputs()->GetItem("Output000")->GetName(), "Melody");
    EXPECT_STREQ(pins.GetOutputs()->GetItem("Output001")->GetName(), "Bass");
    ASSERT_TRUE(reader.block.Start());
    // Tick 0: the melody's note on, then an activation that finishes the tick.
    std::vector<std::vector<std::uint32_t>> written;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(reader.block.Execute());
        std::vector<std::uint32_t> now;
        for (const char* id : {"Output000", "Output001"})
            now.push_back(reader.block.Renewed(id) ? Word(reader.block.Output(id)) : 0);
        written.push_back(now);
    }
    EXPECT_THAT(written, ElementsAre(ElementsAre(0x643C90, 0), ElementsAre(0, 0),  // tick 0
                                     ElementsAre(0, 0x5A2491), ElementsAre(0, 0),  // tick 1
                                     ElementsAre(0x3C80, 0), ElementsAre(0, 0),    // tick 2, the end
                                     ElementsAre(0x643C90, 0), ElementsAre(0, 0)));  // restarted
    EXPECT_THAT(reader.block.messages, IsEmpty());
}

TEST(ReadMidi, TheInternalClockTicksAtTheFilesTempo)
{
    const tqc::testing::TestFolder folder;
    const std::string file = WriteFile(
        folder / "tempo.mid",
        Join({Header(0, 1, 96), Track(Join({At(1, Tempo(1000000)), At(1, {0x90, 60, 1}), At(0, EndOfTrack())}))}));
    struct Case {
        double velocity;
        TIME start, afterTempo;
    };
    for (const Case& c : {Case{1.0, 52083, 104166}, Case{2.0, 26041, 52083}}) {
        SCOPED_TRACE(c.velocity);
        Reader reader(file);
        ASSERT_TRUE(reader.block.SetDouble("Velocity", c.velocity));
        ASSERT_TRUE(reader.block.Start());
        EXPECT_TRUE(Timing(reader.block).IsPeriodic());
        EXPECT_EQ(Timing(reader.block).GetPeriod(), c.start);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(reader.block.Execute());
        EXPECT_EQ(Timing(reader.block).GetPeriod(), c.afterTempo);
    }
    Reader reader(file);
    EXPECT_FALSE(reader.block.SetDouble("Velocity", 0.0));
    EXPECT_FALSE(reader.block.SetDouble("Velocity", -1.0));
}

// A velocity or a period that gives no period of the patch clock (a tick of
// the song shorter than 100 ns would make the block due at every pass, one
// beyond the clock's range a period long past) is refused with its message,
// and fails the Init when the file read at the start shows it; a tempo of the
// file that gives none keeps the period in use.
TEST(ReadMidi, AVelocityThatGivesNoPeriodOfTheClockIsRefused)
{
    const tqc::testing::TestFolder folder;
    const std::string file = WriteFile(
        folder / "fast.mid",
        Join({Header(0, 1, 96), Track(Join({At(1, Tempo(1)), At(1, {0x90, 60, 1}), At(0, EndOfTrack())}))}));
    {
        Reader reader(file);
        for (const double velocity : {1e9, 1e-300})
            EXPECT_FALSE(reader.block.SetDouble("Velocity", velocity)) << velocity;
        EXPECT_THAT(reader.block.messages,
                    ElementsAre("3: ReadMidi: the velocity 1e+09 gives a period of 5.20833e-05 ticks of 100 ns, "
                                "which the patch clock has not: it must be at least one tick and within the "
                                "clock's range.\n",
                                ::testing::HasSubstr("the velocity 1e-300 gives a period of 5.20833e+304 ticks")));
        constexpr std::int32_t kUserPeriod = 2;
        ASSERT_TRUE(reader.block.SetInt("sync_mode", kUserPeriod));
        EXPECT_FALSE(reader.block.SetValue("Periodic", "time", nullptr,
                                           [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(0); }));
        ASSERT_TRUE(reader.block.SetValue("Periodic", "time", nullptr,
                                          [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(10000); }));
        EXPECT_FALSE(reader.block.SetDouble("Velocity", 1e5));
        ASSERT_TRUE(reader.block.SetDouble("Velocity", 2.0));
        ASSERT_TRUE(reader.block.Start());
        // Half a millisecond is below the clock's shortest period: the player
        // goes a thousand times a second at most, and says so.
        EXPECT_EQ(Timing(reader.block).GetPeriod(), 10000);
        EXPECT_THAT(reader.block.messages,
                    ::testing::Contains("2: The player's period is raised to 10000 ticks: a clock period is at least "
                                        "10000 ticks of 100 ns (1 ms).\n"));
    }
    // A user period of one tick, and one of 3 ms at twice the speed.
    for (const auto& [ticks, velocity, period] : {std::tuple<TIME, double, TIME>{1, 1.0, 10000},
                                                  std::tuple<TIME, double, TIME>{30000, 2.0, 15000}}) {
        Reader reader(file);
        constexpr std::int32_t kUserPeriod = 2;
        ASSERT_TRUE(reader.block.SetInt("sync_mode", kUserPeriod));
        ASSERT_TRUE(reader.block.SetValue("Periodic", "time", nullptr,
                                          [ticks](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(ticks); }));
        ASSERT_TRUE(reader.block.SetDouble("Velocity", velocity));
        ASSERT_TRUE(reader.block.Start());
        EXPECT_EQ(Timing(reader.block).GetPeriod(), period) << ticks;
    }
    {
        // The file's tempo of a microsecond a quarter: its ticks last a tenth of 100 ns.
        Reader reader(file);
        ASSERT_TRUE(reader.block.Start());
        EXPECT_EQ(Timing(reader.block).GetPeriod(), 52083);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(reader.block.Execute());
        EXPECT_EQ(Timing(reader.block).GetPeriod(), 52083);
    }
    // Before the file is read, the velocity is taken for one tick a quarter.
    DrivenBlock block("ReadMidi");
    ASSERT_TRUE(block.SetDouble("Velocity", 1e6));
    ASSERT_TRUE(block.SetString("File", file));
    EXPECT_FALSE(block.Start());
    EXPECT_THAT(block.messages, ::testing::Contains(::testing::HasSubstr("the velocity 1e+06 gives a period of")));
}

TEST(ReadMidi, MixedChannelWritesOneMessagePerActivation)
{
    const tqc::testing::TestFolder folder;
    const std::string file = WriteFile(
        folder / "chord.mid",
        Join({Header(1, 2, 96), Track(Join({At(0, {0x90, 60, 1}), At(0, {0x90, 64, 2}), At(0, EndOfTrack())})),
              Track(Join({At(0, {0x91, 67, 3}), At(5, {0x81, 67, 0}), At(0, EndOfTrack())}))}));
    Reader reader(file);
    ASSERT_TRUE(reader.block.SetInt("device_mode", 1));
    EXPECT_TRUE(Pins(reader.block.Block()).GetOutputs()->Contains("midi_output"));
    EXPECT_EQ(Pins(reader.block.Block()).GetOutputs()->GetCount(), 1);
    ASSERT_TRUE(reader.block.Start());
    std::vector<std::uint32_t> written;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(reader.block.Execute());
        written.push_back(reader.block.Renewed("midi_output") ? Word(reader.block.Output("midi_output")) : 0);
    }
    // Three notes due at tick 0, one per activation; the fourth finds none.
    EXPECT_THAT(written, ElementsAre(0x13C90, 0x34391, 0x24090, 0));
}

TEST(ReadMidi, BufferedModeHandsOnABufferOfFortyMilliseconds)
{
    const tqc::testing::TestFolder folder;
    const std::string file = WriteFile(
        folder / "buffered.mid",
        Join({Header(0, 1, 96), Track(Join({At(0, {0x90, 60, 1}), At(2, {0x80, 60, 0}), At(20, {0x90, 62, 1}),
                                            At(0, EndOfTrack())}))}));
    Reader reader(file);
    ASSERT_TRUE(reader.block.SetInt("device_mode", 2));
    ASSERT_TRUE(reader.block.SetBool("Eof", false));
    ASSERT_TRUE(Pins(reader.block.Block()).GetParameters()->GetItem("buffer_length")->IsEnabled());
    ASSERT_TRUE(reader.block.Start());
    // 60000 / (120 x 96) ms per tick: the ninth finished tick reaches 40 ms.
    int activations = 0;
    while (!reader.block.Renewed("midi_buffer_output") && activations < 100) {
        ASSERT_TRUE(reader.block.Execute());
        ++activations;
    }
    EXPECT_EQ(activations, 2 + 1 + 2 + 6);  // ticks 0 and 2 take two activations
    EXPECT_THAT(Entries(reader.block.Output("midi_buffer_output")), ElementsAre(std::pair{0x13C90u, 0},
                                                                              std::pair{0x3C80u, -10}));
}

TEST(ReadMidi, TheExternalAudioClockGivesOneBufferPerValue)
{
    const tqc::testing::TestFolder folder;
    Bytes notes;
    for (int tick = 0; tick < 4; ++tick)
        notes = Join({notes, At(tick ? 1 : 0, {0x90, std::uint8_t(60 + tick), 1})});
    Reader reader(WriteFile(folder / "clocked.mid", Join({Header(0, 1, 96), Track(Join({notes, At(0, EndOfTrack())}))})));
    ASSERT_TRUE(reader.block.SetInt("sync_mode", 1));
    IBlockSignatureOperations& pins = Pins(reader.block.Block());
    EXPECT_EQ(reader.block.GetInt("device_mode"), 2);
    EXPECT_TRUE(pins.GetInputs()->Contains("audio_clock_input"));
    EXPECT_TRUE(pins.GetOutputs()->Contains("midi_buffer_output"));
    EXPECT_FALSE(pins.GetOutputs()->Contains("Output000"));
    EXPECT_FALSE(pins.GetParameters()->GetItem("device_mode")->IsEnabled());
    EXPECT_FALSE(pins.GetParameters()->GetItem("buffer_length")->IsEnabled());
    IDatatype* clock = reader.block.Feed("audio_clock_input", "audio_clock", "base");
    auto info = CreateDatatypeInitInfoAs<IAudioClockInitInfo>(&Services(), "base", "audio_clock");
    info->SetSamplingRate(44100.0);
    info->SetNumSamples(441);
    clock->Done();
    clock->Init(info.get());
    ASSERT_TRUE(reader.block.Start());
    EXPECT_EQ(reader.block.GetInt("buffer_length"), 10);
    EXPECT_FALSE(reader.block.Operations().GetSchedulingInfo()->IsTimeBasedActivation());
    // 10 ms: two ticks of 5.2 ms each.
    std::vector<std::vector<std::pair<std::uint32_t, std::int32_t>>> buffers;
    for (int i = 0; i < 4; ++i) {
        Renew(clock);
        ASSERT_TRUE(reader.block.Execute());
        EXPECT_TRUE(reader.block.Renewed("midi_buffer_output"));
        buffers.push_back(Entries(reader.block.Output("midi_buffer_output")));
    }
    EXPECT_THAT(buffers[0], ElementsAre(std::pair{0x13C90u, 0}, std::pair{0x13D90u, -5}));
    EXPECT_THAT(buffers[1], ElementsAre(std::pair{0x13E90u, -5}, std::pair{0x13F90u, -5}));
    // The last pass of the second buffer found the end: the third starts again at tick 0.
    EXPECT_EQ(buffers[2], buffers[0]);
    EXPECT_EQ(buffers[3], buffers[1]);
}

TEST(ReadMidi, WithoutRestartThePlayingEnds)
{
    const tqc::testing::TestFolder folder;
    Reader reader(WriteFile(folder / "once.mid",
                            Join({Header(0, 1, 96), Track(Join({At(0, {0x90, 60, 1}), At(0, EndOfTrack())}))})));
    ASSERT_TRUE(reader.block.SetBool("Eof", false));
    ASSERT_TRUE(reader.block.Start());
    int written = 0;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(reader.block.Execute());
        written += reader.block.Renewed("Output000");
    }
    EXPECT_EQ(written, 1);
}

TEST(ReadMidi, FilesThatCannotBePlayedFailInitWithTheReason)
{
    const tqc::testing::TestFolder folder;
    const std::string missing = folder / "mistyped.mid";
    const std::string fifo = folder / "fifo.mid";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Bytes two = TwoTracks();
    struct Case {
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {missing, "3: " + missing + ": No such file or directory\n"},
        {folder.Path(), "3: " + folder.Path() + ": Is a directory\n"},
        // Refused at once: no writer is waited for.
        {fifo, "3: " + fifo + ": Not a regular file\n"},
        {WriteFile(folder / "smpte.mid", Join({Header(0, 1, 0xE728), Track({0, 0x90, 60, 1})})),
         "3: " + folder / "smpte.mid" + ": The MIDI file has a time-code division, which is not supported\n"},
        {WriteFile(folder / "cut.mid", Bytes(two.begin(), two.begin() + 30)),
         "3: " + folder / "cut.mid" + ": The MIDI file ends before its last chunk does\n"},
        {WriteFile(folder / "text.mid", Bytes{'h', 'e', 'l', 'l', 'o'}),
         "3: " + folder / "text.mid" + " is not a standard MIDI file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        DrivenBlock block("ReadMidi");
        block.SetString("File", c.file);
        EXPECT_FALSE(block.Start());
        EXPECT_THAT(block.messages, ::testing::Contains(c.message));
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// Through the kernel's engine: the file played by its internal clock, the
// note-offs filtered out, the notes taken apart; the mixed mode's immediate
// re-activations and the restarts at the end run in the engine.
TEST(ReadMidi, PlayedInAPatchThroughAFilterAndAField)
{
    const tqc::testing::TestFolder folder;
    Bytes events;
    for (std::uint8_t note : {60, 64, 67})
        events = Join({events, At(note == 60 ? 0 : 8, {0x90, note, 100}), At(8, {0x80, note, 0})});
    const std::string file =
        WriteFile(folder / "notes.mid", Join({Header(0, 1, 96), Track(Join({events, At(0, EndOfTrack())}))}));
    RunningPatch run;
    IBlock* reader = run.Add("base", "ReadMidi", "reader");
    ASSERT_TRUE(SetInt(reader, "device_mode", 1));
    ASSERT_TRUE(SetString(reader, "File", file));
    IBlock* filter = run.Add("base", "MessageFilter", "filter");
    ASSERT_TRUE(SetInt(filter, "Filter Mode", 1));
    ASSERT_TRUE(SetInt(filter, "Message Type", 1));
    ASSERT_TRUE(SetInt(filter, "Message Type Val", 1));
    IBlock* field = run.Add("base", "MessageField", "field");
    ASSERT_TRUE(SetInt(field, "Choice Field", 1));
    run.Link(reader, "midi_output", filter, "Input");
    run.Link(filter, "Output", field, "Input");
    ASSERT_TRUE(run.Start());
    IDatatype* status = Pins(field).GetOutputs()->GetItem("Status Byte")->GetDatatype();
    IDatatype* note = Pins(field).GetOutputs()->GetItem("Bite1")->GetDatatype();
    ASSERT_TRUE(status && note);
    std::set<std::int32_t> statuses, notes;
    RunningPatch::WaitFor([&] {
        statuses.insert(dynamic_cast<IInt&>(*status).GetValue());
        notes.insert(dynamic_cast<IInt&>(*note).GetValue());
        return notes.count(60) && notes.count(64) && notes.count(67);
    });
    run.Stop();
    notes.erase(0);
    statuses.erase(0);
    EXPECT_EQ(notes, (std::set<std::int32_t>{60, 64, 67}));
    EXPECT_EQ(statuses, (std::set<std::int32_t>{0x90}));
}

}  // namespace read_midi_test
