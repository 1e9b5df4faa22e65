#pragma once
// The frames of a sensor's streams (its depth map, its colour or infrared
// image, a map that comes with the depth) handed from the threads that
// receive them to the block's Execute, so that the outputs show the
// streams' parts of one frame together.
//
// Each stream keeps kImages objects of its output's format. The stream's
// thread fills a free one (Fill) and hands it with the frame's time stamp
// (Hand). Execute (Take) looks, newest first, for a frame of the first
// running stream that every other running stream has handed too (a time
// stamp within that stream's tolerance of it), and swaps those objects with
// the outputs, all in one step: frames are ordered by their handing, so a
// file that loops or seeks back pairs as well as a sensor. No pixel is
// copied outside the threads' own filling.
//
// A handed frame that never reaches its output is counted as dropped: one
// that a newer frame set overtook, or the oldest one a thread took back
// because every object was handed (the patch takes fewer frames than the
// sensor gives, or a stream's part of a frame never came). Streams whose
// time stamps do not meet (rates or clocks of their own) are taken apart,
// each its newest frame: the block asks for it (TakeApart), or Take finds it
// once no set could form while a stream kept every object handed, over as
// many newly handed frames as the streams' objects twice, and says so once.
//
// One lock guards the bookkeeping, held for no copy; Execute only tries it
// (a busy lock leaves the outputs for the next activation). SayTaken and
// SayUnsaidDrops give the block's messages: the dropped frames at most once
// a second with their count (sdk/dropped_frames.h) and at the stop, streams
// taken apart once.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

#include "kernel/patch/counted.h"
#include "sdk/dropped_frames.h"

namespace Qev::rgbd {

// The objects each stream keeps.
inline constexpr std::size_t kFramesKept = 4;

template <class T, std::size_t N>
class FrameSets {
public:
    static constexpr std::size_t kImages = kFramesKept;
    // Takes that found every stream with frames but no set, while a stream
    // had every object handed, before the streams are taken apart, for each
    // running stream: only a take with a frame handed since the last such
    // take counts (the block may execute many times a frame), and as many
    // of them as each stream turning its objects over twice, so that
    // threads that take a sensor's newest frame as they come to it, each
    // skipping others, meet on one before they are judged apart.
    static constexpr int kMissesBeforeApart = 2 * static_cast<int>(kImages);

    struct Taken {
        std::uint32_t outputs = 0;  // bit s: the output of stream s was renewed
        bool apartNow = false;      // this take found that the streams do not pair
    };

    // Stream s: its output, its objects (of the output's format), and how
    // far its time stamps may lie from the first running stream's.
    void Set(std::size_t s, T* output, std::array<counted<T>, kImages> images, std::int64_t tolerance)
    {
        std::lock_guard held(m_lock);
        Stream& stream = m_streams[s];
        stream = Stream();
        stream.output = output;
        stream.tolerance = tolerance;
        for (std::size_t i = 0; i < kImages; ++i)
            stream.slots[i].image = std::move(images[i]);
    }
    // Whether stream s takes part (its format is not "none" and it runs).
    void SetRunning(std::size_t s, bool running)
    {
        std::lock_guard held(m_lock);
        Stream& stream = m_streams[s];
        if (stream.running == running)
            return;
        stream.running = running;
        for (Slot& slot : stream.slots)
            if (slot.state == kHanded)
                slot.state = kFree;
        m_misses = 0;
    }
    // Before a start: nothing handed, nothing counted, the streams paired.
    void Restart()
    {
        std::lock_guard held(m_lock);
        for (Stream& stream : m_streams)
            for (Slot& slot : stream.slots)
                slot.state = kFree;
        m_dropped = 0;
        m_misses = 0;
        m_missedAt = 0;
        m_apart = false;
        m_sequence = 0;
        m_said.Reset();
    }
    // Outputs and objects let go.
    void Forget()
    {
        std::lock_guard held(m_lock);
        for (Stream& stream : m_streams)
            stream = Stream();
    }
    // From now to the next restart every stream gives its newest frame.
    void TakeApart()
    {
        std::lock_guard held(m_lock);
        m_apart = true;
    }
    bool Apart() const
    {
        std::lock_guard held(m_lock);
        return m_apart;
    }

    // On the stream's thread: the object to fill with its next frame (null
    // before Set). With every object handed, the oldest is taken back as
    // dropped.
    T* Fill(std::size_t s)
    {
        std::lock_guard held(m_lock);
        Stream& stream = m_streams[s];
        Slot* chosen = nullptr;
        for (Slot& slot : stream.slots) {
            if (slot.state == kFilling)
                slot.state = kFree;
            if (!chosen && slot.state == kFree && slot.image)
                chosen = &slot;
        }
        if (!chosen) {
            for (Slot& slot : stream.slots)
                if (slot.state == kHanded && (!chosen || slot.sequence < chosen->sequence))
                    chosen = &slot;
            if (!chosen)
                return nullptr;
            ++m_dropped;
        }
        chosen->state = kFilling;
        return chosen->image.get();
    }
    // The object Fill gave, filled with the frame of that time stamp; `then`
    // is called before the lock is let go (an activation request that an
    // execution on another thread answers at once finds it busy and leaves
    // the frame to the next one).
    template <class Then>
    void Hand(std::size_t s, std::int64_t time, Then&& then)
    {
        std::lock_guard held(m_lock);
        for (Slot& slot : m_streams[s].slots)
            if (slot.state == kFilling) {
                slot.state = kHanded;
                slot.time = time;
                slot.sequence = ++m_sequence;
            }
        then();
    }
    void Hand(std::size_t s, std::int64_t time)
    {
        Hand(s, time, [] {});
    }
    // The object Fill gave holds no frame after all (a frame of another
    // size, a format that is not shown).
    void Abandon(std::size_t s)
    {
        std::lock_guard held(m_lock);
        for (Slot& slot : m_streams[s].slots)
            if (slot.state == kFilling)
                slot.state = kFree;
    }
    // Whether stream s has a handed frame waiting.
    bool HasHanded(std::size_t s) const
    {
        std::lock_guard held(m_lock);
        for (const Slot& slot : m_streams[s].slots)
            if (slot.state == kHanded)
                return true;
        return false;
    }

    // In Execute: the outputs of the newest frame set take its objects; a
    // busy lock takes nothing.
    Taken Take()
    {
        std::unique_lock held(m_lock, std::try_to_lock);
        Taken taken;
        if (!held.owns_lock())
            return taken;
        std::array<std::size_t, N> running{};
        std::size_t count = 0;
        for (std::size_t s = 0; s < N; ++s)
            if (m_streams[s].running && m_streams[s].output)
                running[count++] = s;
        if (count == 0)
            return taken;
        if (!m_apart && count > 1 && !TakeSet(running, count, taken)) {
            if (!Stalled(running, count) || m_sequence == m_missedAt)
                return taken;
            m_missedAt = m_sequence;
            if (++m_misses < kMissesBeforeApart * static_cast<int>(count))
                return taken;
            m_apart = true;
            taken.apartNow = true;
        }
        if (m_apart || count == 1)
            for (std::size_t i = 0; i < count; ++i)
                if (Slot* newest = Newest(m_streams[running[i]], nullptr)) {
                    Give(m_streams[running[i]], *newest);
                    taken.outputs |= 1u << running[i];
                }
        return taken;
    }
    // The frames dropped since the last call.
    std::int64_t TakeDropped()
    {
        std::lock_guard held(m_lock);
        return std::exchange(m_dropped, 0);
    }
    // After a take: the frames dropped to say now (those since the last
    // saying, at most once a second), or 0.
    std::int64_t DropsToSay()
    {
        const std::int64_t dropped = TakeDropped();
        return dropped > 0 ? m_said.Drop(dropped) : 0;
    }
    // At the stop: the frames dropped and not said yet.
    std::int64_t UnsaidDrops()
    {
        if (const std::int64_t dropped = TakeDropped(); dropped > 0)
            m_said.Drop(dropped);
        return m_said.TakeUnsaid();
    }
    std::int64_t DropsInAll() const { return m_said.Total(); }

private:
    enum State { kFree, kFilling, kHanded };
    struct Slot {
        counted<T> image;
        State state = kFree;
        std::int64_t time = 0;
        std::uint64_t sequence = 0;
    };
    struct Stream {
        T* output = nullptr;
        std::int64_t tolerance = 0;
        bool running = false;
        std::array<Slot, kImages> slots{};
    };

    // The newest handed slot of the stream handed before `before` (any
    // when null).
    static Slot* Newest(Stream& stream, const Slot* before)
    {
        Slot* newest = nullptr;
        for (Slot& slot : stream.slots)
            if (slot.state == kHanded && (!before || slot.sequence < before->sequence) &&
                (!newest || slot.sequence > newest->sequence))
                newest = &slot;
        return newest;
    }
    // The stream's handed slot nearest that time within its tolerance (of
    // two as near, the later handed).
    static Slot* Partner(Stream& stream, std::int64_t time)
    {
        Slot* partner = nullptr;
        std::int64_t distance = 0;
        for (Slot& slot : stream.slots) {
            if (slot.state != kHanded)
                continue;
            const std::int64_t d = std::llabs(slot.time - time);
            if (d > stream.tolerance)
                continue;
            if (!partner || d < distance || (d == distance && slot.sequence > partner->sequence)) {
                partner = &slot;
                distance = d;
            }
        }
        return partner;
    }
    // The output takes the slot's object; the frames handed before it are
    // dropped.
    void Give(Stream& stream, Slot& given)
    {
        for (Slot& slot : stream.slots)
            if (slot.state == kHanded && slot.sequence < given.sequence) {
                slot.state = kFree;
                ++m_dropped;
            }
        stream.output->Swap(given.image.get());
        given.state = kFree;
    }
    bool TakeSet(const std::array<std::size_t, N>& running, std::size_t count, Taken& taken)
    {
        Stream& first = m_streams[running[0]];
        for (Slot* candidate = Newest(first, nullptr); candidate; candidate = Newest(first, candidate)) {
            std::array<Slot*, N> set{};
            set[0] = candidate;
            bool whole = true;
            for (std::size_t i = 1; i < count && whole; ++i)
                whole = (set[i] = Partner(m_streams[running[i]], candidate->time)) != nullptr;
            if (!whole)
                continue;
            for (std::size_t i = 0; i < count; ++i) {
                Give(m_streams[running[i]], *set[i]);
                taken.outputs |= 1u << running[i];
            }
            m_misses = 0;
            return true;
        }
        return false;
    }
    // Every running stream has a frame waiting and one has every object
    // handed: their time stamps do not meet.
    bool Stalled(const std::array<std::size_t, N>& running, std::size_t count) const
    {
        bool full = false;
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t handed = 0;
            for (const Slot& slot : m_streams[running[i]].slots)
                handed += slot.state == kHanded ? 1 : 0;
            if (handed == 0)
                return false;
            full = full || handed + 1 >= kImages;
        }
        return full;
    }

    mutable std::mutex m_lock;
    std::array<Stream, N> m_streams{};
    std::int64_t m_dropped = 0;
    int m_misses = 0;
    std::uint64_t m_missedAt = 0;  // the handing the last miss saw
    bool m_apart = false;
    std::uint64_t m_sequence = 0;
    DroppedFrames m_said;
};

// "<who>: <n> frames dropped since the last report (<all> in all): ..."
template <class Sets>
std::string DroppedFrameSetsText(const std::string& who, Sets& sets, std::int64_t count)
{
    return DroppedFramesText(who, "frames", count, sets.DropsInAll(), static_cast<std::int64_t>(Sets::kImages));
}

// In Execute, after the take: the block (its NotifyWarning) says that the
// streams do not pair, once, and the frames dropped, at most once a second.
template <class Block, class Sets>
void SayTaken(Block& block, const std::string& who, const typename Sets::Taken& taken, Sets& sets)
{
    if (taken.apartNow)
        block.NotifyWarning("%s: the frames of its streams carry times that do not meet: each output shows its "
                            "newest frame from now on\n",
                            who.c_str());
    if (const std::int64_t say = sets.DropsToSay(); say > 0)
        block.NotifyWarning("%s", DroppedFrameSetsText(who, sets, say).c_str());
}

// At the stop: the frames dropped and not said yet.
template <class Block, class Sets>
void SayUnsaidDrops(Block& block, const std::string& who, Sets& sets)
{
    if (const std::int64_t unsaid = sets.UnsaidDrops(); unsaid > 0)
        block.NotifyWarning("%s", DroppedFrameSetsText(who, sets, unsaid).c_str());
}

}  // namespace Qev::rgbd
