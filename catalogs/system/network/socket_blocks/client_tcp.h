#pragma once
// TCPClient ("client_tcp"): the text of each new input string to a TCP
// server, as its bytes alone (no terminator, length or separator), so that
// values sent one after the other arrive as one run of bytes. The connection
// is opened in Init when "Connect" is true, else at the first value; a value
// whose connection or send fails is lost, and the next value tries again. A
// connection attempt blocks the engine's thread for at most 5000 ms. An empty
// string opens the connection and sends nothing.
//
// Input:      input_data (string; every new value runs Execute)
// Parameters: Host (string, default "127.0.0.1"), TCP Port (int, default 80),
//             Connect (bool, default false: connect at the first value)
#include "catalogs/system/network/socket_blocks/tcp_client_link.h"

namespace Qev {

class CClientTCPImpl final : public system::CTcpClientLink {
public:
    static constexpr const char* kDefaultHost = "127.0.0.1";
    static constexpr std::int32_t kDefaultPort = 80;

    explicit CClientTCPImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

    std::string Host() const override;
    std::int32_t Port() const override;

private:
    IString* m_host = nullptr;
    IInt* m_port = nullptr;
    IBool* m_connect = nullptr;
    IString* m_input = nullptr;
};

}  // namespace Qev
