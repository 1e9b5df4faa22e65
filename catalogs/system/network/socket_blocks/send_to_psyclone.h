#pragma once
// SendToPsyclone ("send_to_psyclone"): four expressivity values posted to a
// whiteboard of a Psyclone server each time one of the inputs changes, as one
// request line without headers or body:
//
//   POST /postmessage?radiobutton=Qevra&checkbox_WB_<wb>=<wb>&messagetype=
//   Greta.Data.expressivity&messagecontent=<expressivity><sequence>N
//   </sequence><type>T</type><SPC.value>..</SPC.value><TMP.value>..
//   </TMP.value><FLD.value>..</FLD.value><PWR.value>..</PWR.value>
//   </expressivity>&post=post HTTP/1.1\n\n
//
// (on one line, nothing URL-encoded; the values as %g writes them, in every
// locale). The sequence number starts at 0 with each Init and advances with
// every message, sent or not. The connection is the TCP client's, with the
// texts "SendToPsyclone - ..."; nothing is read from it.
//
// Inputs:     sendpsyclone_SPC, sendpsyclone_TMP, sendpsyclone_FLD,
//             sendpsyclone_PWR (double; each new value sends a message)
// Parameters: sendpsyclone_whiteboard (string, "Greta.Whiteboard"),
//             sendpsyclone_host (string, "127.0.0.1"), sendpsyclone_port (int,
//             10000), sendpsyclone_type (int combo, 0 "periodic", 1
//             "non-periodic" by default; run time), sendpsyclone_connect
//             (bool, default false: connect at the first message)
#include <cstdint>
#include <string>

#include "catalogs/system/network/socket_blocks/tcp_client_link.h"

namespace Qev {

// The four values of one message.
struct Expressivity {
    double spc = 0;
    double tmp = 0;
    double fld = 0;
    double pwr = 0;
};

// The message text for the whiteboard, sequence number, type and values.
std::string PsycloneMessage(const std::string& whiteboard, std::int32_t sequence, std::int32_t type,
                            const Expressivity& values);

class CSendToPsycloneImpl final : public system::CTcpClientLink {
public:
    static constexpr const char* kDefaultWhiteboard = "Greta.Whiteboard";
    static constexpr const char* kDefaultHost = "127.0.0.1";
    static constexpr std::int32_t kDefaultPort = 10000;
    static constexpr std::int32_t kPeriodic = 0;
    static constexpr std::int32_t kNonPeriodic = 1;

    explicit CSendToPsycloneImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

    std::string Host() const override;
    std::int32_t Port() const override;

private:
    void Bind();

    IString* m_whiteboard = nullptr;
    IString* m_host = nullptr;
    IInt* m_port = nullptr;
    IInt* m_type = nullptr;
    IBool* m_connect = nullptr;
    IDouble* m_spc = nullptr;
    IDouble* m_tmp = nullptr;
    IDouble* m_fld = nullptr;
    IDouble* m_pwr = nullptr;
    std::int32_t m_sequence = 0;
};

}  // namespace Qev
