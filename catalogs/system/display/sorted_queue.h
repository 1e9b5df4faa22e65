#pragma once
// The frame queue of the image displays: images kept in the order of their
// presentation times (100-ns ticks; the unknown time sorts first), each
// operation under the queue's own lock.
//
//   Push          drops the oldest max/4 + 1 images when the queue is full,
//                 then inserts.
//   PushAndPrune  inserts (after images of the same time), drops all but the
//                 newest of the images before `now`, then, when the queue
//                 holds its maximum or more, every fourth image from the
//                 oldest (positions 0, 4, 8, ...; the new one is not exempt).
//   TakeFrameFor  the image to show at `now`: the newest past image, or the
//                 first one at or after `now` when it lies nearer (ties go to
//                 the past one) and less than `tolerance` ahead; the images up
//                 to the one taken leave the queue.
//
// A maximum size of 0 or below sets no limit; a new queue holds at most 100.
#include <cstdint>
#include <map>
#include <mutex>

#include "kernel/patch/counted.h"
#include "qev/IImage.h"
#include "qev/types.h"

namespace Qev {

class CSortedQueue {
public:
    static constexpr std::int32_t kDefaultMaxSize = 100;

    virtual ~CSortedQueue();

    // Each returns the number of images removed.
    virtual std::int32_t Push(const counted<IImage>& image) = 0;
    // The tolerance is not used.
    virtual std::int32_t PushAndPrune(const counted<IImage>& image, TIME now, TIME tolerance) = 0;
    // The oldest image, removed or kept; empty when the queue is.
    virtual counted<IImage> Pop() = 0;
    virtual counted<IImage> Peek() = 0;
    // `current` is the image shown so far and becomes the one to show; it
    // stays as it is when the queue has nothing for `now`.
    virtual std::int32_t TakeFrameFor(counted<IImage>& current, TIME now, TIME tolerance);

    // Pops until empty: the number popped.
    std::int32_t Purge();
    void SetMaxSize(std::int32_t maxSize);
    std::int32_t GetSize() const;

protected:
    using Frames = std::multimap<TIME, counted<IImage>>;

    Frames m_frames;
    std::int32_t m_maxSize = kDefaultMaxSize;
    mutable std::mutex m_lock;
};

// The queue keyed by the images' presentation times.
class CSortedQueue_PT final : public CSortedQueue {
public:
    std::int32_t Push(const counted<IImage>& image) override;
    std::int32_t PushAndPrune(const counted<IImage>& image, TIME now, TIME tolerance) override;
    counted<IImage> Pop() override;
    counted<IImage> Peek() override;
};

}  // namespace Qev
