#pragma once
// NeverReturns ("never_returns"): runs every kPeriod of the patch clock, the
// first time kDelay after the start (once the start has returned), and its
// first execution never returns, whatever the engine asks.
//
// Output: bang (kernel, trigger), fired as that execution begins.
#include "hosts/console/testing/bang_source.h"

namespace Qev::console_test {

class CNeverReturns final : public CBangSourceBlock {
public:
    static constexpr TIME kPeriod = 10'000'000;
    static constexpr TIME kDelay = 1'000'000;

    explicit CNeverReturns(const OBJECT_CREATIONCTX* context) : CBangSourceBlock(context) {}

protected:
    void InitSignature() override { RegisterBang(); }
    bool OnInit() override
    {
        ActivateEvery(kPeriod, kDelay);
        return true;
    }
    bool OnExecute() override;
};

}  // namespace Qev::console_test
