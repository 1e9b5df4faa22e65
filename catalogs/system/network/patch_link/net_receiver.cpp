#include "catalogs/system/network/patch_link/net_receiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "catalogs/system/system_messages.h"
#include "kernel/patch/patch_model_support.h"

namespace Qev {

namespace {

using namespace system;

constexpr const char* kOutput = "output_data";
constexpr const char* kHost = "Host";
constexpr const char* kDefaultHost = "0.0.0.0";

constexpr CNetLinkBlock::ParameterTexts kTexts = {IDS_NET_RECEIVER_PORT,   IDS_NET_RECEIVER_PORT_DESCRIPTION,
                                                  IDS_NET_RECEIVER_FILTER, IDS_NET_RECEIVER_FILTER_DESCRIPTION,
                                                  IDS_NET_RECEIVER_WINDOW, IDS_NET_RECEIVER_WINDOW_DESCRIPTION};

}  // namespace

CNetReceiverImpl::CNetReceiverImpl(const OBJECT_CREATIONCTX* context)
    : CNetLinkBlock(context, "CNetReceiverImpl", "ClientSocketWindow", kTexts)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

CNetReceiverImpl::~CNetReceiverImpl() { CloseSocket(); }

void CNetReceiverImpl::InitSignature()
{
    RegisterOutput(kOutput, IDS_NET_RECEIVER_OUTPUT, IDS_NET_RECEIVER_OUTPUT_DESCRIPTION, "kernel", "generic_datatype");
    RegisterParameter(kHost, IDS_NET_RECEIVER_HOST, IDS_NET_RECEIVER_HOST_DESCRIPTION, "kernel", "string");
    DeclareOpenedName(kHost, OPENED_HOST);
    m_host = GetParameterDatatype<IString>(kHost);
    m_host->SetValue(kDefaultHost);
    RegisterLinkParameters();
}

void CNetReceiverImpl::CheckSignature()
{
    m_host = GetParameterDatatype<IString>(kHost);
    BindLinkParameters();
    GetOutputSignature(kOutput);
}

bool CNetReceiverImpl::OnInit()
{
    // What a failed Init made is released at once.
    if (Connect())
        return true;
    CloseSocket();
    m_notifier.reset();
    CloseSocketLog();
    m_info.Free();
    return false;
}

int CNetReceiverImpl::Left(Deadline deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

bool CNetReceiverImpl::Connect()
{
    m_closing = false;
    try {
        m_abort = ::eventfd(0, EFD_CLOEXEC);
        if (m_abort < 0) {
            NotifyError("No event descriptor could be made: %s\n", std::strerror(errno));
            return false;
        }
        m_notifier = sockets::SharedSocketNotifier();
        OpenSocketLog();
    } catch (const std::exception& e) {
        NotifyDebug("%s\n", e.what());
        return false;
    }
    // One deadline for the connection and the sender's answer; a stop of the
    // engine meanwhile stops their waits through the abort descriptor.
    const Deadline deadline = std::chrono::steady_clock::now() + kHandshakeTimeout;
    std::atomic<bool> handshakeOver{false};
    std::thread stopWatch([this, &handshakeOver] {
        while (!handshakeOver.load()) {
            if (IsStopRequested()) {
                const std::uint64_t one = 1;
                [[maybe_unused]] const ssize_t written = ::write(m_abort, &one, sizeof one);
                return;
            }
            std::this_thread::sleep_for(kStopPoll);
        }
    });
    struct EndOfWatch {
        std::atomic<bool>& over;
        std::thread& watch;
        ~EndOfWatch()
        {
            over = true;
            watch.join();
        }
    } endOfWatch{handshakeOver, stopWatch};
    if (!ConnectSocket(deadline))
        return false;
    try {
        if (!Handshake(deadline))
            return false;
        RetypeOutput();
        // Read notifications from here on.
        const int socket = m_socket;
        m_notifier->Watch(socket, sockets::SOCKET_EVENT_READ,
                          [this](int ready, sockets::SocketEvent, int) { OnSocketEvent(ready); });
        Log("WSAAsyncSelect (OK)\r\n");
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    } catch (const std::exception& e) {
        NotifyDebug("%s\n", e.what());
        Log("WSAAsyncSelect (Error)\r\n");
        return false;
    }
    return true;
}

bool CNetReceiverImpl::ConnectSocket(Deadline deadline)
{
    const char* host = m_host ? m_host->GetValue() : nullptr;
    sockaddr_in address{};
    const char* name = host && *host ? host : kDefaultHost;
    if (!sockets::ResolveIPv4(name, Port(), address)) {
        NotifyError("The host \"%s\" is no IPv4 address and could not be resolved to one.\n", name);
        return false;
    }

    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_socket < 0) {
        NotifyDebug("Socket Error - Code : %d (%s)\n", errno, std::strerror(errno));
        Log("Create Client Socket (Error)\r\n");
        return false;
    }
    Log("Create Client Socket (OK)\r\n");
    // Connected without blocking, within the deadline (or until a stop).
    int error = 0;
    if (::connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd polled[2] = {{m_socket, POLLOUT, 0}, {m_abort, POLLIN, 0}};
            int ready = 0;
            do
                ready = ::poll(polled, 2, Left(deadline));
            while (ready < 0 && errno == EINTR);
            socklen_t length = sizeof error;
            if (ready == 0)
                error = ETIMEDOUT;
            else if (ready < 0)
                error = errno;
            else if (polled[1].revents != 0)
                error = ECANCELED;
            else if (::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
        }
    }
    if (error == 0) {
        const int flags = ::fcntl(m_socket, F_GETFL);
        if (flags < 0 || ::fcntl(m_socket, F_SETFL, flags & ~O_NONBLOCK) != 0)
            error = errno;
    }
    if (error != 0) {
        if (error == ETIMEDOUT)
            NotifyError(kHandshakeTimedOut, static_cast<long long>(kHandshakeTimeout.count()));
        else
            NotifyDebug("Socket Error - Code : %d (%s)\n", error, std::strerror(error));
        CloseSocket();
        Log("Connect Client Socket (Error)\r\n");
        return false;
    }
    Log("Connect Client Socket (OK)\r\n");
    return true;
}

bool CNetReceiverImpl::Handshake(Deadline deadline)
{
    Log("SendData to Server Socket for filter (OK)\r\n");
    const patch_link::SerializedBlock filter = patch_link::TextBlock(FilterText());
    if (!filter || !SendData(m_socket, filter.get()))
        return false;
    const patch_link::SerializedBlock ndif =
        ReceiveData(m_socket, patch_link::kMessageSizeCap, std::max(1, Left(deadline)), m_abort);
    if (!ndif) {
        if (Left(deadline) == 0)
            NotifyError(kHandshakeTimedOut, static_cast<long long>(kHandshakeTimeout.count()));
        return false;
    }
    Log("ReceiveData from Server Socket for ndif (OK)\r\n");
    std::string reason;
    if (!m_info.FromMessage(ndif.get(), &reason)) {
        NotifyError("CNetReceiverImpl::Init: datatype announcement refused: %s\n", reason.c_str());
        Log("ReceiveData from Server Socket for ndif (Error)\r\n");
        return false;
    }
    return true;
}

void CNetReceiverImpl::RetypeOutput()
{
    const std::string catalogID = m_info.CatalogId();
    const std::string classID = m_info.ClassId();
    IDatatype* output = nullptr;
    try {
        Signature().SetOutputDatatype(kOutput, catalogID.c_str(), classID.c_str());
        output = GetOutputDatatype<IDatatype>(kOutput);
    } catch (const IException&) {
        output = nullptr;
    }
    const IObjectClass* made = output ? output->GetClass() : nullptr;
    if (!made || classID != made->GetID() || catalogID != CatalogIDOf(GetKernelServices(), made))
        throw CLogicExceptionImpl("CNetReceiverImpl::Init: the datatype (%s, %s) that the sender announces is not "
                                  "known here\n",
                                  catalogID.c_str(), classID.c_str());
    if (const patch_link::SerializedBlock initInfo = m_info.GetInitInfo()) {
        const counted<IDatatypeInitInfo> fresh = NewInitInfo<IDatatypeInitInfo>(catalogID.c_str(), classID.c_str());
        if (!fresh->Unserialize(initInfo.get()))
            throw CLogicExceptionImpl("CNetReceiverImpl::Init: the init info the sender announces cannot be read\n");
        output = GetOutputDatatype<IDatatype>(kOutput);
        output->Done();
        output->Init(fresh.get());
    }
    // A value as large as the announced datatype serializes to is taken
    // even when that is above the default cap.
    m_cap = patch_link::kMessageSizeCap;
    if (SERIALIZATION_BUFFER* sample = output->Serialize()) {
        m_cap = std::max<std::uint64_t>(m_cap, std::uint64_t{sample->size});
        output->FreeSerializeBuffer(sample);
    }
}

void CNetReceiverImpl::OnSocketEvent(int socket)
{
    bool orderly = false;
    std::string failure;
    patch_link::SerializedBlock block = ReceiveData(socket, m_cap, -1, m_abort, &orderly, &failure);
    if (!block) {
        // The stream cannot go on: the connection is closed, and the value
        // still pending stays for Execute. A sender that ended its stream
        // between two values (its run ended in order, its process ended) is
        // the end of what it sends, told as a notice; a stream that broke
        // (a reset, a value cut short) is an error of the run. Neither is
        // told when the run stops (a sender of the same patch stopped
        // first).
        m_notifier->Forget(socket);
        ::shutdown(socket, SHUT_RDWR);
        const char* host = m_host && m_host->GetValue() ? m_host->GetValue() : "";
        if (m_closing.load() || IsStopRequested()) {
            Log("Close Client Socket (OK)\r\n");
        } else if (orderly) {
            NotifyInfo("CNetReceiverImpl: the sender at %s, port %d, ended its stream: no more values arrive\n", host,
                       static_cast<int>(Port()));
            Log("Close Client Socket (the sender ended its stream)\r\n");
        } else {
            NotifyError("CNetReceiverImpl: the stream from the sender at %s, port %d, broke (%s): no more values "
                        "arrive\n",
                        host, static_cast<int>(Port()), failure.c_str());
            Log("Close Client Socket (the stream broke)\r\n");
        }
        return;
    }
    {
        std::lock_guard guard(m_lock);
        m_pending = std::move(block);
        m_dataReady = true;
    }
    NotifyDebug("ReceiveData\n");
    RequestActivation();
}

bool CNetReceiverImpl::OnExecute()
{
    std::lock_guard guard(m_lock);
    if (!m_dataReady)
        return true;
    m_dataReady = false;
    const patch_link::SerializedBlock pending = std::move(m_pending);
    if (!pending)
        return true;
    try {
        IDatatype* output = GetOutputDatatype<IDatatype>(kOutput);
        if (!output->Unserialize(pending.get()))
            NotifyDebug("CNetReceiverImpl::Execute: the value received cannot be read\n");
        output->SetCreationTime(GetClock()->GetTime());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CNetReceiverImpl::CloseSocket()
{
    m_closing = true;
    if (m_abort >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_abort, &one, sizeof one);
    }
    if (m_socket >= 0) {
        if (m_notifier)
            m_notifier->Forget(m_socket);
        ::close(m_socket);
        m_socket = -1;
    }
    if (m_abort >= 0) {
        ::close(m_abort);
        m_abort = -1;
    }
}

void CNetReceiverImpl::OnDone()
{
    const bool connected = m_socket >= 0;
    CloseSocket();
    if (connected)
        Log("Destroy Client Socket (OK)\r\n");
    m_notifier.reset();
    CloseSocketLog();
    m_info.Free();
    std::lock_guard guard(m_lock);
    m_pending.reset();
    m_dataReady = false;
}

}  // namespace Qev
