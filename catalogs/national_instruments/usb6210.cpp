#include "catalogs/national_instruments/usb6210.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "sdk/block_limits.h"

namespace Qev {

namespace {

using namespace national_instruments;

constexpr const char* kTerminal = "Terminal Configuration";
constexpr const char* kChannels = "Number of channels";
constexpr const char* kFrequency = "Sample Frequency";
constexpr const char* kSamples = "Number of samples";
constexpr const char* kMinRange = "min_range";
constexpr const char* kMaxRange = "max_range";
constexpr const char* kPortPrefix = "ChannelPort_";
constexpr const char* kOutput = "output_data";

constexpr std::int32_t kDefaultTerminal = 0;
constexpr std::int32_t kDefaultChannels = 1;
// The device has 16 analog inputs; a channel count past them (a value typed
// by hand) would declare a port parameter for each.
constexpr std::int32_t kMaxChannels = 16;
constexpr double kDefaultFrequency = 96000.0;
constexpr std::int32_t kDefaultSamples = 10000;
constexpr double kDefaultMinRange = -1.0;
constexpr double kDefaultMaxRange = 1.0;
constexpr double kTicksPerSecond = 10000000.0;
constexpr std::size_t kErrorTextSize = 4096;
constexpr std::size_t kDoneErrorTextSize = 2048;
constexpr std::size_t kProductTypeSize = 256;

constexpr std::int32_t kTerminalCodes[] = {kDifferential, kReferencedSingleEnded, kNonReferencedSingleEnded};

constexpr const char* kTerminalDescription =
    "Defines how the sensor are attached:\n Diff = the sensor is connected with two wires, connected to AIx and "
    "AIx+8 (e.g. AI0 is the positive wire, AI8 is the negative)\n RSE  = the sensor is connected with one wire, and "
    "its value is relative to the AI GND input\n NRSE = the sensor is connected with one wire, and its value is "
    "relative to the AI SENSE input";

constexpr const char* kNotInstalled = "The National Instruments driver is not installed on this computer\n";
constexpr const char* kRateTooHigh = "The device supports sampling frequencies up to %f\n";
constexpr const char* kRateTooLow = "The device doesn't support sampling frequencies lower than %f\n";
constexpr const char* kCannotInitialize = "Cannot initialize USB-6210: %s\n";
constexpr const char* kCannotStart = "Cannot start acquisition task for USB-6210: %s\n";
constexpr const char* kReadFailed = "Error reading data from USB-6210: %s\n";
constexpr const char* kTaskFailed = "Error from USB-6210: %s\n";
// Said with the count of the drops since it was last said (at most once a second).
constexpr const char* kBufferDropped =
    "USB-6210: the patch does not keep up with the device; the oldest acquired buffer was dropped (%s)\n";
constexpr const char* kWho = "USB-6210";
constexpr const char* kBufferTooLarge = "USB-6210: %s bytes\n";

std::string PortID(std::int32_t i) { return kPortPrefix + std::to_string(i); }

}  // namespace

CUSB6210::CUSB6210(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) {}

CUSB6210::~CUSB6210()
{
    try {
        ClearTask();
    } catch (...) {
    }
}

// ---- Signature ----------------------------------------------------------------

void CUSB6210::InitSignature()
{
    pin_info terminal(kTerminal);
    terminal.name(kTerminal).description(kTerminalDescription).run_time(false);
    terminal.combo(3, true, false).item(0, "Diff").item(1, "RSE").item(2, "NRSE");
    terminal.int_domain(false).lower_bound(0, true).upper_bound(3, false);
    m_terminal = RegisterIntParameter(terminal, kDefaultTerminal);
    pin_info channels(kChannels);
    channels.name(kChannels).description("The number of channels to be acquired").run_time(false);
    channels.int_domain(true).lower_bound(0, false).upper_bound(kMaxChannels, true);
    channels.bounds(BOUNDED_COUNT, kMaxChannels);
    m_channels = RegisterIntParameter(channels, kDefaultChannels);
    pin_info frequency(kFrequency);
    frequency.name(kFrequency).description("The sampling frequency ").run_time(false);
    frequency.double_domain(true).lower_bound(0.0, false);
    m_frequency = RegisterDoubleParameter(frequency, kDefaultFrequency);
    pin_info samples(kSamples);
    samples.name(kSamples).description("The number of samples contained in each output datatype").run_time(false);
    samples.int_domain(true).lower_bound(0, false).upper_bound(limits::kMaxBufferSamples, true).bounds(BOUNDED_MEMORY, limits::kMaxBufferSamples);
    m_samples = RegisterIntParameter(samples, kDefaultSamples);
    pin_info minimum(kMinRange);
    minimum.name("Min Range").description("The minimum voltage of the sensor (in Volt)").run_time(false);
    m_minRange = RegisterDoubleParameter(minimum, kDefaultMinRange);
    pin_info maximum(kMaxRange);
    maximum.name("Max Range").description("The maximum voltage of the sensor (in Volt)").run_time(false);
    m_maxRange = RegisterDoubleParameter(maximum, kDefaultMaxRange);
    RegisterOutput(pin_info(kOutput).name("Output data").description("The acquired data").temporal_data_type());
    OnChangedParameter(kChannels);
}

void CUSB6210::CheckSignature()
{
    m_terminal = GetParameterDatatype<IInt>(kTerminal);
    m_channels = GetParameterDatatype<IInt>(kChannels);
    m_frequency = GetParameterDatatype<IDouble>(kFrequency);
    m_samples = GetParameterDatatype<IInt>(kSamples);
    m_minRange = GetParameterDatatype<IDouble>(kMinRange);
    m_maxRange = GetParameterDatatype<IDouble>(kMaxRange);
    limits::CheckStoredCount(kChannels, m_channels->GetValue(), 1, kMaxChannels);
    for (std::int32_t i = 1; i <= m_channels->GetValue(); ++i)
        GetParameterDatatype<IInt>(PortID(i).c_str());
    GetOutputSignature(kOutput);
}

void CUSB6210::DoneSignature()
{
    m_terminal = m_channels = m_samples = nullptr;
    m_frequency = m_minRange = m_maxRange = nullptr;
}

void CUSB6210::OnChangedParameter(const std::string& id)
{
    if (id == kChannels || id == kTerminal)
        RebuildPorts();
}

void CUSB6210::RebuildPorts()
{
    for (std::int32_t i = 1; RemoveParameter(PortID(i).c_str()); ++i) {
    }
    const std::int32_t n = std::clamp(m_channels->GetValue(), 0, kMaxChannels);
    const int items = m_terminal->GetValue() == 0 ? 8 : 16;
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::string id = PortID(i);
        pin_info port(id);
        port.name(id).description("The physical port that will be mapped to this output").run_time(false);
        auto& combo = port.combo(items, true, false);
        for (int item = 0; item < items; ++item)
            combo.item(item, "AI-" + std::to_string(item));
        port.int_domain(false).lower_bound(0, true).upper_bound(items, false);
        RegisterIntParameter(port, 0);
    }
    m_channelCount = n;
    FireSignatureChanged();
}

// ---- Driver -------------------------------------------------------------------

bool CUSB6210::IsDriverInstalled()
{
    m_daqmx = LoadDaqmx();
    if (!m_daqmx)
        return false;
    char product[kProductTypeSize] = {};
    m_daqmx->getDevProductType(kDevice, product, sizeof product);  // its answer does not matter
    return true;
}

std::string CUSB6210::ExtendedError(std::size_t size) const
{
    std::string text(size, '\0');
    m_daqmx->getExtendedErrorInfo(text.data(), static_cast<std::uint32_t>(size));
    text.resize(std::strlen(text.c_str()));
    return text;
}

TaskHandle CUSB6210::Task()
{
    std::lock_guard<std::mutex> lock(m_bufferLock);
    return m_task;
}

void CUSB6210::ClearTask()
{
    TaskHandle task = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_bufferLock);
        std::swap(task, m_task);
    }
    if (task && m_daqmx)
        m_daqmx->clearTask(task);
}

// ---- Life ---------------------------------------------------------------------

bool CUSB6210::OnInit()
{
    if (!IsDriverInstalled()) {
        NotifyError("%s", kNotInstalled);
        return false;
    }
    m_rate = m_frequency->GetValue();
    m_channelCount = m_channels->GetValue();
    m_samplesPerBuffer = m_samples->GetValue();
    const double minimum = m_minRange->GetValue();
    const double maximum = m_maxRange->GetValue();
    m_samples->SetValue(m_samplesPerBuffer);
    NotifyParameterValueChanged(kSamples, m_samples);

    // Each buffer is allocated on the driver's thread: one too large for the
    // machine is refused here, where the user hears of it.
    std::uint64_t count = 0;
    if (m_channelCount <= 0 || m_samplesPerBuffer <= 0 ||
        !limits::CheckedMultiply<std::uint64_t>(static_cast<std::uint64_t>(m_channelCount),
                                                static_cast<std::uint64_t>(m_samplesPerBuffer), count) ||
        !limits::FitsBuffer(count, sizeof(double))) {
        NotifyError(kBufferTooLarge,
                    limits::PastLimitText("A buffer of " + std::to_string(m_channelCount) + " channels of " +
                                              std::to_string(m_samplesPerBuffer) + " samples",
                                          static_cast<std::int64_t>(count * sizeof(double)),
                                          static_cast<std::int64_t>(limits::kMaxBufferBytes))
                        .c_str());
        return false;
    }

    m_output = GetOutputDatatype<IDatatype>(kOutput);
    m_series = dynamic_cast<IStaticTimeSeries*>(m_output);
    counted<ITemporalDataInitInfo> info = NewInitInfo<ITemporalDataInitInfo>("base", "temporal_data");
    info->SetSamplingRate(m_rate);
    info->SetSamplesPerChannel(m_samplesPerBuffer);
    info->SetChannels(m_channelCount);
    info->SetRange(minimum, maximum);
    m_output->Init(info.get());

    const DaqmxFunctions& d = *m_daqmx;
    double highest = 0.0, lowest = 0.0;
    if (d.getDevAIMaxSingleChanRate(kDevice, &highest) < 0) {
        NotifyError(kCannotInitialize, ExtendedError().c_str());
        return false;
    }
    if (m_rate > highest) {
        NotifyError(kRateTooHigh, highest);
        return false;
    }
    if (d.getDevAIMinRate(kDevice, &lowest) < 0) {
        NotifyError(kCannotInitialize, ExtendedError().c_str());
        return false;
    }
    if (m_rate < lowest) {
        NotifyError(kRateTooLow, lowest);
        return false;
    }
    m_bufferDuration = static_cast<TIME>(static_cast<double>(m_samplesPerBuffer) * kTicksPerSecond / m_rate);
    m_runningTime = 0;
    GetSchedulingInfo()->SetOnRequestActivation(true);

    TaskHandle task = nullptr;
    bool ok = d.createTask(kTaskName, &task) >= 0;
    {
        std::lock_guard<std::mutex> lock(m_bufferLock);
        m_task = ok ? task : nullptr;
    }
    const std::int32_t terminal = kTerminalCodes[std::clamp(m_terminal->GetValue(), 0, 2)];
    for (std::int32_t i = 1; ok && i <= m_channelCount; ++i) {
        char physical[64];
        const std::int32_t port = GetParameterDatatype<IInt>(PortID(i).c_str())->GetValue();
        std::snprintf(physical, sizeof physical, kChannelFormat, static_cast<int>(port));
        ok = d.createAIVoltageChan(task, physical, "", terminal, minimum, maximum, kVolts, nullptr) >= 0;
    }
    ok = ok && d.cfgSampClkTiming(task, "", m_rate, kRising, kContinuousSamples,
                                  static_cast<std::uint64_t>(m_samplesPerBuffer)) >= 0;
    ok = ok && d.registerEveryNSamplesEvent(task, kAcquiredIntoBuffer,
                                            static_cast<std::uint32_t>(m_samplesPerBuffer), 0,
                                            &CUSB6210::OnSamplesAcquired, this) >= 0;
    ok = ok && d.registerDoneEvent(task, 0, &CUSB6210::OnTaskDone, this) >= 0;
    if (!ok) {
        // The task stays for Done to clear.
        NotifyError(kCannotInitialize, ExtendedError().c_str());
        return false;
    }
    return true;
}

bool CUSB6210::OnStart()
{
    TaskHandle task = Task();
    if (!m_daqmx || m_daqmx->startTask(task) < 0) {
        NotifyError(kCannotStart, m_daqmx ? ExtendedError().c_str() : "");
        return false;
    }
    m_dropped.Reset();
    return true;
}

std::int32_t CUSB6210::OnSamplesAcquired(TaskHandle, std::int32_t, std::uint32_t, void* data)
{
    // On the driver's thread: a buffer the memory cannot take is dropped,
    // never the end of the process.
    auto* block = static_cast<CUSB6210*>(data);
    try {
        block->SamplesAcquired();
    } catch (const std::bad_alloc&) {
        if (const std::int64_t count = block->m_dropped.Drop())
            block->SayDropped(count);
    }
    return 0;
}

std::int32_t CUSB6210::OnTaskDone(TaskHandle, std::int32_t status, void* data)
{
    static_cast<CUSB6210*>(data)->TaskDone(status);
    return 0;
}

void CUSB6210::SamplesAcquired()
{
    std::int64_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(m_bufferLock);
        if (!m_task)
            return;
        const std::size_t size =
            static_cast<std::size_t>(m_channelCount) * static_cast<std::size_t>(m_samplesPerBuffer);
        Buffer buffer;
        if (!m_free.empty()) {
            buffer = std::move(m_free.back());
            m_free.pop_back();
        }
        buffer.assign(size, 0.0);
        std::int32_t read = 0;
        if (m_daqmx->readAnalogF64(m_task, kAllAvailable, kReadTimeout, kGroupByChannel, buffer.data(),
                                   static_cast<std::uint32_t>(size), &read, nullptr) < 0) {
            NotifyError(kReadFailed, ExtendedError().c_str());
            m_free.push_back(std::move(buffer));
            return;
        }
        if (read <= 0) {
            m_free.push_back(std::move(buffer));
            return;
        }
        // A patch that takes fewer buffers than the device gives keeps the newest.
        if (m_ready.size() >= kMaxReadyBuffers) {
            m_free.push_back(std::move(m_ready.front()));
            m_ready.pop_front();
            dropped = m_dropped.Drop();
        }
        m_ready.push_back(std::move(buffer));
        RequestActivation();
    }
    if (dropped)
        SayDropped(dropped);
}

void CUSB6210::SayDropped(std::int64_t count)
{
    const std::string text =
        DroppedFramesText(kWho, "buffers", count, m_dropped.Total(), static_cast<std::int64_t>(kMaxReadyBuffers));
    NotifyWarning(kBufferDropped, text.substr(0, text.size() - 1).c_str());
}

void CUSB6210::TaskDone(std::int32_t status)
{
    if (status >= 0)
        return;
    NotifyError(kTaskFailed, ExtendedError(kDoneErrorTextSize).c_str());
    // The handle is forgotten under the lock, so Stop and Done no longer call
    // the driver on a task it has released.
    TaskHandle task = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_bufferLock);
        std::swap(task, m_task);
    }
    if (task)
        m_daqmx->clearTask(task);
}

bool CUSB6210::OnExecute()
{
    std::lock_guard<std::mutex> lock(m_bufferLock);
    if (m_ready.empty() || !m_output || !m_series)
        return true;
    Buffer buffer = std::move(m_ready.front());
    m_ready.pop_front();
    const std::int32_t channels = std::min(m_channelCount, m_series->GetNumChannels());
    const std::int32_t samples = std::min(m_samplesPerBuffer, m_series->GetNumSamples());
    for (std::int32_t c = 0; c < channels; ++c)
        std::copy_n(buffer.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(m_samplesPerBuffer),
                    samples, m_series->GetChannelData(c));
    m_free.push_back(std::move(buffer));
    m_output->SetCreationTime(GetClock()->GetTime());
    m_output->SetPresentationTime(m_runningTime);
    m_output->SetDuration(m_bufferDuration);
    m_output->SetMediaDuration(TIME_INFINITE);
    m_output->SetMediaTime(m_bufferDuration);
    m_runningTime += m_bufferDuration;
    return true;
}

void CUSB6210::OnStop()
{
    // Queued buffers stay, and the running time goes on.
    if (TaskHandle task = Task())
        m_daqmx->stopTask(task);
    if (const std::int64_t unsaid = m_dropped.TakeUnsaid())
        SayDropped(unsaid);
}

void CUSB6210::OnDone()
{
    m_output = nullptr;
    m_series = nullptr;
    ClearTask();
    std::lock_guard<std::mutex> lock(m_bufferLock);
    m_ready.clear();
    m_free.clear();
}

}  // namespace Qev
