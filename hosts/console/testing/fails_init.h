#pragma once
// FailsInit ("fails_init"): its Init reports that its device does not answer
// (kReason) and fails, as a block whose device or server is missing does.
//
// Output: bang (kernel, trigger), never fired.
#include "hosts/console/testing/bang_source.h"

namespace Qev::console_test {

class CFailsInit final : public CBangSourceBlock {
public:
    static constexpr const char* kReason = "No device answers at \"hw:9\".";

    explicit CFailsInit(const OBJECT_CREATIONCTX* context) : CBangSourceBlock(context) {}

protected:
    void InitSignature() override { RegisterBang(); }
    bool OnInit() override
    {
        NotifyError("%s\n", kReason);
        return false;
    }
    bool OnExecute() override { return true; }
};

}  // namespace Qev::console_test
