// The frame sets of a sensor's streams over objects that hold a number: the
// newest frame every running stream has handed goes out together, within
// each stream's tolerance; a late stream's part is waited for; frames
// overtaken or taken back are counted; streams whose times never meet are
// taken apart once; a file that loops back pairs by its handing order.
#include "catalogs/rgbd_common/sensor/frame_sets.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace frame_sets_test {

using namespace Qev;

// A counted object holding the frame it was filled with.
struct Frame {
    int references = 0;
    std::int64_t number = -1;
    void AddRef() { ++references; }
    void Release()
    {
        if (--references == 0)
            delete this;
    }
    void Swap(Frame* other) { std::swap(number, other->number); }
};

using Sets = rgbd::FrameSets<Frame, 3>;
constexpr std::size_t kDepth = 0, kImage = 1, kInfrared = 2;
constexpr std::int64_t kPeriod = 33'333;  // microseconds
constexpr std::int64_t kHalf = kPeriod / 2;

std::array<counted<Frame>, Sets::kImages> Objects()
{
    std::array<counted<Frame>, Sets::kImages> objects;
    for (counted<Frame>& object : objects)
        object = counted<Frame>(new Frame);
    return objects;
}

struct Streams {
    explicit Streams(std::size_t count)
    {
        for (std::size_t s = 0; s < count; ++s) {
            sets.Set(s, &outputs[s], Objects(), kHalf);
            sets.SetRunning(s, true);
        }
        sets.Restart();
    }
    // Frame n of stream s, taken at n periods plus `late` microseconds.
    void Hand(std::size_t s, std::int64_t n, std::int64_t late = 0)
    {
        Frame* object = sets.Fill(s);
        ASSERT_NE(object, nullptr);
        object->number = n;
        sets.Hand(s, n * kPeriod + late);
    }
    std::vector<std::int64_t> Shown() const { return {outputs[0].number, outputs[1].number, outputs[2].number}; }

    Sets sets;
    std::array<Frame, 3> outputs{};
};

TEST(FrameSets, TheStreamsOfOneFrameGoOutTogetherAndALateOneIsWaitedFor)
{
    Streams streams(2);
    streams.Hand(kDepth, 1);
    streams.Hand(kDepth, 2);
    EXPECT_EQ(streams.sets.Take().outputs, 0u) << "no image yet";
    // The image of frame 1 comes after the depth of frame 2, a little late.
    streams.Hand(kImage, 1, 900);
    EXPECT_EQ(streams.sets.Take().outputs, 0b11u);
    EXPECT_EQ(streams.Shown(), (std::vector<std::int64_t>{1, 1, -1}));
    streams.Hand(kImage, 2, -900);
    EXPECT_EQ(streams.sets.Take().outputs, 0b11u);
    EXPECT_EQ(streams.Shown(), (std::vector<std::int64_t>{2, 2, -1}));
    EXPECT_EQ(streams.sets.TakeDropped(), 0);
    EXPECT_EQ(streams.sets.Take().outputs, 0u) << "nothing new";
}

TEST(FrameSets, ALateTakeGivesTheNewestWholeFrameAndCountsTheOthers)
{
    Streams streams(3);
    for (std::int64_t n = 1; n <= 3; ++n)
        for (std::size_t s : {kDepth, kImage, kInfrared})
            streams.Hand(s, n);
    streams.Hand(kDepth, 4);  // its image still to come
    EXPECT_EQ(streams.sets.Take().outputs, 0b111u);
    EXPECT_EQ(streams.Shown(), (std::vector<std::int64_t>{3, 3, 3}));
    EXPECT_EQ(streams.sets.TakeDropped(), 6) << "frames 1 and 2 of three streams";
    EXPECT_TRUE(streams.sets.HasHanded(kDepth)) << "depth 4 waits";
}

TEST(FrameSets, AThreadWithEveryObjectHandedTakesTheOldestBackAsDropped)
{
    Streams streams(1);
    for (std::int64_t n = 1; n <= 6; ++n)
        streams.Hand(kDepth, n);
    EXPECT_EQ(streams.sets.TakeDropped(), 2);
    EXPECT_EQ(streams.sets.Take().outputs, 0b1u);
    EXPECT_EQ(streams.outputs[kDepth].number, 6);
    EXPECT_EQ(streams.sets.TakeDropped(), 3) << "frames 3 to 5, overtaken";
}

TEST(FrameSets, TimesFartherApartThanTheToleranceDoNotPair)
{
    Streams streams(2);
    streams.Hand(kDepth, 1);
    streams.Hand(kImage, 1, kHalf + 1);
    EXPECT_EQ(streams.sets.Take().outputs, 0u);
    streams.Hand(kImage, 1, kHalf);
    EXPECT_EQ(streams.sets.Take().outputs, 0b11u);
    EXPECT_EQ(streams.Shown(), (std::vector<std::int64_t>{1, 1, -1}));
}

TEST(FrameSets, StreamsThatNeverMeetAreTakenApartOnceAndSaySo)
{
    Streams streams(2);
    int apart = 0;
    // The image's clock runs ten frames behind the depth's.
    for (std::int64_t n = 20; n < 40; ++n) {
        streams.Hand(kDepth, n);
        streams.Hand(kImage, n - 10);
        const Sets::Taken taken = streams.sets.Take();
        apart += taken.apartNow ? 1 : 0;
    }
    EXPECT_EQ(apart, 1);
    EXPECT_TRUE(streams.sets.Apart());
    EXPECT_EQ(streams.Shown(), (std::vector<std::int64_t>{39, 29, -1})) << "the newest of each";
    streams.sets.Restart();
    EXPECT_FALSE(streams.sets.Apart());
}

// Executions many times a frame are no evidence that the streams do not
// meet: only takes after a newly handed frame count. And streams on one
// clock whose threads each take the newest frame, skipping others, pair
// where they meet however long the frames of one that meet none take.
TEST(FrameSets, OnlyNewFramesCountTowardsTakingStreamsApart)
{
    Streams streams(3);
    for (std::int64_t n = 20; n < 24; ++n)
        streams.Hand(kDepth, n);
    streams.Hand(kImage, 10);
    streams.Hand(kInfrared, 10);
    for (int k = 0; k < 1000; ++k)
        ASSERT_EQ(streams.sets.Take().outputs, 0u) << k;
    EXPECT_FALSE(streams.sets.Apart());
    // The image every third frame and the infrared every other one, each a
    // frame late: they meet every sixth frame.
    int sets = 0;
    for (std::int64_t n = 24; n < 24 + 60; ++n) {
        streams.Hand(kDepth, n);
        if (n % 3 == 0)
            streams.Hand(kImage, n - 1);
        if (n % 2 == 0)
            streams.Hand(kInfrared, n - 1);
        for (int k = 0; k < 10; ++k)
            if (const Sets::Taken taken = streams.sets.Take(); taken.outputs != 0) {
                EXPECT_EQ(taken.outputs, 0b111u) << n;
                EXPECT_FALSE(taken.apartNow) << n;
                ++sets;
            }
    }
    EXPECT_FALSE(streams.sets.Apart());
    EXPECT_GE(sets, 9);
}

TEST(FrameSets, TheBlockMayTakeStreamsOfTwoRatesApartAndAStoppedStreamLeavesTheSets)
{
    Streams streams(2);
    streams.sets.TakeApart();
    streams.Hand(kDepth, 1);
    EXPECT_EQ(streams.sets.Take().outputs, 0b01u);
    streams.sets.Restart();
    streams.Hand(kDepth, 2);
    EXPECT_EQ(streams.sets.Take().outputs, 0u) << "paired again: the image is waited for";
    streams.sets.SetRunning(kImage, false);
    EXPECT_EQ(streams.sets.Take().outputs, 0b01u);
    EXPECT_EQ(streams.outputs[kDepth].number, 2);
}

TEST(FrameSets, AFileThatLoopsPairsByTheOrderItsFramesCame)
{
    Streams streams(2);
    streams.Hand(kDepth, 99);
    streams.Hand(kImage, 99);
    streams.Hand(kDepth, 0);  // the file begins again
    EXPECT_EQ(streams.sets.Take().outputs, 0b11u);
    EXPECT_EQ(streams.Shown(), (std::vector<std::int64_t>{99, 99, -1}));
    streams.Hand(kImage, 0);
    EXPECT_EQ(streams.sets.Take().outputs, 0b11u);
    EXPECT_EQ(streams.Shown(), (std::vector<std::int64_t>{0, 0, -1}));
    EXPECT_EQ(streams.sets.TakeDropped(), 0);
}

TEST(FrameSets, AnAbandonedFillGivesNothingAndFillsNothingBeforeSet)
{
    Streams streams(1);
    Frame* object = streams.sets.Fill(kDepth);
    ASSERT_NE(object, nullptr);
    streams.sets.Abandon(kDepth);
    EXPECT_EQ(streams.sets.Take().outputs, 0u);
    EXPECT_EQ(streams.sets.TakeDropped(), 0);
    rgbd::FrameSets<Frame, 1> empty;
    EXPECT_EQ(empty.Fill(0), nullptr);
    EXPECT_EQ(empty.Take().outputs, 0u);
}

}  // namespace frame_sets_test
