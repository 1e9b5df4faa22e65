#pragma once
// GetFromHTTPVideoServer ("get-from-video-server"): fetches one frame from a
// video server in frame-protocol mode at every "refresh" while the patch
// runs: a new connection, the request "i" and the input index, the reply read
// to the end of the stream in 128-byte reads and decoded into the output
// image, stamped with the clock's time. Everything happens inside Execute,
// bounded: the whole exchange (connecting, the request, every read) has
// kExchangeTimeout, however the peer spreads its bytes, and the reply may
// hold at most kMaxReply bytes; each failure is its own error message and
// leaves the output as it was ("Connection failed!\n(<system text>)" when no
// address takes the connection). A stop of the engine ends the exchange at
// once, without a message.
//
// Output:     image_output (image)
// Parameters: ip-address (string, default "localhost"), tcp-port (int
//             1..65535, default 777), input_ndx (int from 0, default 0), size
//             (352 x 288), pixel_model (default 0, 8 bits unsigned),
//             color_model (default 2, BGR), has_alpha (bool, default false),
//             refresh (trigger), keep-aspect-ratio (bool, default false);
//             has_alpha and keep-aspect-ratio change nothing in the result
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "qev/IImage.h"
#include "qev/ISize2D.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CGetFromVideoServer final : public CCatalogBlock {
public:
    static constexpr const char* kDefaultAddress = "localhost";
    static constexpr std::int32_t kDefaultPort = 777;
    static constexpr std::int32_t kDefaultWidth = 352;
    static constexpr std::int32_t kDefaultHeight = 288;
    static constexpr std::int32_t kDefaultColorModel = 2;
    static constexpr std::size_t kReadSize = 128;
    static constexpr std::chrono::milliseconds kExchangeTimeout{5000};
    // How often a wait looks at the engine's stop request.
    static constexpr std::chrono::milliseconds kStopPoll{20};
    static constexpr std::size_t kMaxReply = 32u << 20;

    explicit CGetFromVideoServer(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void Fetch();

    IString* m_address = nullptr;
    IInt* m_port = nullptr;
    IInt* m_inputIndex = nullptr;
    ISize2DInt* m_size = nullptr;
    IInt* m_pixelModel = nullptr;
    IInt* m_colorModel = nullptr;
    IBool* m_hasAlpha = nullptr;
    IBool* m_keepAspectRatio = nullptr;
    IImage* m_output = nullptr;
    bool m_toldUnresolved = false;  // a name that does not resolve, told once a run
};

}  // namespace Qev
