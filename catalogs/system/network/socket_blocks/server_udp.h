#pragma once
// UdpServer ("server_udp"): the values of the UDP datagrams that arrive on
// "UDP Port" (any local address), of the kind "Type" names (see
// udp_values.h). The datagrams are read on the socket notifier's thread,
// which queues their values and asks for an activation; each Execute takes
// every queued value of the kind in order, so the output ends with the
// newest. A datagram of more than 1024 bytes is dropped whole, an empty one
// changes nothing. A text without NUL longer than 64 KiB is output as it is
// (a Warning tells), and so is a trailing partial Integer or Double value
// dropped (a Warning too). At most kMaxQueuedValues values (and 1 MiB of
// text) wait for Execute: past that the oldest are dropped, and a Warning
// counts them, at most once a second and once more when the block stops.
//
// Output:     output_data (string, int, double or byte, as "Type" says)
// Parameters: UDP Port (int, default 80), Type (int combo "String"
//             (default), "Integer", "Double", "Byte"; design time only: a
//             change retypes the output)
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "catalogs/system/network/socket_blocks/udp_values.h"
#include "catalogs/system/network/sockets/socket_notifier.h"
#include "catalogs/system/network/socket_blocks/udp_block.h"

namespace Qev {

class CServerUDPImpl final : public system::CUdpBlock {
public:
    static constexpr std::int32_t kDefaultPort = 80;
    // What waits for Execute at most.
    static constexpr std::size_t kMaxQueuedValues = 4096;
    static constexpr std::size_t kMaxQueuedTextBytes = 1u << 20;

    explicit CServerUDPImpl(const OBJECT_CREATIONCTX* context);
    ~CServerUDPImpl() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DeclarePin(std::int32_t code, bool retyped) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    bool BindSocket();
    void CloseSocket();
    void OnReadable(int socket);
    void ProcessDatagram(const std::uint8_t* data, std::size_t size);
    void EmptyQueues();
    template <class T, class Output>
    void Drain(std::deque<T>& queue, Output* output);
    // Under the lock: the oldest values dropped past the bounds.
    void Bound();
    // The values dropped since the last Warning, told (at most once a second
    // unless `now`).
    void TellDropped(bool now);

    IInt* m_port = nullptr;
    IDatatype* m_output = nullptr;
    int m_socket = -1;
    std::shared_ptr<system::sockets::CSocketNotifier> m_notifier;
    // On the notifier's thread only, between Init and Done.
    system::udp::CDatagramReader m_reader;
    std::mutex m_lock;  // guards the queues and the counts below
    std::size_t m_textBytes = 0;  // of m_strings
    std::uint64_t m_dropped = 0;  // since the last Warning
    std::chrono::steady_clock::time_point m_toldDropped;
    std::deque<std::string> m_strings;
    std::deque<std::int32_t> m_integers;
    std::deque<double> m_doubles;
    std::deque<std::uint8_t> m_bytes;
};

}  // namespace Qev
