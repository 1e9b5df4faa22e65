// The Standard MIDI File reader and the sequential file reader alone: the
// worked examples as tables, and a corpus of truncated and malicious files
// that must end cleanly with a reason.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "catalogs/base/midi/midi_file.h"
#include "catalogs/base/midi/midi_test_files.h"
#include "common/files/test_folder.h"

namespace midi_file_test {

using namespace Qev::base::midi;
using namespace Qev::testing::midi;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class MemoryReader final : public KRLibs::IByteReader {
public:
    explicit MemoryReader(const Bytes& bytes) : m_bytes(bytes) {}
    std::size_t Read(void* destination, std::size_t count) override
    {
        const std::size_t n = std::min(count, m_bytes.size() - m_at);
        if (n)
            std::memcpy(destination, m_bytes.data() + m_at, n);
        m_at += n;
        return n;
    }

private:
    const Bytes& m_bytes;
    std::size_t m_at = 0;
};

struct Loaded {
    MidiLoad result;
    MidiSong song;
    std::string error;
};
Loaded Load(const Bytes& bytes)
{
    MemoryReader reader(bytes);
    Loaded loaded;
    loaded.result = ReadMidiFile(reader, loaded.song, loaded.error);
    return loaded;
}

const Bytes kNoteOn = {0x90, 60, 100};

TEST(MidiFile, TheWorkedExamples)
{
    {
        SCOPED_TRACE("format 0: absolute ticks are the sums of the delta times");
        const Loaded l = Load(Join({Header(0, 1, 96), Track(Join({At(0, kNoteOn), At(10, {0x80, 60, 0}),
                                                                    At(86, {0x90, 62, 90}), At(0, EndOfTrack())}))}));
        ASSERT_EQ(l.result, MidiLoad::kLoaded);
        EXPECT_EQ(l.song.ticksPerQuarter, 96);
        ASSERT_EQ(l.song.tracks.size(), 1u);
        EXPECT_THAT(l.song.tracks[0].ticks, ElementsAre(0, 10, 96));
        EXPECT_THAT(l.song.tracks[0].events, ElementsAre(0x643C90, 0x003C80, 0x5A3E90));
    }
    {
        SCOPED_TRACE("format 1: a conductor track with tempo and time signature, then notes");
        const Loaded l = Load(Join({Header(1, 2, 480),
                                    Track(Join({At(0, Meta(0x03, "Song")), At(0, Tempo(500000)),
                                                At(0, {0xFF, 0x58, 0x04, 6, 3, 24, 8}), At(0, EndOfTrack())})),
                                    Track(Join({At(0, kNoteOn), At(0, EndOfTrack())}))}));
        ASSERT_EQ(l.result, MidiLoad::kLoaded);
        ASSERT_EQ(l.song.tracks.size(), 2u);
        const MidiTrack& conductor = l.song.tracks[0];
        EXPECT_EQ(conductor.texts[2], "Song");
        EXPECT_THAT(conductor.events, ElementsAre(500000, 0x030600));
        EXPECT_THAT(conductor.tempo, ElementsAre(true, false));
        EXPECT_THAT(conductor.timeSignature, ElementsAre(false, true));
    }
    {
        SCOPED_TRACE("a track of texts only is dropped; the next takes its place and its texts");
        const Loaded l =
            Load(Join({Header(1, 2, 96), Track(Join({At(0, Meta(0x01, "Words")), At(0, EndOfTrack())})),
                       Track(Join({At(0, kNoteOn), At(0, EndOfTrack())}))}));
        ASSERT_EQ(l.song.tracks.size(), 1u);
        EXPECT_EQ(l.song.tracks[0].texts[0], "Words");
        EXPECT_THAT(l.song.tracks[0].events, ElementsAre(0x643C90));
    }
    {
        SCOPED_TRACE("running status: note on, then two more with the same status");
        const Loaded l = Load(Join({Header(0, 1, 96), Track(Join({At(0, kNoteOn), At(5, {60, 0}), At(5, {64, 70}),
                                                                    At(0, EndOfTrack())}))}));
        EXPECT_THAT(l.song.tracks[0].events, ElementsAre(0x643C90, 0x003C90, 0x464090));
    }
    {
        SCOPED_TRACE("program change with running status: one data byte each");
        const Loaded l = Load(Join(
            {Header(0, 1, 96), Track(Join({At(0, {0xC2, 5}), At(1, {6}), At(1, {0xD2, 9}), At(0, EndOfTrack())}))}));
        EXPECT_THAT(l.song.tracks[0].events, ElementsAre(0x05C2, 0x06C2, 0x09D2));
        EXPECT_THAT(l.song.tracks[0].ticks, ElementsAre(0, 1, 2));
    }
    {
        SCOPED_TRACE("a lyric with delta 96, then a note with delta 0: the note is at tick 96");
        const Loaded l = Load(Join({Header(0, 1, 96), Track(Join({At(96, Meta(0x05, "la")), At(0, kNoteOn),
                                                                    At(0, EndOfTrack())}))}));
        EXPECT_THAT(l.song.tracks[0].ticks, ElementsAre(96));
        EXPECT_EQ(l.song.tracks[0].texts[4], "la");
    }
    {
        SCOPED_TRACE("format 2 loads no tracks");
        const Loaded l = Load(Join({Header(2, 1, 96), Track(Join({At(0, kNoteOn), At(0, EndOfTrack())}))}));
        EXPECT_EQ(l.result, MidiLoad::kLoaded);
        EXPECT_TRUE(l.song.tracks.empty());
    }
    {
        SCOPED_TRACE("system exclusive data skipped by its length; running status goes on after it");
        const Loaded l = Load(Join({Header(0, 1, 96), Track(Join({At(0, kNoteOn), At(0, {0xF0, 4, 0x90, 1, 2, 0xF7}),
                                                                    At(0, {61, 1}), At(0, EndOfTrack())}))}));
        EXPECT_THAT(l.song.tracks[0].events, ElementsAre(0x643C90, 0x013D90));
    }
}

TEST(MidiFile, TruncatedAndMaliciousFilesEndWithAReason)
{
    const Bytes good = Join({Header(0, 1, 96), Track(Join({At(0, Meta(0x03, "Piano")), At(0, Tempo(500000)),
                                                            At(0, kNoteOn), At(96, {60, 0}), At(0, EndOfTrack())}))});
    // Every cut of a good file: refused or not a MIDI file, never loaded as if whole.
    for (std::size_t size = 0; size < good.size(); ++size) {
        const Loaded l = Load(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)));
        EXPECT_NE(l.result, MidiLoad::kLoaded) << size;
        if (size >= 14) {
            EXPECT_EQ(l.error, "The MIDI file ends before its last chunk does") << size;
        }
    }
    EXPECT_EQ(Load(good).result, MidiLoad::kLoaded);

    struct Case {
        const char* name;
        Bytes file;
        MidiLoad result;
        std::string error;
    };
    const Case cases[] = {
        {"empty", {}, MidiLoad::kNotMidi, ""},
        {"not a MIDI file", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, MidiLoad::kNotMidi, ""},
        {"header length 7", Join({{'M', 'T', 'h', 'd'}, Be(7, 4), Be(0, 2), Be(1, 2), Be(96, 2), {0}}),
         MidiLoad::kNotMidi, ""},
        {"a track chunk that is not MTrk", Join({Header(0, 1, 96), {'M', 'T', 'r', 'x', 0, 0, 0, 0}}),
         MidiLoad::kNotMidi, ""},
        {"time-code division", Join({Header(0, 1, 0xE728), Track(Join({At(0, kNoteOn)}))}), MidiLoad::kRefused,
         "The MIDI file has a time-code division, which is not supported"},
        {"division 0", Join({Header(0, 1, 0), Track(Join({At(0, kNoteOn)}))}), MidiLoad::kRefused,
         "The MIDI file has a division of 0 ticks per quarter note"},
        {"65535 tracks announced, one there", Join({Header(1, 65535, 96), Track(Join({At(0, kNoteOn)}))}),
         MidiLoad::kRefused, "The MIDI file ends before its last chunk does"},
        {"a chunk longer than the file", Join({Header(0, 1, 96), {'M', 'T', 'r', 'k', 0x7F, 0xFF, 0xFF, 0xFF}, {0}, kNoteOn}),
         MidiLoad::kRefused, "The MIDI file ends before its last chunk does"},
        {"an event past its chunk", Join({Header(0, 1, 96), Track({0, 0x90, 60}), {100}}), MidiLoad::kRefused,
         "A MIDI track has an event that runs past the end of its chunk"},
        {"a meta length past its chunk", Join({Header(0, 1, 96), Track({0, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F, 'a'})}),
         MidiLoad::kRefused, "A MIDI track has an event that runs past the end of its chunk"},
        {"a delta time of five bytes", Join({Header(0, 1, 96), Track({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 100})}),
         MidiLoad::kRefused, "A MIDI track has a variable-length number longer than four bytes"},
        {"a sysex length past its chunk", Join({Header(0, 1, 96), Track({0, 0xF0, 0x7F, 1, 2})}), MidiLoad::kRefused,
         "A MIDI track has an event that runs past the end of its chunk"},
        {"a data byte before any status", Join({Header(0, 1, 96), Track({0, 60, 100})}), MidiLoad::kRefused,
         "A MIDI track has a data byte before any status byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded l = Load(c.file);
        EXPECT_EQ(l.result, c.result);
        EXPECT_EQ(l.error, c.error);
    }

    // A text longer than its field is cut; what follows it is read.
    const Loaded longText = Load(Join(
        {Header(0, 1, 96), Track(Join({At(0, Meta(0x03, std::string(300, 'x'))), At(0, kNoteOn), At(0, EndOfTrack())}))}));
    ASSERT_EQ(longText.result, MidiLoad::kLoaded);
    EXPECT_EQ(longText.song.tracks[0].texts[2], std::string(kMaxTextLength, 'x'));
    EXPECT_THAT(longText.song.tracks[0].events, ElementsAre(0x643C90));
    // The tracks read before a faulty chunk stay.
    const Loaded partly = Load(Join({Header(1, 2, 96), Track(Join({At(0, kNoteOn), At(0, EndOfTrack())})),
                                     {'J', 'U', 'N', 'K', 0, 0, 0, 0}}));
    EXPECT_EQ(partly.result, MidiLoad::kNotMidi);
    EXPECT_EQ(partly.song.tracks.size(), 1u);
}

TEST(BufferFile, ReadsInPiecesToTheEnd)
{
    const tqc::testing::TestFolder folder;
    const std::string ten = WriteFile(folder / "ten.bin", Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    KRLibs::CBufferFile file;
    ASSERT_TRUE(file.Open(ten));
    EXPECT_FALSE(file.IsEndOfFile());
    std::uint8_t piece[4];
    EXPECT_EQ(file.Read(piece, 4), 4u);
    EXPECT_EQ(file.Read(piece, 4), 4u);
    EXPECT_FALSE(file.IsEndOfFile());
    EXPECT_EQ(file.Read(piece, 4), 2u);
    EXPECT_TRUE(file.IsEndOfFile());
    EXPECT_EQ(piece[1], 9);
    EXPECT_EQ(file.Read(piece, 4), 0u);
    // From an offset.
    ASSERT_TRUE(file.Open(ten, 6, KRLibs::CBufferFile::kFromBegin));
    EXPECT_EQ(file.Position(), 6);
    EXPECT_EQ(file.Read(piece, 4), 4u);
    EXPECT_EQ(piece[0], 6);
    EXPECT_TRUE(file.IsEndOfFile());
    file.Close();
    file.Close();
    EXPECT_TRUE(file.IsEndOfFile());
    // An empty file is at its end at once.
    ASSERT_TRUE(file.Open(WriteFile(folder / "empty.mid", {})));
    EXPECT_TRUE(file.IsEndOfFile());
}

TEST(BufferFile, OnlyExistingFilesOpenAndTheReasonIsTheSystems)
{
    const tqc::testing::TestFolder folder;
    KRLibs::CBufferFile file;
    const std::string missing = folder / "mistyped.mid";
    EXPECT_FALSE(file.Open(missing));
    EXPECT_EQ(file.Error(), "No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(missing));  // not created
    EXPECT_FALSE(file.Open(folder.Path()));
    EXPECT_EQ(file.Error(), "Is a directory");
    const std::string locked = WriteFile(folder / "locked.mid", {1});
    ::chmod(locked.c_str(), 0);
    if (::geteuid() != 0) {
        EXPECT_FALSE(file.Open(locked));
        EXPECT_EQ(file.Error(), "Permission denied");
    }
}

}  // namespace midi_file_test
