#include "catalogs/system/media/audio_file_reader.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

#include "catalogs/system/media/audio_stream_reader.h"
#include "catalogs/system/media/av_synchronizer.h"
#include "catalogs/system/media/player_parameters.h"
#include "catalogs/system/system_messages.h"
#include "qev/IException.h"
#include "qev/ITimeSeries.h"
#include "sdk/block_files.h"
#include "sdk/block_limits.h"
#include "sdk/clock_period.h"

namespace Qev {

using media::ComboParameter;
using media::kPlaybackRateDescription;
using media::kStatusDescription;
using media::TimeParameter;
using media::TriggerParameter;

namespace {

constexpr const char* kThreadName = "AudioFileReaderImpl";
constexpr TIME kTicksPerSecond = 10'000'000;
constexpr const char* kAudioFilter = "Audio files (*.wav,*.mp3, *.wma)|*.wav;*.mp3;*.wma|All files (*.*)|*.*||";
constexpr const char* kSamplingRateDescription =
    "Sampling rate of the output buffer. It can be different from the sampling rate of the file, even because the "
    "file can change at runtime. Moreover, files with a dynamic sampling rate are supported.";
constexpr const char* kJoinInitFailed = "Failed to create the multimedia file reader allocation thread. JoinInit failed.\n";
constexpr const char* kThreadInitFailed =
    "Failed to create the multimedia file reader allocation thread. Thread initialization failed.\n";
constexpr const char* kWaitFailed = "CAudioFileReaderImplMMStream::CMMediaCreationThread::WaitFileReaderCreated -- FAIL";
constexpr const char* kOutOfMemory = "Out of memory.\n";

constexpr const char* kSizeParameters[] = {"number_of_samples", "buffer_time", "frame_per_second"};


// The calling thread two steps nicer than the process: below the engine's
// threads, not starved by the rest of the machine.
void LowestPriority()
{
    const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, thread, std::min(current + 2, 19));
}

// Starts a thread and waits for its start.
void StartAndJoin(system::CWin32Thread& thread)
{
    try {
        thread.Start();
        if (!thread.JoinInit(-1))
            throw CLogicExceptionImpl(kJoinInitFailed);
        if (thread.InitFailed())
            throw CLogicExceptionImpl(kThreadInitFailed);
    } catch (const IException&) {
        throw;
    } catch (const std::exception& e) {
        throw CLogicExceptionImpl("%s", e.what());
    }
}

// Every sample of the buffer 0.0.
void FillSilence(IAudioBuffer* buffer)
{
    auto* series = dynamic_cast<ITimeSeries*>(buffer);
    if (!series)
        return;
    for (std::int32_t c = 0; c < series->GetNumChannels(); ++c) {
        double* samples = series->GetChannelData(c);
        std::fill(samples, samples + series->GetNumSamples(), 0.0);
    }
}

}  // namespace

// ---- The file and its decoding thread -----------------------------------------------------

// The decoding thread keeps a ring of buffers decoded ahead, in the order they
// play: as many as fit in kAheadBytes, from kMinAhead to kMaxAhead (32 of the
// usual 40 ms stereo buffers, 1.28 s). It sleeps when the ring is full and is
// woken when half of it has been taken; a block that finds the ring empty is
// woken when half of it is decoded again. Buffers change hands in batches,
// not one wake-up per buffer, and a block playing in real time never waits.
struct CAudioFileReaderImplMMStream::SMMediaFileInfo final : public system::CWin32AbortableThread {
    static constexpr std::size_t kAheadBytes = std::size_t{1} << 20;
    static constexpr std::size_t kMinAhead = 4;
    static constexpr std::size_t kMaxAhead = 32;

    explicit SMMediaFileInfo(CAudioFileReaderImplMMStream* block) : owner(block) {}
    ~SMMediaFileInfo() override { Stop(); }

    // Ends the decoding thread, waiting for it.
    void Stop()
    {
        {
            std::lock_guard lock(queueLock);
            stopping = true;
        }
        room.notify_one();
        Abort(-1);
    }

    // Takes effect at the buffer decoded after the next one to play: the
    // buffers decoded beyond that one (and one being decoded then) go.
    void RequestSeek(TIME time)
    {
        std::unique_lock lock(queueLock);
        seekTarget = time;
        seekPending = true;
        if (count > 0) {
            count = 1;
            ++generation;
        }
        WakeDecoder(lock);
    }
    // The next buffer to play, once: a held one is taken without waiting.
    void WaitDataReady()
    {
        if (ready)
            return;
        std::unique_lock lock(queueLock);
        while (count == 0) {
            blockWaiting = true;
            filled.wait(lock);
        }
        blockWaiting = false;
        const Slot& slot = slots[head];
        current = slot.current;
        taken = slot.output.get();
        ready = true;
    }
    // The buffer taken by WaitDataReady has been played: its place is free
    // for decoding. The first call starts the decoding.
    void RequestData()
    {
        std::unique_lock lock(queueLock);
        if (ready && count > 0) {
            head = (head + 1) % slots.size();
            --count;
        }
        ready = false;
        taken = nullptr;
        running = true;
        WakeDecoder(lock);
    }
    // The buffer WaitDataReady took.
    IAudioBuffer* Taken() const { return taken; }

    // The ring's buffers in the output's format; before the decoding starts.
    void RecreateOutputBuffer()
    {
        const IAudioBufferInitInfo& format = *owner->m_outputInfo;
        const std::size_t bytes = static_cast<std::size_t>(std::max(format.GetSamplesPerChannel(), 1)) *
                                  static_cast<std::size_t>(std::max(format.GetChannels(), 1)) * sizeof(double);
        slots.resize(std::clamp(kAheadBytes / bytes, kMinAhead, kMaxAhead));
        refill = slots.size() / 2;
        for (Slot& slot : slots) {
            slot.output = owner->NewDatatype<IAudioBuffer>("base", "audio_buffer");
            slot.output->Init(owner->m_outputInfo.get());
        }
    }

    CAudioFileReaderImplMMStream* owner;
    std::string fileName;
    std::unique_ptr<CQevMMStreamAudioFileReader> reader;
    counted<IAudioBuffer> fileBuffer;
    counted<IAudioBufferInitInfo> fileInfo;
    // The block's: the position of the buffer it took last (or where it
    // rewound to), the portion to play.
    TIME current = 0;
    TIME start = 0;
    TIME length = 0;

private:
    struct Slot {
        counted<IAudioBuffer> output;
        TIME current = 0;
    };

    // Wakes a sleeping decoder when half the ring is free. The lock is
    // let go first, so that the woken thread does not wait for it.
    void WakeDecoder(std::unique_lock<std::mutex>& lock)
    {
        const bool wake = decoderIdle && running && count + refill <= slots.size();
        if (wake)
            decoderIdle = false;
        lock.unlock();
        if (wake)
            room.notify_one();
    }

protected:
    std::uint32_t Run() override
    {
        system::SetThreadName(fileName.substr(fileName.find_last_of('/') + 1));
        LowestPriority();
        std::unique_lock lock(queueLock);
        while (true) {
            while (!stopping && !(running && count < slots.size())) {
                decoderIdle = true;
                room.wait(lock);
            }
            decoderIdle = false;
            if (stopping)
                break;
            Slot& slot = slots[(head + count) % slots.size()];
            const std::uint64_t made = generation;
            const bool seek = seekPending;
            const TIME target = seekTarget;
            seekPending = false;
            lock.unlock();
            try {
                Prepare(slot, seek, target);
            } catch (const IException& e) {
                Failed(slot, e.GetDescription());
            } catch (const std::exception& e) {
                Failed(slot, e.what());
            }
            lock.lock();
            // A buffer decoded before a seek that came meanwhile goes.
            if (made != generation)
                continue;
            ++count;
            if (blockWaiting && (count >= refill || count == slots.size())) {
                blockWaiting = false;
                lock.unlock();
                filled.notify_one();
                lock.lock();
            }
        }
        return 0;
    }

private:
    void Prepare(Slot& slot, bool seek, TIME target)
    {
        const TIME period = owner->m_period;
        bool silent = false;
        if (seek) {
            reader->Seek(std::max<TIME>(target - period, 0));
            buffersRead = 0;
            ReadBuffer();
            position = reader->GetLastStartTime();
            while (position + period <= target) {
                ReadBuffer();
                const TIME next = reader->GetLastStartTime();
                if (next == position) {
                    position += period;
                    break;
                }
                position = next;
            }
            lastRead = position;
        } else {
            const TIME previous = position;
            ReadBuffer();
            position = reader->GetLastStartTime();
            silent = position == lastRead;
            lastRead = position;
            if (position <= previous)
                position = previous + period;
        }
        slot.current = position;
        IAudioBuffer* output = slot.output.get();
        if (silent)
            FillSilence(output);
        else
            Convert(output);
        output->SetMediaDuration(length);
    }

    // The file's frames of the next output buffer: as many as the buffer's
    // samples at the file's rate, counted from the last seek so that no
    // fraction of a frame is lost from buffer to buffer (the period, a whole
    // number of 100 ns ticks, would give one frame less now and then).
    void ReadBuffer()
    {
        const IAudioBufferInitInfo& format = *owner->m_outputInfo;
        const double outputRate = format.GetSamplingRate();
        const double ratio = outputRate > 0.0 ? reader->GetSampleRate() / outputRate : 1.0;
        const double samples = std::max(format.GetSamplesPerChannel(), 0);
        const auto framesAt = [&](std::int64_t buffers) {
            return std::llround(static_cast<double>(buffers) * samples * ratio);
        };
        reader->ReadFrames(framesAt(buffersRead + 1) - framesAt(buffersRead));
        ++buffersRead;
    }

    // The block read into the output's format.
    void Convert(IAudioBuffer* output)
    {
        const auto frames = static_cast<std::int32_t>(reader->GetBufferFrames());
        const auto& target = dynamic_cast<const ITimeSeries&>(*output);
        if (frames > 0 && frames == target.GetNumSamples() && reader->GetSampleRate() == target.GetSamplingRate()) {
            // The same rate and length: the resampling copy would hand the
            // samples on as they are, so they go straight in.
            output->SetFromInterleavedInt16(reader->GetBufferData(), 0, frames, reader->GetChannelCount());
            return;
        }
        if (auto* series = dynamic_cast<ITimeSeries*>(fileBuffer.get()); series->GetNumSamples() != frames) {
            fileInfo->SetSamplesPerChannel(std::max(frames, 1));
            fileBuffer->Done();
            fileBuffer->Init(fileInfo.get());
        }
        if (frames > 0)
            fileBuffer->SetFromInterleavedInt16(reader->GetBufferData(), 0, frames, reader->GetChannelCount());
        output->ResampleFrom(fileBuffer.get());
    }

    // A buffer that could not be decoded plays as silence, not as audio
    // played already.
    void Failed(Slot& slot, const char* text)
    {
        owner->NotifyError("%s", text);
        slot.current = position;
        try {
            FillSilence(slot.output.get());
        } catch (...) {
        }
    }

    std::vector<Slot> slots;
    std::size_t refill = 0;
    // The decoding thread's: the position of the buffer decoded last and the
    // position the reader gave last.
    TIME position = 0;
    TIME lastRead = 0;
    // Output buffers read since the last seek.
    std::int64_t buffersRead = 0;

    // The ring: `count` decoded buffers from `head` on, the seek asked for,
    // and who sleeps.
    std::mutex queueLock;
    std::condition_variable room;
    std::condition_variable filled;
    std::size_t head = 0;
    std::size_t count = 0;
    std::uint64_t generation = 0;
    TIME seekTarget = 0;
    bool seekPending = false;
    bool running = false;
    bool stopping = false;
    bool decoderIdle = false;
    bool blockWaiting = false;
    // The block's: a buffer taken and not played yet (a slave holding it).
    bool ready = false;
    IAudioBuffer* taken = nullptr;
};

// ---- The file-opening thread -----------------------------------------------------------------

class CAudioFileReaderImplMMStream::CMMediaCreationThread final : public system::CWin32AbortableThread {
public:
    explicit CMMediaCreationThread(CAudioFileReaderImplMMStream* block) : m_owner(block) {}
    ~CMMediaCreationThread() override { Abort(-1); }

    void RequestFile(const std::string& fileName, TIME start, TIME duration, bool flag)
    {
        std::lock_guard lock(m_lock);
        if (m_pending)
            m_superseded = true;
        m_created.Reset();
        m_fileName = fileName;
        m_start = start;
        m_duration = duration;
        m_flag = flag;
        m_pending = true;
        m_request.Set();
    }

    void WaitFileReaderCreated()
    {
        std::string name;
        {
            std::lock_guard lock(m_lock);
            name = m_fileName;
        }
        if (!name.empty() && !m_created.Wait(-1))
            throw CLogicExceptionImpl(kWaitFailed);
    }

protected:
    std::uint32_t Run() override
    {
        system::SetThreadName(kThreadName);
        LowestPriority();
        while (m_request.WaitOr(AbortEvent(), -1) == 1)
            Serve();
        return 0;
    }

private:
    void Serve()
    {
        std::string fileName;
        TIME start = 0;
        TIME duration = 0;
        {
            std::lock_guard lock(m_lock);
            if (!m_pending)
                return;
            fileName = m_fileName;
            start = m_start;
            duration = m_duration;
        }
        try {
            std::unique_ptr<SMMediaFileInfo> file = m_owner->CreateFileInfo(fileName, start, duration);
            {
                std::lock_guard lock(m_lock);
                if (m_superseded) {
                    // The newer request is served next; its wake-up may have
                    // come before this one was taken, so it is given again.
                    m_superseded = false;
                    m_request.Set();
                    DestroyFileInfo(std::move(file));
                    return;
                }
            }
            if (!m_owner->m_initialising && m_owner->m_syncType == SYNC_MASTER) {
                const bool caughtUp = ModuleSynchronizer().WaitForSlaves(
                    m_owner->m_masterID, kSlaveWaitLimit, kSlavePoll, [this] { return AbortEvent().IsSet(); });
                if (!caughtUp) {
                    // The user is told why the file does not play (not when
                    // the block is closing).
                    if (!AbortEvent().IsSet())
                        m_owner->NotifyWarning(kSlavesNotReadyWarning, m_owner->m_masterID.c_str(),
                                               static_cast<int>(kSlaveWaitLimit.count() / 1000), fileName.c_str());
                    std::lock_guard lock(m_lock);
                    m_superseded = false;
                    DestroyFileInfo(std::move(file));
                    return;
                }
            }
            {
                std::lock_guard lock(m_lock);
                m_pending = false;
                m_superseded = false;
            }
            m_owner->SwapFileInfo(file);
            m_owner->SetFileReady(true);
            m_owner->m_cuedPending = true;
            m_owner->m_mediaCounter = start;
            m_created.Set();
            DestroyFileInfo(std::move(file));
        } catch (const IException& e) {
            m_owner->NotifyError("%s", e.GetDescription());
            {
                std::lock_guard lock(m_lock);
                m_pending = false;
            }
            if (m_owner->m_cuedIfFailed && m_owner->m_cuedIfFailed->GetValue())
                m_owner->m_cuedPending = true;
            m_created.Set();
        }
    }

    CAudioFileReaderImplMMStream* m_owner;
    std::recursive_mutex m_lock;
    std::string m_fileName;
    TIME m_start = 0;
    TIME m_duration = 0;
    bool m_flag = false;
    bool m_pending = false;
    bool m_superseded = false;
    system::CAutoResetEvent m_request;
    system::CAutoResetEvent m_created;
};

// ---- The block ---------------------------------------------------------------------------------

CAudioFileReaderImplMMStream::CAudioFileReaderImplMMStream(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    scheduling->SetTimeBasedActivation(true);
    scheduling->SetOnRequestActivation(true);
    m_timeActivation = scheduling->GetTimeBasedActivationInfo();
    m_timeActivation->SetPeriodic(true);
    m_activation = scheduling->GetOnRequestActivationInfo()->GetActivationRequest();
    SetFileReady(false);
}

CAudioFileReaderImplMMStream::~CAudioFileReaderImplMMStream()
{
    m_creator.reset();
    DestroyFileInfo(std::move(m_file));
}

bool CAudioFileReaderImplMMStream::IsFileReady()
{
    std::lock_guard lock(m_readyLock);
    return m_fileReady;
}

CAudioFileReaderImplMMStream::BufferShape CAudioFileReaderImplMMStream::ShapeFor(std::int32_t buffering, double rate,
                                                                               std::int32_t samples, TIME bufferTime,
                                                                               double framesPerSecond,
                                                                               TIME previousPeriod)
{
    // A rate or a frame count beyond TIME gives no period (the casts below
    // would not hold it).
    constexpr double kBeyondTime = 9223372036854775808.0;
    switch (buffering) {
    case BUFFER_SAMPLES: {
        if (!(rate < kBeyondTime))
            return {samples, 0};
        const auto whole = static_cast<std::int64_t>(std::trunc(rate));
        return {samples, whole > 0 ? static_cast<TIME>(samples) * kTicksPerSecond / whole : previousPeriod};
    }
    case BUFFER_TIME:
        return {bufferTime > 0 ? static_cast<std::int32_t>(std::trunc(
                                     rate / (static_cast<double>(kTicksPerSecond) / static_cast<double>(bufferTime))))
                               : 0,
                bufferTime};
    case BUFFER_FPS: {
        if (!(framesPerSecond < kBeyondTime))
            return {0, 0};
        const auto whole = static_cast<std::int64_t>(std::trunc(framesPerSecond));
        return {framesPerSecond > 0.0 ? static_cast<std::int32_t>(std::trunc(rate / framesPerSecond)) : 0,
                whole > 0 ? kTicksPerSecond / whole : previousPeriod};
    }
    default:
        return {samples, previousPeriod};
    }
}

CAudioFileReaderImplMMStream::BufferShape CAudioFileReaderImplMMStream::Shape(double rate, const std::string& id,
                                                                            IDatatype* value)
{
    const std::int32_t buffering = m_buffering->GetValue();
    std::int32_t samples = kDefaultSamples;
    TIME bufferTime = kDefaultBufferTime;
    double framesPerSecond = kDefaultFramesPerSecond;
    const auto given = [&](const char* parameter) -> IDatatype* {
        return id == parameter && value ? value : FindParameterDatatype<IDatatype>(parameter);
    };
    if (auto* p = dynamic_cast<IInt*>(given("number_of_samples")))
        samples = p->GetValue();
    if (auto* p = dynamic_cast<ITime*>(given("buffer_time")))
        bufferTime = p->GetValue();
    if (auto* p = dynamic_cast<IDouble*>(given("frame_per_second")))
        framesPerSecond = p->GetValue();
    return ShapeFor(buffering, rate, samples, bufferTime, framesPerSecond, m_period);
}

bool CAudioFileReaderImplMMStream::HasClockPeriod(const BufferShape& shape, double rate)
{
    if (shape.period >= 1)
        return true;
    NotifyError(kShapeGivesNoPeriod, rate, shape.samples, static_cast<long long>(shape.period));
    return false;
}

// The rate and the buffer size must give a period of the clock.
bool CAudioFileReaderImplMMStream::OnChangingParameter(const std::string& id, IDatatype* value)
{
    const bool size = std::find(std::begin(kSizeParameters), std::end(kSizeParameters), id) != std::end(kSizeParameters);
    if (id == "sampling_rate") {
        auto* rate = dynamic_cast<IDouble*>(value);
        return !rate || HasClockPeriod(Shape(rate->GetValue()), rate->GetValue());
    }
    return !size || HasClockPeriod(Shape(m_samplingRate->GetValue(), id, value), m_samplingRate->GetValue());
}

// ---- Signature ------------------------------------------------------------------------------

void CAudioFileReaderImplMMStream::InitSignature()
{
    pin_info fileName("filename");
    fileName.opens(OPENED_URL);
    fileName.name("Audio file reader").description("Specifies the name of file to read.");
    fileName.filename(true).filter(kAudioFilter).save_mode(false);
    RegisterStringParameter(fileName, "");
    pin_info rate("sampling_rate");
    rate.name("Sampling rate").description(kSamplingRateDescription).run_time(false);
    rate.double_domain(true).lower_bound(1.0, true);
    RegisterDoubleParameter(rate, kDefaultSamplingRate);
    RegisterParameter(TimeParameter("goto_time", "Time to goto", "Specifies the time to be reached"));
    GetParameterDatatype<ITime>("goto_time")->SetValue(0);
    RegisterParameter(TriggerParameter("goto", "Goto", "Forces the file to reach the specified position"));
    RegisterIntParameter(media::FramesBeforeSeekParameter(), kDefaultFramesBeforeSeek);
    pin_info channels("num_channels");
    channels.name("Number of channels")
        .description("Specifiies the number of channels of the output buffer. Can be mono (1 channel) or stereo (2 "
                     "channels).")
        .run_time(false);
    channels.int_domain(true).lower_bound(1, true).upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    RegisterIntParameter(channels, kDefaultChannels);
    RegisterParameter(media::MediaStartTimeParameter());
    GetParameterDatatype<ITime>("media_startime")->SetValue(0);
    RegisterParameter(media::MediaDurationParameter());
    GetParameterDatatype<ITime>("media_duration")->SetValue(0);
    RegisterDoubleParameter(pin_info("playback_rate").name("Playback rate").description(kPlaybackRateDescription),
                            kDefaultPlaybackRate);
    RegisterIntParameter(ComboParameter("status", "Player status", kStatusDescription, {"Stopped", "Paused", "Playing"}),
                         kDefaultStatus);
    RegisterIntParameter(ComboParameter("eof", "End of file", "Specifies the behaviour when end of file is reached.",
                                        {"Stop", "Pause", "Loop"}),
                         kDefaultEof);
    RegisterParameter(TriggerParameter("play", "Play", "Start (or resume) playing the selected file"));
    RegisterParameter(TriggerParameter("pause", "Pause", "Pause at the currently reached frame"));
    RegisterParameter(TriggerParameter("stop", "Stop", "").description(system::IDS_AUDIO_READER_STOP_DESCRIPTION));
    RegisterStringParameter(MasterIdParameterInfo("master_id"), "");
    RegisterIntParameter(SyncTypeParameterInfo("sync_type"), SYNC_STANDALONE);
    RegisterBoolParameter(pin_info("auto_generate_mediatime")
                              .name("Auto generate mediatime")
                              .description("If the file set has not an audio stream and the block is set as Master, "
                                           "It generate a silent sound buffer with valid mediatime"),
                          false);
    RegisterBoolParameter(pin_info("generate_cued_if_failed")
                              .name("Generate cued bang after failure")
                              .description("Generate cued bang after a failure of a change filename"),
                          true);
    RegisterIntParameter(ComboParameter("type_of_buffering", "Buffering type",
                                        "It specifies how the block calculates the buffer lenght. It's possible set "
                                        "the dimension according to number of samples value, buffer time duration or "
                                        "in frame per second.",
                                        {"numsamples", "buffertime", "fps"})
                             .run_time(false),
                         BUFFER_SAMPLES);
    DeclareSizeParameter(BUFFER_SAMPLES);
    RegisterOutput(pin_info("audio_stream")
                       .name("Output buffer.")
                       .description("Output buffer. It's and audio buffer datatype.")
                       .type_catalog_id("base")
                       .type_class_id("audio_buffer"));
    RegisterOutput(pin_info("file_cued")
                       .name("File cued")
                       .description("Generate a bang when the file is cued successfully")
                       .trigger_type());
    RegisterKernelOutput(pin_info("file_end").name("EndFile").description("Generate true when the file is played"),
                         "bool");
    BindPins();
}

void CAudioFileReaderImplMMStream::DeclareSizeParameter(std::int32_t buffering)
{
    switch (buffering) {
    case BUFFER_TIME:
        RegisterParameter(TimeParameter("buffer_time", "buffertime",
                                        "It specifies the temporal duration of the buffer. Usually 40 ms.")
                              .run_time(false));
        GetParameterDatatype<ITime>("buffer_time")->SetValue(kDefaultBufferTime);
        break;
    case BUFFER_FPS:
        RegisterDoubleParameter(pin_info("frame_per_second")
                                    .name("Frames per second")
                                    .description("Frames per second of the output streams. Usually 25 (PAL) or 30 "
                                                 "(NTSC).")
                                    .run_time(false),
                                kDefaultFramesPerSecond);
        break;
    default: {
        pin_info samples("number_of_samples");
        samples.name("number of samples")
            .description("It specifies the number of samples for each buffer. Usually 1764.")
            .run_time(false);
        samples.int_domain(true).lower_bound(1, true).upper_bound(limits::kMaxWindowLength, true).bounds(BOUNDED_HISTORY, limits::kMaxWindowLength);
        RegisterIntParameter(samples, kDefaultSamples);
        break;
    }
    }
}

void CAudioFileReaderImplMMStream::CheckSignature()
{
    BindPins();
    for (const char* id : {"play", "pause", "stop", "goto"})
        GetParameterDatatype<ITrigger>(id);
    const std::int32_t buffering = m_buffering->GetValue();
    if (buffering == BUFFER_TIME)
        GetParameterDatatype<ITime>("buffer_time");
    else if (buffering == BUFFER_FPS)
        GetParameterDatatype<IDouble>("frame_per_second");
    else
        GetParameterDatatype<IInt>("number_of_samples");
    GetOutputSignature("audio_stream");
    GetOutputSignature("file_cued");
    GetOutputSignature("file_end");
}

void CAudioFileReaderImplMMStream::BindPins()
{
    m_fileName = GetParameterDatatype<IString>("filename");
    m_samplingRate = GetParameterDatatype<IDouble>("sampling_rate");
    m_gotoTime = GetParameterDatatype<ITime>("goto_time");
    m_framesBeforeSeek = GetParameterDatatype<IInt>("frames_before_seek");
    m_channels = GetParameterDatatype<IInt>("num_channels");
    m_mediaStartTime = GetParameterDatatype<ITime>("media_startime");
    m_mediaDuration = GetParameterDatatype<ITime>("media_duration");
    m_playbackRate = GetParameterDatatype<IDouble>("playback_rate");
    m_status = GetParameterDatatype<IInt>("status");
    m_eof = GetParameterDatatype<IInt>("eof");
    m_masterIDParameter = GetParameterDatatype<IString>("master_id");
    m_syncTypeParameter = GetParameterDatatype<IInt>("sync_type");
    m_autoMediaTime = GetParameterDatatype<IBool>("auto_generate_mediatime");
    m_cuedIfFailed = GetParameterDatatype<IBool>("generate_cued_if_failed");
    m_buffering = GetParameterDatatype<IInt>("type_of_buffering");
}

void CAudioFileReaderImplMMStream::DoneSignature()
{
    m_fileName = m_masterIDParameter = nullptr;
    m_samplingRate = m_playbackRate = nullptr;
    m_gotoTime = m_mediaStartTime = m_mediaDuration = nullptr;
    m_framesBeforeSeek = m_channels = m_status = m_eof = m_syncTypeParameter = m_buffering = nullptr;
    m_autoMediaTime = m_cuedIfFailed = nullptr;
    m_fileCued = nullptr;
    m_fileEnd = nullptr;
}

// ---- Parameters --------------------------------------------------------------------------------

void CAudioFileReaderImplMMStream::OnChangedParameter(const std::string& id)
{
    try {
        if (!m_initialised) {
            if (id != "type_of_buffering")
                return;
            for (const char* size : kSizeParameters)
                if (FindParameterSignature(size))
                    RemoveParameter(size);
            DeclareSizeParameter(m_buffering->GetValue());
            FireSignatureChanged();
            return;
        }
        if (id == "filename") {
            SetFileReady(false);
            RequestFile();
        } else if (id == "play") {
            if (m_status->GetValue() != STATUS_PLAYING)
                SetStatus(STATUS_PLAYING);
        } else if (id == "pause") {
            if (m_status->GetValue() != STATUS_PAUSED)
                SetStatus(STATUS_PAUSED);
        } else if (id == "stop") {
            if (m_status->GetValue() != STATUS_STOPPED) {
                SetStatus(STATUS_STOPPED);
                std::lock_guard lock(m_fileLock);
                if (m_file) {
                    m_file->WaitDataReady();
                    m_file->RequestSeek(m_file->start);
                    m_file->RequestData();
                }
                m_mediaCounter = 0;
            }
        } else if (id == "goto") {
            std::lock_guard lock(m_fileLock);
            if (m_file)
                m_file->RequestSeek(m_gotoTime->GetValue());
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    }
}

void CAudioFileReaderImplMMStream::SetStatus(std::int32_t status)
{
    m_status->SetValue(status);
    NotifyParameterValueChanged("status", m_status);
}

void CAudioFileReaderImplMMStream::RequestFile()
{
    m_creator->RequestFile(m_fileName->GetValue(), m_mediaStartTime->GetValue(), m_mediaDuration->GetValue(), false);
}

void CAudioFileReaderImplMMStream::SetFileReady(bool ready)
{
    std::lock_guard lock(m_readyLock);
    m_fileReady = ready;
    if (m_syncType == SYNC_SLAVE)
        ModuleSynchronizer().SetSlaveFlag(m_blockID, ready);
}

// ---- Files -----------------------------------------------------------------------------------

std::unique_ptr<CAudioFileReaderImplMMStream::SMMediaFileInfo>
CAudioFileReaderImplMMStream::CreateFileInfo(const std::string& fileName, TIME start, TIME duration)
{
    if (fileName.empty())
        return nullptr;
    std::unique_ptr<SMMediaFileInfo> file;
    try {
        file = std::make_unique<SMMediaFileInfo>(this);
        file->fileName = fileName;
        file->reader = std::make_unique<CQevMMStreamAudioFileReader>();
        file->reader->SetFileName(fileName.c_str());
        file->reader->SetFramesBeforeSeek(m_framesBeforeSeek->GetValue());
        file->current = file->start = start;
        file->reader->Open();
        const TIME period = m_period;
        file->length = duration != 0 ? duration : file->reader->GetEndTime() - start + period;
        file->RequestSeek(start);
        StartAndJoin(*file);
        file->fileInfo = NewInitInfo<IAudioBufferInitInfo>("base", "audio_buffer");
        file->fileInfo->SetChannels(file->reader->GetChannelCount());
        file->fileInfo->SetSamplingRate(file->reader->GetSampleRate());
        // The file's buffer holds a block as the reader reads it for a period.
        file->fileInfo->SetSamplesPerChannel(std::max<std::int32_t>(
            static_cast<std::int32_t>(static_cast<double>(period) * file->reader->GetSampleRate() /
                                      static_cast<double>(kTicksPerSecond)),
            1));
        file->fileBuffer = NewDatatype<IAudioBuffer>("base", "audio_buffer");
        file->fileBuffer->Init(file->fileInfo.get());
        if (m_output && m_outputInfo) {
            file->RecreateOutputBuffer();
            file->RequestData();
        }
        return file;
    } catch (const std::bad_alloc&) {
        DestroyFileInfo(std::move(file));
        throw CLogicExceptionImpl("%s", ("Failed to create a multimedia file reader object for file " + fileName +
                                   ". The following exception occurred: " + kOutOfMemory + ".\n")
                                      .c_str());
    } catch (const IException&) {
        DestroyFileInfo(std::move(file));
        throw;
    } catch (const std::exception&) {
        // A file the libraries cannot open: no file (the block plays
        // silence), and the user is told why, as the video reader does.
        NotifyFileFailure(*this, "Error opening file", fileName, FileUse::Read, MESSAGE_LEVEL_WARNING,
                          media::OpeningFailureText(std::current_exception()));
        DestroyFileInfo(std::move(file));
        return nullptr;
    }
}

void CAudioFileReaderImplMMStream::SwapFileInfo(std::unique_ptr<SMMediaFileInfo>& file)
{
    std::lock_guard lock(m_fileLock);
    std::swap(m_file, file);
}

void CAudioFileReaderImplMMStream::DestroyFileInfo(std::unique_ptr<SMMediaFileInfo> file)
{
    if (!file)
        return;
    file->Stop();
    file->reader.reset();
    file.reset();
}

// ---- Life -------------------------------------------------------------------------------------

void CAudioFileReaderImplMMStream::ConfigureActivation()
{
    std::lock_guard lock(m_fileLock);
    m_period = Shape(m_samplingRate->GetValue()).period;
    if (m_syncType == SYNC_SLAVE) {
        m_timeActivation->SetPeriodic(false);
    } else {
        // A buffer shorter than a millisecond is taken a thousand times a second at most.
        m_timeActivation->SetPeriod(ClockPeriodAtLeastTheShortest(static_cast<double>(m_period)).value_or(m_period));
        m_timeActivation->SetPeriodic(true);
    }
}

bool CAudioFileReaderImplMMStream::OnInit()
{
    try {
        // A stored rate or size that was never checked.
        if (!HasClockPeriod(Shape(m_samplingRate->GetValue()), m_samplingRate->GetValue()))
            return false;
        m_initialising = true;
        m_syncType = SYNC_STANDALONE;
        SetFileReady(false);
        m_cuedPending = false;
        m_period = Shape(m_samplingRate->GetValue()).period;
        m_creator = std::make_unique<CMMediaCreationThread>(this);
        StartAndJoin(*m_creator);
        m_initialised = true;

        // The synchroniser knows the block before its file is opened, so that a
        // slave's readiness reaches it.
        m_masterID = m_masterIDParameter->GetValue();
        m_blockID = GetBlockName();
        m_syncType = RegisterSyncRole(m_syncTypeParameter->GetValue(), m_masterID, m_blockID, m_activation);

        m_output.reset(GetOutputDatatype<IAudioBuffer>("audio_stream"));
        m_outputInfo = NewInitInfo<IAudioBufferInitInfo>("base", "audio_buffer");
        m_outputInfo->SetSamplingRate(m_samplingRate->GetValue());
        m_outputInfo->SetSamplesPerChannel(Shape(m_samplingRate->GetValue()).samples);
        m_outputInfo->SetChannels(m_channels->GetValue());
        m_output->Done();
        m_output->Init(m_outputInfo.get());

        if (!std::string(m_fileName->GetValue()).empty()) {
            RequestFile();
            m_creator->WaitFileReaderCreated();
            // The file made its output-format buffer from audio_stream and
            // has its first buffer asked for.
            std::lock_guard lock(m_fileLock);
            if (m_file) {
                SetFileReady(true);
                m_cuedPending = true;
            }
        }
        m_mediaCounter = m_mediaStartTime->GetValue();
        m_firstExecution = true;
        ConfigureActivation();
        m_fileCued = GetOutputDatatype<ITrigger>("file_cued");
        m_fileEnd = GetOutputDatatype<IBool>("file_end");
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    }
    return false;
}

bool CAudioFileReaderImplMMStream::OnStart()
{
    try {
        bool none = false;
        {
            std::lock_guard lock(m_fileLock);
            none = !m_file;
        }
        if (none) {
            // An empty name opens nothing; asked for, the opening thread
            // would only set the media time counter back at some later time.
            if (!std::string(m_fileName->GetValue()).empty()) {
                RequestFile();
                m_creator->WaitFileReaderCreated();
            }
            m_mediaCounter = m_mediaStartTime->GetValue();
            SetFileReady(true);
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    m_expected = PassTime();
    return true;
}

void CAudioFileReaderImplMMStream::OnDone()
{
    m_initialised = false;
    try {
        UnregisterSyncRole(m_syncType, m_masterID, m_blockID);
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    m_syncType = SYNC_STANDALONE;
    m_creator.reset();
    {
        std::lock_guard lock(m_fileLock);
        DestroyFileInfo(std::move(m_file));
    }
    if (m_output)
        m_output->Done();
    m_output.reset();
    m_outputInfo.reset();
}

// ---- Playing -----------------------------------------------------------------------------------

bool CAudioFileReaderImplMMStream::OnExecute()
{
    try {
        Play(PassTime());
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (...) {
    }
    return true;
}

void CAudioFileReaderImplMMStream::Silence() { FillSilence(m_output.get()); }

void CAudioFileReaderImplMMStream::Play(TIME now)
{
    const TIME period = m_period;
    if (m_cuedPending.exchange(false))
        m_fileCued->SetCreationTime(now);
    if (m_firstExecution) {
        m_expected = now;
        m_firstExecution = false;
        m_initialising = false;
    } else {
        // Compared on the low 32 bits, as the engine's clocks wrap.
        const auto early = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_expected) -
                                                     static_cast<std::uint32_t>(now));
        if (early > period / 2)
            return;
    }
    TIME presentation = m_expected;
    TIME mediaTime = 0;
    {
        std::lock_guard lock(m_fileLock);
        const std::int32_t status = m_status->GetValue();
        if (!m_file || m_playbackRate->GetValue() != 1.0) {
            Silence();
            const bool automatic = !m_file && m_autoMediaTime->GetValue();
            if (automatic && status == STATUS_STOPPED) {
                mediaTime = kUnknownTime;
            } else if (automatic && status == STATUS_PLAYING) {
                mediaTime = m_mediaCounter;
                m_mediaCounter += period;
            }
        } else if (status == STATUS_STOPPED) {
            Silence();
            mediaTime = kUnknownTime;
        } else if (status == STATUS_PAUSED) {
            Silence();
        } else if (status == STATUS_PLAYING) {
            m_fileEnd->SetValue(false);
            SMMediaFileInfo& file = *m_file;
            if (m_syncType == SYNC_SLAVE) {
                if (!AlignWithMaster(file, &presentation))
                    return;
            } else {
                file.WaitDataReady();
            }
            m_output->Swap(file.Taken());
            mediaTime = file.current;
            if (m_syncType != SYNC_SLAVE) {
                const auto advance =
                    static_cast<TIME>(std::trunc(static_cast<double>(period) * m_playbackRate->GetValue()));
                if (file.current + advance - file.start > file.length) {
                    m_fileEnd->SetValue(true);
                    switch (m_eof->GetValue()) {
                    case EOF_STOP:
                        // Rewound, so that playing again starts from the start.
                        file.current = file.start;
                        file.RequestSeek(file.start);
                        m_status->SetValue(STATUS_STOPPED);
                        // The sound is over: so is the run that plays it.
                        RequestPatchEnd();
                        break;
                    case EOF_PAUSE:
                        m_status->SetValue(STATUS_PAUSED);
                        break;
                    default:
                        file.current = file.start;
                        file.RequestSeek(file.start);
                        break;
                    }
                    NotifyParameterValueChanged("status", m_status);
                }
            }
            file.RequestData();
        }
    }
    m_output->SetCreationTime(now);
    m_output->SetMediaTime(mediaTime);
    m_output->SetDuration(period);
    m_output->SetPresentationTime(presentation);
    m_fileEnd->SetCreationTime(now);
    if (m_syncType == SYNC_MASTER)
        ModuleSynchronizer().SetMasterTimes(m_masterID, mediaTime, period, presentation);
    m_expected += period;
}

bool CAudioFileReaderImplMMStream::AlignWithMaster(SMMediaFileInfo& file, TIME* presentation)
{
    CAudioVideoSyncronizer& synchronizer = ModuleSynchronizer();
    const TIME mt = synchronizer.GetMediaTime(m_masterID);
    const TIME pt = synchronizer.GetPresentationTime(m_masterID);
    *presentation = pt;
    if (mt == kUnknownTime)
        return false;
    const TIME d = synchronizer.GetDuration(m_masterID);
    const TIME period = m_period;
    if (file.current - file.start <= file.length || mt + d <= file.current) {
        file.WaitDataReady();
        const TIME cur = file.current;
        const TIME masterEnd = mt + d;
        if (cur < masterEnd && masterEnd < cur + period) {
            // Held: the ready buffer is taken by a later execution.
            m_expected = pt;
            return false;
        }
        if (cur + period < mt || cur > masterEnd) {
            file.RequestSeek(mt);
            file.RequestData();
            file.WaitDataReady();
        }
        return true;
    }
    m_expected = pt;
    return false;
}

}  // namespace Qev
