#pragma once
// For the tests that show an RGB-D extractor giving the depth and the image
// of one frame together on a loaded machine: the block executed as the
// engine does (every few milliseconds), with a pause in the middle that the
// sensor's frames overrun, each execution's renewed outputs read for the
// frame they show; then the check that every execution renewed all of them
// or none, with one frame number, in order, until the streams ran as many
// frames apart as the block keeps and the block said it takes them apart,
// and that the frames the pause cost were counted and said.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/base/sanitizer.h"
#include "catalogs/rgbd_common/sensor/frame_code.h"
#include "catalogs/rgbd_common/sensor/frame_sets.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "sdk/testing/busy_cores.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {

struct ShownFrames {
    // Of each execution that renewed an output watched: the frame each
    // output showed (-1 for one not renewed), in the order watched.
    std::vector<std::vector<std::int64_t>> rows;
    // The count "in all" of the block's last report of dropped frames.
    std::int64_t saidDropped = 0;
    std::vector<std::string> messages;
};

// An output watched and how its frame number is read.
struct WatchedOutput {
    const char* id;
    std::function<std::int64_t(IDatatype&)> frame;
};

inline constexpr int kBusyCores = 8;
inline constexpr int kWatchedFrames = 60;
inline constexpr int kPauseAfter = 20;
inline constexpr std::chrono::milliseconds kPause{400};

inline std::int64_t SaidDropped(const std::vector<std::string>& messages)
{
    static const std::string kReport = "frames dropped since the last report (";
    std::int64_t said = 0;
    for (const std::string& message : messages)
        if (const auto at = message.find(kReport); at != std::string::npos)
            said = std::stoll(message.substr(at + kReport.size()));
    return said;
}

// The frame number a simulated sensor drew in the image's last row: bright
// 8-bit samples above the middle, bright 16-bit ones (depths in
// millimetres, infrared) above 2 m.
inline std::int64_t ImageFrameCode(IDatatype& datatype)
{
    auto& image = dynamic_cast<IImage&>(datatype);
    const double threshold = image.GetPixelModel() == PIXEL_MODEL_16U ? 2000.0 / 65535.0 : 0.5;
    const std::int32_t row = image.GetHeight() - 1;
    return rgbd::ReadFrameCode(image.GetWidth(),
                               [&](std::int32_t x) { return image.GetPixel(row, x, 0) > threshold; });
}

// The started block run until `frames` executions renewed its outputs,
// with 8 threads keeping the cores busy meanwhile; the block finished.
inline ShownFrames WatchFrames(DrivenBlock& block, const std::vector<WatchedOutput>& outputs,
                               int frames = kWatchedFrames)
{
    ShownFrames shown;
    {
        // The sanitizer build is slow enough on its own: its sensor threads
        // beside eight busy ones come so late that the streams are judged
        // not to pair.
        const BusyCores busy(QEV_ADDRESS_SANITIZER ? 0 : kBusyCores);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool paused = false;
        while (static_cast<int>(shown.rows.size()) < frames && std::chrono::steady_clock::now() < deadline) {
            EXPECT_TRUE(block.Execute());
            std::vector<std::int64_t> row;
            bool renewed = false;
            for (const WatchedOutput& output : outputs) {
                const bool r = block.Renewed(output.id);
                renewed = renewed || r;
                row.push_back(r ? output.frame(*block.Output(output.id)) : -1);
            }
            if (renewed)
                shown.rows.push_back(std::move(row));
            if (!paused && static_cast<int>(shown.rows.size()) == kPauseAfter) {
                // Executions that do not come: the sensor's frames overrun
                // the block's images.
                paused = true;
                std::this_thread::sleep_for(kPause);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        block.Finish();
    }
    shown.messages = block.Messages();
    shown.saidDropped = SaidDropped(shown.messages);
    return shown;
}

// Every execution renewed all the outputs watched or none, with one frame
// number, in order, up to the first that did not; that one finds the
// streams apart: their threads ran as many frames apart as the block keeps
// handed of a stream (a thread that the load kept off its core, or one that
// handles its frames slower than the sensor gives them, falls behind until
// the frame its late one would pair with has been overrun and no set can
// form), and the block said that it takes them apart. From then on each
// output shows its newest frame, in order. And the pause cost frames, which
// the block counted and said.
inline void ExpectEveryDepthBesideItsImage(const ShownFrames& shown, int frames = kWatchedFrames)
{
    ASSERT_GE(static_cast<int>(shown.rows.size()), frames) << ::testing::PrintToString(shown.messages);
    const auto unpaired = std::find_if(shown.rows.begin(), shown.rows.end(), [](const std::vector<std::int64_t>& row) {
        return row[0] < 0 || std::any_of(row.begin() + 1, row.end(), [&](std::int64_t frame) { return frame != row[0]; });
    });
    const auto from = static_cast<std::size_t>(unpaired - shown.rows.begin());
    if (from < shown.rows.size()) {
        // The take that finds the streams apart, and the next ones, give
        // each stream its newest frame: how far apart the streams ran then,
        // at least the frames a stream keeps handed (its objects but the
        // one its thread fills).
        constexpr auto kHandedKept = static_cast<std::int64_t>(rgbd::kFramesKept) - 1;
        std::int64_t lead = 0;
        for (std::size_t k = from; k < std::min(shown.rows.size(), from + rgbd::kFramesKept); ++k) {
            const std::vector<std::int64_t>& row = shown.rows[k];
            for (std::size_t o = 1; o < row.size(); ++o)
                if (row[0] >= 0 && row[o] >= 0)
                    lead = std::max<std::int64_t>(lead, std::llabs(row[o] - row[0]));
        }
        std::printf("the sensor's streams ran %lld frames apart from execution %zu on\n", static_cast<long long>(lead),
                    from);
        EXPECT_GE(lead, kHandedKept)
            << "execution " << from << " showed " << ::testing::PrintToString(shown.rows[from]);
        std::string said;
        for (const std::string& message : shown.messages)
            said += message;
        EXPECT_NE(said.find("carry times that do not meet"), std::string::npos) << said;
    }
    std::int64_t missing = 0;
    std::vector<std::int64_t> before(shown.rows.front().size(), -1);
    for (std::size_t k = 0; k < shown.rows.size(); ++k)
        for (std::size_t o = 0; o < before.size(); ++o) {
            const std::int64_t frame = shown.rows[k][o];
            if (frame < 0)
                continue;
            EXPECT_GT(frame, before[o]) << "execution " << k << ", output " << o << " showed "
                                        << ::testing::PrintToString(shown.rows[k]);
            if (o == 0 && before[0] >= 0)
                missing += std::max<std::int64_t>(frame - before[0] - 1, 0);
            before[o] = frame;
        }
    // The pause cost frames, and the block said so.
    EXPECT_GT(missing, 0);
    EXPECT_GE(shown.saidDropped, 1) << ::testing::PrintToString(shown.messages);
}

}  // namespace Qev::testing
