#include "catalogs/system_directx/player/file_player_block.h"

#include <string>

#include "kernel/objects/exception_impl.h"
#include "qev/IBlockSchedulingInfo.h"

namespace Qev {

namespace {

constexpr const char* kDevice = "device";
constexpr const char* kFilename = "filename";
constexpr const char* kVolume = "volume";
constexpr const char* kPan = "pan";
constexpr const char* kPosition = "position";
constexpr const char* kStatus = "status";
constexpr const char* kPlay = "play";
constexpr const char* kPause = "pause";
constexpr const char* kStop = "stop";
constexpr const char* kEndOfStream = "end-of-stream";
constexpr const char* kOutputStopped = "The output \"%s\" stopped playing \"%s\": %s\n";
constexpr const char* kFilter = "All files (*.*)|*.*||";

}  // namespace

CFilePlayer::CFilePlayer(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    scheduling->SetOnRequestActivation(true);
    scheduling->SetEventBasedActivation(true);
    scheduling->GetEventBasedActivationInfo()->AddKernelEvent("kernel", "patch-start");
    scheduling->GetEventBasedActivationInfo()->AddKernelEvent("kernel", "clock-tick");
}

CFilePlayer::~CFilePlayer() { OnDone(); }

// ---- Signature ------------------------------------------------------------------------

void CFilePlayer::InitSignature()
{
    RegisterStringParameter(
        pin_info(kDevice).opens(OPENED_DEVICE).name("Device name").description("Name of the DirectShow-based file player virtual device")
            .run_time(false),
        "");
    pin_info filename(kFilename);
    filename.opens(OPENED_URL);
    filename.name("Filename").description("Name of the file to be played").run_time(true);
    filename.filename(true).filter(kFilter).save_mode(false);
    RegisterStringParameter(filename, "");
    pin_info volume(kVolume);
    volume.name("Volume").description("Specifies the volume at which the file is played").run_time(true);
    volume.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    RegisterDoubleParameter(volume, kDefaultVolume);
    pin_info pan(kPan);
    pan.name("Pan")
        .description("Specifies the balance of the stereo channel: -1.0 for left, 0.0 for center, 1.0 for right")
        .run_time(true);
    pan.double_domain(true).lower_bound(-1.0, true).upper_bound(1.0, true);
    RegisterDoubleParameter(pan, kDefaultPan);
    RegisterKernelParameter<ITime>(pin_info(kPosition).name("Position").run_time(true), "time", kDefaultPosition);
    pin_info status(kStatus);
    status.name("Status").description("The parameter reflect the status of the player device").run_time(true);
    status.combo({"Playing", "Paused", "Stopped"}, true, true);
    RegisterIntParameter(status, kDefaultStatus);
    RegisterParameter(pin_info(kPlay).name("Play")
                          .description("Put the device in Playback mode, if the patch is running, otherwise set the "
                                       "initial state of the device")
                          .trigger_type().run_time(true));
    RegisterParameter(pin_info(kPause).name("Pause")
                          .description("Put the device in Paused mode, if the patch is running, otherwise set the "
                                       "initial state of the device")
                          .trigger_type().run_time(true));
    RegisterParameter(pin_info(kStop).name("Stop")
                          .description("Put the device in Stopped mode, if the patch is running, otherwise set the "
                                       "initial state of the device")
                          .trigger_type().run_time(true));
    RegisterKernelOutput(pin_info(kStatus).name("Status").description("The current player status"), "int");
    RegisterOutput(pin_info(kEndOfStream).name("End Of Stream")
                       .description("Triggered when the end of the stream is reached").trigger_type());
    FetchParameters();
}

void CFilePlayer::FetchParameters()
{
    m_volume = GetParameterDatatype<IDouble>(kVolume);
    m_pan = GetParameterDatatype<IDouble>(kPan);
    m_position = GetParameterDatatype<ITime>(kPosition);
    m_deviceName = GetParameterDatatype<IString>(kDevice);
    m_filename = GetParameterDatatype<IString>(kFilename);
    m_status = GetParameterDatatype<IInt>(kStatus);
}

void CFilePlayer::CheckSignature()
{
    FetchParameters();
    for (const char* trigger : {kPlay, kPause, kStop})
        GetParameterDatatype<ITrigger>(trigger);
    GetOutputSignature(kEndOfStream);
    GetOutputSignature(kStatus);
}

void CFilePlayer::DoneSignature()
{
    m_volume = m_pan = nullptr;
    m_position = nullptr;
    m_deviceName = m_filename = nullptr;
    m_status = nullptr;
}

void CFilePlayer::SetStatus(std::int32_t status)
{
    if (!m_status || m_status->GetValue() == status)
        return;
    m_status->SetValue(status);
    m_statusChanged = true;
    NotifyParameterValueChanged(kStatus, m_status);
}

void CFilePlayer::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kFilename)
            m_fileChanged = true;
        else if (id == kStatus)
            m_statusChanged = true;
        else if (id == kVolume)
            m_volumeChanged = true;
        else if (id == kPan)
            m_panChanged = true;
        else if (id == kPosition)
            m_positionChanged = true;
        else if (id == kPlay)
            SetStatus(IDShowFilePlayerDevice::kPlaying);
        else if (id == kPause)
            SetStatus(IDShowFilePlayerDevice::kPaused);
        else if (id == kStop)
            SetStatus(IDShowFilePlayerDevice::kStopped);
        if (IsRunning() && (m_fileChanged || m_statusChanged || m_volumeChanged || m_panChanged || m_positionChanged))
            RequestActivation();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

// ---- Life -----------------------------------------------------------------------------

bool CFilePlayer::OnInit()
{
    OnDone();
    m_outputStoppedTold = false;
    try {
        m_endOfStream = GetOutputDatatype<ITrigger>(kEndOfStream);
        m_fileChanged = true;
        // The stored volume and pan too: the device is shared, and keeps
        // what its last user set.
        m_volumeChanged = true;
        m_panChanged = true;
        m_held.reset(GetKernelServices()->CreateDevice("system", "dshow_file_player_device",
                                                       m_deviceName ? m_deviceName->GetValue() : ""));
        m_device = CheckCastResult(dynamic_cast<IDShowFilePlayerDevice*>(m_held.get()));
        m_device->Open();
        m_device->SetEventsSink(this);
        m_statusOutput = GetOutputDatatype<IInt>(kStatus);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    OnDone();
    return false;
}

void CFilePlayer::OnEndOfStream(IDShowFilePlayerDevice*)
{
    m_ended = true;
    RequestActivation();
}

void CFilePlayer::ApplyStatus()
{
    if (!m_device)
        return;
    const std::string file = m_filename ? m_filename->GetValue() : "";
    switch (m_status->GetValue()) {
    case IDShowFilePlayerDevice::kPlaying:
        NotifyInfo("Now playing \"%s\"\n", file.c_str());
        m_device->Play(m_position->GetValue());
        break;
    case IDShowFilePlayerDevice::kPaused:
        m_device->Pause();
        break;
    default:
        NotifyInfo("Stop playing \"%s\"\n", file.c_str());
        m_device->Stop();
        break;
    }
}

bool CFilePlayer::OnExecute()
{
    try {
        const TIME now = Now();
        // An output that stopped by itself ends the stream there: an error
        // of the run, said once.
        if (m_ended && m_device && !m_outputStoppedTold) {
            if (const std::string stopped = m_device->GetOutputStopped(); !stopped.empty()) {
                m_outputStoppedTold = true;
                NotifyError(kOutputStopped, m_deviceName ? m_deviceName->GetValue() : "",
                            m_filename ? m_filename->GetValue() : "", stopped.c_str());
            }
        }
        if (m_ended && m_status->GetValue() != IDShowFilePlayerDevice::kStopped) {
            m_endOfStream->SetCreationTime(now);
            m_ended = false;
            SetStatus(IDShowFilePlayerDevice::kStopped);
        }
        if (m_volumeChanged) {
            if (m_device)
                m_device->SetVolume(m_volume->GetValue());
            m_volumeChanged = false;
        }
        if (m_panChanged) {
            if (m_device)
                m_device->SetBalance(m_pan->GetValue());
            m_panChanged = false;
        }
        if (m_positionChanged) {
            if (m_device)
                m_device->SetPosition(m_position->GetValue());
            m_positionChanged = false;
        }
        if (m_fileChanged && m_device)
            m_device->SetFilename(m_filename->GetValue());
        if (m_statusChanged || m_fileChanged) {
            ApplyStatus();
            m_statusChanged = false;
            m_fileChanged = false;
        }
        if (m_device && m_statusOutput) {
            m_statusOutput->SetValue(m_device->GetState());
            m_statusOutput->SetMediaDuration(m_device->GetDuration());
            m_statusOutput->SetMediaTime(m_device->GetPosition());
            m_statusOutput->SetDuration(kStatusDuration);
            m_statusOutput->SetCreationTime(now);
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CFilePlayer::OnDone()
{
    if (m_device) {
        // Off the device first: one that others share may play on and end
        // after this block is gone.
        m_device->SetEventsSink(nullptr);
        try {
            m_device->Close();
        } catch (const IException&) {
            // Closing ends the player; nothing of it fails the block.
        }
    }
    m_device = nullptr;
    m_held.reset();
    m_statusOutput = nullptr;
    m_endOfStream = nullptr;
}

}  // namespace Qev
