#pragma once
// A remote client's set answered with what the block made of it: the set is
// made inside a frame (ChangeFrame) that hears the block's own messages of
// the change and reads what the parameter holds once it is made. While the
// patch runs, the engine makes the change at its next pass, on its own
// thread, and the client's call waits for it (bounded); otherwise it is made
// on the caller's thread. The answer is one of three: taken (the call
// returns), refused with the block's reason, or replaced by the value the
// block keeps instead (both thrown as std::runtime_error with the text the
// client reads, in the client's units).
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/core/counted_ref.h"
#include "kernel/patch/patch_impl.h"
#include "kernel/patch/patch_linkage.h"
#include "qev/IBlock.h"
#include "qev/IDatatype.h"
#include "qev/IPinSignatures.h"
#include "qev/remote/WireValues.h"

namespace Qev::remote {

// "The value 42 of parameter \"op_type\" of block \"times_four\"", as every
// answer to a set names what was set.
std::string SetValueText(const parameter_value& value, IParameterPinSignature& parameter, const std::string& label);

class SetAnswer {
public:
    // The set of `value` on the block's parameter, named by `what` (SetValueText).
    SetAnswer(IBlock* block, IParameterPinSignature* parameter, IDatatype* value, std::string what);

    // The frame to make the change in; it may outlive the answer (a change
    // made after the client stopped waiting).
    ChangeFrame Frame() const;

    // Once the set was made or queued (`result`, a kBusy excepted): returns
    // when the block took the value as it was set, throws the refusal or the
    // replacement otherwise; a queued change not made within `wait` is told
    // as such.
    void Answer(CPatchImpl::OrderedChange result, std::chrono::steady_clock::duration wait) const;

private:
    struct State {
        std::mutex mutex;
        std::condition_variable made;
        bool done = false;  // the frame has run
        bool taken = false;
        std::vector<std::string> heard;
        std::string kept;  // what the parameter holds instead of the value set; empty: the value set
    };
    counted_ref<IBlock> m_block;
    counted_ref<IParameterPinSignature> m_parameter;
    counted_ref<IDatatype> m_value;
    std::string m_what;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace Qev::remote
