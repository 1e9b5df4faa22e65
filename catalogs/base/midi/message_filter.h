#pragma once
// MIDI message filter ("MessageFilter"): each new message on the input is
// copied to the output, or held back, by one criterion and the filter mode.
// The criterion is the first switched on of: channel (the status' low nibble,
// system messages included), message type ((status >> 4) & 7), data byte 1,
// data byte 2; they are not combined. With none switched on every message
// passes in both matching modes. A held message writes nothing.
//
// Input:      Input (midi)
// Output:     Output (midi, all four bytes of a passed message)
// Parameters: Filter Mode (combo Filter Matching, Pass Matching, Filter All,
//             Filter Nothing), Channel/RT function, Message Type, Bite 1,
//             Bite 2 (combos Ignore, Use), Channel [0, 15], Message Type Val
//             (combo of the eight types), Bite 1 Val, Bite 2 Val [0, 127];
//             all design and run time, default 0
#include <cstdint>

#include "catalogs/base/base_block.h"
#include "qev/IMIDI.h"

namespace Qev {

class CMessageFilter final : public base::CBaseBlock {
public:
    explicit CMessageFilter(const OBJECT_CREATIONCTX* context);

    enum Mode : std::int32_t { kFilterMatching = 0, kPassMatching = 1, kFilterAll = 2, kFilterNothing = 3 };

    // Whether the message (status, data 1, data 2) passes; the settings in
    // the parameters' order: mode, then (switch, value) of channel, type,
    // data 1, data 2.
    struct Settings {
        std::int32_t mode = kFilterMatching;
        std::int32_t use[4] = {};
        std::int32_t value[4] = {};
    };
    static bool Passes(const Settings& settings, const std::uint8_t* bytes);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void BindParameters();

    IMIDI* m_input = nullptr;
    IMIDI* m_output = nullptr;
    IInt* m_mode = nullptr;
    IInt* m_use[4] = {};
    IInt* m_value[4] = {};
};

}  // namespace Qev
