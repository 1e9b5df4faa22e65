#pragma once
// Set-Reset ("SetReset"): a set-reset flip-flop that reacts to the levels of
// its inputs. An input that got no new value keeps its last one.
//
// Inputs:     Set (bool; required), Reset (bool; required for execution only)
// Output:     Output (bool): the state, written at every activation
// Parameters: InitialState (bool, default false): the state at Init
//             UndefinedBehaviour (combo Ignore, Set, Reset; default Ignore):
//             what Set and Reset both true do. Ignore posts a Debug message
//             and writes nothing.
#include "catalogs/base/base_block.h"

namespace Qev {

class CSetReset final : public base::CBaseBlock {
public:
    explicit CSetReset(const OBJECT_CREATIONCTX* context);

    static constexpr bool kDefaultInitialState = false;
    enum Undefined : std::int32_t { kIgnore = 0, kSet = 1, kReset = 2 };
    static constexpr std::int32_t kDefaultUndefined = kIgnore;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // The new state, or nothing when the block writes no output.
    bool Step();

    IBool* m_initialState = nullptr;
    IInt* m_undefined = nullptr;
    base::InputWatch m_set;
    base::InputWatch m_reset;
    IBool* m_output = nullptr;
    bool m_q = false;
    bool m_lastSet = false;
    bool m_lastReset = false;
};

}  // namespace Qev
