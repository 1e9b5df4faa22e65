// The counts kept in a depth recording that its library is still writing:
// a recording written here record by record, as a library appends it, cut
// in a record as a process that dies or a refused write leaves it.
#include "common/media/oni_recording.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "common/files/test_folder.h"

namespace oni_recording_test {

using tqc::OniRecordingCounts;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;

void Put(std::string& bytes, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xff);
}

std::string Record(std::uint32_t type, std::uint32_t node, const std::string& fields, const std::string& payload)
{
    std::string bytes("NIR\0", 4);
    Put(bytes, type, 4);
    Put(bytes, node, 4);
    Put(bytes, 28 + fields.size(), 4);
    Put(bytes, payload.size(), 4);
    Put(bytes, 0, 8);
    return bytes + fields + payload;
}

// The file header, for nodes 1 to `highest`.
std::string Header(std::uint32_t highest = 2)
{
    std::string bytes = "NI10";
    Put(bytes, 0x0001000100000001ull, 8);
    Put(bytes, ~0ull, 8);
    Put(bytes, highest, 4);
    return bytes;
}

// A node added as a library writes it while it records: the frame count
// and the last timestamp unknown, no seek table.
std::string NodeAdded(std::uint32_t node, const std::string& name)
{
    std::string fields;
    Put(fields, name.size() + 1, 4);
    fields += name + '\0';
    Put(fields, 2, 4);
    fields += "16zT";
    Put(fields, 0xffffffffu, 4);
    Put(fields, 0, 8);
    Put(fields, ~0ull, 8);
    Put(fields, 0, 8);
    return Record(13, node, fields, "");
}

std::string Frame(std::uint32_t node, std::uint64_t timestamp, std::uint32_t id)
{
    std::string fields;
    Put(fields, timestamp, 8);
    Put(fields, id, 4);
    return Record(10, node, fields, std::string(100, static_cast<char>(id)));
}

std::string SeekTable(std::uint32_t node, std::uint32_t entries)
{
    std::string table;
    for (std::uint32_t e = 0; e < entries; ++e) {
        Put(table, e * 33333, 8);
        Put(table, 0, 4);
        Put(table, 1u << 30, 8);  // a frame that is not in the file
    }
    return Record(14, node, "", table);
}

void Append(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// Cut in its fifth frame: the library's "unknown" counts make it a damaged
// file; counted, and cut after the fourth frame, it is sound.
TEST(OniRecordingCounts, ARecordingCutShortTellsTheFramesItHolds)
{
    const TestFolder folder;
    const std::string path = folder / "take.oni";
    std::string bytes = Header() + NodeAdded(1, "Depth") + NodeAdded(2, "Image");
    for (std::uint32_t f = 1; f <= 4; ++f)
        bytes += Frame(1, f * 33333, f) + (f % 2 ? Frame(2, f * 33333, f) : "");
    const std::size_t whole = bytes.size();
    bytes += Frame(1, 5 * 33333, 5).substr(0, 60);
    Append(path, bytes);
    EXPECT_FALSE(tqc::CheckOniRecording(path).sound);

    OniRecordingCounts counts;
    counts.Restart(path);
    ASSERT_TRUE(counts.Update());
    EXPECT_EQ(counts.Frames(1), 4u);
    EXPECT_EQ(counts.Frames(2), 2u);
    EXPECT_FALSE(counts.Unchanged());
    ASSERT_TRUE(counts.Update());
    EXPECT_TRUE(counts.Unchanged());
    ASSERT_TRUE(counts.CutToWhole());
    EXPECT_EQ(ReadAll(path).size(), whole);
    const tqc::OniRecordingCheck check = tqc::CheckOniRecording(path);
    EXPECT_TRUE(check.sound) << tqc::OniRecordingDamageText(path, check);
}

// The header as a library leaves it while it records when the first frame
// is the first node's: its highest node id 1, below the second node that the
// recording holds, so that the file does not open; the Update raises it, and
// leaves a header that names every node as it was.
TEST(OniRecordingCounts, TheHeaderNamesEveryNodeAdded)
{
    const TestFolder folder;
    const std::string path = folder / "take.oni";
    std::string bytes = Header(1) + NodeAdded(1, "Depth") + NodeAdded(2, "Image");
    for (std::uint32_t f = 1; f <= 3; ++f)
        bytes += Frame(1, f * 33333, f) + Frame(2, f * 33333, f);
    Append(path, bytes);
    const tqc::OniRecordingCheck before = tqc::CheckOniRecording(path);
    EXPECT_FALSE(before.sound);
    EXPECT_EQ(before.offset, 24 + 74 + 8) << before.reason;  // the second node's id

    OniRecordingCounts counts;
    counts.Restart(path);
    ASSERT_TRUE(counts.Update());
    EXPECT_EQ(counts.Frames(2), 3u);
    const std::string updated = ReadAll(path);
    EXPECT_EQ(updated.substr(0, 24), Header(2));
    const tqc::OniRecordingCheck check = tqc::CheckOniRecording(path);
    EXPECT_TRUE(check.sound) << tqc::OniRecordingDamageText(path, check);

    // A header that already names more nodes than were added yet is kept.
    const std::string ahead = folder / "ahead.oni";
    Append(ahead, Header(3) + NodeAdded(1, "Depth") + Frame(1, 33333, 1));
    counts.Restart(ahead);
    ASSERT_TRUE(counts.Update());
    EXPECT_EQ(ReadAll(ahead).substr(0, 24), Header(3));
}

// Each Update reads what was appended since the last one, a record cut at
// the end waiting for its rest.
TEST(OniRecordingCounts, CountsGrowWithTheRecording)
{
    const TestFolder folder;
    const std::string path = folder / "take.oni";
    Append(path, Header().substr(0, 10));
    OniRecordingCounts counts;
    counts.Restart(path);
    EXPECT_TRUE(counts.Update());
    Append(path, Header().substr(10) + NodeAdded(1, "Depth"));
    std::uint32_t written = 0;
    for (int round = 1; round <= 3; ++round) {
        for (int f = 0; f < round * 3; ++f) {
            ++written;
            Append(path, Frame(1, written * 33333, written));
        }
        const std::string next = Frame(1, (written + 1) * 33333, written + 1);
        Append(path, next.substr(0, 30));
        ASSERT_TRUE(counts.Update());
        EXPECT_EQ(counts.Frames(1), written) << round;
        EXPECT_TRUE(tqc::CheckOniRecording(path).offset > 0);  // the cut record
        Append(path, next.substr(30));
        ++written;
    }
    ASSERT_TRUE(counts.Update());
    EXPECT_EQ(counts.Frames(1), written);
    const tqc::OniRecordingCheck check = tqc::CheckOniRecording(path);
    EXPECT_TRUE(check.sound) << tqc::OniRecordingDamageText(path, check);
}

// A library that closes a recording whose writes were refused puts seek
// tables naming frames that never reached the file: counted again from the
// start, the recording is cut before them and is sound.
TEST(OniRecordingCounts, SeekTablesOfFramesThatAreNotThereAreCut)
{
    const TestFolder folder;
    const std::string path = folder / "take.oni";
    std::string bytes = Header() + NodeAdded(1, "Depth");
    for (std::uint32_t f = 1; f <= 3; ++f)
        bytes += Frame(1, f * 33333, f);
    Append(path, bytes + SeekTable(1, 5));
    EXPECT_FALSE(tqc::CheckOniRecording(path).sound);
    OniRecordingCounts counts;
    counts.Restart(path);
    ASSERT_TRUE(counts.Update());
    ASSERT_TRUE(counts.CutToWhole());
    EXPECT_EQ(ReadAll(path).size(), bytes.size());
    EXPECT_EQ(counts.Frames(1), 3u);
    const tqc::OniRecordingCheck check = tqc::CheckOniRecording(path);
    EXPECT_TRUE(check.sound) << tqc::OniRecordingDamageText(path, check);
}

// A library that writes past a cut leaves a hole: the counts are those of
// the frames before it, and the recording is cut there.
TEST(OniRecordingCounts, AHoleAfterTheLastWholeFrameIsCut)
{
    const TestFolder folder;
    const std::string path = folder / "take.oni";
    std::string bytes = Header() + NodeAdded(1, "Depth");
    for (std::uint32_t f = 1; f <= 3; ++f)
        bytes += Frame(1, f * 33333, f);
    Append(path, bytes + std::string(500, '\0') + Record(7, 1, "", ""));
    OniRecordingCounts counts;
    counts.Restart(path);
    EXPECT_FALSE(counts.Update());
    EXPECT_EQ(counts.Frames(1), 3u);
    ASSERT_TRUE(counts.CutToWhole());
    EXPECT_EQ(ReadAll(path).size(), bytes.size());
    const tqc::OniRecordingCheck check = tqc::CheckOniRecording(path);
    EXPECT_TRUE(check.sound) << tqc::OniRecordingDamageText(path, check);
}

// What is no recording is left alone.
TEST(OniRecordingCounts, WhatIsNoRecordingIsRefused)
{
    const TestFolder folder;
    const std::string text = folder.Write("text.oni", "no recording at all, but long enough for a header");
    OniRecordingCounts counts;
    counts.Restart(text);
    EXPECT_FALSE(counts.Update());
    EXPECT_EQ(ReadAll(text), "no recording at all, but long enough for a header");
    counts.Restart(folder / "missing.oni");
    EXPECT_FALSE(counts.Update());
    counts.Restart(folder.Path());
    EXPECT_FALSE(counts.Update());
}

}  // namespace oni_recording_test
