// Depth recordings damaged inside their records, which the walk of their
// structure cannot tell from sound ones: each is read by the library in the
// plug-in scanner's process first, and refused there when the reading
// crashes, never opened by the host's library. Through the real console: the
// one byte of the OpenNI 1 example's recording that crashed both players (in
// the name of a property record) is refused naming the file, from the cache
// at the next start, and the sound recording plays, while a sound one
// damaged in place with its time set back is read again; the same file named in
// QEV_OPENNI2_EXTRA_URIS is refused as the device list is made. 200
// single-byte flips of the recording's first 2 KB, each refused or played
// without a signal: by both players in this process, and all at once in the
// device list of one console run through QEV_OPENNI2_EXTRA_URIS.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalogs/rgbd_openni/testing/block_pins.h"
#include "common/base/sanitizer.h"
#include "common/files/test_folder.h"
#include "common/media/oni_recording.h"
#include "sdk/plugin_scan.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/plugin_scan_runs.h"

namespace damaged_recordings_test {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using Qev::testing::DrivenBlock;
using Qev::testing::PluginScanRuns;

constexpr const char* kExample = "openni1_demo.oni";
// The byte that crashed both players, and what it was set to.
constexpr std::size_t kCrashingOffset = 200;
constexpr char kCrashingByte = static_cast<char>(241);
// The flips: one byte every kFlipStep of the first kFlips * kFlipStep bytes, its bits turned over.
constexpr int kFlips = 200;
constexpr std::size_t kFlipStep = 10;

std::string ExampleBytes() { return tqc::testing::ReadAll(std::string(QEV_EXAMPLES) + "/" + kExample); }

std::string Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The recordings of the tests, made once.
struct Recordings {
    Recordings()
    {
        const std::string sound = ExampleBytes();
        good = Write(folder / "good.oni", sound);
        std::string bytes = sound;
        bytes[kCrashingOffset] = kCrashingByte;
        crashing = Write(folder / "crashing.oni", bytes);
        for (int i = 0; i < kFlips; ++i) {
            std::string flipped = sound;
            flipped[static_cast<std::size_t>(i) * kFlipStep] ^= static_cast<char>(0xFF);
            flips.push_back(Write(folder / ("flip" + std::to_string(i) + ".oni"), flipped));
        }
    }
    tqc::testing::TestFolder folder;
    std::string good;
    std::string crashing;
    std::vector<std::string> flips;
};

const Recordings& TheRecordings()
{
    static const Recordings* recordings = new Recordings;
    return *recordings;
}

// The console's run of the OpenNI 1 example on that recording.
PluginScanRuns::Run PlayerRun(const PluginScanRuns& runs, const std::string& recording)
{
    const std::string patch = runs.Patch("openni1_demo.qevx", "<Value>openni1_demo.oni</Value>",
                                         "<Value>" + recording + "</Value>");
    return runs.Console(patch, 1.0);
}

TEST(DamagedRecordings, TheByteThatCrashedBothPlayersIsRefusedAndTheSoundRecordingPlays)
{
    const Recordings& recordings = TheRecordings();
    PluginScanRuns runs;
    const std::string refused = "Error: Opening Recording file failed: The file \"" + recordings.crashing +
                                "\" is refused: it crashed in the plug-in scanner (signal 11, ";
    const PluginScanRuns::Run first = PlayerRun(runs, recordings.crashing);
    EXPECT_EQ(first.status, 250) << first.err << first.out;
    EXPECT_THAT(first.out, HasSubstr(refused)) << first.out;
    EXPECT_THAT(first.err, Not(HasSubstr("Fatal signal")));
    const PluginScanRuns::Run again = PlayerRun(runs, recordings.crashing);
    EXPECT_EQ(again.status, 250) << again.err << again.out;
    EXPECT_THAT(again.out, HasSubstr("(kept in the plug-in cache from its scan of ")) << again.out;
    const PluginScanRuns::Run good = PlayerRun(runs, recordings.good);
    EXPECT_EQ(good.status, 0) << good.err << good.out;
    EXPECT_THAT(good.out, Not(HasSubstr("is refused")));

    // Named as an extra device of OpenNI 2: the device list refuses it as
    // the patch is loaded, and the extractor says why it has no device.
    PluginScanRuns extra({"QEV_OPENNI2_EXTRA_URIS=" + recordings.crashing, "QEV_RGBD_SIMULATED=1"});
    const PluginScanRuns::Run sensor = extra.Console(extra.Patch("openni2_demo.qevx"), 1.0);
    // Its Init fails (250): the only device is the refused recording.
    EXPECT_EQ(sensor.status, 250) << sensor.err << sensor.out;
    EXPECT_THAT(sensor.err, Not(HasSubstr("Fatal signal")));
    EXPECT_THAT(sensor.out, HasSubstr("error opening the device: The file \"" + recordings.crashing +
                                      "\" is refused: it crashed in the plug-in scanner (signal 11, "))
        << sensor.out;
}

// A recording that played (its reading kept in the cache) damaged in place
// at the same size, its modification time set back as a copy that keeps
// the times leaves it (cp -p, rsync -t, touch -r): what it holds is another
// file, read again and refused, no signal.
TEST(DamagedRecordings, ARecordingDamagedInPlaceWithItsTimeSetBackIsReadAgainAndRefused)
{
    PluginScanRuns runs;
    const std::string path = runs / "recording.oni";
    Write(path, ExampleBytes());
    const PluginScanRuns::Run good = PlayerRun(runs, path);
    ASSERT_EQ(good.status, 0) << good.err << good.out;
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    {
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(static_cast<std::streamoff>(kCrashingOffset));
        file.put(kCrashingByte);
    }
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    const PluginScanRuns::Run damaged = PlayerRun(runs, path);
    EXPECT_EQ(damaged.status, 250) << damaged.err << damaged.out;
    EXPECT_THAT(damaged.out, HasSubstr("The file \"" + path + "\" is refused: it crashed in the plug-in scanner"))
        << damaged.out;
    EXPECT_THAT(damaged.err, Not(HasSubstr("Fatal signal")));
}

// The scanner's reading of each recording that passes the walk of its
// structure, four at once, into the module's cache; the refused ones.
std::set<std::string> ScanAll(const char* catalogID, const char* module, const char* probe,
                              const std::vector<std::string>& recordings)
{
    std::vector<Qev::PluginProbeRequest> requests;
    for (const std::string& path : recordings)
        if (tqc::OniRecordingDamageText(path, tqc::CheckOniRecording(path)).empty())
            requests.push_back({path, "read"});
    std::set<std::string> refused;
    for (const Qev::PluginProbeResult& result :
         Qev::ScanPlugins(Qev::ModulePluginScanSetup(catalogID, module, probe), requests).results)
        if (result.refused)
            refused.insert(result.path);
    return refused;
}

TEST(DamagedRecordings, TwoHundredFlipsOfTheFirstBytesAreRefusedOrPlayedWithoutASignal)
{
    const Recordings& recordings = TheRecordings();
    const auto scans = std::chrono::steady_clock::now();
    std::set<std::string> walked;
    for (const std::string& path : recordings.flips)
        if (!tqc::OniRecordingDamageText(path, tqc::CheckOniRecording(path)).empty())
            walked.insert(path);
    const std::set<std::string> read1 =
        ScanAll("RGB-D_OpenNI", QEV_OPENNI_IMPLEMENTATION, "QevOpenNI_ProbeRecording", recordings.flips);
    const std::set<std::string> read2 =
        ScanAll("RGB-D_OpenNI2.0", QEV_OPENNI2_IMPLEMENTATION, "QevOpenNI2_ProbeRecording", recordings.flips);
    std::printf("%d flips: %zu refused by the walk of the structure, %zu and %zu by the readings of OpenNI 1 and 2 "
                "in the scanner (%.1f s)\n",
                kFlips, walked.size(), read1.size(), read2.size(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - scans).count());
    EXPECT_FALSE(read1.empty()) << "some flips pass the walk and crash the library's reading";

    // Each player in this process, the host: the file is refused, naming it,
    // or plays; a signal would end the test.
    std::size_t played = 0;
    const auto players = std::chrono::steady_clock::now();
    for (const std::string& path : recordings.flips) {
        for (const auto& [catalog, player, read] :
             {std::tuple{"RGB-D_OpenNI", "OniPlayer", &read1}, std::tuple{"RGB-D_OpenNI2.0", "OniPlayer2", &read2}}) {
#if QEV_ADDRESS_SANITIZER
            // Releasing OpenNI 1's player node frees one of its events with a
            // size that does not match its allocation: a fault of the run
            // time, which the address sanitizer stops on.
            if (std::string(player) == "OniPlayer")
                continue;
#endif
            DrivenBlock block(player, catalog);
            ASSERT_TRUE(block.SetString("File_Path", path));
            const bool started = block.Start();
            played += started ? 1 : 0;
            // A refused file fails the Init, named; one the library opens
            // may play or fail with the library's reason.
            if (walked.count(path) || read->count(path)) {
                EXPECT_FALSE(started) << player << " on " << path;
                bool named = false;
                for (const std::string& message : block.Messages())
                    named = named || message.find(path) != std::string::npos;
                EXPECT_TRUE(named) << player << " on " << path;
            }
            block.Finish();
        }
    }
    std::printf("%zu of the players' openings played (%.1f s)\n", played,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - players).count());

    // All at once as extra devices of OpenNI 2, listed as the patch loads.
    std::string uris;
    for (const std::string& path : recordings.flips)
        uris += (uris.empty() ? "" : ";") + path;
    PluginScanRuns extra({"QEV_OPENNI2_EXTRA_URIS=" + uris, "QEV_RGBD_SIMULATED=1"});
    const PluginScanRuns::Run sensor = extra.Console(extra.Patch("openni2_demo.qevx"), 1.0);
    // Run to its end, or its Init failed (250) on a device that is a flip.
    EXPECT_TRUE(sensor.status == 0 || sensor.status == 250) << sensor.status << sensor.err << sensor.out;
    EXPECT_THAT(sensor.err, Not(HasSubstr("Fatal signal")));
}

}  // namespace damaged_recordings_test
