#include "catalogs/base_audio/files/mp3_file_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qev/IBlockOperations.h"
#include "qev/IDateDatatypes.h"
#include "sdk/block_limits.h"
#include "sdk/clock_period.h"

namespace Qev {

namespace {
constexpr const char* kFileNameID = "FileName";
constexpr const char* kBufferingID = "type_of_buffering";
constexpr const char* kSamplesID = "number_of_samples";
constexpr const char* kBufferTimeID = "buffer_time";
constexpr const char* kFramesPerSecondID = "frame_per_second";
constexpr const char* kEndOfFileID = "eof";
constexpr const char* kOutput = "AudioStream";

constexpr std::int64_t kTicksPerSecond = 10'000'000;
}  // namespace

CMP3_FileReader::CMP3_FileReader(const OBJECT_CREATIONCTX* context)
    : CCatalogBlock(context), m_playback([this](std::vector<std::int16_t>&& samples) { Queue(std::move(samples)); })
{
}

CMP3_FileReader::~CMP3_FileReader() { m_playback.Close(); }

void CMP3_FileReader::InitSignature()
{
    pin_info file(kFileNameID);
    file.opens(OPENED_URL);
    file.name("FileName").description("The location of the file to read").run_time(false);
    file.filename(true).filter("All files (*.*)|*.*||").save_mode(false);
    m_fileName = RegisterStringParameter(file, "");
    pin_info buffering(kBufferingID);
    buffering.name("Buffering type")
        .description("It specifies how the block calculates the buffer lenght. It's possible set the dimension "
                     "according to number of samples value, buffer time duration or in frame per second.")
        .run_time(false);
    buffering.combo({"numsamples", "buffertime", "fps"}, true, true);
    m_buffering = RegisterIntParameter(buffering, kDefaultBuffering);
    DeclareSize(kNumSamples);
    pin_info endOfFile(kEndOfFileID);
    endOfFile.name("End of file").description("Specifies the behaviour when end of file is reached.");
    endOfFile.combo({"Stop", "Loop"}, true, true);
    m_endOfFile = RegisterIntParameter(endOfFile, kDefaultEndOfFile);
    RegisterOutput(pin_info(kOutput).name("AudioStream").description("The audio stream").audio_buffer_type());
}

void CMP3_FileReader::DeclareSize(std::int32_t buffering)
{
    switch (buffering) {
    case kNumSamples: {
        pin_info samples(kSamplesID);
        samples.name("Number of samples")
            .description("It specifies the number of samples for each buffer. Usually 1764.")
            .run_time(false);
        samples.int_domain(true).lower_bound(1, true);
        samples.bounds(BOUNDED_MEMORY, limits::kMaxBufferSamples);
        RegisterIntParameter(samples, kDefaultSamples);
        break;
    }
    case kBufferTime:
        RegisterKernelParameter<ITime>(pin_info(kBufferTimeID)
                                           .name("Buffer Time")
                                           .description("It specifies the temporal duration of the buffer. Usually "
                                                        "40 ms.")
                                           .run_time(false),
                                       "time", kDefaultBufferTime);
        break;
    case kFramesPerSecond:
        RegisterDoubleParameter(pin_info(kFramesPerSecondID)
                                    .name("Buffer al secondo")
                                    .description("Frames per second of the output streams. Usually 25 (PAL) or 30 "
                                                 "(NTSC).")
                                    .run_time(false),
                                kDefaultFramesPerSecond);
        break;
    default:
        break;
    }
}

void CMP3_FileReader::CheckSignature()
{
    m_fileName = GetParameterDatatype<IString>(kFileNameID);
    m_buffering = GetParameterDatatype<IInt>(kBufferingID);
    switch (m_buffering->GetValue()) {
    case kNumSamples:
        GetParameterDatatype<IInt>(kSamplesID);
        break;
    case kBufferTime:
        GetParameterDatatype<ITime>(kBufferTimeID);
        break;
    case kFramesPerSecond:
        GetParameterDatatype<IDouble>(kFramesPerSecondID);
        break;
    default:
        break;
    }
    m_endOfFile = GetParameterDatatype<IInt>(kEndOfFileID);
    GetOutputSignature(kOutput);
}

void CMP3_FileReader::OnChangedParameter(const std::string& id)
{
    if (IsRunning() || id != kBufferingID)
        return;
    const std::int32_t buffering = m_buffering->GetValue();
    if (buffering >= kNumSamples && buffering <= kFramesPerSecond) {
        for (const char* size : {kSamplesID, kBufferTimeID, kFramesPerSecondID})
            RemoveParameter(size);
        DeclareSize(buffering);
    }
    FireSignatureChanged();
}

bool CMP3_FileReader::OnInit()
{
    try {
        OnStop();
        m_reopenFailed = false;
        m_path = m_fileName->GetValue();
        if (const std::string failure = m_playback.Open(m_path); !failure.empty()) {
            NotifyError("MP3_FileReader: failed to open file '%s': %s\n", m_path.c_str(), failure.c_str());
            return false;
        }
        m_output = GetOutputDatatype<IAudioBuffer>(kOutput);
        const std::int32_t rate = m_playback.Rate();
        m_channels = m_playback.Channels();
        double samples = 0.0;
        m_period = 0;
        switch (m_buffering->GetValue()) {
        case kNumSamples: {
            const std::int32_t count = GetParameterDatatype<IInt>(kSamplesID)->GetValue();
            samples = count;
            m_period = std::int64_t{count} * kTicksPerSecond / rate;
            break;
        }
        case kBufferTime: {
            const TIME time = GetParameterDatatype<ITime>(kBufferTimeID)->GetValue();
            samples = std::trunc(rate / (static_cast<double>(kTicksPerSecond) / static_cast<double>(time)));
            m_period = time;
            break;
        }
        case kFramesPerSecond: {
            const double fps = GetParameterDatatype<IDouble>(kFramesPerSecondID)->GetValue();
            samples = std::trunc(rate / fps);
            // A rate below 1 has no whole frames a second to divide by.
            const double whole = std::trunc(fps);
            m_period = whole >= 1.0 && whole <= static_cast<double>(kTicksPerSecond)
                           ? kTicksPerSecond / static_cast<std::int64_t>(whole)
                           : 0;
            break;
        }
        default:
            break;
        }
        // A size or a period that is no buffer (none, negative, or more
        // samples than a buffer holds) plays nothing.
        // Sized before the buffers are made: the shared limit of a buffer's samples.
        const double most = std::min<double>(std::numeric_limits<std::int32_t>::max() / m_channels,
                                             limits::kMaxBufferSamples);
        if (!(samples >= 1.0 && samples <= most) || m_period <= 0) {
            NotifyError("MP3_FileReader: the buffering parameters give no buffer (%g samples, period %lld; a buffer "
                        "holds 1 to %g samples)\n",
                        samples, static_cast<long long>(m_period), most);
            m_playback.Close();
            return false;
        }
        const auto frames = static_cast<std::int32_t>(samples);
        counted<IAudioBufferInitInfo> info = NewInitInfo<IAudioBufferInitInfo>("base", "audio_buffer");
        info->SetSamplingRate(static_cast<double>(rate));
        info->SetChannels(m_channels);
        info->SetSamplesPerChannel(frames);
        m_output->Done();
        m_output->Init(info.get());
        m_assembly.assign(static_cast<std::size_t>(frames) * static_cast<std::size_t>(m_channels), 0);
        IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
        scheduling->SetTimeBasedActivation(true);
        scheduling->GetTimeBasedActivationInfo()->SetPeriodic(true);
        // A buffer shorter than a millisecond is taken a thousand times a second at most.
        scheduling->GetTimeBasedActivationInfo()->SetPeriod(
            ClockPeriodAtLeastTheShortest(static_cast<double>(m_period)).value_or(m_period));
        return true;
    } catch (...) {
        return false;
    }
}

bool CMP3_FileReader::OnStart()
{
    try {
        m_playback.Start();
        return true;
    } catch (...) {
        return false;
    }
}

void CMP3_FileReader::Queue(std::vector<std::int16_t>&& samples)
{
    const std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_queue.push_back({std::move(samples), 0});
}

bool CMP3_FileReader::OnExecute()
{
    try {
        const std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!m_queue.empty())
            Assemble();
        else if (m_endOfFile->GetValue() == kLoop && !m_playback.IsPlaying() && !m_reopenFailed)
            Wrap();
        else if (m_endOfFile->GetValue() == kStop && !m_playback.IsPlaying())
            // Every buffer of the file is out: the run that plays it is over.
            RequestPatchEnd();
    } catch (...) {
    }
    return true;
}

void CMP3_FileReader::Assemble()
{
    const std::size_t size = m_assembly.size();
    std::size_t filled = 0;
    while (filled < size) {
        Chunk& head = m_queue.front();
        const std::size_t count = std::min(size - filled, head.samples.size() - head.taken);
        std::copy_n(head.samples.begin() + static_cast<std::ptrdiff_t>(head.taken), count,
                    m_assembly.begin() + static_cast<std::ptrdiff_t>(filled));
        filled += count;
        head.taken += count;
        if (head.taken < head.samples.size())
            break;
        m_queue.pop_front();
        if (m_queue.empty()) {
            if (filled < size) {
                std::fill(m_assembly.begin() + static_cast<std::ptrdiff_t>(filled), m_assembly.end(), 0);
                NotifyDebug("MP3_FileReader: incomplete buffer received\n");
            }
            break;
        }
    }
    m_output->SetFromInterleavedInt16(m_assembly.data(), m_channels);
    m_output->SetCreationTime(Now());
}

void CMP3_FileReader::Wrap()
{
    m_playback.Close();
    if (const std::string failure = m_playback.Open(m_path); !failure.empty()) {
        // Opened at Init, gone or spoilt since: said once, then silence.
        NotifyError("MP3_FileReader: failed to open file '%s': %s\n", m_path.c_str(), failure.c_str());
        m_reopenFailed = true;
        return;
    }
    m_playback.Start();
    NotifyDebug("MP3_FileReader: wrap\n");
}

void CMP3_FileReader::EmptyQueue()
{
    const std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_queue.clear();
}

void CMP3_FileReader::OnStop()
{
    try {
        m_playback.Stop();
        EmptyQueue();
    } catch (...) {
    }
}

void CMP3_FileReader::OnDone() { m_output = nullptr; }

}  // namespace Qev
