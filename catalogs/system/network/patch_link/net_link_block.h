#pragma once
// What NetSender and NetReceiver share: the parameters "TCP Port" (int, 1024
// to 65535, default 1024), "Filter" (string, default "") and
// "ShowWindowSocket" (bool, default false), the socket window that logs the
// block's connection events, and the reading and writing of whole messages
// with the block's messages on failure.
#include <cstdint>
#include <string>

#include "catalogs/system/network/patch_link/net_messages.h"
#include "catalogs/system/network/sockets/socket_log.h"
#include "sdk/catalog_block.h"

namespace Qev::system {

inline constexpr std::int32_t kNetDefaultPort = 1024;
inline constexpr std::int32_t kNetLowestPort = 1024;
inline constexpr std::int32_t kNetHighestPort = 65535;

class CNetLinkBlock : public CCatalogBlock {
public:
    // The string-table texts of the three parameters.
    struct ParameterTexts {
        int portName;
        int portDescription;
        int filterName;
        int filterDescription;
        int windowName;
        int windowDescription;
    };

    CNetLinkBlock(const OBJECT_CREATIONCTX* context, const char* blockName, const char* windowTitle,
                  const ParameterTexts& texts)
        : CCatalogBlock(context), m_blockName(blockName), m_log(windowTitle), m_texts(texts)
    {
    }

    // The socket window (for the host and for tests).
    const sockets::CSocketLog& SocketLog() const { return m_log; }

protected:
    // Declares the three parameters and binds them (BindLinkParameters binds
    // those of a signature loaded again).
    void RegisterLinkParameters();
    void BindLinkParameters();
    void OnChangedParameter(const std::string& id) override;

    // Opens the socket window (shown as "ShowWindowSocket" says) and closes it.
    void OpenSocketLog();
    void CloseSocketLog() { m_log.Close(); }
    void Log(const std::string& line) { m_log.Append(line); }

    // One message read whole, within the time-out (all its parts: -1 for
    // none): a socket error posts "Socket Error - Code :"
    // with the errno and its text, a refused length or another failure the
    // block's own error text; every failure appends "ReceiveData (Error)".
    // When `orderly` is given, a peer that ended the stream between two
    // messages (or a stop) is no failure: nothing is posted or logged and
    // `orderly` turns true. `failure`, when given, gets what another failure
    // met (a reset, a message cut short).
    patch_link::SerializedBlock ReceiveData(int socket, std::uint64_t cap, int timeoutMilliseconds = -1,
                                            int abortDescriptor = -1, bool* orderly = nullptr,
                                            std::string* failure = nullptr);
    // The n + 4 bytes of the block; failures as above, "SendData (Error)".
    bool SendData(int socket, const SERIALIZATION_BUFFER* block);

    std::int32_t Port() const;
    std::string FilterText() const;
    bool WindowShown() const;

private:
    void PostFailure(const sockets::IoResult& result, const char* direction);

    const char* m_blockName;
    sockets::CSocketLog m_log;
    ParameterTexts m_texts;
    IInt* m_port = nullptr;
    IString* m_filter = nullptr;
    IBool* m_showWindow = nullptr;
};

}  // namespace Qev::system
