#pragma once
// UdpClient ("client_upd"): each new input value as one UDP datagram to
// "Host" and "UDP Port" (both read, and the host resolved, at every value). By
// "Type": a String as its characters and a NUL, an Integer as 4 bytes and a
// Double as 8 bytes (little-endian), a Byte as itself. A value whose host
// does not resolve is skipped; a send error is posted (Debug) and the block
// goes on. The socket is connected to the host's address, so that a port
// where no one receives (the receiver gone) refuses the next value, told once
// as an error of the run with the host, the port and why.
//
// Input:      input_data (string, int, double or byte, as "Type" says; every
//             new value runs Execute)
// Parameters: Host (string, default "127.0.0.1"), UDP Port (int, default 80),
//             Type (int combo "String" (default), "Integer", "Double",
//             "Byte"; design time only: a change retypes the input)
#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/system/network/socket_blocks/udp_block.h"

namespace Qev {

class CClientUDPImpl final : public system::CUdpBlock {
public:
    static constexpr const char* kDefaultHost = "127.0.0.1";
    static constexpr std::int32_t kDefaultPort = 80;

    explicit CClientUDPImpl(const OBJECT_CREATIONCTX* context);
    ~CClientUDPImpl() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DeclarePin(std::int32_t code, bool retyped) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    bool SendData(const std::vector<std::uint8_t>& bytes);
    void CloseSocket();

    IString* m_host = nullptr;
    IInt* m_port = nullptr;
    IDatatype* m_input = nullptr;
    int m_socket = -1;
    sockaddr_in m_peer{};  // the address the socket is connected to (port 0: none)
    bool m_toldLoss = false;  // the run told that values do not reach the host
};

}  // namespace Qev
