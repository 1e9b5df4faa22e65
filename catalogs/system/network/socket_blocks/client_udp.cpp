#include "catalogs/system/network/socket_blocks/client_udp.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "catalogs/system/network/socket_blocks/udp_values.h"
#include "catalogs/system/network/sockets/socket_io.h"
#include "catalogs/system/system_messages.h"
#include "sdk/block_files.h"
#include "sdk/shared_parameters.h"

namespace Qev {

namespace {

using namespace system;

constexpr const char* kInput = "input_data";
constexpr const char* kHost = "Host";
constexpr const char* kPort = "UDP Port";

}  // namespace

CClientUDPImpl::CClientUDPImpl(const OBJECT_CREATIONCTX* context) : CUdpBlock(context, kInput, false)
{
    ActivateOn({kInput});
}

CClientUDPImpl::~CClientUDPImpl() { CloseSocket(); }

void CClientUDPImpl::DeclarePin(std::int32_t code, bool)
{
    RegisterKernelInput(pin_info(kInput).name(IDS_UDP_CLIENT_INPUT).description(IDS_UDP_CLIENT_INPUT_DESCRIPTION),
                        udp::PinClassOf(code));
}

void CClientUDPImpl::InitSignature()
{
    m_host = RegisterStringParameter(
        pin_info(kHost).opens(OPENED_HOST).name(IDS_UDP_CLIENT_HOST).description(IDS_UDP_CLIENT_HOST_DESCRIPTION), kDefaultHost);
    pin_info port(kPort);
    port.name(IDS_UDP_CLIENT_PORT).description(IDS_UDP_CLIENT_PORT_DESCRIPTION);
    m_port = RegisterIntParameter(WithPortDomain(port), kDefaultPort);
    RegisterType("Type of input");
}

void CClientUDPImpl::CheckSignature()
{
    m_host = GetParameterDatatype<IString>(kHost);
    m_port = GetParameterDatatype<IInt>(kPort);
    BindType();
}

bool CClientUDPImpl::OnInit()
{
    m_toldLoss = false;
    try {
        m_input = BindPin();
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return false;
}

bool CClientUDPImpl::OnExecute()
{
    try {
        if (!m_input)
            return true;
        switch (Code()) {
        case udp::kString: {
            const char* text = dynamic_cast<IString&>(*m_input).GetValue();
            SendData(udp::EncodeString(text ? text : ""));
            break;
        }
        case udp::kInteger:
            SendData(udp::EncodeInteger(dynamic_cast<IInt&>(*m_input).GetValue()));
            break;
        case udp::kDouble:
            SendData(udp::EncodeDouble(dynamic_cast<IDouble&>(*m_input).GetValue()));
            break;
        case udp::kByte:
            SendData({dynamic_cast<IByte&>(*m_input).GetValue()});
            break;
        default:
            break;
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

bool CClientUDPImpl::SendData(const std::vector<std::uint8_t>& bytes)
{
    try {
        if (m_socket < 0) {
            m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            if (m_socket < 0)
                return false;
        }
        const char* host = m_host ? m_host->GetValue() : nullptr;
        const std::int32_t port = m_port ? m_port->GetValue() : kDefaultPort;
        sockaddr_in address{};
        std::string why;
        if (!sockets::ResolveIPv4(host ? host : "", port, address, &why)) {
            // The value is skipped; the run hears once that none arrives.
            if (!std::exchange(m_toldLoss, true))
                NotifyPeerFailure(*this, "UDP client: the host does not resolve, no value is sent to",
                                  sockets::PeerName(host ? host : "", port), why, MESSAGE_LEVEL_DEBUG);
            return false;
        }
        if (address.sin_port != m_peer.sin_port || address.sin_addr.s_addr != m_peer.sin_addr.s_addr) {
            const bool connected =
                ::connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
            m_peer = connected ? address : sockaddr_in{};
        }
        for (; m_peer.sin_port != 0;) {
            const ssize_t sent = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent >= 0)
                return true;
            if (errno != EINTR)
                break;
        }
        const int error = errno;
        NotifyDebug("Socket Error Send- Code : %s\n", sockets::DescribeError(error).c_str());
        if (!std::exchange(m_toldLoss, true))
            ReportRunFailure(PeerFailureMessage("UDP client: cannot send to", sockets::PeerName(host ? host : "", port),
                                                std::strerror(error))
                                 .c_str());
    } catch (const std::exception&) {
        NotifyDebug("CClientUDPImpl::SendData: Error sending data\n");
    }
    return false;
}

void CClientUDPImpl::CloseSocket()
{
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
        m_peer = {};
    }
}

void CClientUDPImpl::OnDone()
{
    CloseSocket();
    m_input = nullptr;
}

}  // namespace Qev
