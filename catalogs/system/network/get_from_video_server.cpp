#include "catalogs/system/network/get_from_video_server.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include "kernel/objects/serialize_impl.h"
#include "qev/IImageInitInfo.h"
#include "sdk/block_files.h"
#include "sdk/shared_parameters.h"

namespace Qev {

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

constexpr const char* kAddress = "ip-address";
constexpr const char* kPort = "tcp-port";
constexpr const char* kInputIndex = "input_ndx";
constexpr const char* kSize = "size";
constexpr const char* kPixelModel = "pixel_model";
constexpr const char* kColorModel = "color_model";
constexpr const char* kHasAlpha = "has_alpha";
constexpr const char* kRefresh = "refresh";
constexpr const char* kKeepAspectRatio = "keep-aspect-ratio";
constexpr const char* kOutput = "image_output";

using Clock = std::chrono::steady_clock;

enum class Wait { Done, TimedOut, Stopped };

// Runs the context until `done`, the deadline or a stop of the engine; on the
// last two the operation is cancelled and drained.
template <class Stopped>
Wait RunUntil(asio::io_context& io, tcp::socket& socket, const bool& done, Clock::time_point deadline,
              const Stopped& stopped)
{
    Wait result = Wait::Done;
    while (!done) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline || stopped()) {
            result = now >= deadline ? Wait::TimedOut : Wait::Stopped;
            break;
        }
        io.restart();
        io.run_for(std::min<Clock::duration>(deadline - now, CGetFromVideoServer::kStopPoll));
    }
    if (done)
        return Wait::Done;
    boost::system::error_code ignored;
    socket.close(ignored);
    io.restart();
    io.run();
    return result;
}

}  // namespace

CGetFromVideoServer::CGetFromVideoServer(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

void CGetFromVideoServer::InitSignature()
{
    m_address = RegisterStringParameter(pin_info(kAddress).opens(OPENED_HOST).name("IP Address").description("Ip Address"),
                                        kDefaultAddress);
    pin_info port(kPort);
    port.name("TCP Port").description("TCP Port (DEFAULT: 777)").run_time(false);
    m_port = RegisterIntParameter(WithPortDomain(port), kDefaultPort);
    pin_info index(kInputIndex);
    index.name("Input Index").description("Video Server input index");
    index.int_domain(true).lower_bound(0, true);
    m_inputIndex = RegisterIntParameter(index, 0);
    RegisterParameter(MakeSize2DIntParameterInfo(kSize, "Size", "Size of the output image, in pixels"));
    m_size = GetParameterDatatype<ISize2DInt>(kSize);
    m_size->SetValue(kDefaultWidth, kDefaultHeight);
    m_pixelModel = RegisterIntParameter(
        MakePixelModelParameterInfo(kPixelModel, "Pixel model",
                                    "Pixel model of the output image: the number of bits and the kind of number of "
                                    "each channel."),
        PIXEL_MODEL_8U);
    m_colorModel = RegisterIntParameter(
        MakeColorModelParameterInfo(kColorModel, "Color model",
                                    "Color model of the output image: the way the colour of each pixel is stored."),
        kDefaultColorModel);
    RegisterParameter(
        MakeBoolParameterInfo(kHasAlpha, "Has alpha", "Whether the output image carries an alpha channel."));
    m_hasAlpha = GetParameterDatatype<IBool>(kHasAlpha);
    m_hasAlpha->SetValue(false);
    RegisterParameter(pin_info(kRefresh).name("Refresh").description("Refresh").trigger_type().design_time(false));
    m_keepAspectRatio = RegisterBoolParameter(
        pin_info(kKeepAspectRatio).name("Keep aspect ratio").description("Keep aspect ratio"), false);
    RegisterOutput(pin_info(kOutput)
                       .name("Image")
                       .description("Decoded Jpeg Image")
                       .type_catalog_id("base")
                       .type_class_id("image"));
}

void CGetFromVideoServer::CheckSignature()
{
    m_address = GetParameterDatatype<IString>(kAddress);
    m_port = GetParameterDatatype<IInt>(kPort);
    m_inputIndex = GetParameterDatatype<IInt>(kInputIndex);
    m_size = GetParameterDatatype<ISize2DInt>(kSize);
    m_pixelModel = GetParameterDatatype<IInt>(kPixelModel);
    m_colorModel = GetParameterDatatype<IInt>(kColorModel);
    m_hasAlpha = GetParameterDatatype<IBool>(kHasAlpha);
    m_keepAspectRatio = GetParameterDatatype<IBool>(kKeepAspectRatio);
}

void CGetFromVideoServer::OnChangedParameter(const std::string& id)
{
    if (id == kRefresh && GetSchedulingInfo()->GetRunState() != 0)
        RequestActivation();
}

bool CGetFromVideoServer::OnInit()
{
    m_toldUnresolved = false;
    try {
        m_output = GetOutputDatatype<IImage>(kOutput);
        counted<IImageInitInfo> layout = NewInitInfo<IImageInitInfo>("base", "image");
        const std::int32_t* size = m_size->GetValue();
        layout->SetWidth(size[0]);
        layout->SetHeight(size[1]);
        layout->SetPixelModel(m_pixelModel->GetValue());
        layout->SetColorModel(m_colorModel->GetValue());
        m_output->Init(layout.get());
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    m_output = nullptr;
    return false;
}

bool CGetFromVideoServer::OnExecute()
{
    try {
        Fetch();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const boost::system::system_error& e) {
        // A name that does not resolve: nothing fetched; the run hears of it
        // once.
        if (!std::exchange(m_toldUnresolved, true)) {
            const char* address = m_address->GetValue();
            NotifyPeerFailure(*this, "Connection failed!",
                              "\"" + std::string(address ? address : "") + "\", port " +
                                  std::to_string(m_port->GetValue()),
                              e.code().message(), MESSAGE_LEVEL_DEBUG);
        }
    } catch (const std::exception&) {
        // A request that cannot be written: nothing fetched, nothing to say.
    }
    return true;
}

void CGetFromVideoServer::Fetch()
{
    if (!m_output)
        return;
    // One deadline for the whole exchange: a peer that sends a byte now and
    // then holds the engine no longer than one that sends none.
    const Clock::time_point deadline = Clock::now() + kExchangeTimeout;
    const auto stopped = [this] { return IsStopRequested(); };
    asio::io_context io;
    tcp::resolver resolver(io);
    const char* address = m_address->GetValue();
    const tcp::resolver::results_type endpoints =
        resolver.resolve(address ? address : "", std::to_string(m_port->GetValue()));

    // 1. The first address that takes the connection in time.
    tcp::socket socket(io);
    boost::system::error_code error = asio::error::host_not_found;
    for (const auto& entry : endpoints) {
        const tcp::endpoint endpoint = entry.endpoint();
        boost::system::error_code ignored;
        socket.close(ignored);
        socket.open(endpoint.protocol(), error);
        if (error)
            continue;
        bool done = false;
        socket.async_connect(endpoint, [&](const boost::system::error_code& e) {
            error = e;
            done = true;
        });
        const Wait wait = RunUntil(io, socket, done, deadline, stopped);
        if (wait == Wait::Stopped)
            return;
        if (wait == Wait::TimedOut)
            error = asio::error::timed_out;
        if (!error)
            break;
    }
    if (error)
        throw CLogicExceptionImpl("Connection failed!\n(%s: \"%s\", port %d)", error.message().c_str(),
                                  address ? address : "", static_cast<int>(m_port->GetValue()));

    // 2. The request, whole, without terminator.
    const std::string request = "i" + std::to_string(m_inputIndex->GetValue());
    bool written = false;
    asio::async_write(socket, asio::buffer(request), [&](const boost::system::error_code& e, std::size_t) {
        error = e;
        written = true;
    });
    const Wait sent = RunUntil(io, socket, written, deadline, stopped);
    if (sent == Wait::Stopped || (sent == Wait::Done && error))
        return;  // stopped, or the connection broke: nothing fetched
    if (sent == Wait::TimedOut)
        throw CLogicExceptionImpl("Video server exchange timed out: no whole reply within %lld ms\n",
                                  static_cast<long long>(kExchangeTimeout.count()));

    // 3. The reply, up to the end of the stream.
    std::vector<std::uint8_t> received;
    char chunk[kReadSize];
    for (;;) {
        bool done = false;
        std::size_t count = 0;
        socket.async_read_some(asio::buffer(chunk), [&](const boost::system::error_code& e, std::size_t n) {
            error = e;
            count = n;
            done = true;
        });
        const Wait wait = RunUntil(io, socket, done, deadline, stopped);
        if (wait == Wait::Stopped)
            return;
        if (wait == Wait::TimedOut)
            throw CLogicExceptionImpl("Video server exchange timed out: no whole reply within %lld ms\n",
                                      static_cast<long long>(kExchangeTimeout.count()));
        received.insert(received.end(), chunk, chunk + count);
        if (received.size() > kMaxReply)
            throw CLogicExceptionImpl("Video server reply too large: more than %zu bytes\n", kMaxReply);
        if (error == asio::error::eof)
            break;
        if (error)
            return;  // the connection broke: nothing fetched
    }

    // 4. Decoded into the output.
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(static_cast<std::uint32_t>(received.size()));
    if (!buffer)
        throw CMemoryExceptionImpl();
    if (!received.empty())
        std::memcpy(SerializationBufferData(buffer), received.data(), received.size());
    SIZE_2D_INT decoded{};
    try {
        decoded = m_output->Decode(buffer);
    } catch (...) {
        FreeSerializationBuffer(&buffer);
        throw;
    }
    FreeSerializationBuffer(&buffer);
    if (decoded.width == 0 && decoded.height == 0)
        throw CLogicExceptionImpl("The video server's reply is not a picture (%zu bytes)\n", received.size());
    m_output->SetCreationTime(Now());
}

void CGetFromVideoServer::OnDone() { m_output = nullptr; }

}  // namespace Qev
