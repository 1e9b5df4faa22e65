#include "catalogs/base/devices/video_tape_recorder.h"

#include <string>
#include <utility>

#include "qev/IKernelServices.h"

namespace Qev {

namespace {

constexpr const char* kDeviceName = "device_name";
constexpr const char* kTimecode = "timecode";
constexpr const char* kStatus = "status";
constexpr const char* kDeviceCatalog = "system";
constexpr const char* kDeviceClass = "video_tape_recorder_device";

using Command = void (IVideoTapeRecorderDevice::*)();

struct Trigger {
    const char* id;
    const char* name;
    Command command;
};

// In the order the block declares them.
constexpr Trigger kTriggers[] = {
    {"rewind", "Rewind", &IVideoTapeRecorderDevice::Rewind},
    {"step_backward", "Step Backward", &IVideoTapeRecorderDevice::StepBackward},
    {"pause", "Pause", &IVideoTapeRecorderDevice::Pause},
    {"stop", "Stop", &IVideoTapeRecorderDevice::Stop},
    {"play", "Play", &IVideoTapeRecorderDevice::Play},
    {"step_forward", "Step Forward", &IVideoTapeRecorderDevice::StepForward},
    {"fast_forward", "FastForward", &IVideoTapeRecorderDevice::FastForward},
    {"record", "Record", &IVideoTapeRecorderDevice::Record},
    {"pause_record", "Pause Record", &IVideoTapeRecorderDevice::PauseRecord},
};

constexpr const char* kStatusDescription =
    "Provides an integer number representing the status of the device according to the following schema:\r\n"
    "-1: unknown status\r\n 0: device error\r\n 1: playing\r\n 2: stopped\r\n 3: paused\r\n 4: fast forward\r\n"
    " 5: rewind\r\n 6: recording\r\n 7: paused recording";

}  // namespace

std::uint32_t CVideoTapeRecorder::BitmapOf(std::int32_t status)
{
    switch (status) {
    case IVideoTapeRecorderDevice::kPlaying:
        return 8149;
    case IVideoTapeRecorderDevice::kStopped:
        return 8150;
    case IVideoTapeRecorderDevice::kPaused:
        return 8153;
    case IVideoTapeRecorderDevice::kFastForward:
        return 8151;
    case IVideoTapeRecorderDevice::kRewinding:
        return 8152;
    case IVideoTapeRecorderDevice::kRecording:
        return 8155;
    case IVideoTapeRecorderDevice::kPausedRecording:
        return 8154;
    default:
        return 8148;
    }
}

CVideoTapeRecorder::CVideoTapeRecorder(const OBJECT_CREATIONCTX* context) : CBaseBlock(context)
{
    IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    scheduling->SetTimeBasedActivation(true);
    ITimeBasedActivationInfo* timing = scheduling->GetTimeBasedActivationInfo();
    timing->SetPeriodic(true);
    timing->SetPeriod(kPollPeriod);
}

void CVideoTapeRecorder::InitSignature()
{
    m_deviceName = RegisterStringParameter(
        pin_info(kDeviceName).opens(OPENED_DEVICE)
            .name("Device")
            .description("Name of the virtual device. If none is specified, the default device will be used"),
        "");
    for (const Trigger& trigger : kTriggers)
        RegisterParameter(pin_info(trigger.id).name(trigger.name).trigger_type().design_time(false).layout_flag(true));
    RegisterKernelOutput(pin_info(kTimecode).name("Timecode"), "time");
    RegisterKernelOutput(pin_info(kStatus).name("Status").description(kStatusDescription), "int");
}

void CVideoTapeRecorder::CheckSignature()
{
    Checked([&] {
        m_deviceName = nullptr;
        m_deviceName = GetParameterDatatype<IString>(kDeviceName);
        for (const Trigger& trigger : kTriggers)
            GetParameterSignature(trigger.id);
        GetOutputSignature(kTimecode);
        GetOutputSignature(kStatus);
    });
}

void CVideoTapeRecorder::DoneSignature() { m_deviceName = nullptr; }

void CVideoTapeRecorder::OpenDevice()
{
    const std::string name = m_deviceName ? m_deviceName->GetValue() : "";
    try {
        IDevice* device = GetKernelServices()->CreateDevice(kDeviceCatalog, kDeviceClass, name.c_str());
        auto* recorder = dynamic_cast<IVideoTapeRecorderDevice*>(device);
        if (!recorder)
            throw CCastExceptionImpl();
        // Kept only once opened: a device whose Open failed is not closed.
        counted<IVideoTapeRecorderDevice> opened(recorder);
        opened->Open();
        m_device = std::move(opened);
        m_lastStatus = kNotRead;
    } catch (const IException& e) {
        NotifyWarning("The specified device (%s) could not be opened. The following exception occurred: %s\n",
                      name.c_str(), e.GetDescription());
    }
}

void CVideoTapeRecorder::CloseDevice()
{
    if (!m_device)
        return;
    m_device->Close();
    m_device.reset();
}

void CVideoTapeRecorder::UpdateStatusBitmap()
{
    SetBlockBitmap(BitmapOf(m_lastStatus));
    NotifyBitmapChanged();
}

bool CVideoTapeRecorder::OnInit()
{
    OpenDevice();
    m_timecode = GetOutputDatatype<ITime>(kTimecode);
    m_status = GetOutputDatatype<IInt>(kStatus);
    UpdateStatusBitmap();
    m_lastTimecode = TIME_UNKNOWN;
    return true;
}

bool CVideoTapeRecorder::OnExecute()
{
    if (!m_device)
        return true;
    const std::int32_t status = m_device->GetStatus();
    if (status != m_lastStatus) {
        m_lastStatus = status;
        m_status->SetValue(status);
        Stamp(m_status);
        UpdateStatusBitmap();
    }
    const TIME timecode = m_device->GetTimecode();
    if (timecode != m_lastTimecode) {
        m_lastTimecode = timecode;
        m_timecode->SetValue(timecode);
        Stamp(m_timecode);
    }
    return true;
}

void CVideoTapeRecorder::OnDone()
{
    m_status = nullptr;
    m_timecode = nullptr;
    CloseDevice();
    UpdateStatusBitmap();
}

void CVideoTapeRecorder::OnChangedParameter(const std::string& id)
{
    if (!IsRunning())
        return;
    if (id == kDeviceName) {
        CloseDevice();
        OpenDevice();
        return;
    }
    for (const Trigger& trigger : kTriggers)
        if (id == trigger.id) {
            if (m_device)
                (m_device.get()->*trigger.command)();
            return;
        }
}

}  // namespace Qev
