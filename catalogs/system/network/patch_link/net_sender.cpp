#include "catalogs/system/network/patch_link/net_sender.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "catalogs/system/system_messages.h"
#include "common/threads/threads.h"
#include "kernel/patch/patch_model_support.h"

namespace Qev {

namespace {

using namespace system;

constexpr const char* kInput = "input_data";

constexpr CNetLinkBlock::ParameterTexts kTexts = {IDS_NET_SENDER_PORT,   IDS_NET_SENDER_PORT_DESCRIPTION,
                                                  IDS_NET_SENDER_FILTER, IDS_NET_SENDER_FILTER_DESCRIPTION,
                                                  IDS_NET_SENDER_WINDOW, IDS_NET_SENDER_WINDOW_DESCRIPTION};

struct InitInfoBlock {
    IDatatypeInitInfo* owner = nullptr;
    SERIALIZATION_BUFFER* block = nullptr;
    ~InitInfoBlock()
    {
        if (owner && block)
            owner->FreeSerializeBuffer(block);
    }
};

}  // namespace

CNetSenderImpl::CNetSenderImpl(const OBJECT_CREATIONCTX* context)
    : CNetLinkBlock(context, "CNetSenderImpl", "ServerSocketWindow", kTexts)
{
    ActivateOn({kInput});
}

CNetSenderImpl::~CNetSenderImpl()
{
    StopAccepting();
    CloseAllClients();
    DestroyServerSocket();
}

void CNetSenderImpl::InitSignature()
{
    RegisterInput(kInput, IDS_NET_SENDER_INPUT, IDS_NET_SENDER_INPUT_DESCRIPTION, "kernel", "generic_datatype", true);
    RegisterLinkParameters();
}

void CNetSenderImpl::CheckSignature()
{
    BindLinkParameters();
    GetInputSignature(kInput);
}

void CNetSenderImpl::OnChangedParameter(const std::string& id)
{
    CNetLinkBlock::OnChangedParameter(id);
    if (id == "Filter") {
        std::lock_guard guard(m_lock);
        m_filter = FilterText();
    }
}

bool CNetSenderImpl::OnInit()
{
    // What a failed Init made is released at once.
    if (Listen())
        return true;
    StopAccepting();
    CloseAllClients();
    DestroyServerSocket();
    if (m_stop >= 0) {
        ::close(m_stop);
        m_stop = -1;
    }
    m_notifier.reset();
    CloseSocketLog();
    m_info.Free();
    return false;
}

bool CNetSenderImpl::Listen()
{
    try {
        if (!Describe())
            return false;
        m_stop = ::eventfd(0, EFD_CLOEXEC);
        if (m_stop < 0)
            return false;
        m_notifier = sockets::SharedSocketNotifier();
        OpenSocketLog();
        return CreateServerSocket();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyDebug("%s\n", e.what());
    }
    return false;
}

bool CNetSenderImpl::Describe()
{
    m_input = GetInputDatatype<IDatatype>(kInput);
    if (!m_input)
        throw CLogicExceptionImpl("Invalid type cast.\n");
    InitInfoBlock initInfo;
    initInfo.owner = m_input->GetInitInfo();
    if (initInfo.owner)
        initInfo.block = initInfo.owner->Serialize();
    const IObjectClass* datatypeClass = m_input->GetClass();
    const std::string catalogID = CatalogIDOf(GetKernelServices(), datatypeClass);
    const std::string classID = datatypeClass ? datatypeClass->GetID() : "";
    const std::string filter = FilterText();
    {
        std::lock_guard guard(m_lock);
        m_filter = filter;
    }
    const std::uint64_t initInfoLength = initInfo.block ? std::uint64_t{initInfo.block->size} + 4 : 0;
    if (initInfoLength > UINT32_MAX ||
        !m_info.Allocate(static_cast<std::uint32_t>(catalogID.size()), static_cast<std::uint32_t>(classID.size()),
                         static_cast<std::uint32_t>(filter.size()), static_cast<std::uint32_t>(initInfoLength)))
        return false;
    m_info.SetCatalogId(catalogID.c_str());
    m_info.SetClassId(classID.c_str());
    m_info.SetFilter(filter.c_str());
    m_info.SetInitInfo(initInfo.block);
    return true;
}

bool CNetSenderImpl::CreateServerSocket()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listener < 0) {
        NotifyDebug("Socket Error - Code : %d (%s)\n", errno, std::strerror(errno));
        Log("Create Server Socket (Error)\r\n");
        return false;
    }
    Log("Create Server Socket (OK)\r\n");
    const int reuse = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(Port()));
    if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        NotifyDebug("Socket Error - Code : %d (%s)\n", errno, std::strerror(errno));
        DestroyServerSocket();
        Log("Bind Server Socket (Error)\r\n");
        return false;
    }
    Log("Bind Server Socket (OK)\r\n");
    if (::listen(m_listener, SOMAXCONN) != 0) {
        NotifyDebug("Socket Error - Code : %d (%s)\n", errno, std::strerror(errno));
        DestroyServerSocket();
        Log("Listen Server Socket (Error)\r\n");
        return false;
    }
    Log("Listen Server Socket (OK)\r\n");
    m_acceptThread = std::thread([this] { AcceptThread(); });
    return true;
}

void CNetSenderImpl::AcceptThread()
{
    tqc::SetThreadName("NetSenderAccept");
    // The connections whose filter is still on its way: each is read as its
    // bytes come, none waits for another.
    std::vector<PendingClient> pending;
    for (;;) {
        std::vector<pollfd> polled{{m_listener, POLLIN, 0}, {m_stop, POLLIN, 0}};
        auto now = std::chrono::steady_clock::now();
        int timeout = -1;
        for (const PendingClient& client : pending) {
            polled.push_back({client.socket, POLLIN, 0});
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(client.deadline - now).count();
            timeout = timeout < 0 ? static_cast<int>(std::max<long long>(left, 0))
                                  : std::min(timeout, static_cast<int>(std::max<long long>(left, 0)));
        }
        if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR)
            break;
        if (polled[1].revents != 0)
            break;
        now = std::chrono::steady_clock::now();
        std::vector<PendingClient> waiting;
        for (std::size_t i = 0; i < pending.size(); ++i) {
            PendingClient& client = pending[i];
            const short events = polled[i + 2].revents;
            if (events == 0) {
                if (now < client.deadline) {
                    waiting.push_back(client);
                } else {
                    NotifyDebug("CNetSenderImpl: a client sent no filter within %d s; it is closed\n", kFilterWait / 1000);
                    DropPending(client);
                }
                continue;
            }
            switch (client.filter->Feed(client.socket)) {
            case patch_link::MessageAssembler::State::kIncomplete:
                waiting.push_back(client);
                break;
            case patch_link::MessageAssembler::State::kComplete: {
                Log("ReceiveData from new Client Socket for filter (OK)\r\n");
                const patch_link::SerializedBlock filter = client.filter->Take();
                Serve(client.socket, client.admitted, *filter);
                break;
            }
            case patch_link::MessageAssembler::State::kRefused:
                NotifyError("CNetSenderImpl::ReceiveData: message of %llu bytes refused (the largest taken is %llu "
                            "bytes)\n",
                            static_cast<unsigned long long>(client.filter->RefusedLength()),
                            static_cast<unsigned long long>(kFilterCap));
                DropPending(client);
                break;
            case patch_link::MessageAssembler::State::kClosed:
            case patch_link::MessageAssembler::State::kFailed:
                if (client.filter->Error() != 0)
                    NotifyDebug("Socket Error - Code : %s\n", sockets::DescribeError(client.filter->Error()).c_str());
                DropPending(client);
                break;
            }
        }
        pending.swap(waiting);
        if (polled[0].revents != 0)
            AcceptClients(pending);
    }
    for (const PendingClient& client : pending)
        DropPending(client);
}

void CNetSenderImpl::AcceptClients(std::vector<PendingClient>& pending)
{
    for (;;) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int client =
            ::accept4(m_listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors, say: the client waits in the backlog.
                NotifyDebug("Socket Error - Code : %d (%s)\n", errno, std::strerror(errno));
                pollfd stop{m_stop, POLLIN, 0};
                ::poll(&stop, 1, 100);
            }
            return;
        }
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        tqc::net::ConnectionAdmission::Decision decision;
        {
            std::lock_guard guard(m_lock);
            decision = m_admission.Admit(text);
        }
        if (!decision.admitted) {
            m_refusals.Write([this](const std::string& line) { NotifyWarning("%s\n", line.c_str()); },
                             std::string("CNetSenderImpl: refused a connection from ") + text + ": " +
                                 decision.refusal);
            ::close(client);
            continue;
        }
        if (decision.displaced) {
            // The connection that waited longest for its filter makes room.
            const auto displaced = std::find_if(pending.begin(), pending.end(), [&](const PendingClient& p) {
                return p.admitted == *decision.displaced;
            });
            if (displaced != pending.end()) {
                ::close(displaced->socket);
                Log("ReceiveData from new Client Socket for filter (Error)\r\n");
                pending.erase(displaced);
            }
        }
        Log("Accept new Client Socket (OK)\r\n");
        pending.push_back({client, decision.id,
                           std::chrono::steady_clock::now() + std::chrono::milliseconds(kFilterWait),
                           std::make_shared<patch_link::MessageAssembler>(kFilterCap)});
    }
}

void CNetSenderImpl::DropPending(const PendingClient& client)
{
    ::close(client.socket);
    Log("ReceiveData from new Client Socket for filter (Error)\r\n");
    std::lock_guard guard(m_lock);
    m_admission.Release(client.admitted);
}

void CNetSenderImpl::Serve(int client, tqc::net::ConnectionAdmission::Id admitted, const SERIALIZATION_BUFFER& filter)
{
    const std::string received(reinterpret_cast<const char*>(SerializationBufferData(&filter)), filter.size);
    // Sends never wait for a client from here on.
    m_notifier->Watch(client, sockets::SOCKET_EVENT_CLOSE,
                      [this](int closed, sockets::SocketEvent, int) { OnClientClosed(closed); });

    const patch_link::SerializedBlock ndif = m_info.ToMessage();
    if (!ndif || !SendData(client, ndif.get())) {
        m_notifier->Forget(client);
        ::close(client);
        Log("SendData to new Client Socket for ndif (Error)\r\n");
        std::lock_guard guard(m_lock);
        m_admission.Release(admitted);
        return;
    }
    Log("SendData to new Client Socket for ndif (OK)\r\n");
    {
        std::lock_guard guard(m_lock);
        const bool accepted = m_filter.empty() || received.empty() || m_filter == received;
        m_clients.push_back({client, static_cast<std::uint8_t>(accepted ? 1 : 0)});
        // A receiver in the list is never displaced.
        m_admission.MarkBusy(admitted);
        m_admitted[client] = admitted;
    }
    Log("New Client Socket added to list(OK)\r\n");
}

bool CNetSenderImpl::OnExecute()
{
    SERIALIZATION_BUFFER* value = m_input ? m_input->Serialize() : nullptr;
    if (!value)
        return true;
    std::vector<ClientEntry> failed;
    {
        std::lock_guard guard(m_lock);
        for (const ClientEntry& entry : m_clients)
            if (entry.accepted == 1 && !SendData(entry.socket, value))
                failed.push_back(entry);
        for (const ClientEntry& entry : failed) {
            m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), entry), m_clients.end());
            ReleaseAdmission(entry.socket);
        }
    }
    m_input->FreeSerializeBuffer(value);
    for (const ClientEntry& entry : failed) {
        Close(entry.socket);
        Log("Client Socket removed from list (OK)\r\n");
    }
    return true;
}

void CNetSenderImpl::OnClientClosed(int client)
{
    bool found = false;
    {
        std::lock_guard guard(m_lock);
        const auto entry = std::find_if(m_clients.begin(), m_clients.end(),
                                        [&](const ClientEntry& e) { return e.socket == client; });
        if (entry != m_clients.end()) {
            m_clients.erase(entry);
            ReleaseAdmission(client);
            found = true;
        }
    }
    if (!found)
        return;
    Close(client);
    Log("Close Client Socket (OK)\r\n");
    Log("Client Socket removed from list (OK)\r\n");
}

void CNetSenderImpl::ReleaseAdmission(int client)
{
    if (auto it = m_admitted.find(client); it != m_admitted.end()) {
        m_admission.Release(it->second);
        m_admitted.erase(it);
    }
}

void CNetSenderImpl::Close(int client)
{
    if (m_notifier)
        m_notifier->Forget(client);
    ::close(client);
}

void CNetSenderImpl::CloseAllClients()
{
    std::vector<ClientEntry> clients;
    {
        std::lock_guard guard(m_lock);
        clients.swap(m_clients);
        for (const ClientEntry& entry : clients)
            ReleaseAdmission(entry.socket);
    }
    for (const ClientEntry& entry : clients) {
        Close(entry.socket);
        Log("Close Client Socket (OK)\r\n");
    }
}

void CNetSenderImpl::StopAccepting()
{
    if (m_stop >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_stop, &one, sizeof one);
    }
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    // What the last second's warnings left untold is told as accepting stops.
    m_refusals.Flush([this](const std::string& line) { NotifyWarning("%s\n", line.c_str()); },
                     [](std::uint64_t count) {
                         return "CNetSenderImpl: refused " + std::to_string(count) +
                                " more connections before it stopped accepting";
                     });
}

void CNetSenderImpl::DestroyServerSocket()
{
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
    }
}

void CNetSenderImpl::OnDone()
{
    StopAccepting();
    const bool listening = m_listener >= 0;
    CloseAllClients();
    Log("Client Socket List Empty (OK)\r\n");
    DestroyServerSocket();
    if (listening)
        Log("Destroy Server Socket (OK)\r\n");
    if (m_stop >= 0) {
        ::close(m_stop);
        m_stop = -1;
    }
    m_notifier.reset();
    CloseSocketLog();
    m_info.Free();
    m_input = nullptr;
}

}  // namespace Qev
