#pragma once
// AsksAgain ("asks_again"): runs at patch start and then asks for its next
// activation at once from every Execute, so that the engine always has a
// request due.
//
// Output: bang (kernel, trigger), fired at every execution.
#include "hosts/console/testing/bang_source.h"

namespace Qev::console_test {

class CAsksAgain final : public CBangSourceBlock {
public:
    explicit CAsksAgain(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override { RegisterBang(); }
    bool OnExecute() override;
};

}  // namespace Qev::console_test
