#pragma once
// ZStarOut ("ZStarOut"): gives a triaxial accelerometer board one command
// byte per activation (the patch runs it through its sync-in pin): a fixed
// command, or in "automatic" the board's start-up sequence ('r', 'K', 'G',
// ten channel bytes unless the channel is chosen by handshake) and then 'v',
// the poll of the acceleration, at every later activation. The channel byte
// of channel c (1-16) is the hexadecimal digit of c - 1; the handshake sends
// 0xFF.
//
// Output:     OutputCommand (byte)
// Parameters: paramCommand (combo of the command table; default automatic)
//             paramChannel (combo automatic handshake, channel 0 - channel F;
//             default automatic handshake)
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

#include "catalogs/base/base_block.h"

namespace Qev {

class CZStarOUT final : public base::CBaseBlock {
public:
    explicit CZStarOUT(const OBJECT_CREATIONCTX* context);

    struct Command {
        const char* text;   // the combo item
        const char* bytes;  // '0' stands for the channel byte
    };
    // Row 0 is the automatic sequence, sent one byte per activation.
    static constexpr Command kCommandTable[] = {
        {"automatic", "rKG0000000000v"},
        {"Initialize for 16bit samples", "r"},
        {"read accelerometer data", "V"},
        {"read extended accelerometer data", "v"},
        {"read calibration data", "K"},
        {"read accelerometer range", "G"},
        {"Force channel selection", "0"},
    };
    static constexpr std::int32_t kCommands = static_cast<std::int32_t>(std::size(kCommandTable));
    static constexpr std::int32_t kChannels = 17;
    static constexpr std::uint8_t kHandshake = 0xFF;
    static std::uint8_t ChannelByte(std::int32_t channel);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    std::optional<char> NextAutomatic(std::int32_t channel);

    IInt* m_command = nullptr;
    IInt* m_channel = nullptr;
    IByte* m_output = nullptr;
    std::size_t m_position = 0;
};

}  // namespace Qev
