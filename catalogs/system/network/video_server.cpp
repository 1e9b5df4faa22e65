#include "catalogs/system/network/video_server.h"

#include <cmath>
#include <stdexcept>

#include "catalogs/system/network/http/server.h"
#include "common/threads/worker_thread.h"
#include "qev/IImageInitInfo.h"
#include "sdk/block_limits.h"
#include "sdk/shared_parameters.h"

namespace Qev {

namespace {

constexpr const char* kHttp = "http-server";
constexpr const char* kAddress = "ip-address";
constexpr const char* kPort = "tcp-port";
constexpr const char* kQuality = "quality";
constexpr const char* kDocRoot = "doc-root";
constexpr const char* kInputCount = "num-inputs";
constexpr const char* kWorkerName = "VideoServer";
constexpr std::int32_t kJpeg = 0;

}  // namespace

CVideoServer::CVideoServer(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    GetSchedulingInfo()->SetEventBasedActivation(true);
}

CVideoServer::~CVideoServer() { StopServer(); }

std::string CVideoServer::MakeInputId(std::int32_t n) { return "input" + std::to_string(n); }

void CVideoServer::InitSignature()
{
    m_http = RegisterBoolParameter(
        pin_info(kHttp).name("Http server").description("Enable Http 1.0 server").run_time(false), true);
    m_address = RegisterStringParameter(
        pin_info(kAddress).opens(OPENED_HOST).name("IP Address").description("Web server Ip Address of the ethernet interface"),
        kDefaultAddress);
    pin_info port(kPort);
    port.name("TCP Port").description("TCP Port (DEFAULT: 777)").run_time(false);
    m_port = RegisterIntParameter(WithPortDomain(port), kDefaultPort);
    pin_info quality(kQuality);
    quality.name("Quality").description("Quality");
    quality.int_domain(true).lower_bound(0, true).upper_bound(100, true);
    m_quality = RegisterIntParameter(quality, kDefaultQuality);
    pin_info root(kDocRoot);
    root.name("Web server Root").description("Root document for the HTML 1.0 web server").run_time(false);
    root.foldername(true);
    m_docRoot = RegisterStringParameter(root, "");
    pin_info count(kInputCount);
    count.name("Number of inputs").description("Number of input for the video server").run_time(false);
    count.int_domain(true).lower_bound(1, true).upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    m_inputCount = RegisterIntParameter(count, kDefaultInputs);
    m_previousCount = kDefaultInputs;
    RegisterImageInput(0);
}

void CVideoServer::RegisterImageInput(std::int32_t n)
{
    const std::string id = MakeInputId(n);
    RegisterInput(pin_info(id)
                      .name("Input image " + std::to_string(n))
                      .description("Image  " + std::to_string(n) + " to compress and send")
                      .type_catalog_id("base")
                      .type_class_id("image")
                      .required(true));
    SetActivatingInput(id.c_str(), true);
}

void CVideoServer::TakeParameters()
{
    m_http = GetParameterDatatype<IBool>(kHttp);
    m_address = GetParameterDatatype<IString>(kAddress);
    m_port = GetParameterDatatype<IInt>(kPort);
    m_quality = GetParameterDatatype<IInt>(kQuality);
    m_docRoot = GetParameterDatatype<IString>(kDocRoot);
    m_inputCount = GetParameterDatatype<IInt>(kInputCount);
}

void CVideoServer::CheckSignature()
{
    TakeParameters();
    m_previousCount = m_inputCount->GetValue();
    for (std::int32_t n = 0; n < m_previousCount; ++n) SetActivatingInput(MakeInputId(n).c_str(), true);
}

bool CVideoServer::OnChangingParameter(const std::string&, IDatatype*)
{
    if (m_inputCount)
        m_previousCount = m_inputCount->GetValue();
    return true;
}

void CVideoServer::OnChangedParameter(const std::string& id)
{
    if (id != kInputCount || !m_inputCount)
        return;
    const std::int32_t count = m_inputCount->GetValue();
    if (count == m_previousCount)
        return;
    for (std::int32_t n = m_previousCount; n < count; ++n) RegisterImageInput(n);
    for (std::int32_t n = count; n < m_previousCount; ++n) RemoveInput(MakeInputId(n).c_str());
    m_previousCount = count;
    FireSignatureChanged();
}

bool CVideoServer::OnInit()
{
    try {
        m_worker = std::make_unique<tqc::worker_thread>(kWorkerName);
        counted<IImageInitInfo> layout = NewInitInfo<IImageInitInfo>("base", "image");
        layout->SetPixelModel(PIXEL_MODEL_8U);
        const std::int32_t count = m_inputCount->GetValue();
        m_entries.clear();
        for (std::int32_t n = 0; n < count; ++n) {
            Entry entry;
            entry.input = GetInputDatatype<IImage>(MakeInputId(n).c_str());
            entry.frame = NewDatatype<IImage>("base", "image");
            layout->SetWidth(entry.input->GetWidth());
            layout->SetHeight(entry.input->GetHeight());
            const std::int32_t model = entry.input->GetColorModel();
            layout->SetColorModel(model == COLOR_MODEL_BW || model == COLOR_MODEL_RGB || model == COLOR_MODEL_BGR
                                      ? model
                                      : COLOR_MODEL_BGR);
            entry.frame->Init(layout.get());
            m_entries.push_back(std::move(entry));
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        StopServer();
        return false;
    }
    try {
        m_worker->execute([this] { CreateServer(); });
    } catch (...) {
        StopServer();
        throw;
    }
    m_worker->async_execute([this] { RunServer(); });
    return true;
}

void CVideoServer::CreateServer()
{
    const char* address = m_address->GetValue();
    const char* root = m_docRoot->GetValue();
    m_server = std::make_unique<http::server::server>(
        address ? address : "", static_cast<std::uint16_t>(m_port->GetValue()), root ? root : "",
        m_inputCount->GetValue(), m_http->GetValue(),
        [this](const std::string& text) { NotifyWarning("%s\n", text.c_str()); });
}

void CVideoServer::RunServer() { m_server->run(); }

bool CVideoServer::OnExecute()
{
    for (std::size_t n = 0; n < m_entries.size(); ++n) {
        Entry& entry = m_entries[n];
        const TIME time = entry.input->GetCreationTime();
        if (entry.encoded && time == entry.lastTime)
            continue;
        ROI_2D_INT roi{};
        entry.input->GetRequestedRoi(&roi);
        entry.frame->SetRoi(roi);
        entry.frame->ConvertFrom(entry.input, INTERPOLATION_NEAREST, ALGORITHM_AUTOMATIC, 0);
        const double quality = m_quality->GetValue() / 100.0;
        SERIALIZATION_BUFFER* buffer = entry.frame->Encode(kJpeg, quality);
        if (!buffer)
            return false;
        m_server->set_frame(static_cast<int>(n), SerializationBufferData(buffer),
                            buffer->size);
        entry.frame->FreeBuffer(buffer);
        entry.lastTime = time;
        entry.encoded = true;
    }
    return true;
}

void CVideoServer::StopServer()
{
    if (m_server)
        m_server->stop();
    if (m_worker) {
        m_worker->abort_and_wait();
        m_worker.reset();
    }
    m_server.reset();
}

void CVideoServer::OnDone()
{
    StopServer();
    m_entries.clear();
}

}  // namespace Qev
