// The analysis files of the sinusoidal engine: the header of a file never
// recorded into, two recordings into one file, the frames written against
// those the store kept, the file beside an existing target until the engine
// finishes (and readable after each frame count written, and as frames come), a file of no phases, the
// hop kept at other rates; the refusals of files that are short, whose
// header does not fit their size or the limits, or that hold values that
// are no numbers, and of names that are no regular files; the partials at
// or above half the rate adding nothing when played.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/audio_torvic_tools/testing/san2_bytes.h"
#include "catalogs/audio_torvic_tools/torvic_engine.h"
#include "common/files/test_folder.h"
#include "common/files/testing/file_size_limit.h"

namespace torvic_file_test {

using namespace Qev::torvic;
using namespace Qev::testing;
using tqc::testing::ReadAll;
using tqc::testing::FileSizeLimit;
using tqc::testing::TestFolder;

constexpr std::int32_t kRate = 44100;
constexpr std::int32_t kHop = 512;
constexpr double kHopMs = kHop * 1000.0 / kRate;

std::vector<double> Tone(std::size_t samples)
{
    std::vector<double> x(samples);
    for (std::size_t i = 0; i < samples; ++i)
        x[i] = 0.2 * std::sin(2.0 * M_PI * 330.0 * static_cast<double>(i) / kRate) +
               0.1 * std::sin(2.0 * M_PI * 660.0 * static_cast<double>(i) / kRate);
    return x;
}

void Analyse(TorvicObject& engine, int hops)
{
    const std::vector<double> x = Tone(static_cast<std::size_t>(hops) * kHop);
    for (int hop = 0; hop < hops; ++hop)
        engine.AnalyzeHop(x.data() + hop * kHop);
}

TEST(AnalysisFile, NeverRecordedIntoItHoldsItsHeaderAlone)
{
    const TestFolder folder;
    const std::string path = folder / "take.san2";
    {
        TorvicObject engine;
        engine.InitAnalysis(kRate, kHopMs, 2048, 7);
        ASSERT_EQ(engine.CreateAnalysisFile(path.c_str()), 0);
        // A name of no file is written under that name from the start.
        EXPECT_EQ(ReadAll(path).size(), 16u);
    }
    const std::string bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(San2IntAt(bytes, 0), 0);
    EXPECT_EQ(San2IntAt(bytes, 4), 1);
    EXPECT_EQ(San2IntAt(bytes, 8), 7);
    EXPECT_EQ(San2FloatAt(bytes, 12), static_cast<float>(kHopMs));
    EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
}

// Recording, idle, recording again, shorter: the count is the second
// recording's, its frames come first, the first recording's last frames
// stay after them.
TEST(AnalysisFile, TheSecondRecordingReplacesTheFirstFromItsStart)
{
    const TestFolder folder;
    const std::string path = folder / "take.san2";
    const std::int32_t n = 3;
    const std::size_t frame = 12 * n;
    TorvicObject engine;
    engine.InitAnalysis(kRate, kHopMs, 2048, n);
    engine.AllocateFrameStore(100);
    ASSERT_EQ(engine.CreateAnalysisFile(path.c_str()), 0);
    engine.RestartRecording();
    Analyse(engine, 10);
    engine.WriteFrameCount();
    const std::string first = ReadAll(path);
    ASSERT_EQ(first.size(), 16 + 10 * frame);
    EXPECT_EQ(San2IntAt(first, 0), 10);
    engine.RestartRecording();
    engine.ResetFrameStore();
    Analyse(engine, 4);
    ASSERT_TRUE(engine.Finish());

    const std::string bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 16 + 10 * frame);
    EXPECT_EQ(San2IntAt(bytes, 0), 4);
    for (std::int32_t i = 0; i < 4; ++i)
        for (std::int32_t j = 0; j < n; ++j) {
            const std::size_t at = 16 + static_cast<std::size_t>(i) * frame + 4 * static_cast<std::size_t>(j);
            EXPECT_EQ(San2FloatAt(bytes, at), engine.StoredFrequencies(i)[j]);
            EXPECT_EQ(San2FloatAt(bytes, at + 4 * n), engine.StoredAmplitudes(i)[j]);
            EXPECT_EQ(San2FloatAt(bytes, at + 8 * n), engine.StoredPhases(i)[j]);
        }
    EXPECT_NE(bytes.substr(16, 4 * frame), first.substr(16, 4 * frame));
    EXPECT_EQ(bytes.substr(16 + 4 * frame), first.substr(16 + 4 * frame));

    TorvicObject reader;
    ASSERT_EQ(reader.LoadAnalysisFile(path.c_str(), kRate), 0);
    EXPECT_EQ(reader.FrameCount(), 4);
}

// The file holds every frame as the store keeps it, and reads back so.
TEST(AnalysisFile, ReadsBackTheFramesTheStoreKept)
{
    const TestFolder folder;
    const std::string path = folder / "take.san2";
    TorvicObject engine;
    engine.InitAnalysis(kRate, kHopMs, 2048, 4);
    engine.AllocateFrameStore(8);
    ASSERT_EQ(engine.CreateAnalysisFile(path.c_str()), 0);
    Analyse(engine, 12);
    ASSERT_TRUE(engine.Finish());
    TorvicObject reader;
    std::string reason;
    ASSERT_EQ(reader.LoadAnalysisFile(path.c_str(), kRate, &reason), 0) << reason;
    EXPECT_EQ(reader.FrameCount(), 12);
    EXPECT_EQ(reader.StoredFrames(), 12);
    EXPECT_EQ(reader.PartialCount(), 4);
    EXPECT_EQ(reader.HopDuration(), static_cast<float>(kHopMs));
    for (std::int32_t i = 0; i < 8; ++i)
        for (std::int32_t j = 0; j < 4; ++j) {
            EXPECT_EQ(reader.StoredFrequencies(i)[j], engine.StoredFrequencies(i)[j]);
            EXPECT_EQ(reader.StoredAmplitudes(i)[j], engine.StoredAmplitudes(i)[j]);
            EXPECT_EQ(reader.StoredPhases(i)[j], engine.StoredPhases(i)[j]);
        }
    EXPECT_NEAR(reader.StoredFrequencies(10)[0], 330.0, 3.3);
}

// A recording cut short: after a frame count is written, the file being
// written (beside an existing one) reads with the frames so far.
TEST(AnalysisFile, TheFileBesideReadsAfterEachFrameCount)
{
    const TestFolder folder;
    const std::string path = folder.Write("take.san2", "an earlier take");
    TorvicObject engine;
    engine.InitAnalysis(kRate, kHopMs, 2048, 4);
    ASSERT_EQ(engine.CreateAnalysisFile(path.c_str()), 0);
    engine.RestartRecording();
    Analyse(engine, 6);
    engine.WriteFrameCount();
    EXPECT_EQ(ReadAll(path), "an earlier take");
    TorvicObject reader;
    ASSERT_EQ(reader.LoadAnalysisFile((path + ".partial").c_str(), kRate), 0);
    EXPECT_EQ(reader.FrameCount(), 6);
    // Recording goes on after the count: at the end every frame is counted.
    Analyse(engine, 3);
    ASSERT_TRUE(engine.Finish());
    ASSERT_EQ(reader.LoadAnalysisFile(path.c_str(), kRate), 0);
    EXPECT_EQ(reader.FrameCount(), 9);
}

// The frame count follows the frames at least twice a second while they
// come, with no WriteFrameCount: a process killed in a recording leaves a
// file that reads with all but its last second at most.
TEST(AnalysisFile, TheFrameCountFollowsTheFramesWhileTheyCome)
{
    const TestFolder folder;
    const std::string path = folder / "take.san2";
    TorvicObject engine;
    engine.InitAnalysis(kRate, kHopMs, 2048, 4);
    ASSERT_EQ(engine.CreateAnalysisFile(path.c_str()), 0);
    Analyse(engine, 5);
    std::this_thread::sleep_for(tqc::RecordingFile::kCheckpointPeriod + std::chrono::milliseconds(50));
    Analyse(engine, 1);
    TorvicObject reader;
    ASSERT_EQ(reader.LoadAnalysisFile(path.c_str(), kRate), 0);
    EXPECT_EQ(reader.FrameCount(), 6);
    ASSERT_TRUE(engine.Finish());
}

// A write the system refuses (the process's file size limit) is told once,
// with the reason; the frames that reached the file stay, counted.
TEST(AnalysisFile, ARefusedWriteIsToldAndTheFramesThatFitStayCounted)
{
    const TestFolder folder;
    const std::string path = folder / "take.san2";
    const std::int32_t partials = 50;
    TorvicObject engine;
    engine.InitAnalysis(kRate, kHopMs, 2048, partials);
    ASSERT_EQ(engine.CreateAnalysisFile(path.c_str()), 0);
    std::string reason;
    {
        const FileSizeLimit limit(300 * 1024);
        for (int hop = 0; hop < 2000 && reason.empty(); ++hop) {
            Analyse(engine, 1);
            reason = engine.TakeWriteFailure();
        }
    }
    EXPECT_EQ(reason, "File too large");
    EXPECT_TRUE(engine.TakeWriteFailure().empty());
    EXPECT_FALSE(engine.Finish());
    const std::string bytes = ReadAll(path);
    const std::size_t frame = 12 * partials;
    ASSERT_GT(bytes.size(), 16 + 100 * frame);
    EXPECT_EQ((bytes.size() - 16) % frame, 0u);
    TorvicObject reader;
    ASSERT_EQ(reader.LoadAnalysisFile(path.c_str(), kRate), 0);
    EXPECT_EQ(reader.FrameCount(), static_cast<std::int32_t>((bytes.size() - 16) / frame));
}

// An earlier file of that name stays until the engine finishes, a link is
// kept and what it leads to replaced.
TEST(AnalysisFile, ReplacesTheTargetWhenTheEngineFinishes)
{
    const TestFolder folder;
    const std::string path = folder.Write("take.san2", "earlier");
    const std::string link = folder / "link.san2";
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    TorvicObject engine;
    engine.InitAnalysis(kRate, kHopMs, 2048, 2);
    ASSERT_EQ(engine.CreateAnalysisFile(link.c_str()), 0);
    Analyse(engine, 2);
    EXPECT_EQ(ReadAll(path), "earlier");
    ASSERT_TRUE(engine.Finish());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadAll(path).size(), 16u + 2 * 24);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++entries;
    EXPECT_EQ(entries, 2);
}

// Phases derived from the frequencies from frame 1 on: the trapezoid of the
// frequencies over one hop.
TEST(AnalysisFile, AFileOfNoPhasesDerivesThem)
{
    const TestFolder folder;
    const float hopMs = 10.0f;
    const std::vector<San2Frame> frames = {
        {{100, 200}, {1, 2}, {}}, {{110, 220}, {1, 2}, {}}, {{120, 240}, {3, 4}, {}}};
    const std::string path = folder.Write("np.san2", San2File(frames, hopMs));
    TorvicObject reader;
    std::string reason;
    ASSERT_EQ(reader.LoadAnalysisFile(path.c_str(), 16000, &reason), 0) << reason;
    EXPECT_EQ(reader.FrameCount(), 3);
    const float turn = 3.1415927f * hopMs / 1000.0f;
    EXPECT_EQ(reader.StoredPhases(0)[0], 0.0f);
    EXPECT_EQ(reader.StoredPhases(1)[0], (100.0f + 110.0f) * turn);
    EXPECT_EQ(reader.StoredPhases(1)[1], (200.0f + 220.0f) * turn);
    EXPECT_EQ(reader.StoredPhases(2)[1], reader.StoredPhases(1)[1] + (220.0f + 240.0f) * turn);
    EXPECT_EQ(reader.StoredAmplitudes(2)[1], 4.0f);
    EXPECT_EQ(reader.HopSize(), 160);
    EXPECT_EQ(reader.FftSize(), 512);
}

struct RateCase {
    std::int32_t rate;
    std::int32_t hop, n;
};
class ReadAtRate : public ::testing::TestWithParam<RateCase> {};

// 512-sample hops recorded at 44100 Hz keep their duration.
TEST_P(ReadAtRate, KeepsTheHopDuration)
{
    const TestFolder folder;
    const std::string path = folder.Write("r.san2", San2File({{{440}, {1}, {0}}}, static_cast<float>(kHopMs)));
    TorvicObject reader;
    ASSERT_EQ(reader.LoadAnalysisFile(path.c_str(), GetParam().rate), 0);
    EXPECT_EQ(reader.HopSize(), GetParam().hop);
    EXPECT_EQ(reader.FftSize(), GetParam().n);
    EXPECT_EQ(reader.SamplingRate(), GetParam().rate);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReadAtRate,
                         ::testing::Values(RateCase{44100, 512, 2048}, RateCase{22050, 256, 1024},
                                           RateCase{48000, 557, 2048}),
                         [](const auto& info) { return std::to_string(info.param.rate); });

struct RefusedCase {
    const char* name;
    std::string bytes;
    const char* reason;  // a part of it
};
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }
class RefusedFile : public ::testing::TestWithParam<RefusedCase> {};

// Refused before anything is allocated for the frames, with the reason; an
// engine that had read a file keeps it.
TEST_P(RefusedFile, IsRefusedWithItsReason)
{
    const TestFolder folder;
    const std::string good = folder.Write("good.san2", San2File({{{440, 880}, {1, 2}, {0, 0}}}, 10.0f));
    const std::string path = folder.Write("bad.san2", GetParam().bytes);
    TorvicObject reader;
    ASSERT_EQ(reader.LoadAnalysisFile(good.c_str(), 16000), 0);
    std::string reason;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(reader.LoadAnalysisFile(path.c_str(), 16000, &reason), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_NE(reason.find(GetParam().reason), std::string::npos) << reason;
    EXPECT_EQ(reader.FrameCount(), 1);
    EXPECT_EQ(reader.PartialCount(), 2);
    EXPECT_EQ(reader.StoredFrequencies(0)[1], 880.0f);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();
const std::string kOneFrame = San2Frames({{{440, 880}, {1, 2}, {0, 0}}});

INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedFile,
    ::testing::Values(
        RefusedCase{"Empty", "", "fewer than its 16-byte header"},
        RefusedCase{"ShortHeader", San2Header(0, 1, 2, 10.0f).substr(0, 15), "fewer than its 16-byte header"},
        RefusedCase{"Truncated", San2Header(3, 1, 2, 10.0f) + kOneFrame + kOneFrame + kOneFrame.substr(0, 20),
                    "do not fit"},
        RefusedCase{"OversizedCount", San2Header(2147483647, 1, 2, 10.0f) + kOneFrame, "do not fit"},
        RefusedCase{"CountOfNoPhases", San2Header(2, 0, 2, 10.0f) + kOneFrame.substr(0, 20), "do not fit"},
        RefusedCase{"NegativeCount", San2Header(-1, 1, 2, 10.0f) + kOneFrame, "negative"},
        RefusedCase{"NegativePartials", San2Header(1, 1, -2, 10.0f) + kOneFrame, "partial count -2"},
        RefusedCase{"NoPartial", San2Header(0, 1, 0, 10.0f), "partial count 0"},
        RefusedCase{"TooManyPartials", San2Header(0, 1, 1 << 20, 10.0f), "partial count 1048576"},
        RefusedCase{"PhaseFlagTwo", San2Header(1, 2, 2, 10.0f) + kOneFrame, "phase flag 2"},
        RefusedCase{"NoHop", San2Header(1, 1, 2, 0.0f) + kOneFrame, "hop"},
        RefusedCase{"NegativeHop", San2Header(1, 1, 2, -10.0f) + kOneFrame, "hop"},
        RefusedCase{"HopNoNumber", San2Header(1, 1, 2, kNaN) + kOneFrame, "hop"},
        RefusedCase{"InfiniteHop", San2Header(1, 1, 2, kInfinity) + kOneFrame, "hop"},
        RefusedCase{"HugeHop", San2Header(1, 1, 2, 1e7f) + kOneFrame, "hop"},
        RefusedCase{"FrequencyNoNumber", San2Header(1, 1, 2, 10.0f) + San2Frames({{{440, kNaN}, {1, 2}, {0, 0}}}),
                    "no finite number"},
        RefusedCase{"InfiniteAmplitude",
                    San2Header(1, 1, 2, 10.0f) + San2Frames({{{440, 880}, {kInfinity, 2}, {0, 0}}}),
                    "no finite number"}),
    [](const auto& info) { return std::string(info.param.name); });

// Names that are no regular files are refused at once: a folder, a FIFO
// (no writer waited for), a missing file; for writing, a folder, a FIFO, a
// missing folder.
TEST(AnalysisFile, NamesOfNoRegularFileAreRefusedWithoutBlocking)
{
    const TestFolder folder;
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sub = folder.MakeFolder("sub");
    for (const std::string& path : {sub, fifo, folder / "missing.san2", std::string()}) {
        SCOPED_TRACE(path);
        TorvicObject reader;
        std::string reason;
        EXPECT_EQ(reader.LoadAnalysisFile(path.c_str(), 44100, &reason), -1);
        EXPECT_FALSE(reason.empty());
    }
    // An existing file whose take would go to a FIFO beside it.
    folder.Write("fifo2", "an earlier take");
    ASSERT_EQ(::mkfifo((fifo + "2.partial").c_str(), 0600), 0);
    for (const std::string& path : {sub, fifo, fifo + "2", folder / "none/take.san2", std::string()}) {
        SCOPED_TRACE(path);
        TorvicObject writer;
        writer.InitAnalysis(kRate, kHopMs, 2048, 2);
        std::string reason;
        EXPECT_EQ(writer.CreateAnalysisFile(path.c_str(), &reason), -1);
        EXPECT_FALSE(reason.empty());
        EXPECT_FALSE(writer.IsWriting());
    }
}

// Read at 44100 Hz: partials at and above 22050 Hz add nothing; one just
// below does.
TEST(AnalysisFile, PartialsAtOrAboveHalfTheRateAddNothing)
{
    const TestFolder folder;
    const auto played = [&](float frequency) {
        const San2Frame frame{{frequency, frequency * 1.5f}, {1e6f, 1e6f}, {0, 0}};
        const std::string path =
            folder.Write("p.san2", San2File({frame, frame, frame, frame, frame}, static_cast<float>(kHopMs)));
        TorvicObject reader;
        EXPECT_EQ(reader.LoadAnalysisFile(path.c_str(), kRate), 0);
        std::vector<double> y(kHop);
        double largest = 0.0;
        for (int hop = 0; hop < 4; ++hop) {
            reader.SynthesizeHop(y.data(), 1.0, 1.0);
            for (const double v : y)
                largest = std::max(largest, std::fabs(v));
        }
        return largest;
    };
    EXPECT_EQ(played(22050.0f), 0.0);
    EXPECT_EQ(played(30000.0f), 0.0);
    EXPECT_GT(played(20000.0f), 0.0);
}

}  // namespace torvic_file_test
