#pragma once
// What TCPClient and SendToPsyclone share: one TCP connection to a server,
// opened in Init (when the block's connect parameter says so) or at the first
// send, kept for the run, and opened again at the next send once the server
// has closed it. The connection is made without blocking and waited for at
// most 5000 ms; the socket notifier tells the block when it is made and when
// the server closes it. Progress texts ("<prefix> - Socket Connected\n", ...)
// are Message-level; the socket errors ("Socket Error Connect- Code : 111
// (Connection refused)\n", ...) are Debug-level, with the errno and its text.
// A server that cannot be reached (its host does not resolve, it refuses or
// does not answer) is an error of the run, told once with the host, the port
// and why.
// Nothing is ever read from the connection.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "catalogs/system/network/sockets/socket_notifier.h"
#include "sdk/catalog_block.h"

namespace Qev::system {

class CTcpClientLink : public CCatalogBlock {
public:
    // How long a connection may take (milliseconds).
    static constexpr int kConnectTimeout = 5000;

    // The block's texts: the prefix of its progress texts ("ClientTCP") and
    // the name in its send failure text ("CClientTCPImpl").
    CTcpClientLink(const OBJECT_CREATIONCTX* context, const char* prefix, const char* className)
        : CCatalogBlock(context), m_prefix(prefix), m_className(className)
    {
    }
    ~CTcpClientLink() override;

protected:
    // The server's host and port as the block's parameters give them now.
    virtual std::string Host() const = 0;
    virtual std::int32_t Port() const = 0;

    // Init's part: the notifier, and the connection when `connect` is true
    // (false when it cannot be made).
    bool OpenLink(bool connect);
    // Done's part: "<prefix> - Socket Closed\n" and the socket closed.
    void CloseLink();

    // Sends all the bytes, connecting first when no connection is open;
    // false when the connection or a send failed (the rest is lost).
    bool SendData(const char* data, std::size_t size);

    bool ConnectSocket();
    // Closes the socket (when it is `which`, or any with -1), with
    // "<prefix> - Socket Closed\n".
    void CloseSocket(int which = -1);

private:
    void OnSocketEvent(int socket, sockets::SocketEvent event, int error);
    // The run told once that the server cannot be reached (with why), the
    // Debug texts the block posts kept as they are.
    void TellUnreached(const std::string& why);
    void Watch(int socket, unsigned events);

    const char* m_prefix;
    const char* m_className;
    std::shared_ptr<sockets::CSocketNotifier> m_notifier;
    // Guards the socket against the close that the notifier's thread makes,
    // and the connection's outcome.
    std::mutex m_lock;
    std::condition_variable m_connected;
    int m_socket = -1;
    bool m_connectDone = false;
    int m_connectError = 0;
    int m_closing = 0;  // closes under way
    bool m_toldUnreached = false;
};

}  // namespace Qev::system
