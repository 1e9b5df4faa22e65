#include "catalogs/system/network/socket_blocks/server_udp.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <type_traits>
#include <utility>

#include "catalogs/system/network/sockets/socket_io.h"
#include "catalogs/system/system_messages.h"
#include "sdk/shared_parameters.h"

namespace Qev {

namespace {

using namespace system;

constexpr const char* kOutput = "output_data";
constexpr const char* kPort = "UDP Port";

void SetOutput(IString* output, const std::string& value) { output->SetValue(value.c_str()); }
template <class Output, class T>
void SetOutput(Output* output, T value)
{
    output->SetValue(value);
}

}  // namespace

CServerUDPImpl::CServerUDPImpl(const OBJECT_CREATIONCTX* context) : CUdpBlock(context, kOutput, true)
{
    ActivateOn({}, true);
}

CServerUDPImpl::~CServerUDPImpl() { CloseSocket(); }

void CServerUDPImpl::DeclarePin(std::int32_t code, bool retyped)
{
    pin_info output(kOutput);
    if (retyped)
        output.name(IDS_UDP_SERVER_RETYPED_OUTPUT).description(IDS_UDP_SERVER_RETYPED_OUTPUT_DESCRIPTION);
    else
        output.name(IDS_UDP_SERVER_OUTPUT).description(IDS_UDP_SERVER_OUTPUT_DESCRIPTION);
    RegisterKernelOutput(output, udp::PinClassOf(code));
}

void CServerUDPImpl::InitSignature()
{
    pin_info port(kPort);
    port.name(IDS_UDP_SERVER_PORT).description(IDS_UDP_SERVER_PORT_DESCRIPTION);
    m_port = RegisterIntParameter(WithPortDomain(port), kDefaultPort);
    RegisterType("Type of output");
}

void CServerUDPImpl::CheckSignature()
{
    m_port = GetParameterDatatype<IInt>(kPort);
    BindType();
}

bool CServerUDPImpl::OnInit()
{
    try {
        m_output = BindPin();
        EmptyQueues();
        m_reader.Reset();
        m_notifier = sockets::SharedSocketNotifier();
        if (BindSocket())
            return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyDebug("%s\n", e.what());
    }
    CloseSocket();
    m_notifier.reset();
    return false;
}

bool CServerUDPImpl::BindSocket()
{
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_socket < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    const std::int32_t port = m_port ? m_port->GetValue() : kDefaultPort;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        NotifyDebug("Socket Error Bind (UDP port %d)- Code : %s\n", static_cast<int>(port),
                    sockets::DescribeError(errno).c_str());
        CloseSocket();
        return false;
    }
    m_notifier->Watch(m_socket, sockets::SOCKET_EVENT_READ,
                      [this](int socket, sockets::SocketEvent, int) { OnReadable(socket); });
    return true;
}

void CServerUDPImpl::OnReadable(int socket)
{
    // One byte more than the largest datagram taken, and the datagram's own
    // length: a longer one is dropped whole.
    std::uint8_t datagram[udp::kMaxDatagram + 1];
    const ssize_t length = ::recv(socket, datagram, sizeof datagram, MSG_TRUNC | MSG_DONTWAIT);
    if (length <= 0 || static_cast<std::size_t>(length) > udp::kMaxDatagram)
        return;
    ProcessDatagram(datagram, static_cast<std::size_t>(length));
}

void CServerUDPImpl::ProcessDatagram(const std::uint8_t* data, std::size_t size)
{
    udp::Values values = m_reader.Read(Code(), data, size);
    if (values.capped)
        NotifyWarning("CServerUDPImpl: a text of more than %zu bytes without NUL was received; the text so far is "
                      "output as one string\n",
                      udp::kPendingTextCap);
    if (values.partialBytes != 0)
        NotifyWarning("CServerUDPImpl: a datagram ended with %zu bytes of a partial value; they were dropped\n",
                      values.partialBytes);
    if (values.Empty())
        return;
    {
        std::lock_guard guard(m_lock);
        for (std::string& text : values.strings) {
            m_textBytes += text.size();
            m_strings.push_back(std::move(text));
        }
        m_integers.insert(m_integers.end(), values.integers.begin(), values.integers.end());
        m_doubles.insert(m_doubles.end(), values.doubles.begin(), values.doubles.end());
        m_bytes.insert(m_bytes.end(), values.bytes.begin(), values.bytes.end());
        Bound();
    }
    TellDropped(false);
    RequestActivation();
}

void CServerUDPImpl::Bound()
{
    const auto trim = [this](auto& queue) {
        while (queue.size() > kMaxQueuedValues) {
            queue.pop_front();
            ++m_dropped;
        }
    };
    while (!m_strings.empty() && (m_strings.size() > kMaxQueuedValues || m_textBytes > kMaxQueuedTextBytes)) {
        m_textBytes -= m_strings.front().size();
        m_strings.pop_front();
        ++m_dropped;
    }
    trim(m_integers);
    trim(m_doubles);
    trim(m_bytes);
}

void CServerUDPImpl::TellDropped(bool now)
{
    std::uint64_t dropped = 0;
    {
        std::lock_guard guard(m_lock);
        const auto time = std::chrono::steady_clock::now();
        if (m_dropped == 0 || (!now && time - m_toldDropped < std::chrono::seconds(1)))
            return;
        dropped = std::exchange(m_dropped, 0);
        m_toldDropped = time;
    }
    NotifyWarning("CServerUDPImpl: %llu values were dropped, the oldest first: they arrived faster than the patch "
                  "took them (at most %zu wait)\n",
                  static_cast<unsigned long long>(dropped), kMaxQueuedValues);
}

template <class T, class Output>
void CServerUDPImpl::Drain(std::deque<T>& queue, Output* output)
{
    for (;;) {
        T value{};
        {
            std::lock_guard guard(m_lock);
            if (queue.empty())
                return;
            value = std::move(queue.front());
            queue.pop_front();
            if constexpr (std::is_same_v<T, std::string>)
                m_textBytes -= value.size();
        }
        SetOutput(output, value);
        output->SetCreationTime(Now());
    }
}

bool CServerUDPImpl::OnExecute()
{
    try {
        if (!m_output)
            return true;
        switch (Code()) {
        case udp::kString:
            Drain(m_strings, dynamic_cast<IString*>(m_output));
            break;
        case udp::kInteger:
            Drain(m_integers, dynamic_cast<IInt*>(m_output));
            break;
        case udp::kDouble:
            Drain(m_doubles, dynamic_cast<IDouble*>(m_output));
            break;
        case udp::kByte:
            Drain(m_bytes, dynamic_cast<IByte*>(m_output));
            break;
        default:
            break;
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CServerUDPImpl::CloseSocket()
{
    if (m_socket < 0)
        return;
    if (m_notifier)
        m_notifier->Forget(m_socket);
    ::close(m_socket);
    m_socket = -1;
}

void CServerUDPImpl::EmptyQueues()
{
    std::lock_guard guard(m_lock);
    m_textBytes = 0;
    m_dropped = 0;
    m_strings.clear();
    m_integers.clear();
    m_doubles.clear();
    m_bytes.clear();
}

void CServerUDPImpl::OnDone()
{
    CloseSocket();
    TellDropped(true);
    m_notifier.reset();
    m_reader.Reset();
    EmptyQueues();
    m_output = nullptr;
}

}  // namespace Qev
