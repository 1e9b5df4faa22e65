#pragma once
// How a legacy block runs its component: the activation the component
// chooses, the times that cross the legacy boundary, and what the block keeps
// between Init and Done.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "catalogs/legacy/block/scheduler.h"
#include "catalogs/legacy/com/com_types.h"
#include "qev/types.h"

namespace Qev {

class CLegacyDatatypeImpl;

namespace legacy {

// The component speaks 32-bit milliseconds, the kernel ticks of 100 ns.
inline TIME MillisecondsToTicks(std::uint32_t milliseconds) { return static_cast<TIME>(milliseconds) * 10000; }
inline std::uint32_t TicksToMilliseconds(TIME ticks) { return static_cast<std::uint32_t>(ticks / 10000); }

enum SchedulingMode : std::int32_t {
    SCHEDULING_PERIODIC = 0,
    SCHEDULING_ON_REQUEST = 1,
    SCHEDULING_PASSIVE = 2,
};

// The block whose two index parameters are held within its input matrix's
// counts when it is prepared.
inline constexpr const char* kMatrixIndexClampClass = "{38129ADD-240D-460C-B737-36B31BEADBDD}";

struct LegacyInputCallbackEntry {
    com::LegacyInputCallback callback = nullptr;
    std::int32_t user = 0;
};

struct LegacyExecutionState {
    std::int32_t mode = SCHEDULING_PASSIVE;
    TIME period = 0;
    std::int32_t onRequestValue = 0;
    // The creation time of the last input 0 value a passive run executed on;
    // none at the start of each run (a first value may well be stamped 0).
    std::optional<TIME> lastInputTime;
    bool initialized = false;
    bool prepared = false;
    bool running = false;
    std::int32_t executions = 0;
    // The matrix-index clamp waits for its input's first matrix: a value
    // fed through a converter has none before its first conversion.
    bool matrixIndicesPending = false;
    std::map<std::int32_t, com::CLSID> pendingOutputCLSIDs;
    std::map<std::int32_t, LegacyInputCallbackEntry> inputCallbacks;
    std::map<std::int32_t, TIME> lastSeenInputTimes;
    // Filled by Check, by pin position: the values, and the input each
    // output is in place of (-1 none), whose object is its object.
    std::vector<CLegacyDatatypeImpl*> inputs;
    std::vector<CLegacyDatatypeImpl*> outputs;
    std::vector<std::int32_t> outputInPlace;

    void ClearCaches()
    {
        inputs.clear();
        outputs.clear();
        outputInPlace.clear();
    }
};

}  // namespace legacy

}  // namespace Qev
