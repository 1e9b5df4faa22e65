#include "catalogs/base_audio/files/aiff_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <utility>

#include "catalogs/base_audio/files/file_streams.h"
#include "sdk/block_files.h"
#include "catalogs/base_audio/processing/clock_frames.h"
#include "qev/IAudioClock.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

constexpr const char* kFilename = "filename";
constexpr const char* kBufferType = "audio_buffer_type";
constexpr const char* kChannels = "num_channels";
constexpr const char* kRate = "num_samples_per_sec";
constexpr const char* kSampleFormat = "sample_format";
constexpr const char* kOutOfBounds = "out_of_bounds";
constexpr const char* kSilence = "silence_on_invalid_file";
constexpr const char* kInternalFade = "internal_fade";
constexpr const char* kBufferSizeMode = "buffer_size_mode";
constexpr const char* kBufferSize = "buffer_size";
constexpr const char* kIntervalMode = "interval_generation_mode";
constexpr const char* kMarkerSource = "marker_source";
constexpr const char* kFadeDuration = "fade_duration";
constexpr const char* kOutput = "buffer";
constexpr const char* kAudioClock = "audio_clock";
constexpr const char* kInterval = "interval";
constexpr const char* kMarkersInput = "markers_input";
// The parameter of the earlier form of the block.
constexpr const char* kEarlierBits = "num_bits_per_sample";

constexpr std::uint64_t kTicksPerSecond = 10'000'000;

constexpr const char* kOutOfBoundsDescription =
    "Specifies the behaviour of the block when the buffer index is outside the valid range.\nIf Wrap is given the "
    "out of bound values are put into the valid range via a modulo operation; in practice, the file is read again "
    "from the beginning if values increase over the maximum.\nIf Bound is given, the index is put into a valid range "
    "via a saturate operation; in practice, if the input index exceeds the maximum, the last buffer is countinuosly "
    "repeated.\nIf Ignore is given, the index is ignored and a blank buffer is given as output";
constexpr const char* kBufferSizeModeDescription =
    "Specifies whether the buffer size is inherited from an auxiliary input or if it is user specified. In the case "
    "of an auxiliary input (default), that input can be used as a clock source and the index of the buffer to be read "
    "is automatically computed by the block. If more flexibility is needed, the index of the buffer can be given as "
    "another (optional) input; in such case the additional input acts as the clock source.\nIn the case of a user "
    "specified buffer size, it is up to the user to guarantee that the activation rate is coherent with the given "
    "buffer-size and sampling-rate.";
constexpr const char* kIntervalModeDescription =
    "Specifies whether the index of the interval to be read is deduced by the clock source or is given by means of an "
    "external source (e.g., a counter) via an additional input.";
constexpr const char* kIntervalDescription =
    "Zero-based index of the interval to be read. In dynamic mode, if no marking is available, only the 0 index "
    "exists, and covers the whole file. In static mode the file is automatically divided into a number of buffers of "
    "the user-specified number of samples, thus, the number of avaliable buffers depends on the user-specified "
    "buffer-size and on the number of samples of the file.";
constexpr const char* kFadeDurationDescription =
    "Specifies the duration of the crossfade between consecutive intervals. Nothe that this block does not actually "
    "performthe cross-fade. However, it provides additional overlapping samples to the cross-fader block";
constexpr const char* kClockDescription =
    "This input is used to automatically establish the buffer size to be used.\n In some cases it can also be used as "
    "a clock signal to activate the block";
constexpr const char* kLoadError = "Error occurred when loading the file : %s\n";

// The text chunks posted at load, in this order.
constexpr const char* kTextChunks[] = {"NAME", "AUTH", "(c) ", "ANNO"};

bool IsUnsignedFormat(std::int32_t format)
{
    return format == PCM_FORMAT_8U || format == PCM_FORMAT_16U || format == PCM_FORMAT_24U ||
           format == PCM_FORMAT_24PU || format == PCM_FORMAT_32U;
}

// The bytes of one storage element of the format.
std::size_t StorageBytes(std::int32_t format)
{
    return static_cast<std::size_t>(GetBitsPerSample(format) / 8);
}

// Reverses the bytes of every element of N bytes in place.
template <std::size_t N>
void ReverseElements(std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t at = 0; at + N <= count; at += N) {
        if constexpr (N == 2) {
            std::uint16_t v;
            std::memcpy(&v, bytes + at, 2);
            v = __builtin_bswap16(v);
            std::memcpy(bytes + at, &v, 2);
        } else if constexpr (N == 4) {
            std::uint32_t v;
            std::memcpy(&v, bytes + at, 4);
            v = __builtin_bswap32(v);
            std::memcpy(bytes + at, &v, 4);
        } else {
            std::swap(bytes[at], bytes[at + N - 1]);
        }
    }
}

// The big-endian samples of the file in the machine's byte order, in the
// format's storage: every element reversed in place; the offset binary of
// the unsigned formats from the file's two's complement.
void ToMachineOrder(std::uint8_t* bytes, std::size_t count, std::int32_t format)
{
    const std::size_t size = StorageBytes(format);
    switch (size) {
    case 2:
        ReverseElements<2>(bytes, count);
        break;
    case 3:
        ReverseElements<3>(bytes, count);
        break;
    case 4:
        ReverseElements<4>(bytes, count);
        break;
    default:
        break;
    }
    if (size == 0 || !IsUnsignedFormat(format))
        return;
    for (std::size_t at = size - 1; at < count; at += size)
        bytes[at] ^= 0x80;
}

}  // namespace

CAiffReader::CAiffReader(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    GetSchedulingInfo()->SetEventBasedActivation(true);
}

CAiffReader::~CAiffReader() { CloseFile(); }

bool CAiffReader::ApplyBounds(std::int32_t policy, std::int64_t& i, std::int64_t m)
{
    if (m <= 0)
        return false;
    switch (policy) {
    case kWrap:
        i %= m + 1;
        if (i < 0)
            i += m + 1;
        return true;
    case kBound:
        i = std::clamp<std::int64_t>(i, 0, m);
        return true;
    default:
        return i >= 0 && i <= m;
    }
}

// ---- Signature --------------------------------------------------------------------------

bool CAiffReader::IsStatic() const { return m_bufferType && m_bufferType->GetValue() == kStatic; }

bool CAiffReader::UserSpecifiedSize() const
{
    return m_bufferSizeMode && m_intervalMode && m_bufferSizeMode->GetValue() == 1 && m_intervalMode->GetValue() == 1;
}

void CAiffReader::DeclareInputOnce(const pin_info& info)
{
    if (!Signature().GetInputs()->Contains(info.get_id()))
        RegisterInput(info);
}

void CAiffReader::RemoveInputPin(const char* id)
{
    if (!Signature().GetInputs()->Contains(id))
        return;
    SetActivatingInput(id, false);
    RemoveInput(id);
}

void CAiffReader::InitSignature()
{
    pin_info filename(kFilename);
    filename.name("Filename").description("Name of the AIFF file to be read");
    filename.filename(true).filter("*.aiff|*.*||").save_mode(false);
    m_filename = RegisterStringParameter(filename, "");
    pin_info type(kBufferType);
    type.name("Audio buffer type")
        .description("Specifies whether to use static or dynamic audio buffers as output.")
        .run_time(false);
    type.combo({"Dynamic", "Static"}, true, true);
    m_bufferType = RegisterIntParameter(type, kDefaultBufferType);
    DeclareModePins();
    pin_info channels(kChannels);
    channels.name("Num channels")
        .description("Specifies the number of channels of the output buffer. 1 for mono, 2 for stereo, etc.")
        .run_time(false);
    channels.int_domain(true).lower_bound(1, true);
    channels.bounds(BOUNDED_MEMORY, limits::kMaxAudioChannels);
    m_channelsParameter = RegisterIntParameter(channels, kDefaultChannels);
    pin_info rate(kRate);
    rate.name("Num samples per second")
        .description("Specifies the number of samples per seconds (i.e., the sampling frequency) of the output buffer.")
        .run_time(false);
    rate.int_domain(true).lower_bound(1, true);
    m_rateParameter = RegisterIntParameter(rate, kDefaultRate);
    pin_info format(kSampleFormat);
    format.name("PCMSampleFormat").description("Specifies the format of PCM samples.").run_time(false);
    std::vector<std::string> labels;
    for (std::int32_t code = 0; code <= PCM_FORMAT_32F; ++code)
        labels.emplace_back(GetPCMSampleFormatLabel(code));
    format.combo(labels, true, true);
    m_sampleFormat = RegisterIntParameter(format, m_defaultSampleFormat);
    pin_info bounds(kOutOfBounds);
    bounds.name("Out of bounds").description(kOutOfBoundsDescription);
    bounds.combo({"Wrap", "Bound", "Ignore"}, true, true);
    m_outOfBounds = RegisterIntParameter(bounds, kWrap);
    m_silence = RegisterBoolParameter(pin_info(kSilence)
                                          .name("Silence on empty file")
                                          .description("If set to true the output will be continuosly generated (and "
                                                       "set to silence) when an empty or invalid file is given."),
                                      m_defaultSilence);
    m_internalFade = RegisterBoolParameter(
        pin_info(kInternalFade)
            .name("Internal fade")
            .description("If set to true the fade in/out is performed by the reader *inside* the given markings."),
        false);
    ApplyIntervalInputRule();
}

void CAiffReader::RegisterIntervalMode()
{
    pin_info interval(kIntervalMode);
    interval.name("Interval generation mode").description(kIntervalModeDescription).run_time(false);
    interval.combo({"Use audio clock input", "Use interval input"}, true, true);
    m_intervalMode = RegisterIntParameter(interval, m_defaultIntervalMode);
}

void CAiffReader::DeclareIntervalInput()
{
    DeclareInputOnce(pin_info(kInterval).name("Interval").description(kIntervalDescription).int_type());
}

void CAiffReader::DeclareModePins()
{
    RemoveParameter(kMarkerSource);
    RemoveParameter(kFadeDuration);
    RemoveParameter(kBufferSizeMode);
    RemoveParameter(kBufferSize);
    m_markerSource = m_fadeDuration = m_bufferSizeMode = m_bufferSize = nullptr;
    Signature().RemoveOutput(kOutput);
    if (IsStatic()) {
        RegisterOutput(pin_info(kOutput)
                           .name("Output buffer")
                           .description("Output buffer containing a buffer of fixed size")
                           .pcm_audio_buffer_type());
        pin_info mode(kBufferSizeMode);
        mode.name("Buffer size mode").description(kBufferSizeModeDescription).run_time(false);
        mode.combo({"From audio clock input", "User specified"}, true, true);
        m_bufferSizeMode = RegisterIntParameter(mode, m_defaultBufferSizeMode);
        pin_info size(kBufferSize);
        size.bounds(BOUNDED_MEMORY, limits::kMaxBufferSamples);
        size.name("Buffer size").description("Specifies the size, in samples, of the output buffer").run_time(false);
        size.int_domain(true).lower_bound(1, true);
        m_bufferSize = RegisterIntParameter(size, kDefaultBufferSize);
        RemoveParameter(kIntervalMode);
        RegisterIntervalMode();
        GetParameterSignature(kIntervalMode)->SetEnabled(true);
        ApplyAudioClockRule();
    } else {
        pin_info source(kMarkerSource);
        source.name("Marker source")
            .description("Specifies whether markers are read from file or from an external source (additional input)")
            .run_time(false);
        source.combo({"File", "Input"}, true, true);
        m_markerSource = RegisterIntParameter(source, 0);
        pin_info fade(kFadeDuration);
        fade.name("Fade duration").description(kFadeDurationDescription);
        fade.int_domain(true).lower_bound(0, true);
        m_fadeDuration = RegisterIntParameter(fade, 0);
        RegisterOutput(pin_info(kOutput)
                           .name("Output buffer")
                           .description("Output buffer containing a buffer of variable size")
                           .pcm_audio_dynamic_buffer_type());
        RemoveInputPin(kAudioClock);
        if (!m_intervalMode)
            RegisterIntervalMode();
        GetParameterSignature(kIntervalMode)->SetEnabled(false);
    }
    ApplyMarkersInputRule();
    ApplyIntervalInputRule();
}

void CAiffReader::ApplyMarkersInputRule()
{
    if (!IsStatic() && m_markerSource && m_markerSource->GetValue() == 1)
        DeclareInputOnce(pin_info(kMarkersInput).name("Markers").description("Set of markers").type_catalog_id("kernel").type_class_id("list"));
    else
        RemoveInputPin(kMarkersInput);
}

void CAiffReader::ApplyAudioClockRule()
{
    if (!IsStatic())
        return;
    const bool user = UserSpecifiedSize();
    GetParameterSignature(kBufferSize)->SetEnabled(user);
    RemoveInputPin(kAudioClock);
    if (user) {
        DeclareIntervalInput();
        return;
    }
    RegisterInput(pin_info(kAudioClock)
                      .name("AudioClock")
                      .description(kClockDescription)
                      .audio_clock_type()
                      .required_for_initialization(true)
                      .required_for_execution(m_intervalMode->GetValue() == 0));
}

void CAiffReader::ApplyIntervalInputRule()
{
    if (!m_intervalMode)
        return;
    if (!IsStatic() || m_intervalMode->GetValue() == 1)
        DeclareIntervalInput();
    else
        RemoveInputPin(kInterval);
}

void CAiffReader::CheckSignature()
{
    IBool* silence = FindParameterDatatype<IBool>(kSilence);
    if (!silence)
        throw CCastExceptionImpl();
    m_defaultSilence = silence->GetValue();
    if (IInt* bits = FindParameterDatatype<IInt>(kEarlierBits)) {
        switch (bits->GetValue()) {
        case 8:
            m_defaultSampleFormat = PCM_FORMAT_8U;
            break;
        case 24:
            m_defaultSampleFormat = PCM_FORMAT_24S;
            break;
        default:
            m_defaultSampleFormat = PCM_FORMAT_16S;
            break;
        }
        m_defaultBufferSizeMode = 1;
        m_defaultIntervalMode = 1;
        throw CCastExceptionImpl();
    }
    FetchParameters();
    if (IsStatic()) {
        m_bufferSizeMode = GetParameterDatatype<IInt>(kBufferSizeMode);
        m_bufferSize = GetParameterDatatype<IInt>(kBufferSize);
        if (m_bufferSizeMode->GetValue() == 0)
            GetInputSignature(kAudioClock);
        m_intervalMode = GetParameterDatatype<IInt>(kIntervalMode);
        GetInputSignature(m_intervalMode->GetValue() == 1 ? kInterval : kAudioClock);
    } else {
        m_markerSource = GetParameterDatatype<IInt>(kMarkerSource);
        m_fadeDuration = GetParameterDatatype<IInt>(kFadeDuration);
        if (m_markerSource->GetValue() == 1)
            GetInputSignature(kMarkersInput);
        GetInputSignature(kInterval);
        m_intervalMode = FindParameterDatatype<IInt>(kIntervalMode);
    }
    m_internalFade = GetParameterDatatype<IBool>(kInternalFade);
    m_silence = silence;
}

void CAiffReader::FetchParameters()
{
    m_filename = GetParameterDatatype<IString>(kFilename);
    m_channelsParameter = GetParameterDatatype<IInt>(kChannels);
    m_rateParameter = GetParameterDatatype<IInt>(kRate);
    m_sampleFormat = GetParameterDatatype<IInt>(kSampleFormat);
    m_bufferType = GetParameterDatatype<IInt>(kBufferType);
    m_outOfBounds = GetParameterDatatype<IInt>(kOutOfBounds);
    m_bufferSizeMode = m_bufferSize = m_intervalMode = m_markerSource = m_fadeDuration = nullptr;
}

void CAiffReader::DoneSignature()
{
    m_filename = nullptr;
    m_bufferType = m_channelsParameter = m_rateParameter = m_sampleFormat = m_outOfBounds = nullptr;
    m_bufferSizeMode = m_bufferSize = m_intervalMode = m_markerSource = m_fadeDuration = nullptr;
    m_silence = m_internalFade = nullptr;
}

void CAiffReader::OnChangedParameter(const std::string& id)
{
    if (id == kFilename)
        m_reload = true;
    if (IsRunning())
        return;
    if (id == kMarkerSource) {
        ApplyMarkersInputRule();
        FireSignatureChanged();
    } else if (id == kBufferType) {
        DeclareModePins();
        FireSignatureChanged();
    } else if (id == kBufferSizeMode || id == kIntervalMode) {
        ApplyAudioClockRule();
        ApplyIntervalInputRule();
        FireSignatureChanged();
    }
}

// ---- Init and Done ------------------------------------------------------------------------

bool CAiffReader::InitStatic()
{
    m_static = GetOutputDatatype<IPCMAudioBuffer>(kOutput);
    const bool intervalInput = m_intervalMode->GetValue() != 0;
    m_interval = intervalInput ? GetInputDatatype<IInt>(kInterval) : nullptr;
    const bool clocked = !(m_bufferSizeMode->GetValue() != 0 && intervalInput);
    counted<IPCMAudioBufferInitInfo> info = NewInitInfo<IPCMAudioBufferInitInfo>("base", "pcm_audio_buffer");
    const std::int32_t rate = m_rateParameter->GetValue();
    info->SetSampleRate(rate);
    info->SetChannels(static_cast<std::uint16_t>(m_channelsParameter->GetValue()));
    info->SetSampleFormat(m_format);
    std::int32_t frames = m_bufferSize->GetValue();
    if (clocked) {
        const std::optional<std::int32_t> clockFrames =
            base_audio::ClockFrames(*this, GetInputDatatype<IAudioClock>(kAudioClock), rate);
        if (!clockFrames)
            return false;
        frames = *clockFrames;
    }
    info->SetNumberOfSamples(frames);
    IDatatype* output = m_static;
    output->Done();
    output->Init(info.get());
    m_bufferFrames = frames;
    m_outputFrameBytes = std::int64_t{info->GetBitsPerSample() / 8} * info->GetChannels();
    return true;
}

bool CAiffReader::InitDynamic()
{
    const std::int32_t source = m_markerSource->GetValue();
    if (source == 1) {
        m_markersList = GetInputDatatype<IList>(kMarkersInput);
    } else if (source == 0) {
        m_markersList = nullptr;
    } else {
        return false;
    }
    m_markersTime = TIME_UNKNOWN;
    m_dynamic = GetOutputDatatype<IPCMAudioDynamicBuffer>(kOutput);
    counted<IPCMAudioDynamicBufferInitInfo> info =
        NewInitInfo<IPCMAudioDynamicBufferInitInfo>("base", "pcm_audio_dynamic_buffer");
    info->SetSampleRate(m_rateParameter->GetValue());
    info->SetChannels(static_cast<std::uint16_t>(m_channelsParameter->GetValue()));
    info->SetSampleFormat(m_format);
    IDatatype* output = m_dynamic;
    output->Done();
    output->Init(info.get());
    m_interval = GetInputDatatype<IInt>(kInterval);
    return true;
}

bool CAiffReader::OnInit()
{
    m_format = m_sampleFormat->GetValue();
    if (m_format < 0 || m_format > PCM_FORMAT_32F)
        return false;
    m_static = nullptr;
    m_dynamic = nullptr;
    m_interval = nullptr;
    m_markersList = nullptr;
    if (!(IsStatic() ? InitStatic() : InitDynamic()))
        return false;
    m_markers.clear();
    m_reload = true;
    try {
        Load();
    } catch (const IException& e) {
        NotifyError(kLoadError, e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError(kLoadError, e.what());
    }
    m_activatingInput = (!IsStatic() || m_intervalMode->GetValue() != 0) ? kInterval : kAudioClock;
    SetActivatingInput(m_activatingInput.c_str(), true);
    m_counter = 0;
    return true;
}

void CAiffReader::OnDone()
{
    if (!m_activatingInput.empty() && Signature().GetInputs()->Contains(m_activatingInput.c_str()))
        SetActivatingInput(m_activatingInput.c_str(), false);
    m_activatingInput.clear();
    m_path.clear();
    CloseFile();
    m_index.clear();
    m_markers.clear();
    m_interval = nullptr;
    m_markersList = nullptr;
    m_static = nullptr;
    m_dynamic = nullptr;
    m_reload = false;
    m_loaded = false;
}

void CAiffReader::CloseFile()
{
    if (m_file >= 0)
        ::close(m_file);
    m_file = -1;
}

// ---- Loading ------------------------------------------------------------------------------

bool CAiffReader::Load()
{
    if (!m_reload.exchange(false))
        return true;
    m_index.clear();
    m_loaded = false;
    m_counter = 0;
    const std::string path = m_filename->GetValue();
    bool loaded = false;
    try {
        loaded = !path.empty() && LoadFile(path);
    } catch (...) {
        m_path.clear();
        m_index.clear();
        throw;
    }
    if (!loaded) {
        m_path.clear();
        m_index.clear();
    }
    return loaded;
}

bool CAiffReader::LoadFile(const std::string& path)
{
    CloseFile();
    if (!tqc::FileReadRefusal(path).empty() || !tqc::CheckRegularFile(path.c_str())) {
        m_index.clear();
        NotifyFileFailure(*this, "The AIFF file cannot be read", path);
        return false;
    }
    std::ifstream in = base_audio::OpenBinaryStream(path);
    auto [form, index] = iff::build_chunk_index(in);
    m_index = std::move(index);
    if (form != "AIFF") {
        if (form == "AIFC")
            NotifyError("Supported file is AIFF, AIFC format not supported\n");
        else
            NotifyError("Supported file is AIFF, %s format not supported\n", form.c_str());
        return false;
    }
    in.clear();
    if (const auto common = m_index.find("COMM"); common != m_index.end()) {
        in.seekg(static_cast<std::streamoff>(common->second));
        const iff::common_chunk_type format = iff::read_common_chunk(in);
        const std::uint32_t rate = iff::extended_to_uint(format.sample_rate);
        const std::int32_t channels = m_channelsParameter->GetValue();
        const std::int32_t bits = GetBitsPerSample(m_format);
        const std::int32_t expectedRate = m_rateParameter->GetValue();
        bool agree = true;
        if (format.num_channels != channels) {
            NotifyError("The number of channels of the file is wrong. %d expected, %d found\n", channels,
                        format.num_channels);
            agree = false;
        }
        if (format.sample_size != bits) {
            NotifyError("The number of bits per sample of the file is wrong. %d expected, %d found\n", bits,
                        format.sample_size);
            agree = false;
        }
        if (static_cast<std::int64_t>(rate) != expectedRate) {
            NotifyError("The number of samples per second of the file is wrong. %d expected, %d found\n", expectedRate,
                        static_cast<int>(rate));
            agree = false;
        }
        if (!agree)
            return false;
        m_fileChannels = format.num_channels;
        m_fileFrames = format.num_sample_frames;
        m_fileBits = format.sample_size;
        m_fileFrameBytes = std::int64_t{m_fileBits / 8} * m_fileChannels;
        m_fileRate = rate;
        const std::int64_t frames = m_fileFrames;
        const std::int64_t n = IsStatic() ? m_bufferFrames : 0;
        if (n <= 0)
            m_lastIndex = 0;
        else if (frames % n != 0)
            m_lastIndex = frames / n;
        else
            m_lastIndex = std::max<std::int64_t>(frames / n - 1, 0);
    }
    if (!IsStatic() && m_markerSource->GetValue() == 0) {
        // Markers of an earlier file never cut this one.
        m_markers.clear();
        if (const auto mark = m_index.find("MARK"); mark != m_index.end()) {
            in.seekg(static_cast<std::streamoff>(mark->second));
            for (const iff::marker_type& marker : iff::read_marker_chunk(in).markers)
                m_markers.push_back(marker.position);
            std::sort(m_markers.begin(), m_markers.end());
        }
    }
    in.clear();
    PostTexts(in, m_index);
    in.clear();
    if (const auto sound = m_index.find("SSND"); sound != m_index.end()) {
        in.seekg(static_cast<std::streamoff>(sound->second));
        m_firstSample = sound->second + 8 + iff::read_sound_data_header(in).offset;
    }
    in.close();
    m_file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_file < 0) {
        NotifyError(kLoadError, std::strerror(errno));
        return false;
    }
    m_path = path;
    m_loaded = true;
    m_wrapOffset = 0;
    return true;
}

void CAiffReader::PostTexts(std::istream& in, const iff::chunk_index& index)
{
    if (const auto comments = index.find("COMT"); comments != index.end()) {
        in.seekg(static_cast<std::streamoff>(comments->second));
        const iff::comment_chunk_type chunk = iff::read_comment_chunk(in);
        for (std::size_t i = 0; i < chunk.comments.size(); ++i)
            NotifyInfo("Comment%06d= %s", static_cast<int>(i), chunk.comments[i].text.c_str());
        in.clear();
    }
    for (const char* id : kTextChunks) {
        const auto text = index.find(id);
        if (text == index.end())
            continue;
        in.seekg(static_cast<std::streamoff>(text->second - 4));
        iff::info_chunk_type chunk(id);
        chunk.size = static_cast<std::int32_t>(iff::read_big_endian(in, 4) & 0x7FFFFFFFu);
        iff::read_info_text(in, chunk);
        NotifyInfo("%s= %s", id, chunk.text.c_str());
        in.clear();
    }
}

// ---- Execute ------------------------------------------------------------------------------

void CAiffReader::ReadFrames(std::uint64_t position, std::uint8_t* destination, std::size_t bytes) const
{
    std::size_t got = 0;
    while (m_file >= 0 && got < bytes) {
        const ::ssize_t n = ::pread(m_file, destination + got, bytes - got, static_cast<::off_t>(position + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    // Whole frames only; what the file does not hold is silence.
    if (m_fileFrameBytes > 0)
        got -= got % static_cast<std::size_t>(m_fileFrameBytes);
    std::memset(destination + got, 0, bytes - got);
    ToMachineOrder(destination, got, m_format);
}

TIME CAiffReader::FramesToTicks(std::uint64_t frames) const
{
    if (m_fileRate == 0)
        return TIME_UNKNOWN;
    return static_cast<TIME>(frames * kTicksPerSecond / m_fileRate);
}

bool CAiffReader::OnExecute()
{
    const TIME now = Now();
    bool loaded = false;
    try {
        loaded = (m_reload || m_loaded) && Load();
    } catch (const IException& e) {
        NotifyError(kLoadError, e.GetDescription());
        return true;
    } catch (const std::exception& e) {
        NotifyError(kLoadError, e.what());
        return true;
    }
    if (!loaded) {
        InvalidFileOutput(now);
        return true;
    }
    std::int64_t i = 0;
    if (m_interval)
        i = m_interval->GetValue();
    else
        i = std::exchange(m_counter, static_cast<std::int32_t>(static_cast<std::uint32_t>(m_counter) + 1));
    if (IsStatic())
        ExecuteStatic(i, now);
    else
        ExecuteDynamic(i, now);
    return true;
}

void CAiffReader::InvalidFileOutput(TIME now)
{
    if (!m_silence->GetValue())
        return;
    IDatatype* output = nullptr;
    if (m_static) {
        std::memset(m_static->GetBuffer(), 0, static_cast<std::size_t>(m_bufferFrames * m_outputFrameBytes));
        output = m_static;
    } else if (m_dynamic) {
        m_dynamic->SetNumberOfSamples(0);
        m_dynamic->SetLeadInSamples(0);
        m_dynamic->SetLeadOutSamples(0);
        output = m_dynamic;
    }
    if (!output)
        return;
    output->SetCreationTime(now);
    output->SetMediaTime(TIME_UNKNOWN);
    output->SetMediaDuration(TIME_UNKNOWN);
}

void CAiffReader::ExecuteStatic(std::int64_t i, TIME now)
{
    auto* buffer = static_cast<std::uint8_t*>(m_static->GetBuffer());
    const std::int64_t n = m_bufferFrames;
    const auto capacity = static_cast<std::size_t>(n * m_outputFrameBytes);
    TIME mediaTime = TIME_UNKNOWN;
    if (!ApplyBounds(m_outOfBounds->GetValue(), i, m_lastIndex)) {
        std::memset(buffer, 0, capacity);
    } else {
        const std::int64_t frames = m_fileFrames;
        const std::int64_t f = m_fileFrameBytes;
        std::int64_t o = m_wrapOffset;
        const std::int64_t s = std::min(n * i + o, frames);
        const std::int64_t e0 = n * (i + 1) + o;
        const std::int64_t e = std::min(e0, frames);
        std::size_t written = 0;
        if (e > s) {
            written = std::min(static_cast<std::size_t>((e - s) * f), capacity);
            ReadFrames(m_firstSample + static_cast<std::uint64_t>(s * f), buffer, written);
            mediaTime = FramesToTicks(static_cast<std::uint64_t>(s));
        }
        if (e0 > e) {
            // Past the end of the file: on from its start.
            o = e0 - e;
            const std::int64_t again = std::min({o, frames, n});
            const std::size_t bytes = std::min(static_cast<std::size_t>(again * f), capacity - written);
            ReadFrames(m_firstSample, buffer + written, bytes);
            written += bytes;
            while (o > n)
                o -= n;
            m_wrapOffset = o;
        }
        std::memset(buffer + written, 0, capacity - written);
    }
    IDatatype* output = m_static;
    output->SetMediaTime(mediaTime);
    output->SetMediaDuration(FramesToTicks(m_fileFrames));
    output->SetCreationTime(now);
}

void CAiffReader::TakeInputMarkers()
{
    if (!m_markersList)
        return;
    IDatatype* list = m_markersList;
    const TIME stamp = list->GetCreationTime();
    if (stamp == m_markersTime)
        return;
    m_markersTime = stamp;
    m_markers.clear();
    const std::int64_t rate = m_fileRate;
    const counted<IList::iterator> at(m_markersList->Begin());
    const counted<IList::iterator> end(m_markersList->End());
    for (; !at->IsEqual(end.get()); at->Next()) {
        IDatatype* element = at->Get();
        std::int64_t frame = 0;
        if (auto* time = dynamic_cast<ITime*>(element)) {
            const TIME v = time->GetValue();
            if (v <= 0)
                frame = 0;
            else if (rate > 0 && v > std::numeric_limits<std::int64_t>::max() / rate)
                frame = std::numeric_limits<std::uint32_t>::max();
            else
                frame = rate * v / static_cast<std::int64_t>(kTicksPerSecond);
        } else if (auto* index = dynamic_cast<IInt*>(element)) {
            frame = index->GetValue();
        } else {
            continue;
        }
        m_markers.push_back(static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(frame, 0, std::numeric_limits<std::uint32_t>::max())));
    }
    std::sort(m_markers.begin(), m_markers.end());
}

void CAiffReader::ExecuteDynamic(std::int64_t i, TIME now)
{
    TakeInputMarkers();
    IPCMAudioDynamicBuffer& output = *m_dynamic;
    IDatatype* stamped = m_dynamic;
    const auto count = static_cast<std::int64_t>(m_markers.size());
    const std::int64_t frames = m_fileFrames;
    std::int64_t b = 0;
    std::int64_t a = 0;
    if (ApplyBounds(m_outOfBounds->GetValue(), i, count)) {
        b = i == 0 ? 0 : m_markers[static_cast<std::size_t>(i - 1)];
        a = i == count ? frames : m_markers[static_cast<std::size_t>(i)];
    }
    const bool fade = m_internalFade->GetValue();
    const std::int64_t fadeFrames = std::max<std::int32_t>(m_fadeDuration->GetValue(), 0);
    const std::int64_t margin = fade ? 0 : fadeFrames / 2;
    const std::int64_t total = a > b ? a - b + 2 * margin : 0;
    const std::int64_t f = m_fileFrameBytes;
    if (f > 0 && total > 0 &&
        (total > std::numeric_limits<std::int32_t>::max() || total * f > std::numeric_limits<std::uint32_t>::max())) {
        NotifyError("Interval %lld has %lld frames, more than a buffer holds\n", static_cast<long long>(i),
                    static_cast<long long>(total));
        a = b;
    }
    if (a <= b) {
        output.SetNumberOfSamples(0);
        output.SetLeadInSamples(0);
        output.SetLeadOutSamples(0);
        stamped->SetMediaTime(TIME_UNKNOWN);
    } else {
        output.SetNumberOfSamples(static_cast<std::int32_t>(total));
        output.SetLeadInSamples(static_cast<std::int32_t>(margin));
        output.SetLeadOutSamples(static_cast<std::int32_t>(margin));
        auto* buffer = static_cast<std::uint8_t*>(output.GetBuffer());
        const std::size_t capacity = dynamic_cast<IMemoryBuffer&>(output).GetSize();
        std::memset(buffer, 0, capacity);
        const std::int64_t first = b - margin;
        const std::int64_t low = std::max<std::int64_t>(first, 0);
        const std::int64_t high = std::min(a + margin, frames);
        if (high > low && f > 0) {
            const auto at = static_cast<std::size_t>((low - first) * f);
            if (at < capacity)
                ReadFrames(m_firstSample + static_cast<std::uint64_t>(low * f), buffer + at,
                           std::min(static_cast<std::size_t>((high - low) * f), capacity - at));
        }
        if (fade) {
            const std::int64_t length = a - b;
            const std::int64_t g = std::min(length / 2, fadeFrames);
            const std::int32_t channels = m_channelsParameter->GetValue();
            for (std::int64_t j = 0; j < g; ++j) {
                const double gain = static_cast<double>(j) / static_cast<double>(g);
                for (const std::int64_t frame : {j, length - 1 - j})
                    for (std::int32_t c = 0; c < channels; ++c) {
                        const auto k = static_cast<std::int32_t>(frame);
                        output.SetSample(k, c, output.GetSample(k, c, channels) * gain, channels);
                    }
            }
        }
        stamped->SetMediaTime(FramesToTicks(static_cast<std::uint64_t>(b)));
    }
    stamped->SetCreationTime(now);
    stamped->SetMediaDuration(FramesToTicks(m_fileFrames));
}

}  // namespace Qev
