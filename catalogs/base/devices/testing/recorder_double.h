#pragma once
// The test double of a video tape recorder: a catalog module of the tests
// gives the device class ("system", "video_tape_recorder_device") with one
// shared device, "deck_a". The test reaches the device as the block does
// (through the kernel services) and scripts it through this interface.
#include <cstdint>
#include <string>
#include <vector>

#include "common/base/export.h"
#include "qev/types.h"

namespace Qev::testing {

class QEV_EXPORT IRecorderScript {
public:
    // What GetStatus and GetTimecode answer from now on.
    virtual void SetStatus(std::int32_t status) = 0;
    virtual void SetTimecode(TIME timecode) = 0;
    // Whether the next Open throws.
    virtual void FailNextOpen() = 0;
    // The calls received ("Open", "Play", ..., "Close"), polls not included;
    // taken and cleared.
    virtual std::vector<std::string> TakeCalls() = 0;
    // Opens minus closes.
    virtual std::int32_t OpenCount() const = 0;

protected:
    ~IRecorderScript() = default;
};

}  // namespace Qev::testing
