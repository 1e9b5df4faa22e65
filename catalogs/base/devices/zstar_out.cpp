#include "catalogs/base/devices/zstar_out.h"

#include <cstdio>
#include <cstring>

namespace Qev {

namespace {

constexpr const char* kCommand = "paramCommand";
constexpr const char* kChannel = "paramChannel";
constexpr const char* kOutput = "OutputCommand";
constexpr char kChannelPlaceholder = '0';

constexpr const char* kCommandDescription =
    "This command is sent to the sensor board at each execute cycle.With 'automatic' the block perform the standard "
    "initialization of the board and start to poll the accelerometers values. With 'Initialize for 16bit samples', "
    "'read accelerometer data', 'read extended accelerometer data', 'read calibration data' and 'read accelerometer "
    "range' the block send the corresponding command to the board.With 'Force channel selection' the block force the "
    "board to use the channel selected using the 'channel' parameter.";
constexpr const char* kChannelDescription =
    "This parameter select the wireless channel used for communication between the USB Key and the wireless sensor "
    "board.\r\nThis value is used only when the 'force channel selection' command is issued.";

}  // namespace

std::uint8_t CZStarOUT::ChannelByte(std::int32_t channel)
{
    if (channel < 1 || channel >= kChannels)
        return kHandshake;
    return static_cast<std::uint8_t>("0123456789ABCDEF"[channel - 1]);
}

CZStarOUT::CZStarOUT(const OBJECT_CREATIONCTX* context) : CBaseBlock(context)
{
    IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    scheduling->SetEventBasedActivation(false);
    scheduling->SetOnRequestActivation(false);
}

void CZStarOUT::InitSignature()
{
    pin_info command(kCommand);
    auto& commands = command.name("Command").description(kCommandDescription).combo(kCommands, true, true);
    for (std::int32_t row = 0; row < kCommands; ++row)
        commands.item(row, kCommandTable[row].text);
    m_command = RegisterIntParameter(command, 0);
    pin_info channel(kChannel);
    auto& channels = channel.name("Channel").description(kChannelDescription).combo(kChannels, true, true);
    channels.item(0, "automatic handshake");
    for (std::int32_t item = 1; item < kChannels; ++item) {
        char text[16];
        std::snprintf(text, sizeof text, "channel %X", static_cast<unsigned>(item - 1));
        channels.item(item, text);
    }
    m_channel = RegisterIntParameter(channel, 0);
    RegisterKernelOutput(pin_info(kOutput).name("OutputCommandString").description("Command sent to ZStar board"),
                         "byte");
}

void CZStarOUT::CheckSignature()
{
    Checked([&] {
        m_command = nullptr;
        m_channel = nullptr;
        m_command = GetParameterDatatype<IInt>(kCommand);
        m_channel = GetParameterDatatype<IInt>(kChannel);
        GetOutputSignature(kOutput);
    });
}

void CZStarOUT::DoneSignature()
{
    m_command = nullptr;
    m_channel = nullptr;
}

bool CZStarOUT::OnInit()
{
    return Guarded(
        [&] {
            m_position = 0;
            m_output = GetOutputDatatype<IByte>(kOutput);
            return true;
        },
        false);
}

std::optional<char> CZStarOUT::NextAutomatic(std::int32_t channel)
{
    const char* sequence = kCommandTable[0].bytes;
    const std::size_t last = std::strlen(sequence) - 1;
    std::size_t k = m_position;
    if (channel == 0)
        while (k < last && sequence[k] == kChannelPlaceholder)
            ++k;
    m_position = k < last ? k + 1 : k;
    return sequence[k];
}

bool CZStarOUT::OnExecute()
{
    return Guarded(
        [&] {
            const std::int32_t command = m_command->GetValue();
            const std::int32_t channel = m_channel->GetValue();
            std::optional<char> chosen;
            if (command == 0)
                chosen = NextAutomatic(channel);
            else if (command > 0 && command < kCommands)
                chosen = kCommandTable[command].bytes[0];
            if (chosen)
                m_output->SetValue(*chosen == kChannelPlaceholder ? ChannelByte(channel)
                                                                  : static_cast<std::uint8_t>(*chosen));
            Stamp(m_output);
            return true;
        },
        false);
}

void CZStarOUT::OnDone() { m_output = nullptr; }

}  // namespace Qev
