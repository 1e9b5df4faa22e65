// The playback buffers between the execution thread and the audio thread,
// and the module's class table.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/base_audio/base_audio_classes.h"
#include "catalogs/base_audio/output/playback_buffers.h"

namespace playback_buffers_test {

using Qev::base_audio::PlaybackBuffers;

// Fills a free buffer with frames counting up from `first` and makes it ready.
bool Feed(PlaybackBuffers& buffers, float first)
{
    PlaybackBuffers::Buffer* buffer = buffers.TakeFree();
    if (!buffer)
        return false;
    const std::size_t samples = buffer->bytes / sizeof(float);
    for (std::size_t i = 0; i < samples; ++i)
        buffer->samples[i] = first + static_cast<float>(i);
    buffers.PushReady(buffer);
    return true;
}

TEST(PlaybackBuffers, TwoBuffersWaitAtMostAndEachFurtherOneIsRefused)
{
    PlaybackBuffers buffers;
    buffers.Allocate(4, 2);
    EXPECT_TRUE(Feed(buffers, 1));
    EXPECT_TRUE(Feed(buffers, 101));
    EXPECT_FALSE(Feed(buffers, 201));
    std::vector<float> out(8, -1.0f);
    EXPECT_EQ(buffers.Play(out.data(), 4), 4u);
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
    // The played buffer is free again.
    EXPECT_TRUE(Feed(buffers, 201));
    EXPECT_FALSE(Feed(buffers, 301));
}

// The callback writes exactly the frames asked for, whatever the buffers'
// length: across buffers, keeping a buffer's rest for the next request, and
// silence where too few are ready.
TEST(PlaybackBuffers, PlayWritesExactlyTheFramesAskedFor)
{
    struct Case {
        std::size_t asked;
        std::size_t fromBuffers;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {4, 4, {1, 2, 3, 4, 5, 6, 7, 8}},
        {3, 3, {1, 2, 3, 4, 5, 6}},
        {6, 6, {1, 2, 3, 4, 5, 6, 7, 8, 101, 102, 103, 104}},
        {10, 8, {1, 2, 3, 4, 5, 6, 7, 8, 101, 102, 103, 104, 105, 106, 107, 108, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        PlaybackBuffers buffers;
        buffers.Allocate(4, 2);
        Feed(buffers, 1);
        Feed(buffers, 101);
        // One sample beyond the request shows nothing is written past it.
        std::vector<float> out(c.asked * 2 + 1, -1.0f);
        EXPECT_EQ(buffers.Play(out.data(), c.asked), c.fromBuffers) << c.asked;
        EXPECT_EQ(out.back(), -1.0f) << c.asked;
        out.pop_back();
        EXPECT_EQ(out, c.expected) << c.asked;
    }
    // The rest of a buffer played in part comes first next time.
    PlaybackBuffers buffers;
    buffers.Allocate(4, 1);
    Feed(buffers, 1);
    std::vector<float> out(3);
    buffers.Play(out.data(), 3);
    EXPECT_FALSE(Feed(buffers, 11) && Feed(buffers, 21));
    out.assign(3, -1.0f);
    EXPECT_EQ(buffers.Play(out.data(), 3), 3u);
    EXPECT_EQ(out, (std::vector<float>{4, 11, 12}));
}

TEST(PlaybackBuffers, NothingReadyPlaysSilenceAndAllocateStartsAfresh)
{
    PlaybackBuffers buffers;
    buffers.Allocate(3, 2);
    std::vector<float> out(6, -1.0f);
    EXPECT_EQ(buffers.Play(out.data(), 3), 0u);
    EXPECT_EQ(out, std::vector<float>(6, 0.0f));
    Feed(buffers, 1);
    Feed(buffers, 1);
    buffers.Allocate(3, 2);
    // Two fresh free buffers, nothing ready.
    EXPECT_EQ(buffers.Play(out.data(), 3), 0u);
    EXPECT_TRUE(Feed(buffers, 1));
    EXPECT_TRUE(Feed(buffers, 1));
    EXPECT_FALSE(Feed(buffers, 1));
    buffers.Release();
    EXPECT_EQ(buffers.TakeFree(), nullptr);
    // Without buffers the frames asked for are silence all the same.
    out.assign(6, -1.0f);
    EXPECT_EQ(buffers.Play(out.data(), 3), 0u);
    EXPECT_EQ(out, std::vector<float>(6, 0.0f));
    buffers.Allocate(0, 2);
    out.assign(6, -1.0f);
    EXPECT_EQ(buffers.Play(out.data(), 3), 0u);
    EXPECT_EQ(out, std::vector<float>(6, 0.0f));
}

// Two threads as in a running output: every frame fed arrives once, in order.
TEST(PlaybackBuffers, FramesFedFromOneThreadArePlayedInOrderOnAnother)
{
    constexpr int kFrames = 64;
    constexpr int kBuffers = 2000;
    PlaybackBuffers buffers;
    buffers.Allocate(kFrames, 1);
    std::atomic<bool> done{false};
    std::vector<float> played;
    played.reserve(static_cast<std::size_t>(kFrames) * kBuffers);
    std::thread audio([&] {
        std::vector<float> out(48);
        while (!done.load() || played.size() < static_cast<std::size_t>(kFrames) * kBuffers) {
            const std::size_t got = buffers.Play(out.data(), out.size());
            played.insert(played.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(got));
            if (got == 0)
                std::this_thread::yield();
        }
    });
    for (int b = 0; b < kBuffers;) {
        if (Feed(buffers, static_cast<float>(b * kFrames)))
            ++b;
        else
            std::this_thread::yield();
    }
    done = true;
    audio.join();
    ASSERT_EQ(played.size(), static_cast<std::size_t>(kFrames) * kBuffers);
    for (std::size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(played[i], static_cast<float>(i)) << i;
}

// ---- The class table ---------------------------------------------------------------

TEST(BaseAudioClasses, TwentyRowsWithTheirIdsBitmapsAndCompanies)
{
    const auto rows = Qev::base_audio::BlockClassRows();
    ASSERT_EQ(rows.size(), 20u);
    std::set<std::string> ids;
    for (const auto& row : rows)
        ids.insert(row.id);
    EXPECT_EQ(ids.size(), 20u);
    EXPECT_STREQ(rows.front().id, "aiffinfo");
    EXPECT_STREQ(rows[16].id, "PortAudioOutput");
    EXPECT_STREQ(rows.back().id, "spectrum_analyzer");
    // Class ids with capitals are distinct from their lower-case forms.
    for (const char* id : {"AudioSummer", "MP3_FileReader", "PortAudioOutput"}) {
        ASSERT_NE(Qev::base_audio::FindBlockClassRow(id), nullptr) << id;
        std::string lower = id;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(Qev::base_audio::FindBlockClassRow(lower), nullptr) << lower;
    }
    EXPECT_EQ(Qev::base_audio::FindBlockClassRow("compose_channel")->bitmap, 8227u);
    EXPECT_EQ(Qev::base_audio::FindBlockClassRow("rebufferaudio")->bitmap, 8227u);
    // One icon per bitmap id: 8227 serves two rows.
    EXPECT_EQ(Qev::base_audio::BlockBitmapIDs().size(), 19u);
    int tenquil = 0;
    for (const auto& row : rows)
        tenquil += std::string(row.company) == "tenquil";
    EXPECT_EQ(tenquil, 2);
    EXPECT_STREQ(Qev::base_audio::FindBlockClassRow("mixing_channel")->company, "tenquil");
    EXPECT_STREQ(Qev::base_audio::FindBlockClassRow("audio_threshold")->company, "tenquil");
}

}  // namespace playback_buffers_test
