#include "catalogs/media_format/wmv_reader.h"

#include <algorithm>
#include <boost/format.hpp>
#include <cstring>
#include <cstdio>
#include <exception>

#include "qev/IAudioBuffer.h"
#include "qev/IAudioBufferInitInfo.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IObjectClass.h"
#include "qev/ISize2D.h"
#include "qev/ITimeSeries.h"
#include "sdk/block_limits.h"
#include "sdk/image_format_texts.h"
#include "sdk/shared_parameters.h"

namespace Qev {

namespace {

constexpr const char* kFilename = "filename";
constexpr const char* kLoadFileInfo = "load_file_info";
constexpr const char* kMakeIndices = "make_indices";
constexpr const char* kStartTime = "start_time";
constexpr const char* kDuration = "duration";
constexpr const char* kWorkerName = "WMVReader - file reader";
constexpr const char* kFilter = "WMV files (*.wmv)|*.wmv|All files (*.*)|*.*||";

constexpr TIME kTicksPerSecond = 10'000'000;
// The most channels an audio output takes, and the most frames a buffer.
constexpr std::int32_t kMaxChannels = 256;
constexpr std::int32_t kMaxSamples = 1 << 24;

std::string Numbered(const char* format, std::int32_t n) { return (boost::format(format) % n).str(); }
std::string Named(const char* format, const char* name, std::int32_t n) { return (boost::format(format) % name % n).str(); }

std::string OutputID(std::int32_t n) { return Numbered("output_%1%", n); }

const wmv::WmvMediaType* TypeOf(const std::vector<std::uint8_t>& bytes)
{
    return reinterpret_cast<const wmv::WmvMediaType*>(bytes.data());
}

std::vector<std::uint8_t> CopiedMediaType(const wmv::CWmvFileReader& reader, std::int32_t n)
{
    // Allocated as the records it holds, so the records can be read in place.
    const std::uint32_t size = reader.GetOutputMediaTypeSize(static_cast<std::uint32_t>(n));
    std::vector<std::uint8_t> bytes(std::max<std::size_t>(size, sizeof(wmv::WmvMediaType)));
    reader.CopyOutputMediaType(static_cast<std::uint32_t>(n), reinterpret_cast<wmv::WmvMediaType*>(bytes.data()));
    return bytes;
}

}  // namespace

CWMVReader::CWMVReader(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

CWMVReader::~CWMVReader() { CloseFile(); }

void CWMVReader::InitSignature()
{
    pin_info filename(kFilename);
    filename.name("Filename").description("WMV file path");
    filename.filename(true).filter(kFilter).save_mode(false);
    m_filename = RegisterStringParameter(filename, "");
    RegisterParameter(pin_info(kLoadFileInfo)
                          .name("Load File Info")
                          .description("Load file information and modify the block signature")
                          .run_time(false)
                          .trigger_type());
    RegisterParameter(pin_info(kMakeIndices)
                          .name("Make Indices")
                          .description("Make indices for the selected file. With indices the seeking of the file is "
                                       "more accurate")
                          .run_time(false)
                          .trigger_type());
    m_startTime = RegisterKernelParameter<ITime>(pin_info(kStartTime).name("Start time").description("Start time"),
                                                 "time", TIME{0});
    m_duration = RegisterKernelParameter<ITime>(
        pin_info(kDuration).name("Duration").description("Duration of playback"), "time", TIME{0});
}

void CWMVReader::TakeParameters()
{
    m_filename = GetParameterDatatype<IString>(kFilename);
    m_startTime = GetParameterDatatype<ITime>(kStartTime);
    m_duration = GetParameterDatatype<ITime>(kDuration);
}

void CWMVReader::CheckSignature()
{
    TakeParameters();
    TakeStoredOutputs();
    if (m_filename->GetValue()[0] == '\0')
        return;
    // A file that is not there (yet) leaves the stored outputs as they are:
    // the patch keeps its links, and a run says what is wrong with the file.
    try {
        Rebuild(m_filename->GetValue());
    } catch (const std::exception& e) {
        NotifyDebug("%s\n", e.what());
    }
}

void CWMVReader::TakeStoredOutputs()
{
    m_videoOutputs.clear();
    m_audioOutputs.clear();
    m_textOutputs.clear();
    m_addedParameters.clear();
    auto* outputs = Signature().GetOutputs();
    for (std::int32_t i = 0; i < outputs->GetCount(); ++i) {
        IOutputPinSignature* output = outputs->GetAt(i);
        const std::string id = output->GetID();
        std::int32_t n = -1;
        if (id.rfind("output_", 0) != 0 || std::sscanf(id.c_str() + 7, "%d", &n) != 1 || n < 0 ||
            OutputID(n) != id)
            continue;
        const IObjectClass* type = output->GetDatatypeClass();
        const std::string classID = type ? type->GetID() : "";
        if (classID == "image")
            m_videoOutputs.push_back(n);
        else if (classID == "audio_buffer")
            m_audioOutputs.push_back(n);
        else if (classID == "string")
            m_textOutputs.push_back(n);
    }
    for (auto* list : {&m_videoOutputs, &m_audioOutputs, &m_textOutputs})
        std::sort(list->begin(), list->end());
    auto* parameters = Signature().GetParameters();
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i) {
        const std::string id = parameters->GetAt(i)->GetID();
        if (id != kFilename && id != kLoadFileInfo && id != kMakeIndices && id != kStartTime && id != kDuration)
            m_addedParameters.push_back(id);
    }
}

void CWMVReader::OnChangedParameter(const std::string& id)
{
    // A new file name alone keeps the outputs: "Load File Info" rebuilds them.
    if (id == kLoadFileInfo && m_filename && m_filename->GetValue()[0] != '\0') {
        try {
            Rebuild(m_filename->GetValue());
        } catch (const std::exception& e) {
            NotifyError("%s\n", e.what());
        }
    }
}

void CWMVReader::Rebuild(const std::string& file)
{
    // Opened first: a file that cannot be read changes nothing.
    wmv::CWmvFileReader reader;
    reader.Open(file, false);
    const std::int32_t oldCount = Signature().GetOutputs()->GetCount();
    for (const std::string& id : m_addedParameters)
        if (FindParameterSignature(id.c_str()))
            RemoveParameter(id.c_str());
    m_addedParameters.clear();
    m_videoOutputs.clear();
    m_audioOutputs.clear();
    m_textOutputs.clear();

    const auto count = static_cast<std::int32_t>(reader.GetOutputCount());
    std::vector<bool> declared(static_cast<std::size_t>(count), false);
    const auto added = [&](const pin_info& info) -> const pin_info& {
        m_addedParameters.emplace_back(info.get_id());
        return info;
    };
    for (std::int32_t n = 0; n < count; ++n) {
        const GUID major = reader.GetOutputMajorType(static_cast<std::uint32_t>(n));
        const std::string output = OutputID(n);
        if (wmv::SameGuid(major, wmv::kMediaTypeVideo)) {
            RegisterOutput(pin_info(output).name("image").type_catalog_id("base").type_class_id("image"));
            RegisterIntParameter(added(MakeColorModelParameterInfo(Numbered("color_model_%1%", n),
                                                                   Named("%1%_%2%", "Color model", n),
                                                                   kImageColorModelDescription)),
                                 0);
            RegisterIntParameter(added(MakePixelModelParameterInfo(Numbered("pixel_model_%1%", n),
                                                                   Named("%1% %2%", "Pixel model", n),
                                                                   kImagePixelModelDescription)),
                                 0);
            const std::string size = Numbered("size_%1%", n);
            RegisterParameter(added(MakeSize2DIntParameterInfo(size, Named("%1% %2%", "Size", n), kImageSizeDescription)));
            // The picture's own size to start with.
            const std::vector<std::uint8_t> type = CopiedMediaType(reader, n);
            const auto* info = reinterpret_cast<const wmv::WmvVideoInfo*>(wmv::FormatBlock(TypeOf(type)));
            GetParameterDatatype<ISize2DInt>(size.c_str())->SetValue(info->bitmap.width, info->bitmap.height);
            RegisterParameter(added(MakeRoi2DIntPinInfo(Numbered("roi_%1%", n), Named("%1% %2%", "Region Of Interest", n),
                                                        "Region of interest")
                                        .run_time(false)));
            m_videoOutputs.push_back(n);
        } else if (wmv::SameGuid(major, wmv::kMediaTypeAudio)) {
            RegisterOutput(pin_info(output).name("audio").type_catalog_id("base").type_class_id("audio_buffer"));
            pin_info rate(Numbered("sampling_rate_%1%", n));
            rate.name(Numbered("Sampling Rate %1%", n)).run_time(false);
            rate.double_domain(true).lower_bound(1.0, true);
            RegisterDoubleParameter(added(rate), kDefaultSamplingRate);
            pin_info samples(Numbered("samples_%1%", n));
            samples.name(Numbered("Samples %1%", n)).run_time(false);
            samples.int_domain(true).lower_bound(1, true).upper_bound(kMaxSamples, true);
            RegisterIntParameter(added(samples), kDefaultSamples);
            pin_info channels(Numbered("channels_%1%", n));
            channels.name(Numbered("Num. Channels %1%", n)).run_time(false);
            channels.int_domain(true).lower_bound(1, true).upper_bound(kMaxChannels, true);
            RegisterIntParameter(added(channels), kDefaultChannels);
            m_audioOutputs.push_back(n);
        } else if (wmv::SameGuid(major, wmv::kMediaTypeText)) {
            RegisterKernelOutput(pin_info(output).name("generic_string"), "string");
            m_textOutputs.push_back(n);
        } else {
            continue;
        }
        declared[static_cast<std::size_t>(n)] = true;
    }
    reader.Close();
    // Outputs of the former file that this one has not, including a number
    // this file gives to a stream of no pin.
    for (std::int32_t k = 0; k < std::max(oldCount, count); ++k) {
        if (k < count && declared[static_cast<std::size_t>(k)])
            continue;
        const std::string id = OutputID(k);
        if (FindOutputSignature(id.c_str()))
            Signature().RemoveOutput(id.c_str());
    }
    FireSignatureChanged();
}

bool CWMVReader::OnInit()
{
    try {
        OpenAndPrepare();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        CloseFile();
        return false;
    } catch (const std::exception& e) {
        NotifyError("%s\n", e.what());
        CloseFile();
        return false;
    }
    return true;
}

void CWMVReader::OpenAndPrepare()
{
    TakeParameters();
    m_worker = std::make_unique<tqc::worker_thread>(kWorkerName);
    m_audio = AudioOutput{};
    m_paced = false;
    if (m_filename->GetValue()[0] != '\0') {
        m_reader = std::make_unique<wmv::CWmvFileReader>();
        m_reader->Open(m_filename->GetValue(), false);
        if (!m_videoOutputs.empty())
            m_reader->RequestUncompressedSamples(static_cast<std::uint32_t>(m_videoOutputs.front()));
        const TIME start = std::max<TIME>(m_startTime->GetValue(), 0);
        const TIME duration = std::max<TIME>(m_duration->GetValue(), 0);
        m_reader->SetRange(static_cast<std::uint64_t>(start), static_cast<std::uint64_t>(duration));
    }
    for (std::int32_t n : m_videoOutputs) {
        const std::string id = OutputID(n);
        IDatatype* output = GetOutputDatatype<IDatatype>(id.c_str());
        counted<IBaseImageInitInfo> info = NewInitInfo<IBaseImageInitInfo>("base", "image");
        info->SetColorModel(GetParameterDatatype<IInt>(Numbered("color_model_%1%", n).c_str())->GetValue());
        info->SetPixelModel(GetParameterDatatype<IInt>(Numbered("pixel_model_%1%", n).c_str())->GetValue());
        auto* size = GetParameterDatatype<ISize2DInt>(Numbered("size_%1%", n).c_str());
        info->SetWidth(size->GetWidth());
        info->SetHeight(size->GetHeight());
        output->Done();
        output->Init(info.get());
        m_imageOutputs[n] = output;
    }
    for (std::int32_t n : m_audioOutputs) {
        const std::string id = OutputID(n);
        IDatatype* output = GetOutputDatatype<IDatatype>(id.c_str());
        counted<IAudioBufferInitInfo> info = NewInitInfo<IAudioBufferInitInfo>("base", "audio_buffer");
        const double rate = GetParameterDatatype<IDouble>(Numbered("sampling_rate_%1%", n).c_str())->GetValue();
        const std::int32_t samples = GetParameterDatatype<IInt>(Numbered("samples_%1%", n).c_str())->GetValue();
        const std::int32_t channels = GetParameterDatatype<IInt>(Numbered("channels_%1%", n).c_str())->GetValue();
        limits::CheckStoredCount(Numbered("Samples %1%", n).c_str(), samples, 1, kMaxSamples);
        limits::CheckStoredCount(Numbered("Num. Channels %1%", n).c_str(), channels, 1, kMaxChannels);
        if (!(rate >= 1.0 && rate <= 1e9))
            throw CLogicExceptionImpl(Numbered("Sampling Rate %1% must be a positive rate.\n", n).c_str());
        info->SetSamplingRate(rate);
        info->SetSamplesPerChannel(samples);
        info->SetChannels(channels);
        output->Done();
        output->Init(info.get());
        if (n == m_audioOutputs.front()) {
            m_audio.datatype = output;
            m_audio.samples = samples;
            m_audio.channels = channels;
            m_audio.rate = rate;
        }
    }
    if (m_reader && !m_audioOutputs.empty()) {
        const std::vector<std::uint8_t> type = CopiedMediaType(*m_reader, m_audioOutputs.front());
        const auto* wave = reinterpret_cast<const wmv::WmvWaveFormat*>(wmv::FormatBlock(TypeOf(type)));
        m_audio.fileChannels = std::max<std::int32_t>(wave->channels, 1);
    }
    if (m_reader)
        QueueRead();
    RequestActivation();
}

void CWMVReader::QueueRead()
{
    wmv::CWmvFileReader* reader = m_reader.get();
    m_pendingRead = m_worker->async_execute(boost::function<void()>([reader] { reader->ReadNextSample(); }));
}

void CWMVReader::WaitForRead()
{
    // An activation finds the read it follows done: the first one may come
    // before the worker has begun.
    if (auto pending = std::move(m_pendingRead))
        pending->wait();
}

bool CWMVReader::OnExecute()
{
    if (!m_reader)
        return true;
    try {
        WaitForRead();
        const std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        std::uint64_t time = 0;
        std::uint64_t duration = 0;
        bool ended = false;
        const std::int32_t n = m_reader->GetCurrentSample(&data, &length, &time, &duration, &ended);
        if (n == -1) {
            // The range is over: what is gathered of the sound still goes
            // out, a buffer an activation.
            if (const TIME d = GiveSound(true))
                GetSchedulingInfo()->GetOnRequestActivationInfo()->GetActivationRequest()->RequestActivation(d);
            return true;
        }
        const TIME t = static_cast<TIME>(time);
        const TIME d = static_cast<TIME>(duration);
        // Each sample goes out at its own time, counted from the first
        // one's: a sample not due yet waits for the activation at its time.
        const TIME now = Now();
        if (!m_paced) {
            m_origin = now - t;
            m_paced = true;
        }
        if (m_origin + t > now) {
            GetSchedulingInfo()->GetOnRequestActivationInfo()->GetActivationRequest()->RequestActivation(
                m_origin + t - now);
            return true;
        }
        if (!m_videoOutputs.empty() && n == m_videoOutputs.front()) {
            DeliverVideo(n, data, length, t, d);
        } else if (!m_textOutputs.empty() && n == m_textOutputs.front()) {
            const auto* text = reinterpret_cast<const char*>(data);
            const std::string value(text, strnlen(text, length));
            const std::string id = OutputID(n);
            auto* output = GetOutputDatatype<IString>(id.c_str());
            output->SetValue(value.c_str());
            output->SetCreationTime(Now());
        } else if (!m_audioOutputs.empty() && n == m_audioOutputs.front()) {
            GatherSound(data, length, t);
        }
        GiveSound(false);
        // The next sample's time is known once it is read: the next
        // activation comes at once and waits for the read.
        GetSchedulingInfo()->GetOnRequestActivationInfo()->GetActivationRequest()->RequestActivation();
        QueueRead();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CWMVReader::DeliverVideo(std::int32_t n, const std::uint8_t* data, std::uint32_t length, TIME t, TIME d)
{
    auto found = m_videoFormats.find(n);
    if (found == m_videoFormats.end()) {
        VideoFormat format;
        format.mediaType = CopiedMediaType(*m_reader, n);
        const wmv::WmvMediaType* type = TypeOf(format.mediaType);
        const auto* info = reinterpret_cast<const wmv::WmvVideoInfo*>(wmv::FormatBlock(type));
        format.width = info->bitmap.width;
        format.height = info->bitmap.height;
        format.colorModel = wmv::SameGuid(type->subtype, wmv::kSubtypeRGB32) ? 9 : 2;
        format.presentation = PassTime();
        found = m_videoFormats.emplace(n, std::move(format)).first;
    }
    VideoFormat& format = found->second;
    if (format.height <= 0 || format.width <= 0)
        return;
    const std::int32_t step = static_cast<std::int32_t>(length / static_cast<std::uint32_t>(format.height));
    const std::int32_t bytesPerPixel = format.colorModel == 9 ? 4 : 3;
    if (step < format.width * bytesPerPixel)
        return;
    IDatatype* image = m_imageOutputs.at(n);
    interface_cast<IImageConversion>(image)->ConvertFromBuffer(data, format.width, format.height, step,
                                                               format.colorModel, 0, INTERPOLATION_LINEAR,
                                                               ALGORITHM_AUTOMATIC, static_cast<ELetterboxMode>(0));
    // The rows come bottom-up.
    interface_cast<IImageMirror>(image)->MirrorInPlace(AXIS_HORIZONTAL);
    image->SetCreationTime(Now());
    image->SetMediaTime(t);
    image->SetPresentationTime(format.presentation);
    image->SetDuration(d);
    format.presentation += d;
}

void CWMVReader::GatherSound(const std::uint8_t* data, std::uint32_t length, TIME t)
{
    if (!m_audio.datatype || m_audio.fileChannels <= 0)
        return;
    const std::size_t frameBytes = static_cast<std::size_t>(m_audio.fileChannels) * sizeof(std::int16_t);
    const std::size_t frames = length / frameBytes;
    if (m_audio.pending.empty())
        m_audio.pendingTime = t;
    const std::size_t held = m_audio.pending.size();
    m_audio.pending.resize(held + frames * static_cast<std::size_t>(m_audio.fileChannels));
    std::memcpy(m_audio.pending.data() + held, data, frames * frameBytes);
}

TIME CWMVReader::GiveSound(bool last)
{
    if (!m_audio.datatype || m_audio.fileChannels <= 0 || m_audio.pending.empty())
        return 0;
    const std::size_t values = static_cast<std::size_t>(m_audio.samples) * static_cast<std::size_t>(m_audio.fileChannels);
    if (m_audio.pending.size() < values) {
        if (!last)
            return 0;
        // The rest after the range's end, filled up with silence.
        m_audio.pending.resize(values, 0);
    }
    auto* buffer = dynamic_cast<IAudioBuffer*>(m_audio.datatype);
    if (m_audio.fileChannels == 1 && m_audio.channels > 1) {
        // A mono file is heard on every channel of the buffer.
        std::vector<std::int16_t> spread;
        spread.reserve(static_cast<std::size_t>(m_audio.samples) * static_cast<std::size_t>(m_audio.channels));
        for (std::int32_t i = 0; i < m_audio.samples; ++i)
            spread.insert(spread.end(), static_cast<std::size_t>(m_audio.channels),
                          m_audio.pending[static_cast<std::size_t>(i)]);
        buffer->SetFromInterleavedInt16(spread.data(), 0, m_audio.samples, m_audio.channels);
    } else {
        buffer->SetFromInterleavedInt16(m_audio.pending.data(), 0, m_audio.samples, m_audio.fileChannels);
    }
    m_audio.pending.erase(m_audio.pending.begin(), m_audio.pending.begin() + static_cast<std::ptrdiff_t>(values));
    const TIME duration = static_cast<TIME>(static_cast<double>(m_audio.samples) * kTicksPerSecond / m_audio.rate);
    m_audio.datatype->SetCreationTime(Now());
    m_audio.datatype->SetMediaTime(m_audio.pendingTime);
    m_audio.datatype->SetDuration(duration);
    m_audio.pendingTime += duration;
    return duration;
}

void CWMVReader::CloseFile()
{
    if (m_worker) {
        m_worker->abort_and_wait();
        m_worker.reset();
    }
    m_pendingRead.reset();
    if (m_reader) {
        m_reader->Close();
        m_reader.reset();
    }
    m_videoFormats.clear();
    m_imageOutputs.clear();
    m_audio = AudioOutput{};
}

void CWMVReader::OnDone() { CloseFile(); }

}  // namespace Qev
