#include "catalogs/system/display/sorted_queue.h"

#include <iterator>
#include <limits>

namespace Qev {

namespace {

// a - b, held to the range of TIME (the unknown time lies at its bottom).
TIME Distance(TIME a, TIME b)
{
    TIME difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return a > b ? std::numeric_limits<TIME>::max() : std::numeric_limits<TIME>::min();
    return difference;
}

}  // namespace

CSortedQueue::~CSortedQueue()
{
    const std::lock_guard lock(m_lock);
    m_frames.clear();
}

std::int32_t CSortedQueue::TakeFrameFor(counted<IImage>& current, TIME now, TIME tolerance)
{
    const std::lock_guard lock(m_lock);
    if (m_frames.empty())
        return 0;
    for (auto at = m_frames.begin(); at != m_frames.end(); ++at) {
        if (at->first < now) {
            if (std::next(at) != m_frames.end())
                continue;
            // Every image lies in the past: the newest one is shown.
            current = at->second;
            const auto removed = static_cast<std::int32_t>(m_frames.size());
            m_frames.clear();
            return removed;
        }
        const TIME ahead = Distance(at->first, now);
        if (at == m_frames.begin()) {
            if (ahead >= tolerance)
                return 0;
            current = at->second;
            m_frames.erase(at);
            return 1;
        }
        const auto past = std::prev(at);
        const TIME behind = Distance(now, past->first);
        const auto taken = ahead < behind && ahead < tolerance ? at : past;
        current = taken->second;
        const auto removed = static_cast<std::int32_t>(std::distance(m_frames.begin(), taken) + 1);
        m_frames.erase(m_frames.begin(), std::next(taken));
        return removed;
    }
    return 0;
}

std::int32_t CSortedQueue::Purge()
{
    std::int32_t popped = 0;
    while (Pop())
        ++popped;
    return popped;
}

void CSortedQueue::SetMaxSize(std::int32_t maxSize)
{
    const std::lock_guard lock(m_lock);
    m_maxSize = maxSize;
}

std::int32_t CSortedQueue::GetSize() const
{
    const std::lock_guard lock(m_lock);
    return static_cast<std::int32_t>(m_frames.size());
}

std::int32_t CSortedQueue_PT::Push(const counted<IImage>& image)
{
    const std::lock_guard lock(m_lock);
    std::int32_t removed = 0;
    if (m_maxSize >= 1 && static_cast<std::int32_t>(m_frames.size()) >= m_maxSize) {
        removed = m_maxSize / 4 + 1;
        m_frames.erase(m_frames.begin(), std::next(m_frames.begin(), removed));
    }
    m_frames.emplace(image->GetPresentationTime(), image);
    return removed;
}

std::int32_t CSortedQueue_PT::PushAndPrune(const counted<IImage>& image, TIME now, TIME)
{
    const std::lock_guard lock(m_lock);
    m_frames.emplace(image->GetPresentationTime(), image);
    std::int32_t removed = 0;
    // Of the past images only the newest stays.
    const auto past = std::distance(m_frames.begin(), m_frames.lower_bound(now));
    if (past > 1) {
        m_frames.erase(m_frames.begin(), std::next(m_frames.begin(), past - 1));
        removed += static_cast<std::int32_t>(past - 1);
    }
    if (m_maxSize > 0 && static_cast<std::int32_t>(m_frames.size()) >= m_maxSize) {
        std::size_t position = 0;
        for (auto at = m_frames.begin(); at != m_frames.end(); ++position) {
            if (position % 4 == 0) {
                at = m_frames.erase(at);
                ++removed;
            } else {
                ++at;
            }
        }
    }
    return removed;
}

counted<IImage> CSortedQueue_PT::Pop()
{
    const std::lock_guard lock(m_lock);
    if (m_frames.empty())
        return {};
    counted<IImage> oldest = std::move(m_frames.begin()->second);
    m_frames.erase(m_frames.begin());
    return oldest;
}

counted<IImage> CSortedQueue_PT::Peek()
{
    const std::lock_guard lock(m_lock);
    return m_frames.empty() ? counted<IImage>{} : m_frames.begin()->second;
}

}  // namespace Qev
