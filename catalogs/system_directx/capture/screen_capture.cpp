#include "catalogs/system_directx/capture/screen_capture.h"

#include <cmath>
#include <string>

#include "catalogs/system_directx/directx_messages.h"
#include "kernel/patch/timed_activation.h"
#include "qev/IImageInitInfo.h"
#include "qev/IMemoryBuffer.h"
#include "sdk/block_limits.h"
#include "sdk/clock_period.h"
#include "sdk/shared_parameters.h"

namespace Qev {

namespace {

using directx::ScreenArea;

constexpr const char* kAreaDescription =
    "This is the part of the screen (in integer screen coordinates) captured into the output image.";
constexpr const char* kMonitorDescription = "Select the monitor index, 0=primary 1=secondary ...";
constexpr const char* kFpsDescription =
    "Numer of frames captured per second (FPS). Must be greather or equal to zero.If set to zero is captured only "
    "one frame at the patch start.";
constexpr const char* kUseDxDescription =
    "Use the DirectX library to capture the screen area, otherwise is used the GDIplus library.";
constexpr const char* kOutputDescription = "Captured output image (BGR color space with alpha channel)";

}  // namespace

CScreenCapture::CScreenCapture(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    scheduling->SetTimeBasedActivation(true);
    scheduling->SetEventBasedActivation(true);
    scheduling->GetEventBasedActivationInfo()->AddKernelEvent("kernel", "patch-start");
}

CScreenCapture::~CScreenCapture() = default;

std::optional<TIME> CScreenCapture::PeriodOf(double fps)
{
    if (!(fps > 0.0))
        return std::nullopt;
    return ClockPeriodOf(kTicksPerSecond / fps);
}

ScreenArea CScreenCapture::CapturedArea(const ROI_2D_INT& area, std::int32_t screenWidth, std::int32_t screenHeight)
{
    ScreenArea captured{area.x, area.y, area.width, area.height};
    if (area.width == 0) {
        captured.x = 0;
        captured.width = screenWidth;
    }
    if (area.height == 0) {
        captured.y = 0;
        captured.height = screenHeight;
    }
    return captured;
}

void CScreenCapture::InitSignature()
{
    RegisterParameter(MakeRoi2DIntPinInfo("rect", "Area", kAreaDescription).design_time(true).run_time(false));
    RegisterParameter(pin_info("screen_device").name("Monitor index").description(kMonitorDescription).int_type()
                          .design_time(true).run_time(false));
    RegisterParameter(pin_info("fps").name("Fps").description(kFpsDescription).double_type()
                          .design_time(true).run_time(false));
    m_useMonitor = RegisterBoolParameter(
        pin_info("use_dx").name("Use DirectX").description(kUseDxDescription).design_time(true).run_time(false),
        kDefaultUseMonitor);
    RegisterOutput(pin_info("output_video_stream").name("output").description(kOutputDescription).image_type());
    FetchParameters();
}

void CScreenCapture::CheckSignature()
{
    GetOutputSignature("output_video_stream");
    FetchParameters();
}

void CScreenCapture::DoneSignature()
{
    m_area = nullptr;
    m_monitor = nullptr;
    m_fps = nullptr;
    m_useMonitor = nullptr;
    m_output = nullptr;
}

void CScreenCapture::FetchParameters()
{
    m_area = GetParameterDatatype<IRoi2DInt>("rect");
    m_monitor = GetParameterDatatype<IInt>("screen_device");
    m_fps = GetParameterDatatype<IDouble>("fps");
    m_useMonitor = GetParameterDatatype<IBool>("use_dx");
}

bool CScreenCapture::OpenSource()
{
    std::string reason;
    m_source.reset();
    if (m_useMonitor->GetValue())
        m_source = directx::OpenMonitor(m_monitor->GetValue(), &reason);
    else
        m_source = directx::OpenVirtualScreen(&reason);
    if (m_source)
        return true;
    NotifyError("%s", LoadResourceString(directx::IDS_DIRECTX_INITIALIZATION_FAILED).c_str());
    NotifyDebug("Screen capture: %s.\n", reason.c_str());
    return false;
}

bool CScreenCapture::SetUpRate()
{
    ITimeBasedActivationInfo* timing = GetSchedulingInfo()->GetTimeBasedActivationInfo();
    const double fps = m_fps->GetValue();
    if (fps > 0.0) {
        const std::optional<TIME> period = PeriodOf(fps);
        if (!period) {
            NotifyError("The frame rate %g gives no capture period: it must lie between %g and %g frames a second.\n",
                        fps, kTicksPerSecond / 9.2e18, kTicksPerSecond);
            return false;
        }
        // A rate above a clock's (a period under its shortest) is brought to it.
        if (*period < kMinTimedPeriod) {
            ReplaceStoredValue<IDouble>("fps", kTicksPerSecond / kMinTimedPeriod, kPeriodTooShort);
            timing->SetPeriod(kMinTimedPeriod);
        } else {
            timing->SetPeriod(*period);
        }
        timing->SetPeriodic(true);
        return true;
    }
    timing->SetPeriodic(false);
    if (fps != 0.0) {  // below 0, or not a number
        m_fps->SetValue(0.0);
        NotifyParameterValueChanged("fps", m_fps);
    }
    return true;
}

bool CScreenCapture::OnInit()
{
    try {
        m_output = GetOutputDatatype<IImage>("output_video_stream");
        if (!m_output)
            throw CCastExceptionImpl();
        const counted<IImageInitInfo> info = NewInitInfo<IImageInitInfo>("base", "image");
        info->SetColorModel(COLOR_MODEL_BGRA);
        info->SetPixelModel(PIXEL_MODEL_8U);
        if (!OpenSource())
            return false;
        const ROI_2D_INT* area = reinterpret_cast<const ROI_2D_INT*>(m_area->GetValue());
        if (area->width < 0 || area->height < 0) {
            NotifyError("The area %d x %d has a negative side.\n", area->width, area->height);
            return false;
        }
        m_captured = CapturedArea(*area, m_source->Width(), m_source->Height());
        if (!limits::FitsBuffer(static_cast<std::uint64_t>(m_captured.width) * static_cast<std::uint64_t>(m_captured.height), 4)) {
            NotifyError("The area %d x %d is larger than an image may be.\n", m_captured.width, m_captured.height);
            return false;
        }
        info->SetWidth(m_captured.width);
        info->SetHeight(m_captured.height);
        m_output->Done();
        m_output->Init(info.get());
        if (!SetUpRate())
            return false;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

bool CScreenCapture::OnExecute()
{
    try {
        if (!m_source || !m_output)
            return true;
        if (directx::AreaOnSource(m_captured, m_source->Width(), m_source->Height())) {
            m_output->ResetRoi();
            auto* rows = static_cast<std::uint8_t*>(m_output->GetBuffer());
            const bool read = m_source->Capture(m_captured, rows, static_cast<std::size_t>(m_output->GetStep()));
            // A monitor whose pixels cannot be read leaves the output and its
            // time as they were.
            if (!read && m_useMonitor->GetValue())
                return true;
        }
        m_output->SetCreationTime(Now());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

}  // namespace Qev
