#pragma once
// NetSender ("net_sender"): every new value of its input to the NetReceivers
// of other patches, over TCP. Init describes the input's datatype (catalog,
// class, init info) and listens on "TCP Port" on every interface of the
// machine: any host that reaches the port may receive the values. Each
// receiver that connects sends its filter; the sender answers with the
// datatype announcement and from then on sends it every value, in the
// datatype's serialized form, when either filter is empty or both are equal
// (letter case counts). New receivers are taken in at once, whatever the
// ones before them do: each has 5 s to send its filter (at most 64 KiB), or
// is closed. At most 64 receivers are connected at once, 16 from one address;
// at a cap the connection that has waited longest without its filter makes
// room, and only when all are receivers is the new one refused (a Warning
// line, at most once a second, and a count of those not told yet when
// accepting stops). A receiver that closes its end, or cannot
// take a whole value at once, is dropped.
//
// Input:      input_data (generic, required; every new value runs Execute)
// Parameters: TCP Port (int, 1024 to 65535, default 1024), Filter (string,
//             default ""), ShowWindowSocket (bool, default false)
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/system/network/patch_link/net_datatype_info.h"
#include "catalogs/system/network/patch_link/net_link_block.h"
#include "catalogs/system/network/sockets/socket_notifier.h"
#include "common/net/connection_admission.h"
#include "common/net/throttled_log.h"

namespace Qev {

class CNetSenderImpl final : public system::CNetLinkBlock {
public:
    // How long a new client has to send its filter (milliseconds), and the
    // longest filter taken.
    static constexpr int kFilterWait = 5000;
    static constexpr std::uint64_t kFilterCap = 64u << 10;
    // The receivers connected at once, in all and from one address.
    static constexpr std::size_t kMaxClients = 64;
    static constexpr std::size_t kMaxClientsPerAddress = 16;

    struct ClientEntry {
        int socket = -1;
        std::uint8_t accepted = 0;
        friend bool operator==(const ClientEntry&, const ClientEntry&) = default;
    };

    explicit CNetSenderImpl(const OBJECT_CREATIONCTX* context);
    ~CNetSenderImpl() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    bool Listen();
    bool Describe();
    bool CreateServerSocket();
    void StopAccepting();
    void DestroyServerSocket();
    // A connection whose filter has not come whole yet (accept thread only).
    struct PendingClient {
        int socket = -1;
        tqc::net::ConnectionAdmission::Id admitted = 0;
        std::chrono::steady_clock::time_point deadline;
        std::shared_ptr<system::patch_link::MessageAssembler> filter;
    };

    void AcceptThread();
    void AcceptClients(std::vector<PendingClient>& pending);
    // A pending client done with (closed), its room freed.
    void DropPending(const PendingClient& client);
    void Serve(int client, tqc::net::ConnectionAdmission::Id admitted, const SERIALIZATION_BUFFER& filter);
    void OnClientClosed(int client);
    // Under the lock: the room of a receiver that leaves the list.
    void ReleaseAdmission(int client);
    void Close(int client);
    void CloseAllClients();

    IDatatype* m_input = nullptr;
    CNetDatatypeInfo m_info;
    int m_listener = -1;
    int m_stop = -1;  // an eventfd: Done ends the accept thread and its waits
    std::thread m_acceptThread;
    std::shared_ptr<system::sockets::CSocketNotifier> m_notifier;
    std::mutex m_lock;  // guards the four below
    std::vector<ClientEntry> m_clients;
    std::string m_filter;  // the "Filter" text now, for the accept thread
    tqc::net::ConnectionAdmission m_admission{{kMaxClients, kMaxClientsPerAddress, true}};
    std::map<int, tqc::net::ConnectionAdmission::Id> m_admitted;  // receivers in the list, by socket
    tqc::net::ThrottledLog m_refusals;
};

}  // namespace Qev
