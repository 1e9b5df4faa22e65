#pragma once
// WakeOnLAN ("wake_on_lan"): wakes a computer of the local network. Each
// trigger of "wake_bang" while the patch runs asks for an activation, and
// each activation broadcasts one magic packet for the MAC address of
// "ether_addr": six bytes 0xFF, then the address's six bytes 16 times (102
// bytes), in one UDP datagram to 255.255.255.255 port 60000. The address is
// twelve hexadecimal digits (either case) in pairs, colons optional between
// pairs; what follows the sixth byte is not read. A malformed address posts
// an Error naming it (and the offending character with its position from 1)
// and sends nothing.
//
// Parameters: wake_bang (trigger, run time only), ether_addr (string,
//             default "00:00:00:00:00:00")
#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/catalog_block.h"

namespace Qev {

using MacAddress = std::array<std::uint8_t, 6>;

// The six bytes of the address text; a logic exception with the block's
// message (in the module's language) when it is not valid.
MacAddress ParseMacAddress(const std::string& text);
// The 102 bytes of the packet that wakes the address.
std::vector<std::uint8_t> MagicPacket(const MacAddress& address);

class CWakeOnLanImpl final : public CCatalogBlock {
public:
    static constexpr const char* kDefaultAddress = "00:00:00:00:00:00";
    static constexpr std::uint16_t kWakePort = 60000;

    explicit CWakeOnLanImpl(const OBJECT_CREATIONCTX* context);

    // Where the packets go: the limited broadcast address and port 60000
    // unless a test sends them elsewhere.
    void SetDestination(const sockaddr_in& destination) { m_destination = destination; }

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnExecute() override;

private:
    void SendMagicPacket(const std::string& text);

    ITrigger* m_wake = nullptr;
    IString* m_address = nullptr;
    sockaddr_in m_destination{};
};

}  // namespace Qev
