// The frame queue on images of the base datatypes, each known by its
// presentation time.
#include "catalogs/system/display/sorted_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "sdk/testing/catalog_kernel.h"
#include "sdk/typed_access.h"

namespace sorted_queue_test {

using namespace Qev;
using namespace Qev::testing;

counted<IImage> Frame(TIME time)
{
    counted<IImage> image = CreateDatatypeAs<IImage>(&Services(), "base", "image");
    image->SetPresentationTime(time);
    return image;
}

// The queue with frames of these times, pushed without pruning.
struct Queue {
    explicit Queue(const std::vector<TIME>& times, std::int32_t maxSize = 0)
    {
        queue.SetMaxSize(maxSize);
        for (TIME time : times)
            queue.Push(Frame(time));
    }
    std::vector<TIME> Times()
    {
        std::vector<TIME> times;
        while (counted<IImage> image = queue.Pop())
            times.push_back(image->GetPresentationTime());
        return times;
    }
    CSortedQueue_PT queue;
};

constexpr TIME kNow = 1'000'000;
constexpr TIME kTolerance = 100;  // what the display blocks pass

TEST(SortedQueue, TakeFrameForChoosesTheFrameToShowNow)
{
    constexpr TIME kShown = -1;  // the frame shown before, kept
    struct Case {
        const char* what;
        std::vector<TIME> times;
        TIME taken;
        std::int32_t removed;
        std::vector<TIME> left;
    } cases[] = {
        {"all in the past: the newest, all counted", {kNow - 30, kNow - 20, kNow - 10}, kNow - 10, 3, {}},
        {"the first 10 us ahead: nothing", {kNow + 100, kNow + 200}, kShown, 0, {kNow + 100, kNow + 200}},
        {"the first less than 10 us ahead: it alone", {kNow + 99, kNow + 200}, kNow + 99, 1, {kNow + 200}},
        {"the first exactly now", {kNow, kNow + 50}, kNow, 1, {kNow + 50}},
        {"a tie goes to the earlier frame", {kNow - 70, kNow - 50, kNow + 50}, kNow - 50, 2, {kNow + 50}},
        {"the nearer later frame", {kNow - 60, kNow + 40, kNow + 500}, kNow + 40, 2, {kNow + 500}},
        {"a nearer later frame beyond the tolerance", {kNow - 1000, kNow + 150}, kNow - 1000, 1, {kNow + 150}},
        {"the unknown time is the oldest past", {TIME_UNKNOWN, kNow + 20}, kNow + 20, 2, {}},
        {"empty: nothing", {}, kShown, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Queue q(c.times);
        counted<IImage> current = Frame(kShown);
        EXPECT_EQ(q.queue.TakeFrameFor(current, kNow, kTolerance), c.removed);
        ASSERT_TRUE(current);
        EXPECT_EQ(current->GetPresentationTime(), c.taken);
        EXPECT_EQ(q.Times(), c.left);
    }
}

TEST(SortedQueue, PushAndPruneKeepsTheNewestPastFrameAndDecimatesAFullQueue)
{
    struct Case {
        const char* what;
        std::vector<TIME> before;
        std::int32_t maxSize;
        TIME pushed;
        std::int32_t removed;
        std::vector<TIME> left;
    } cases[] = {
        {"past frames but the newest go", {kNow - 3, kNow - 2}, 25, kNow - 1, 2, {kNow - 1}},
        {"the unknown time alone in the past stays", {TIME_UNKNOWN}, 25, kNow + 5, 0, {TIME_UNKNOWN, kNow + 5}},
        {"the unknown time goes with a later past frame", {TIME_UNKNOWN, kNow + 5}, 25, kNow - 5, 1,
         {kNow - 5, kNow + 5}},
        {"equal times: the new one after", {kNow + 1}, 25, kNow + 1, 0, {kNow + 1, kNow + 1}},
        {"no limit at 0", {kNow + 1, kNow + 2, kNow + 3}, 0, kNow + 4, 0, {kNow + 1, kNow + 2, kNow + 3, kNow + 4}},
        {"no limit below 0", {kNow + 1, kNow + 2, kNow + 3}, -1, kNow + 4, 0, {kNow + 1, kNow + 2, kNow + 3, kNow + 4}},
        {"full at 4: position 0, here the new frame", {kNow + 2, kNow + 3, kNow + 4}, 4, kNow + 1, 1,
         {kNow + 2, kNow + 3, kNow + 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Queue q(c.before, 0);
        q.queue.SetMaxSize(c.maxSize);
        EXPECT_EQ(q.queue.PushAndPrune(Frame(c.pushed), kNow, kTolerance), c.removed);
        EXPECT_EQ(q.Times(), c.left);
    }
}

TEST(SortedQueue, TheTwentyFifthFrameOfAQueueOfTwentyFiveRemovesEveryFourthFromTheOldest)
{
    CSortedQueue_PT queue;
    queue.SetMaxSize(25);
    for (TIME i = 0; i < 24; ++i)
        ASSERT_EQ(queue.PushAndPrune(Frame(kNow + 10 * (i + 1)), kNow, kTolerance), 0);
    EXPECT_EQ(queue.PushAndPrune(Frame(kNow + 250), kNow, kTolerance), 7);
    EXPECT_EQ(queue.GetSize(), 18);
    std::vector<TIME> left;
    while (counted<IImage> image = queue.Pop())
        left.push_back((image->GetPresentationTime() - kNow) / 10 - 1);
    std::vector<TIME> expected;
    for (TIME position = 0; position < 25; ++position)
        if (position % 4 != 0)
            expected.push_back(position);
    EXPECT_EQ(left, expected);
}

TEST(SortedQueue, PushDropsAQuarterAndOneOfAFullQueueAndPurgeEmptiesIt)
{
    Queue q({kNow + 1, kNow + 2, kNow + 3, kNow + 4, kNow + 5, kNow + 6, kNow + 7, kNow + 8}, 0);
    q.queue.SetMaxSize(8);
    EXPECT_EQ(q.queue.Push(Frame(kNow)), 3);
    ASSERT_TRUE(q.queue.Peek());
    EXPECT_EQ(q.queue.Peek()->GetPresentationTime(), kNow);
    EXPECT_EQ(q.queue.GetSize(), 6);
    EXPECT_EQ(q.queue.Purge(), 6);
    EXPECT_EQ(q.queue.GetSize(), 0);
    EXPECT_FALSE(q.queue.Pop());
    EXPECT_FALSE(q.queue.Peek());
}

}  // namespace sorted_queue_test
