#pragma once
// MIDI message generator ("MessageGenerator"): each activation writes one
// channel message built from the parameters: status 0x80 | (type << 4) |
// (channel - 1), type 7 giving 0xF0 | (channel - 1). Channel "ALL" makes a
// burst: the activation and fifteen more that the block requests at once
// write the message on channels 1 to 16 in turn. "Sync" chooses what
// activates the block, and its signature follows: a new value on "Input"
// (External), a period of the clock with a phase (Period), an absolute clock
// time (Absolute) or both (Periodic Absolute); "PatchStart" adds one
// activation at patch start. A period that is not positive gives no periodic
// activation.
//
// Input:      Input (any datatype; Sync External only)
// Output:     Output (midi)
// Parameters: PatchStart (bool, design time, false), Sync (combo External,
//             Period, Absolute, Periodic Absolute; design time; 0), Message
//             Type (combo of eight types, 0), Channel (combo ALL, 1 ... 16;
//             1), Byte 1, Byte 2 ([0, 127], 0); Period, Phase (time; Sync
//             Period and Periodic Absolute), AbsoluteTime (time, 0; Sync
//             Absolute and Periodic Absolute)
#include <cstdint>

#include "catalogs/base/base_block.h"
#include "qev/IDateDatatypes.h"
#include "qev/IMIDI.h"

namespace Qev {

class CMessageGenerator final : public base::CBaseBlock {
public:
    explicit CMessageGenerator(const OBJECT_CREATIONCTX* context);

    enum Sync : std::int32_t { kExternal = 0, kPeriod = 1, kAbsolute = 2, kPeriodicAbsolute = 3 };
    static constexpr std::int32_t kAllChannels = 0;
    static constexpr std::int32_t kDefaultChannel = 1;
    static constexpr std::int32_t kChannels = 16;

    static std::uint8_t Status(std::int32_t type, std::int32_t channelIndex)
    {
        return static_cast<std::uint8_t>(((type | 8) << 4) | channelIndex);
    }

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    void OnChangedParameter(const std::string& id) override;

private:
    void RegisterClockInput();
    void SetTimeParameters(bool on);
    void SetAbsoluteTimeParameter(bool on);
    void UpdateSync(std::int32_t sync);
    void ConfigureActivation();

    IMIDI* m_output = nullptr;
    IInt* m_channel = nullptr;
    IInt* m_data1 = nullptr;
    IInt* m_data2 = nullptr;
    IInt* m_type = nullptr;
    IInt* m_sync = nullptr;
    ITime* m_phase = nullptr;
    ITime* m_absoluteTime = nullptr;
    ITime* m_period = nullptr;
    IBool* m_patchStart = nullptr;
    std::int32_t m_burst = 0;
    std::int32_t m_previousSync = kExternal;
};

}  // namespace Qev
