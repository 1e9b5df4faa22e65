#pragma once
// HTTPVideoServer ("video-server"): publishes the images of its inputs to
// network clients. Each new input image is converted to 8 bits (BW, RGB and
// BGR keep their colour model, every other model becomes BGR), compressed as
// JPEG at "quality" and handed to the server, which keeps the latest frame of
// every input: GET /N.jpg over HTTP/1.0 (with files of the document root
// beside), or the frame request "iN" when "http-server" is false. The server
// runs on the block's worker thread "VideoServer" from Init to Done; a
// stopped and restarted patch listens again on the same port.
//
// Inputs:     input0 .. input<num-inputs - 1> (image; each new image runs Execute)
// Parameters: http-server (bool, default true), ip-address (string, default
//             "localhost"), tcp-port (int 1..65535, default 777), quality
//             (int 0..100, default 80, read at every encoding), doc-root
//             (folder, default empty: no files are served), num-inputs (int
//             from 1, default 1)
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qev/IImage.h"
#include "sdk/catalog_block.h"

namespace tqc {
class worker_thread;
}
namespace http::server {
class server;
}

namespace Qev {

class CVideoServer final : public CCatalogBlock {
public:
    static constexpr const char* kDefaultAddress = "localhost";
    static constexpr std::int32_t kDefaultPort = 777;
    static constexpr std::int32_t kDefaultQuality = 80;
    static constexpr std::int32_t kDefaultInputs = 1;

    explicit CVideoServer(const OBJECT_CREATIONCTX* context);
    ~CVideoServer() override;

    static std::string MakeInputId(std::int32_t n);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void RegisterImageInput(std::int32_t n);
    void TakeParameters();
    void CreateServer();
    void RunServer();
    void StopServer();

    IBool* m_http = nullptr;
    IString* m_address = nullptr;
    IInt* m_port = nullptr;
    IInt* m_quality = nullptr;
    IString* m_docRoot = nullptr;
    IInt* m_inputCount = nullptr;
    std::int32_t m_previousCount = kDefaultInputs;

    std::unique_ptr<tqc::worker_thread> m_worker;
    std::unique_ptr<http::server::server> m_server;
    struct Entry {
        IImage* input = nullptr;
        counted<IImage> frame;
        TIME lastTime = 0;
        bool encoded = false;
    };
    std::vector<Entry> m_entries;
};

}  // namespace Qev
