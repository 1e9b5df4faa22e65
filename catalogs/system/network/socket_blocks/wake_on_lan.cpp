#include "catalogs/system/network/socket_blocks/wake_on_lan.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "catalogs/system/network/sockets/socket_io.h"
#include "catalogs/system/system_messages.h"
#include "kernel/objects/sdk_utilities.h"

namespace Qev {

namespace {

using namespace system;

constexpr const char* kWake = "wake_bang";
constexpr const char* kAddress = "ether_addr";
constexpr int kRepeats = 16;

// The value of a hexadecimal digit, or -1 (bytes beyond 7-bit ASCII too).
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

[[noreturn]] void InvalidCharacter(const std::string& text, char c, std::size_t position)
{
    throw CLogicExceptionImpl(LoadResourceString(IDS_MAC_INVALID_CHARACTER), text.c_str(), static_cast<int>(c),
                              static_cast<int>(position));
}

// Closes the socket on every way out.
struct Socket {
    int descriptor = -1;
    ~Socket()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
};

}  // namespace

MacAddress ParseMacAddress(const std::string& text)
{
    MacAddress address{};
    const char* chars = text.c_str();
    std::size_t i = 0;
    std::size_t count = 0;
    while (chars[i] != '\0' && count < address.size()) {
        if (chars[i] == ':') {
            ++i;
            continue;
        }
        const int high = HexDigit(chars[i]);
        if (high < 0)
            InvalidCharacter(text, chars[i], i + 1);
        const int low = HexDigit(chars[i + 1]);
        if (low < 0)
            InvalidCharacter(text, chars[i + 1], i + 2);
        address[count++] = static_cast<std::uint8_t>(high * 16 + low);
        i += 2;
    }
    if (count != address.size())
        throw CLogicExceptionImpl(LoadResourceString(IDS_MAC_INVALID), text.c_str());
    return address;
}

std::vector<std::uint8_t> MagicPacket(const MacAddress& address)
{
    std::vector<std::uint8_t> packet(6, 0xFF);
    for (int i = 0; i < kRepeats; ++i) packet.insert(packet.end(), address.begin(), address.end());
    return packet;
}

CWakeOnLanImpl::CWakeOnLanImpl(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
    m_destination.sin_family = AF_INET;
    m_destination.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    m_destination.sin_port = htons(kWakePort);
}

void CWakeOnLanImpl::InitSignature()
{
    RegisterParameter(pin_info(kWake)
                          .name(IDS_WAKE_NOW)
                          .description(IDS_WAKE_NOW_DESCRIPTION)
                          .type_catalog_id("kernel")
                          .type_class_id("trigger")
                          .design_time(false));
    m_wake = GetParameterDatatype<ITrigger>(kWake);
    m_address = RegisterStringParameter(pin_info(kAddress).opens(OPENED_HOST).name(IDS_MAC_ADDRESS).description(IDS_MAC_ADDRESS_DESCRIPTION),
                                        kDefaultAddress);
}

void CWakeOnLanImpl::CheckSignature()
{
    m_wake = GetParameterDatatype<ITrigger>(kWake);
    m_address = GetParameterDatatype<IString>(kAddress);
}

void CWakeOnLanImpl::DoneSignature()
{
    m_wake = nullptr;
    m_address = nullptr;
}

void CWakeOnLanImpl::OnChangedParameter(const std::string& id)
{
    if (id == kWake)
        RequestActivation();
}

bool CWakeOnLanImpl::OnExecute()
{
    try {
        if (!m_address)
            throw CLogicExceptionImpl();
        const char* text = m_address->GetValue();
        SendMagicPacket(text ? text : "");
    } catch (const IException& e) {
        NotifyMessage(MESSAGE_LEVEL_ERROR, e.GetDescription());
    }
    return true;
}

void CWakeOnLanImpl::SendMagicPacket(const std::string& text)
{
    const std::vector<std::uint8_t> packet = MagicPacket(ParseMacAddress(text));
    Socket socket;
    socket.descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    const char* failed = nullptr;
    if (socket.descriptor < 0)
        failed = "socket";
    else if (::setsockopt(socket.descriptor, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        failed = "setsockopt";
    else if (::sendto(socket.descriptor, packet.data(), packet.size(), MSG_NOSIGNAL,
                      reinterpret_cast<const sockaddr*>(&m_destination), sizeof m_destination) < 0)
        failed = "sendto";
    if (!failed)
        return;
    // The system's reason for the log; the block's own text for the user.
    NotifyDebug("Socket Error %s - Code : %s\n", failed, sockets::DescribeError(errno).c_str());
    throw CLogicExceptionImpl();
}

}  // namespace Qev
