// The synthetic scene of the simulated RGB-D devices: the plane and the
// person in depth, user map and colour, frames that move the person by one
// pixel each, rows with padding, and the auto-reset event across threads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "catalogs/rgbd_common/sensor/auto_reset_event.h"
#include "catalogs/rgbd_common/sensor/synthetic_depth_source.h"

namespace synthetic_depth_source_test {

using namespace Qev::rgbd;

TEST(SyntheticDepthSource, ShowsThePersonBeforeThePlaneAndMovesItOnePixelAFrame)
{
    const CSyntheticDepthSource source(320, 240);
    constexpr std::size_t kPadding = 8;
    const std::size_t step = 320 * 2 + kPadding;
    std::vector<std::uint8_t> bytes(step * 240, 0xEE);
    auto* depth = reinterpret_cast<std::uint16_t*>(bytes.data());
    source.FillDepth(0, depth, step);
    EXPECT_EQ(depth[0], kBackgroundDepthMm);
    EXPECT_EQ(depth[120 * step / 2 + 160], kPersonDepthMm);  // the centre
    EXPECT_EQ(bytes[step - 1], 0xEE) << "the padding is left alone";
    const SyntheticBox first = source.PersonBox(0);
    const SyntheticBox later = source.PersonBox(5);
    EXPECT_EQ(later.left, first.left + 5);
    EXPECT_FALSE(source.IsPerson(0, first.left - 1, first.top));
    EXPECT_TRUE(source.IsPerson(0, first.left, first.top));
    EXPECT_FALSE(source.IsPerson(1, first.left, first.top));
}

TEST(SyntheticDepthSource, TheUserMapFollowsThePerson)
{
    const CSyntheticDepthSource source(64, 48);
    std::vector<std::uint16_t> map(64 * 48);
    source.FillUserMap(3, 300, map.data(), 64 * 2);
    std::int64_t count = 0;
    for (std::int32_t y = 0; y < 48; ++y)
        for (std::int32_t x = 0; x < 64; ++x) {
            const std::uint16_t value = map[static_cast<std::size_t>(y * 64 + x)];
            EXPECT_EQ(value, source.IsPerson(3, x, y) ? 300 : 0);
            count += value != 0;
        }
    const SyntheticBox box = source.PersonBox(3);
    EXPECT_EQ(count, box.width * box.height);
}

TEST(SyntheticDepthSource, TheColourImageShowsThePersonRed)
{
    const CSyntheticDepthSource source(32, 16);
    std::vector<std::uint8_t> rgb(32 * 16 * 3);
    source.FillColour(0, rgb.data(), 32 * 3);
    const SyntheticBox box = source.PersonBox(0);
    const std::size_t inside = static_cast<std::size_t>((box.top * 32 + box.left) * 3);
    EXPECT_GT(rgb[inside], rgb[inside + 1]);
    EXPECT_EQ(rgb[0], rgb[1]);
}

TEST(AutoResetEvent, WakesOneWaiterOnceAndTimesOutOtherwise)
{
    CAutoResetEvent event;
    EXPECT_FALSE(event.Wait(std::chrono::milliseconds(1)));
    std::thread setter([&] { event.Set(); });
    EXPECT_TRUE(event.Wait(std::chrono::seconds(30)));
    setter.join();
    EXPECT_FALSE(event.Wait(std::chrono::milliseconds(1))) << "taking the event resets it";
    event.Set();
    event.Reset();
    EXPECT_FALSE(event.Wait(std::chrono::milliseconds(1)));
    // No time: a look that takes a set event and leaves an unset one.
    EXPECT_FALSE(event.Wait(std::chrono::milliseconds(0)));
    event.Set();
    EXPECT_TRUE(event.Wait(std::chrono::milliseconds(0)));
    EXPECT_FALSE(event.Wait(std::chrono::milliseconds(0)));
}

}  // namespace synthetic_depth_source_test
