#include "catalogs/steinberg/device/asio_device.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "catalogs/steinberg/device/asio_texts.h"
#include "catalogs/steinberg/device/audio_driver.h"
#include "catalogs/steinberg/device/channel_queue.h"
#include "common/threads/threads.h"
#include "common/threads/waits.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/profiling.h"
#include "sdk/block_limits.h"
#include "sdk/typed_access.h"

namespace Qev::steinberg {

namespace {

// The rates a refused one is told beside: those of them the driver takes.
constexpr std::uint32_t kUsualSampleRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000,
                                               176400, 192000};

// A text of up to three "%s" filled in.
std::string Formatted(const char* format, const std::string& first, const std::string& second = std::string(),
                      const std::string& third = std::string())
{
    const int length = std::snprintf(nullptr, 0, format, first.c_str(), second.c_str(), third.c_str());
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, first.c_str(), second.c_str(), third.c_str());
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    return text;
}

// a - b, held at the ends of the range: a buffer of any time (one never
// given a time, or one at the end of the range) gives an order, never an
// overflow.
std::int64_t Minus(std::int64_t a, std::int64_t b)
{
    std::int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference))
        return difference;
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// The PCM sample-format code's driver sample type (-1: none).
std::int32_t DriverTypeOfPCM(std::int32_t format)
{
    switch (format) {
    case PCM_FORMAT_16S: return ASIOSTInt16LSB;
    case PCM_FORMAT_24S: return ASIOSTInt32LSB24;
    case PCM_FORMAT_24PS: return ASIOSTInt24LSB;
    case PCM_FORMAT_32S: return ASIOSTInt32LSB;
    case PCM_FORMAT_32F: return ASIOSTFloat32LSB;
    default: return -1;
    }
}

// The PCM code a handled driver type converts through (-1: none).
std::int32_t PCMOfDriverType(std::int32_t type)
{
    switch (type) {
    case ASIOSTInt16LSB: return PCM_FORMAT_16S;
    case ASIOSTInt32LSB: return PCM_FORMAT_32S;
    case ASIOSTFloat32LSB: return PCM_FORMAT_32F;
    default: return -1;
    }
}

}  // namespace

std::int32_t ChooseBufferSize(std::int32_t mode, std::int32_t requested, std::int32_t minimum, std::int32_t maximum,
                              std::int32_t preferred, std::int32_t granularity)
{
    switch (mode) {
    case kBufferSizeMin: return minimum;
    case kBufferSizeMax: return maximum;
    case kBufferSizePreferred: return preferred;
    default:
        if (granularity != 0 && requested != 0) {
            const std::int32_t g = granularity;
            return std::min(std::max(requested / g, minimum / g), maximum / g) * g;
        }
        return preferred;
    }
}

// The driver manager thread: makes, configures and starts the driver in
// its start-up step, sleeps on its abort event while the driver runs, and
// stops and releases it at its end. The buffer switch runs on the driver's
// thread under the queue lock.
class CDeviceMgrThread final : public CTQMsgThread, public IDriverHost {
public:
    explicit CDeviceMgrThread(CASIODeviceImpl* device) : m_device(device)
    {
        if (!device)
            throw CLogicExceptionImpl(kNullDevice);
        m_name = device->GetDeviceID();
    }
    ~CDeviceMgrThread() override = default;

    std::string Name() const
    {
        std::lock_guard lock(m_textLock);
        return m_name;
    }
    std::string Error() const
    {
        std::lock_guard lock(m_textLock);
        return m_error;
    }

    void BufferSwitch(std::int32_t index, std::int64_t systemTimeNs) override;
    void DriverStopped(const std::string& reason) override;
    std::string StoppedReason() const
    {
        std::lock_guard lock(m_textLock);
        return m_stopped;
    }
    void WriteAudio(IAudioBuffer* source);
    bool ReadAudio(IAudioBuffer* destination);
    void WritePCM(IPCMAudioBuffer* source);
    bool ReadPCM(IPCMAudioBuffer* destination);
    bool IsPCMFormatSupported(IPCMAudioBuffer* buffer, bool input) const;
    std::vector<std::int64_t> QueuedOutputTimes(std::int32_t channel)
    {
        std::vector<std::int64_t> times;
        std::lock_guard lock(m_queueLock);
        if (Channel(false, channel) >= 0)
            for (const QueuedBuffer& buffer : m_queues[static_cast<std::size_t>(channel)]->Ready())
                times.push_back(buffer.time);
        return times;
    }
    void SetActivationRequest(IBlockActivationRequest* request)
    {
        std::lock_guard lock(m_queueLock);
        m_device->m_activationRequest = request;
    }

    std::int32_t preallocated = 0;
    std::int64_t inputLatency = 0, outputLatency = 0;
    // Set once the driver has started, before the opener is woken; read by
    // the engine threads of the device's users.
    std::atomic<bool> running{false};
    // The rate the driver was started at (set before the opener is woken).
    std::int32_t startedRate = 0;

protected:
    bool InitInstance() override;
    void Run() override { tqc::WaitForHandle(GetAbortEvent(), INFINITE, true); }
    void ExitInstance() override;

private:
    bool Fail(const std::string& error)
    {
        std::lock_guard lock(m_textLock);
        m_error = error;
        return false;
    }
    bool StartDriver();
    // The channel of the direction (index within its direction), or -1.
    std::int32_t Channel(bool input, std::int32_t index) const
    {
        if (input)
            return index >= 0 && index < m_inputs ? m_outputs + index : -1;
        return index >= 0 && index < m_outputs ? index : -1;
    }
    // Fills the output queues from a source of `n` samples per channel
    // starting at t0, `step` 100-ns units apart: convert(c, offset, k, f,
    // bytes, type, bufferBytes) puts k samples of source channel c from
    // `offset` into a queue buffer at sample f.
    template <class Convert>
    void Write(std::int32_t channels, std::int32_t n, double step, TIME t0, const Convert& convert);

    CASIODeviceImpl* m_device;
    mutable std::mutex m_textLock;
    std::string m_name, m_error, m_stopped;
    std::unique_ptr<IAudioDriver> m_driver;
    bool m_outputReady = false;
    std::int32_t m_outputs = 0, m_inputs = 0, m_bufferSize = 0;
    std::vector<DriverBuffer> m_buffers;
    std::vector<DriverChannelInfo> m_infos;
    std::vector<std::int32_t> m_bytes;
    std::mutex m_queueLock;
    std::vector<std::unique_ptr<ChannelQueue>> m_queues;
    std::vector<QueuedBuffer> m_partial;
    std::vector<std::int32_t> m_fill;
    std::int64_t m_timeBase = 0;
    counted<IAudioBuffer> m_scratch;
};

bool CDeviceMgrThread::InitInstance()
{
    CTQMsgThread::InitInstance();
    tqc::SetThreadName(kManagerThreadName);
    try {
        return StartDriver();
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
}

bool CDeviceMgrThread::StartDriver()
{
    m_driver = CreateDriver(m_device->GetDeviceID());
    if (!m_driver)
        return Fail("");
    {
        const std::string name = m_driver->GetDriverName();
        std::lock_guard lock(m_textLock);
        m_name = name;
    }
    std::string message;
    if (!m_driver->Init(message))
        return Fail("ASIO::init() failed (" + message + ")");
    std::int32_t inputs = 0, outputs = 0;
    if (!m_driver->GetChannels(inputs, outputs))
        return Fail("ASIO::getChannels() failed");
    if (outputs < 1)
        return Fail("The ASIO driver has no output channels");
    m_partial.assign(static_cast<std::size_t>(inputs + outputs), QueuedBuffer{});
    m_fill.assign(static_cast<std::size_t>(inputs + outputs), 0);
    // Only the channels of channel 0's group, up to the first of another.
    const auto scan = [&](bool input, std::int32_t& count) {
        std::int32_t group = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            DriverChannelInfo info;
            if (!m_driver->GetChannelInfo(i, input, info))
                return Fail(std::string("ASIO::getChannelInfo(") + (input ? "input " : "output ") +
                            std::to_string(i) + ") failed");
            if (i == 0)
                group = info.group;
            else if (info.group != group) {
                count = i;
                break;
            }
        }
        return true;
    };
    if (!scan(true, inputs) || !scan(false, outputs))
        return false;
    m_inputs = inputs;
    m_outputs = outputs;
    DriverBufferSizes sizes;
    if (!m_driver->GetBufferSize(sizes))
        return Fail("ASIO::getBufferSize() failed");
    m_bufferSize = ChooseBufferSize(m_device->m_bufferSizeMode, m_device->m_bufferSize, sizes.minimum, sizes.maximum,
                                    sizes.preferred, sizes.granularity);
    const auto rate = static_cast<std::uint32_t>(m_device->m_sampleRate);
    if (const std::int32_t code = m_driver->CanSampleRate(static_cast<double>(rate)); code != kDriverOk) {
        std::string text = "ASIO::canSampleRate(" + std::to_string(rate) + ") failed, error=" + std::to_string(code);
        // A driver names no rates: those of the usual ones it takes.
        if (code == kDriverNoClock) {
            std::string offered;
            for (const std::uint32_t usual : kUsualSampleRates)
                if (m_driver->CanSampleRate(static_cast<double>(usual)) == kDriverOk)
                    offered += (offered.empty() ? "" : ", ") + std::to_string(usual);
            text += offered.empty() ? "; the device takes none of the rates from 8000 to 192000 Hz"
                                    : "; the device takes " + offered + " Hz";
        }
        return Fail(text);
    }
    if (const std::int32_t code = m_driver->SetSampleRate(static_cast<double>(rate)); code != kDriverOk)
        return Fail("ASIO::setSampleRate(" + std::to_string(rate) + ") failed, error=" + std::to_string(code));
    m_outputReady = m_driver->OutputReady();
    m_buffers.clear();
    for (std::int32_t j = 0; j < outputs; ++j)
        m_buffers.push_back({false, j, {nullptr, nullptr}});
    for (std::int32_t l = 0; l < inputs; ++l)
        m_buffers.push_back({true, l, {nullptr, nullptr}});
    if (!m_driver->CreateBuffers(m_buffers, m_bufferSize, this))
        return Fail("ASIO::createBuffers()");
    for (std::int32_t v = 0; v < outputs + inputs; ++v) {
        const bool input = v >= outputs;
        const std::int32_t channel = input ? v - outputs : v;
        DriverChannelInfo info;
        if (!m_driver->GetChannelInfo(channel, input, info))
            return Fail("ASIO::getChannelInfo(" + std::to_string(v) + ") failed");
        if (const char* refused = RefusedSampleTypeName(info.type))
            return Fail(std::string("The ") + (input ? "input" : "output") + " channel " + std::to_string(channel) +
                        " of the ASIO device " + Name() + " uses the unsupported datatype " + refused +
                        "\nPlease report this problem to the makers of Qevra, naming the audio board in use.");
        m_infos.push_back(info);
        m_bytes.push_back(m_bufferSize * SampleTypeBytes(info.type));
    }
    std::int32_t inLatency = 0, outLatency = 0;
    if (!m_driver->GetLatencies(inLatency, outLatency))
        return Fail("ASIO::getLatencies() failed");
    inputLatency = static_cast<std::int64_t>(inLatency) * 10000000 / static_cast<std::int64_t>(rate ? rate : 1);
    outputLatency = static_cast<std::int64_t>(outLatency) * 10000000 / static_cast<std::int64_t>(rate ? rate : 1);
    preallocated = m_bufferSize > 0 ? static_cast<std::int32_t>((rate / 2) / static_cast<std::uint32_t>(m_bufferSize)) : 0;
    for (std::int32_t v = 0; v < outputs + inputs; ++v) {
        auto queue = std::make_unique<ChannelQueue>();
        queue->SetBufferBytes(m_bytes[static_cast<std::size_t>(v)]);
        queue->Preallocate(preallocated);
        m_queues.push_back(std::move(queue));
    }
    IKernelServices* services = m_device->GetKernelServices();
    counted<IAudioBufferInitInfo> info = CreateDatatypeInitInfoAs<IAudioBufferInitInfo>(services, "base", "audio_buffer");
    m_scratch = CreateDatatypeAs<IAudioBuffer>(services, "base", "audio_buffer");
    if (!info || !m_scratch)
        return Fail("no audio buffer datatype");
    info->SetChannels(1);
    info->SetSamplingRate(static_cast<double>(rate));
    info->SetSamplesPerChannel(m_bufferSize);
    m_scratch->Init(info.get());
    m_device->m_inputChannels = inputs;
    m_device->m_bufferSize = m_bufferSize;
    if (!m_driver->Start())
        return Fail("ASIO::start() failed");
    startedRate = static_cast<std::int32_t>(rate);
    running = true;
    return true;
}

void CDeviceMgrThread::ExitInstance()
{
    running = false;
    if (m_driver) {
        m_driver->Stop();
        m_driver->DisposeBuffers();
        m_driver.reset();
    }
    std::lock_guard lock(m_queueLock);
    for (std::size_t c = 0; c < m_queues.size(); ++c)
        if (m_partial[c].bytes)
            m_queues[c]->Recycle(m_partial[c]);
    m_queues.clear();
    m_partial.clear();
    m_fill.clear();
    m_buffers.clear();
    m_scratch.reset();
}

void CDeviceMgrThread::BufferSwitch(std::int32_t d, std::int64_t systemTimeNs)
{
    profiling_scope scope(m_device->m_profiling.get(), 0);
    const std::int64_t now = systemTimeNs / 100;
    std::lock_guard lock(m_queueLock);
    std::int64_t stream = Minus(now, m_timeBase);
    // Prebuffering waits for no more buffers than the queue holds.
    const std::int32_t m = std::min(m_device->m_minEnqueue, m_device->OutputQueueBound());
    for (std::int32_t c = 0; c < m_outputs; ++c) {
        ChannelQueue& queue = *m_queues[static_cast<std::size_t>(c)];
        auto& ready = queue.Ready();
        void* target = m_buffers[static_cast<std::size_t>(c)].halves[d];
        const std::size_t bytes = static_cast<std::size_t>(m_bytes[static_cast<std::size_t>(c)]);
        bool play = false;
        QueuedBuffer buffer;
        if (m_device->m_outputOpened && !ready.empty() &&
            (m_timeBase != 0 || m <= 0 || static_cast<std::int32_t>(ready.size()) >= m)) {
            buffer = ready.front();
            ready.pop_front();
            play = true;
            if (m_timeBase == 0) {
                m_timeBase = Minus(now, buffer.time);
                stream = Minus(Minus(now, outputLatency), m_timeBase);
            }
            if (m_device->m_maxEnqueue == 0) {
                while (buffer.time < Minus(stream, outputLatency) && !ready.empty()) {
                    queue.Recycle(buffer);
                    buffer = ready.front();
                    ready.pop_front();
                }
            }
        }
        if (play) {
            if (buffer.bytes)
                std::memcpy(target, buffer.bytes, bytes);
            queue.Recycle(buffer);
        } else {
            if (m_timeBase != 0 && m > 0)
                m_timeBase = 0;
            std::memset(target, 0, bytes);
        }
    }
    if (IBlockActivationRequest* request = m_device->m_activationRequest) {
        const std::int32_t q = m_device->InputQueueBound();
        std::int64_t dropped = 0;
        for (std::int32_t l = 0; l < m_inputs; ++l) {
            const auto c = static_cast<std::size_t>(m_outputs + l);
            ChannelQueue& queue = *m_queues[c];
            QueuedBuffer buffer = queue.TakeFree();
            if (buffer.bytes)
                std::memcpy(buffer.bytes, m_buffers[c].halves[d], static_cast<std::size_t>(m_bytes[c]));
            buffer.time = 0;
            queue.Ready().push_back(buffer);
            while (static_cast<std::int32_t>(queue.Ready().size()) > q) {
                queue.Recycle(queue.Ready().front());
                queue.Ready().pop_front();
                if (l == 0)
                    ++dropped;
            }
        }
        if (dropped > 0)
            m_device->m_inputDrops.Count(dropped);
        m_device->m_queuedInputBuffers =
            m_inputs > 0 ? static_cast<std::int32_t>(m_queues[static_cast<std::size_t>(m_outputs)]->Ready().size()) : 0;
        request->RequestActivation();
    }
    if (m_outputReady)
        m_driver->OutputReady();
}

// The driver's thread: no buffer switches come any more. The input's user
// is activated once, to read it.
void CDeviceMgrThread::DriverStopped(const std::string& reason)
{
    {
        std::lock_guard lock(m_textLock);
        m_stopped = reason;
    }
    running = false;
    std::lock_guard lock(m_queueLock);
    if (IBlockActivationRequest* request = m_device->m_activationRequest)
        request->RequestActivation();
}

bool CDeviceMgrThread::ReadAudio(IAudioBuffer* destination)
{
    auto* series = dynamic_cast<IStaticTimeSeries*>(destination);
    if (!series)
        return false;
    std::lock_guard lock(m_queueLock);
    bool result = false;
    const std::int32_t n = std::min(series->GetNumSamples(), m_bufferSize);
    const std::int32_t channels = std::min(series->GetNumChannels(), m_inputs);
    for (std::int32_t c = 0; c < series->GetNumChannels(); ++c) {
        double* samples = series->GetChannelData(c);
        const std::int32_t v = Channel(true, c);
        if (c >= channels || v < 0 || m_queues[static_cast<std::size_t>(v)]->Ready().empty()) {
            std::fill(samples, samples + series->GetNumSamples(), 0.0);
            continue;
        }
        ChannelQueue& queue = *m_queues[static_cast<std::size_t>(v)];
        const QueuedBuffer buffer = queue.Ready().front();
        queue.Ready().pop_front();
        const std::int32_t type = m_infos[static_cast<std::size_t>(v)].type;
        if (const std::int32_t code = PCMOfDriverType(type); code >= 0 && buffer.bytes) {
            m_scratch->ImportFromPCM(code, buffer.bytes, 1);
            const double* scratch = dynamic_cast<IStaticTimeSeries&>(*m_scratch).GetChannelData(0);
            std::copy(scratch, scratch + n, samples);
        } else if (type == ASIOSTFloat64LSB && buffer.bytes) {
            std::memcpy(samples, buffer.bytes, static_cast<std::size_t>(n) * sizeof(double));
        }
        queue.Recycle(buffer);
        result = true;
    }
    return result;
}

template <class Convert>
void CDeviceMgrThread::Write(std::int32_t channels, std::int32_t n, double step, TIME t0, const Convert& convert)
{
    // Only the device's channels take part: a source of more channels
    // leaves its extra ones out.
    channels = std::min(channels, m_outputs);
    std::int32_t remaining = n, offset = 0;
    TIME cur = t0;
    while (remaining > 0) {
        std::lock_guard lock(m_queueLock);
        // A full queue drops its oldest buffer for the newest, on every
        // channel alike: a patch faster than the device keeps the device's
        // latency, and the drops are counted.
        const auto most = static_cast<std::size_t>(m_device->OutputQueueBound());
        std::int64_t dropped = 0;
        for (std::int32_t c = 0; c < channels; ++c) {
            ChannelQueue& queue = *m_queues[static_cast<std::size_t>(c)];
            while (queue.Ready().size() >= most && !queue.Ready().empty()) {
                queue.Recycle(queue.Ready().front());
                queue.Ready().pop_front();
                if (c == 0)
                    ++dropped;
            }
        }
        if (dropped > 0)
            m_device->m_outputDrops.Count(dropped);
        std::int32_t k = remaining;
        for (std::int32_t c = 0; c < channels; ++c) {
            const auto v = static_cast<std::size_t>(c);
            ChannelQueue& queue = *m_queues[v];
            QueuedBuffer buffer;
            std::int32_t f = 0;
            if (m_partial[v].bytes) {
                buffer = m_partial[v];
                f = m_fill[v];
                m_partial[v] = QueuedBuffer{};
            } else {
                buffer = queue.TakeFree();
                buffer.time = cur;
            }
            k = std::min(m_bufferSize - f, remaining);
            if (buffer.bytes)
                convert(c, offset, k, f, buffer.bytes, m_infos[v].type, m_bytes[v]);
            f += k;
            if (f == m_bufferSize) {
                queue.Ready().push_back(buffer);
                m_fill[v] = 0;
            } else {
                m_partial[v] = buffer;
                m_fill[v] = f;
            }
        }
        if (channels == 0)
            return;
        remaining -= k;
        offset += k;
        // Held within the range for a source of any rate.
        const double advance = std::min(offset * step, 9.0e18);
        cur = Minus(t0, -static_cast<TIME>(advance));
    }
}

void CDeviceMgrThread::WriteAudio(IAudioBuffer* source)
{
    auto* series = dynamic_cast<IStaticTimeSeries*>(source);
    if (!series || series->GetSamplingRate() <= 0)
        return;
    const double step = 10000000.0 / series->GetSamplingRate();
    auto* scratch = &dynamic_cast<IStaticTimeSeries&>(*m_scratch);
    Write(series->GetNumChannels(), series->GetNumSamples(), step, source->GetPresentationTime(),
          [&](std::int32_t c, std::int32_t offset, std::int32_t k, std::int32_t f, std::uint8_t* bytes,
              std::int32_t type, std::int32_t) {
              const double* from = series->GetChannelData(c) + offset;
              if (const std::int32_t code = PCMOfDriverType(type); code >= 0) {
                  std::copy(from, from + k, scratch->GetChannelData(0));
                  m_scratch->ExportToPCM(code, bytes + static_cast<std::size_t>(f) * SampleTypeBytes(type), 1, 0, k);
              } else if (type == ASIOSTFloat64LSB) {
                  std::memcpy(bytes + static_cast<std::size_t>(f) * sizeof(double), from,
                              static_cast<std::size_t>(k) * sizeof(double));
              }
          });
}

namespace {

IPCMAudioBufferInitInfo* PCMInfo(IPCMAudioBuffer* buffer)
{
    return buffer ? dynamic_cast<IPCMAudioBufferInitInfo*>(buffer->GetInitInfo()) : nullptr;
}

}  // namespace

void CDeviceMgrThread::WritePCM(IPCMAudioBuffer* source)
{
    IPCMAudioBufferInitInfo* info = PCMInfo(source);
    if (!info || info->GetSampleRate() == 0)
        return;
    const std::int32_t format = info->GetSampleFormat();
    const std::int32_t mapped = DriverTypeOfPCM(format);
    const std::int32_t sampleBytes = GetBitsPerSample(format) / 8;
    const double step = 10000000.0 / static_cast<double>(static_cast<std::uint32_t>(info->GetSampleRate()));
    Write(info->GetChannels(), info->GetNumberOfSamples(), step, source->GetPresentationTime(),
          [&](std::int32_t c, std::int32_t offset, std::int32_t k, std::int32_t f, std::uint8_t* bytes,
              std::int32_t type, std::int32_t bufferBytes) {
              if (type == mapped)
                  source->GetChannel(c, bytes + static_cast<std::size_t>(f) * sampleBytes, offset, offset + k);
              else
                  std::memset(bytes, 0, static_cast<std::size_t>(bufferBytes));
          });
}

bool CDeviceMgrThread::ReadPCM(IPCMAudioBuffer* destination)
{
    IPCMAudioBufferInitInfo* info = PCMInfo(destination);
    if (!info)
        return false;
    std::lock_guard lock(m_queueLock);
    const std::int32_t mapped = DriverTypeOfPCM(info->GetSampleFormat());
    bool result = false;
    for (std::int32_t c = 0; c < info->GetChannels(); ++c) {
        const std::int32_t v = Channel(true, c);
        if (v < 0 || m_queues[static_cast<std::size_t>(v)]->Ready().empty()) {
            destination->SetChannel(c, nullptr);
            continue;
        }
        ChannelQueue& queue = *m_queues[static_cast<std::size_t>(v)];
        const QueuedBuffer buffer = queue.Ready().front();
        queue.Ready().pop_front();
        const bool matches = m_infos[static_cast<std::size_t>(v)].type == mapped &&
                             info->GetNumberOfSamples() <= m_bufferSize;
        destination->SetChannel(c, matches ? buffer.bytes : nullptr);
        queue.Recycle(buffer);
        result = true;
    }
    return result;
}

bool CDeviceMgrThread::IsPCMFormatSupported(IPCMAudioBuffer* buffer, bool input) const
{
    IPCMAudioBufferInitInfo* info = PCMInfo(buffer);
    if (!info || info->GetChannels() == 0)
        return false;
    const std::int32_t mapped = DriverTypeOfPCM(info->GetSampleFormat());
    for (std::int32_t c = 0; c < info->GetChannels(); ++c) {
        const std::int32_t v = Channel(input, c);
        if (v >= 0 && m_infos[static_cast<std::size_t>(v)].type == mapped)
            return true;
    }
    return false;
}

// ---- the device -------------------------------------------------------------

CASIODeviceImpl::CASIODeviceImpl(const OBJECT_CREATIONCTX* context) : CDeviceImpl(CheckedCreationContext(context)) {}

CASIODeviceImpl::~CASIODeviceImpl()
{
    try {
        EndManagerThread();
    } catch (...) {
    }
}

std::uint32_t CASIODeviceImpl::AbortTimeoutMs() const
{
    const TIME timeout = GetObjectAbortTimeout() / 10000;
    return static_cast<std::uint32_t>(std::clamp<TIME>(timeout, 0, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t CASIODeviceImpl::Open(bool input)
{
    if (input) {
        m_inputOpened = true;
        ++m_inputUsers;
    } else {
        m_outputOpened = true;
        ++m_outputUsers;
    }
    if (m_thread) {
        // The driver runs at the rate its first user asked for: a user asking
        // for another would label its sound with a rate it does not have.
        if (m_thread->running && m_sampleRate != m_thread->startedRate) {
            const std::int32_t asked = m_sampleRate;
            m_sampleRate = m_thread->startedRate;
            throw CLogicExceptionImpl(Formatted(kOtherRate, m_thread->Name(), std::to_string(m_sampleRate),
                                              std::to_string(asked))
                                          .c_str());
        }
        return 0;
    }
    m_thread = std::make_unique<CDeviceMgrThread>(this);
    try {
        m_thread->Start();
    } catch (...) {
        m_thread.reset();  // never started: it ends without its steps
        throw;
    }
    if (!m_thread->JoinInit(AbortTimeoutMs()))
        throw CLogicExceptionImpl(Formatted(kInitTimeout, m_thread->Name()).c_str());
    if (m_thread->InitFailed())
        throw CLogicExceptionImpl(Formatted(kInitFailed, m_thread->Name(), m_thread->Error()).c_str());
    return 0;
}

void CASIODeviceImpl::Close(bool input)
{
    std::int32_t& users = input ? m_inputUsers : m_outputUsers;
    if (users > 0)
        --users;
    if (users == 0)
        (input ? m_inputOpened : m_outputOpened) = false;
    if (m_inputUsers == 0 && m_outputUsers == 0)
        EndManagerThread();
}

void CASIODeviceImpl::EndManagerThread()
{
    if (m_thread) {
        // A start-up still running past the abort timeout (a slow driver) is
        // waited for here, while the thread object is whole: its steps use
        // the manager thread's members, which go with it.
        if (!m_thread->Stop(AbortTimeoutMs()))
            m_thread->WaitForExit(INFINITE);
        m_thread.reset();
    }
    m_inputOpened = m_outputOpened = false;
    m_inputUsers = m_outputUsers = 0;
}

void CASIODeviceImpl::SetActivationRequest(IBlockActivationRequest* request)
{
    if (m_thread)
        m_thread->SetActivationRequest(request);
    else
        m_activationRequest = request;
}

void CASIODeviceImpl::WriteAudio(IAudioBuffer* source)
{
    if (Running() && source)
        m_thread->WriteAudio(source);
}

bool CASIODeviceImpl::ReadAudio(IAudioBuffer* destination)
{
    return Running() && destination && m_thread->ReadAudio(destination);
}

void CASIODeviceImpl::WritePCM(IPCMAudioBuffer* source)
{
    if (Running() && source)
        m_thread->WritePCM(source);
}

bool CASIODeviceImpl::ReadPCM(IPCMAudioBuffer* destination)
{
    return Running() && destination && m_thread->ReadPCM(destination);
}

bool CASIODeviceImpl::IsOutputPCMFormatSupported(IPCMAudioBuffer* buffer)
{
    return Running() && m_thread->IsPCMFormatSupported(buffer, false);
}

bool CASIODeviceImpl::IsInputPCMFormatSupported(IPCMAudioBuffer* buffer)
{
    return Running() && m_thread->IsPCMFormatSupported(buffer, true);
}

bool CASIODeviceImpl::Running() const { return m_thread && m_thread->running; }

std::string CASIODeviceImpl::GetStoppedReason() const { return m_thread ? m_thread->StoppedReason() : std::string(); }

std::vector<std::int64_t> CASIODeviceImpl::QueuedOutputTimes(std::int32_t channel) const
{
    return Running() ? m_thread->QueuedOutputTimes(channel) : std::vector<std::int64_t>{};
}

std::int32_t CASIODeviceImpl::OutputQueueBound() const
{
    return m_maxEnqueue > 0 ? std::min(m_maxEnqueue, limits::kMaxQueuedBuffers) : limits::kMaxQueuedBuffers;
}

std::int32_t CASIODeviceImpl::InputQueueBound() const
{
    return m_maxInputQueue > 0 ? std::min(m_maxInputQueue, limits::kMaxQueuedBuffers) : limits::kMaxQueuedBuffers;
}

std::int64_t CASIODeviceImpl::DroppedOutputBuffers(std::int64_t* total)
{
    return Said(m_outputDrops, total);
}

std::int64_t CASIODeviceImpl::DroppedInputBuffers(std::int64_t* total)
{
    return Said(m_inputDrops, total);
}

std::int64_t CASIODeviceImpl::Said(DroppedFrames& drops, std::int64_t* total)
{
    const std::int64_t count = drops.TakeDue();
    if (total)
        *total = drops.Total();
    return count;
}

std::int32_t CASIODeviceImpl::PreallocatedBuffers() const { return m_thread ? m_thread->preallocated : 0; }
std::int64_t CASIODeviceImpl::InputLatency() const { return m_thread ? m_thread->inputLatency : 0; }
std::int64_t CASIODeviceImpl::OutputLatency() const { return m_thread ? m_thread->outputLatency : 0; }

}  // namespace Qev::steinberg
