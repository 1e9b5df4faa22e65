#pragma once
// What the engine runs: one object per block of the compiled patch, called for
// every phase and every pass, in the compiled order.
#include <cstdint>
#include <utility>

#include "kernel/core/block_in_hand.h"
#include "qev/IBlock.h"
#include "qev/types.h"

namespace Qev {

class CHugePageRegions;

class CExecutableObject {
public:
    virtual ~CExecutableObject() = default;

    virtual void RefreshLatency() = 0;
    // Whether an alarm pass at the time would activate the block.
    virtual bool IsActivatedByAlarm(std::int32_t kind, TIME time) = 0;
    virtual IBlock* GetBlock() = 0;
    virtual void Attach() = 0;
    virtual bool Init(std::int32_t runLevel, std::int32_t clockMode) = 0;
    virtual bool Check() = 0;
    virtual bool Start() = 0;
    // A fast counter reading that none is (see Execute).
    static constexpr std::int64_t kNoCount = INT64_MIN;
    // Offers the pass to the block; *executed tells whether it ran. The result
    // is false when the block ran and failed. lastCount is the fast counter's
    // reading at the end of the activation before this one in the pass, or
    // kNoCount: a timed activation starts its bracket there instead of reading
    // the counter again, and leaves its own end reading in it; anything else
    // leaves kNoCount.
    virtual bool Execute(TIME time, std::int32_t kind, bool* executed, std::int64_t& lastCount) = 0;
    // A pass calls this a few objects ahead of the one it executes, with a
    // stage that grows as the object comes nearer: each stage asks the
    // processor to fetch what the next Execute reads one pointer further,
    // from what the stage before brought in (stage 0: what this object's own
    // fields point at). A long patch's blocks lie far apart in memory; an
    // activation that waits for each of them in turn spends most of its time
    // waiting.
    static constexpr int kPrefetchStages = 3;
    virtual void Prefetch(int stage) const noexcept { static_cast<void>(stage); }
    // Adds addresses within the objects that an activation reads (one in
    // each object is enough): once the run is checked, the engine makes the
    // regions that hold them over into huge pages.
    virtual void AddPassAddresses(CHugePageRegions& regions) const { static_cast<void>(regions); }
    virtual void Stop() = 0;
    virtual void Done() = 0;
    virtual void Detach() = 0;

    // How a fatal signal's report names the block while it is in hand,
    // told by the engine as the run is initialised.
    const BlockHand& Hand() const noexcept { return m_hand; }
    void SetHand(BlockHand hand) { m_hand = std::move(hand); }

private:
    BlockHand m_hand;
};

}  // namespace Qev
