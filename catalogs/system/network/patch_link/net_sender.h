#pragma once
// NetSender ("net_sender"): every new value of its input to the NetReceivers
// of other patches, over TCP. Init describes the input's datatype (catalog,
// class, init info) and listens on "TCP Port" on every interface of the
// machine: any host that reaches the port may receive the values. Each
// receiver that connects sends its filter; the sender answers with the
// datatype announcement and from then on sends it every value, in the
// datatype's serialized form, when either filter is empty or both are equal
// (letter case counts). A receiver that sends no filter within 5 s is closed,
// so that the next one can connect. A receiver that closes its end, or cannot
// take a whole value at once, is dropped.
//
// Input:      input_data (generic, required; every new value runs Execute)
// Parameters: TCP Port (int, 1024 to 65535, default 1024), Filter (string,
//             default ""), ShowWindowSocket (bool, default false)
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/system/network/patch_link/net_datatype_info.h"
#include "catalogs/system/network/patch_link/net_link_block.h"
#include "catalogs/system/network/sockets/socket_notifier.h"

namespace Qev {

class CNetSenderImpl final : public system::CNetLinkBlock {
public:
    // How long a new client has to send its filter (milliseconds).
    static constexpr int kFilterWait = 5000;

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
    void AcceptThread();
    void Serve(int client);
    void OnClientClosed(int client);
    void Close(int client);
    void CloseAllClients();

    IDatatype* m_input = nullptr;
    CNetDatatypeInfo m_info;
    int m_listener = -1;
    int m_stop = -1;  // an eventfd: Done ends the accept thread and its waits
    std::thread m_acceptThread;
    std::shared_ptr<system::sockets::CSocketNotifier> m_notifier;
    std::mutex m_lock;  // guards the two below
    std::vector<ClientEntry> m_clients;
    std::string m_filter;  // the "Filter" text now, for the accept thread
};

}  // namespace Qev
