#include "catalogs/system/network/patch_link/net_sender.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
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
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
    for (;;) {
        pollfd polled[2] = {{m_listener, POLLIN, 0}, {m_stop, POLLIN, 0}};
        if (::poll(polled, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (polled[1].revents != 0)
            return;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN)
                continue;
            // Out of descriptors, say: the client waits in the backlog.
            NotifyDebug("Socket Error - Code : %d (%s)\n", errno, std::strerror(errno));
            ::poll(polled + 1, 1, 100);
            continue;
        }
        Serve(client);
    }
}

void CNetSenderImpl::Serve(int client)
{
    Log("Accept new Client Socket (OK)\r\n");
    const patch_link::SerializedBlock filter = ReceiveData(client, patch_link::kMessageSizeCap, kFilterWait, m_stop);
    if (!filter) {
        ::close(client);
        Log("ReceiveData from new Client Socket for filter (Error)\r\n");
        return;
    }
    Log("ReceiveData from new Client Socket for filter (OK)\r\n");
    const std::string received(reinterpret_cast<const char*>(SerializationBufferData(filter.get())), filter->size);

    // Sends never wait for a client from here on.
    sockets::SetNonBlocking(client, true);
    m_notifier->Watch(client, sockets::SOCKET_EVENT_CLOSE,
                      [this](int closed, sockets::SocketEvent, int) { OnClientClosed(closed); });

    const patch_link::SerializedBlock ndif = m_info.ToMessage();
    if (!ndif || !SendData(client, ndif.get())) {
        m_notifier->Forget(client);
        ::close(client);
        Log("SendData to new Client Socket for ndif (Error)\r\n");
        return;
    }
    Log("SendData to new Client Socket for ndif (OK)\r\n");
    {
        std::lock_guard guard(m_lock);
        const bool accepted = m_filter.empty() || received.empty() || m_filter == received;
        m_clients.push_back({client, static_cast<std::uint8_t>(accepted ? 1 : 0)});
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
        for (const ClientEntry& entry : failed)
            m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), entry), m_clients.end());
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
            found = true;
        }
    }
    if (!found)
        return;
    Close(client);
    Log("Close Client Socket (OK)\r\n");
    Log("Client Socket removed from list (OK)\r\n");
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
