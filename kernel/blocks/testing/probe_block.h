#pragma once
// A block for tests: it records every value that reaches its input, as the
// value's text form with its creation time, and lets the test wait for a
// number of records. Event-based on its one generic input "input".
//
// Make it with the creation context of the patch's services and InitInstance;
// it is not registered in any catalog.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/blocks/kernel_block.h"

namespace Qev::testing {

class CProbeBlock final : public CKernelBlock {
public:
    struct record {
        std::string value;
        TIME creationTime;
    };

    CProbeBlock(const OBJECT_CREATIONCTX* context, IKernel* kernel);

    // Waits until at least `count` values were recorded; false after the timeout.
    bool WaitRecords(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // Waits until the newest record holds `value`; false after the timeout.
    bool WaitValue(const std::string& value, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    std::vector<record> Records() const;
    std::vector<std::string> Values() const;

protected:
    void InitSignature() override;
    bool OnExecute() override;

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_recorded;
    std::vector<record> m_records;
};

}  // namespace Qev::testing
