#include "catalogs/media_management/streaming_receiver.h"

#include <algorithm>
#include <exception>

#include "catalogs/media_management/media_combo.h"
#include "kernel/objects/module.h"

namespace Qev {

namespace {

constexpr const char* kUrl = "streaming_url";
constexpr const char* kMediaFormat = "media_format";
constexpr const char* kVideoOutput = "video_output";

}  // namespace

CStreamingReceiver::CStreamingReceiver(const OBJECT_CREATIONCTX* context)
    : CMediaSource(context), m_context(*context)
{
    m_privateData.reset(static_cast<CMediaSourcePrivateData*>(CreatePrivateData()));
    m_formatTexts.emplace_back(kAutomaticText);
    m_formatNames.emplace_back();
    for (const auto& [name, longName] : ffmpeg::list_input_formats()) {
        m_formatTexts.push_back(name.empty() ? longName : name + " - " + longName);
        m_formatNames.push_back(name);
    }
    ActivateOn({}, true);
}

CStreamingReceiver::~CStreamingReceiver()
{
    CloseStream();
    DestroyPrivateData();
}

ISerialize* CStreamingReceiver::CreatePrivateData() { return new CMediaSourcePrivateData(&m_context, this); }

void CStreamingReceiver::DestroyPrivateData()
{
    if (m_privateData)
        m_privateData->Detach();
    m_privateData.reset();
}

ISerialize* CStreamingReceiver::GetPrivateData() { return m_privateData.get(); }
const ISerialize* CStreamingReceiver::GetPrivateData() const { return m_privateData.get(); }

bool CStreamingReceiver::LoadTexts(const std::string& text)
{
    m_formatName = text;
    return true;
}

std::int32_t CStreamingReceiver::MediaFormatIndex(const std::string& name) const
{
    // A name the running FFmpeg lacks (or any other stored text) is item 0.
    for (std::size_t i = 1; i < m_formatNames.size(); ++i)
        if (m_formatNames[i] == name)
            return static_cast<std::int32_t>(i);
    return 0;
}

// ---- Signature ------------------------------------------------------------------------

void CStreamingReceiver::DeclareMediaFormat()
{
    m_mediaFormat =
        RegisterIntParameter(MediaCombo(kMediaFormat, "Media format", "Media format", m_formatTexts, true), m_selectedFormat);
}

void CStreamingReceiver::InitSignature()
{
    pin_info url(kUrl);
    url.opens(OPENED_URL);
    url.name("url").description("URL of the video streaming sender.");
    m_url = RegisterStringParameter(url, "");
    DeclareMediaFormat();
    DeclareImageParameters();
    DeclareImageOutput(kVideoOutput);
}

void CStreamingReceiver::CheckSignature()
{
    DoneSignature();
    m_selectedFormat = MediaFormatIndex(m_formatName);
    // The name that did not match is dropped with it: the block now runs
    // with automatic detection and stores that.
    m_formatName = m_formatNames[static_cast<std::size_t>(m_selectedFormat)];
    m_url = GetParameterDatatype<IString>(kUrl);
    DeclareMediaFormat();
    TakeImageParameters();
}

void CStreamingReceiver::DoneSignature()
{
    m_url = nullptr;
    m_mediaFormat = nullptr;
    ReleaseImageParameters();
}

void CStreamingReceiver::OnChangedParameter(const std::string& id)
{
    if (id == kUrl) {
        m_openFailed = false;
        if (m_worker && m_url && m_openUrl != m_url->GetValue()) {
            CloseStream();
            RequestActivation();
        }
    } else if (id == kMediaFormat && m_mediaFormat) {
        const std::int32_t index = m_mediaFormat->GetValue();
        if (index >= 0 && static_cast<std::size_t>(index) < m_formatNames.size()) {
            m_selectedFormat = index;
            m_formatName = m_formatNames[static_cast<std::size_t>(index)];
        }
    }
}

// ---- Life -----------------------------------------------------------------------------

bool CStreamingReceiver::OnInit()
{
    try {
        CloseStream();
        m_openFailed = false;
        InitImageOutput(kVideoOutput);
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        ReleaseImageOutput();
        return false;
    }
    RequestActivation();
    return true;
}

void CStreamingReceiver::Open(const std::string& url)
{
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto opening = std::make_shared<Opening>();
    // Every read or connect gives up after the abort timeout (100 ns units).
    const std::int64_t ioTimeout = GetAbortTimeout(GetKernelServices()) / 10;
    const std::string format = m_formatNames[static_cast<std::size_t>(m_selectedFormat)];
    m_openUrl = url;
    m_stop = stop;
    m_opening = opening;
    m_worker = std::make_shared<tqc::worker_thread>(url);
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_jobDone = done;
    ForgetLibraryMessages();
    m_worker->async_execute(boost::function<void()>([this, url, format, opening, stop, done, ioTimeout] {
        auto reader = std::make_shared<ffmpeg::media_reader>();
        try {
            reader->open_stream(url, format, stop, ioTimeout);
            opening->reader = std::move(reader);
        } catch (const std::exception& e) {
            opening->error = e.what();
        }
        done->store(true, std::memory_order_release);
        if (!stop->load())
            RequestActivation();
    }));
}

void CStreamingReceiver::Opened(TIME now)
{
    const std::shared_ptr<Opening> opening = std::move(m_opening);
    if (!opening->reader) {
        ForgetLibraryMessages();
        NotifyError("Failed to open stream \"%s\" due to the following error: \"%s\"\n", m_openUrl.c_str(),
                    opening->error.c_str());
        CloseStream();
        m_openFailed = true;
        Blank(now);
        return;
    }
    auto video = opening->reader->first_video_track();
    m_frame.assign(static_cast<std::size_t>(std::max(video->get_width(), 0)) *
                       static_cast<std::size_t>(std::max(video->get_height(), 0)) * 3,
                   0);
    m_reader = opening->reader;
    QueueRead();
}

void CStreamingReceiver::QueueRead()
{
    // The call holds its own reference: the reader outlives a read that a
    // URL change or Done no longer waits for.
    std::shared_ptr<ffmpeg::media_reader> reader = m_reader;
    std::shared_ptr<std::atomic<bool>> stop = m_stop;
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_jobDone = done;
    m_worker->async_execute(boost::function<void()>([this, reader, stop, done] {
        if (!stop->load()) {
            try {
                reader->read_next_frame_on_all_tracks();
            } catch (const std::exception&) {
                // A broken packet or an interrupted read: the last frame stays.
            }
        }
        done->store(true, std::memory_order_release);
        if (!stop->load())
            RequestActivation();
    }));
}

void CStreamingReceiver::WriteFrame(TIME now)
{
    auto video = m_reader->first_video_track();
    if (!WritePicture(*video, m_frame))
        return;
    m_videoOutput->SetMediaTime(video->get_current_time() * 10);
    const std::int64_t duration = m_reader->get_duration_or_unknown();
    m_videoOutput->SetMediaDuration(duration == ffmpeg::kUnknownDuration ? duration : duration * 10);
    m_videoOutput->SetCreationTime(now);
}

void CStreamingReceiver::Blank(TIME now)
{
    interface_cast<IScalarArithOpInt>(m_videoOutput)->SetInt(0);
    m_videoOutput->SetCreationTime(now);
}

bool CStreamingReceiver::OnExecute()
{
    const TIME now = Now();
    try {
        // A URL that failed is tried again only once it changes or the patch
        // starts again: its error is posted once.
        if (!m_worker && !m_openFailed && m_url && m_url->GetValue()[0] != '\0')
            Open(m_url->GetValue());
        if (!m_worker) {
            Blank(now);
            return true;
        }
        // While the stream opens or a read runs, the output stays as it is.
        if (!m_jobDone || !m_jobDone->load(std::memory_order_acquire))
            return true;
        if (m_opening) {
            Opened(now);
        } else if (!m_ended) {
            // A read that decoded no frame found the end of the stream (or
            // its sender gone): the output keeps the last frame, and no
            // read follows until another URL is set or the patch starts again.
            const std::int64_t decoded = m_reader->first_video_track()->get_decoded_frame_count();
            if (decoded == m_framesSeen) {
                // A file's end is where it ends; a sender's (it closed the
                // stream, or sent nothing within the reads' time-out) is the
                // loss of what the run receives.
                m_ended = true;
                if (ffmpeg::IsLocalPath(m_openUrl))
                    NotifyInfo(kStreamEnded, m_openUrl.c_str());
                else if (ffmpeg::IsConnectionless(m_openUrl))
                    NotifyError(kSenderSilent, m_openUrl.c_str(),
                                static_cast<int>(ffmpeg::kConnectionlessSilence / 1'000'000));
                else
                    NotifyError(kSenderEnded, m_openUrl.c_str());
                return true;
            }
            m_framesSeen = decoded;
            WriteFrame(now);
            QueueRead();
        }
        SayLibraryMessages();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s\n", e.what());
    }
    return true;
}

void CStreamingReceiver::CloseStream()
{
    if (m_stop)
        m_stop->store(true);
    if (m_worker) {
        try {
            m_worker->stop_and_wait();
        } catch (const std::exception&) {
        }
    }
    m_jobDone.reset();
    m_worker.reset();
    m_opening.reset();
    m_reader.reset();
    m_stop.reset();
    m_openUrl.clear();
    m_framesSeen = 0;
    m_ended = false;
}

void CStreamingReceiver::OnDone()
{
    CloseStream();
    ReleaseImageOutput();
}

}  // namespace Qev
