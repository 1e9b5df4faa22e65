#pragma once
// An activation request that counts the activations a device asks for, for
// the tests of devices that wake their blocks on request.
#include <atomic>
#include <cstdint>

#include "qev/IBlockSchedulingInfo.h"

namespace Qev::testing {

class CountingRequest final : public IBlockActivationRequest {
public:
    void RequestActivation() override { count.fetch_add(1); }
    void RequestActivation(TIME) override { count.fetch_add(1); }
    void Destroy() override {}
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    std::atomic<int> count{0};
};

}  // namespace Qev::testing
