#pragma once
// NetReceiver ("net_receiver"): the values that a NetSender of another patch
// sends, over TCP. Init connects to the sender, sends the "Filter" text,
// reads the sender's datatype announcement and retypes the output to that
// class (with the init info announced, when there is one); then every value
// that arrives is read on the socket notifier's thread and kept, and the
// block asks for an activation whose Execute puts the latest value on the
// output. Values that arrive before Execute runs replace each other. A
// message longer than the cap (16 MiB, or the serialized size of the retyped
// output when that is larger) is refused and the connection closed. The
// connection and the sender's announcement have kHandshakeTimeout in all
// (more than a sender takes to close a silent client before it serves the
// next one), after which Init fails with kHandshakeTimedOut; a stop of the
// engine ends them at once.
//
// Output:     output_data (generic, retyped by Init)
// Parameters: Host (string, default "0.0.0.0"), TCP Port (int, 1024 to
//             65535, default 1024), Filter (string, default ""),
//             ShowWindowSocket (bool, default false)
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

#include "catalogs/system/network/patch_link/net_datatype_info.h"
#include "catalogs/system/network/patch_link/net_link_block.h"
#include "catalogs/system/network/sockets/socket_notifier.h"

namespace Qev {

class CNetReceiverImpl final : public system::CNetLinkBlock {
public:
    static constexpr std::chrono::milliseconds kHandshakeTimeout{10000};
    static constexpr const char* kHandshakeTimedOut =
        "CNetReceiverImpl::Init: no connection and announcement from the sender within %lld ms\n";
    // How often the handshake looks at the engine's stop request.
    static constexpr std::chrono::milliseconds kStopPoll{20};

    explicit CNetReceiverImpl(const OBJECT_CREATIONCTX* context);
    ~CNetReceiverImpl() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    using Deadline = std::chrono::steady_clock::time_point;
    bool Connect();
    bool ConnectSocket(Deadline deadline);
    void CloseSocket();
    bool Handshake(Deadline deadline);
    // The milliseconds left until the deadline (0 once it has passed).
    static int Left(Deadline deadline);
    void RetypeOutput();
    void OnSocketEvent(int socket);

    IString* m_host = nullptr;
    int m_socket = -1;
    int m_abort = -1;  // an eventfd: Done stops a read that waits for the rest of a value
    std::atomic<bool> m_closing{false};  // the block closes the connection itself
    std::uint64_t m_cap = system::patch_link::kMessageSizeCap;
    CNetDatatypeInfo m_info;
    std::shared_ptr<system::sockets::CSocketNotifier> m_notifier;
    std::recursive_mutex m_lock;  // guards the two below
    bool m_dataReady = false;
    system::patch_link::SerializedBlock m_pending;
};

}  // namespace Qev
