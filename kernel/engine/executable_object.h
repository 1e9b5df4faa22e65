#pragma once
// What the engine runs: one object per block of the compiled patch, called for
// every phase and every pass, in the compiled order.
#include <cstdint>

#include "qev/IBlock.h"
#include "qev/types.h"

namespace Qev {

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
    // Offers the pass to the block; *executed tells whether it ran. The result
    // is false when the block ran and failed.
    virtual bool Execute(TIME time, std::int32_t kind, bool* executed) = 0;
    virtual void Stop() = 0;
    virtual void Done() = 0;
    virtual void Detach() = 0;
};

}  // namespace Qev
