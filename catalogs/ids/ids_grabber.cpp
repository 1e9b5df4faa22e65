#include "catalogs/ids/ids_grabber.h"

#include <algorithm>
#include <exception>
#include <string>

#include "kernel/objects/exception_impl.h"
#include "qev/IImageInitInfo.h"
#include "sdk/catalog_device.h"

namespace Qev {

namespace {

constexpr const char* kDeviceName = "device_name";
constexpr const char* kFormatType = "format_type";
constexpr const char* kPixelClock = "pixel_clock";
constexpr const char* kFps = "fps";
constexpr const char* kExposure = "exposure_time";
constexpr const char* kVerticalMirror = "vertical_mirror";
constexpr const char* kHorizontalMirror = "horizontal_miror";  // one r, as stored in patches
constexpr const char* kRoiType = "roi_type";
constexpr const char* kIntRoi = "int_source_roi";
constexpr const char* kDoubleRoi = "double_source_roi";
constexpr const char* kOutput = "output";

constexpr const char* kDeviceCatalog = "IDS";

constexpr std::int32_t kDefaultFormat = 0;
constexpr std::int32_t kDefaultPixelClock = 71;
constexpr std::int32_t kMaxPixelClock = 71;
constexpr double kDefaultFps = 25.0;
constexpr double kDefaultExposure = 5.0;
constexpr std::int32_t kFormatOption = 0;
constexpr std::int32_t kRegionOption = 1;
constexpr std::int32_t kBW = 0;
constexpr std::int32_t kUnsigned8 = 0;

constexpr const char* kOpenFailed =
    "Error: error opening the device, the requested device isn't available or isn't detected\n";
constexpr const char* kRegionDescriptionInt = "ROI (Region Of Interest) of the source image in integer coordinates";
constexpr const char* kRegionDescriptionDouble =
    "ROI (Region Of Interest) of the source image in floating-point coordinates";

}  // namespace

const GrabberFormat& GrabberFormatAt(std::int32_t index)
{
    if (index < 0 || index >= static_cast<std::int32_t>(kGrabberFormats.size()))
        return kGrabberFormats[0];
    return kGrabberFormats[static_cast<std::size_t>(index)];
}

CGrabber::CGrabber(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

CGrabber::~CGrabber()
{
    try {
        Detach();
    } catch (...) {
    }
}

// ---- Signature ----------------------------------------------------------------

void CGrabber::InitSignature()
{
    m_deviceName = RegisterStringParameter(
        pin_info(kDeviceName).opens(OPENED_DEVICE)
            .name("Device name")
            .description("The virtual device name (virtual devices may be configured via the Qevra Control Panel)"),
        "");
    pin_info format(kFormatType);
    format.name("Image format").description("The format of the grabbed image.").run_time(false).option_value(
        kFormatOption);
    auto& formats = format.combo(static_cast<int>(kGrabberFormats.size()), true, true);
    for (std::size_t i = 0; i < kGrabberFormats.size(); ++i)
        formats.item(static_cast<int>(i), kGrabberFormats[i].name);
    m_formatType = RegisterIntParameter(format, kDefaultFormat);
    pin_info clock(kPixelClock);
    clock.name("PixelClock").description("Specifies the adjustable pixel clock.");
    clock.int_domain(true).lower_bound(0, true).upper_bound(kMaxPixelClock, true);
    m_pixelClock = RegisterIntParameter(clock, kDefaultPixelClock);
    pin_info fps(kFps);
    fps.name("FrameRate").description("Specifies the frame rate. It depends on PixelClockPtr.");
    fps.double_domain(true).lower_bound(0.0, false);
    m_fps = RegisterDoubleParameter(fps, kDefaultFps);
    m_exposure = RegisterDoubleParameter(
        pin_info(kExposure).name("ExposureTime").description("Specifies the exposure time in milliseconds."),
        kDefaultExposure);
    m_verticalMirror = RegisterBoolParameter(
        pin_info(kVerticalMirror).name("VerticalMirror").description("Enable vertical mirror."), false);
    m_horizontalMirror = RegisterBoolParameter(
        pin_info(kHorizontalMirror).name("HorizontalMirror").description("Enable horizontal mirror."), false);
    pin_info type(kRoiType);
    type.name("ROI type")
        .description("Type of ROI, whether integer coordinates or floating-point coordinates")
        .run_time(false)
        .option_value(kRegionOption);
    type.combo(2, true, true).item(kIntegerRegion, "Integer").item(kFractionalRegion, "Floating-point");
    m_roiType = RegisterIntParameter(type, kFractionalRegion);
    DeclareRegion();
    RegisterOutput(pin_info(kOutput).name("OutputImage").description("The Grabbed image").image_type());
}

void CGrabber::CheckSignature()
{
    m_deviceName = GetParameterDatatype<IString>(kDeviceName);
    m_formatType = GetParameterDatatype<IInt>(kFormatType);
    m_pixelClock = GetParameterDatatype<IInt>(kPixelClock);
    m_fps = GetParameterDatatype<IDouble>(kFps);
    // A patch written by hand or before the rate had its domain: a rate that
    // is no positive number is refused as a change refuses it.
    if (!(m_fps->GetValue() > 0))
        ReplaceStoredValue<IDouble>(kFps, kDefaultFps, "the frame rate must be a positive number");
    m_exposure = GetParameterDatatype<IDouble>(kExposure);
    m_verticalMirror = GetParameterDatatype<IBool>(kVerticalMirror);
    m_horizontalMirror = GetParameterDatatype<IBool>(kHorizontalMirror);
    m_roiType = GetParameterDatatype<IInt>(kRoiType);
    m_intRoi = nullptr;
    m_doubleRoi = nullptr;
    if (m_roiType->GetValue() == kIntegerRegion)
        m_intRoi = GetParameterDatatype<IRoi2DInt>(kIntRoi);
    else if (m_roiType->GetValue() == kFractionalRegion)
        m_doubleRoi = GetParameterDatatype<IRoi2DDouble>(kDoubleRoi);
    GetOutputSignature(kOutput);
}

void CGrabber::DoneSignature() {}

void CGrabber::DeclareRegion()
{
    if (m_roiType->GetValue() == kFractionalRegion) {
        RegisterParameter(pin_info(kDoubleRoi)
                              .name("SourceROI")
                              .description(kRegionDescriptionDouble)
                              .option_value(kRegionOption)
                              .roi2d_double_type());
        m_doubleRoi = GetParameterDatatype<IRoi2DDouble>(kDoubleRoi);
        m_doubleRoi->SetValue(0.0, 0.0, 1.0, 1.0);
        m_doubleRoi->SetWholeImage(true);
        m_intRoi = nullptr;
        RemoveParameter(kIntRoi);
    } else {
        const GrabberFormat& format = Format();
        RegisterParameter(pin_info(kIntRoi)
                              .name("SourceROI")
                              .description(kRegionDescriptionInt)
                              .option_value(kRegionOption)
                              .roi2d_int_type());
        m_intRoi = GetParameterDatatype<IRoi2DInt>(kIntRoi);
        m_intRoi->SetValue(0, 0, format.width, format.height);
        m_intRoi->SetWholeImage(true);
        m_doubleRoi = nullptr;
        RemoveParameter(kDoubleRoi);
    }
    FireSignatureChanged();
}

const GrabberFormat& CGrabber::Format() const
{
    return GrabberFormatAt(m_formatType ? m_formatType->GetValue() : kDefaultFormat);
}

// ---- Life ---------------------------------------------------------------------

bool CGrabber::OnInit()
{
    try {
        const GrabberFormat& format = Format();
        counted<IBaseImageInitInfo> info = NewInitInfo<IBaseImageInitInfo>("base", "image");
        info->SetColorModel(kBW);
        info->SetPixelModel(kUnsigned8);
        info->SetWidth(format.width);
        info->SetHeight(format.height);
        m_output = GetOutputDatatype<IImage>(kOutput);
        m_output->Init(info.get());

        IIDSDevice* device = LookUpDevice();
        if (!device) {
            NotifyError("%s", kOpenFailed);
            return false;
        }
        // A second block on the camera in another format would take the
        // first one's frames in a size its image has not: refused before it
        // joins the camera, which the first goes on grabbing.
        std::int32_t inUse = 0;
        if (auto* camera = dynamic_cast<CIDSDevice*>(device);
            camera && !camera->ClaimFormat(this, format.formatID, &inUse)) {
            const auto other = std::find_if(kGrabberFormats.begin(), kGrabberFormats.end(),
                                            [&](const GrabberFormat& f) { return f.formatID == inUse; });
            NotifyError("IDSFrameGrabber: the camera \"%s\" is grabbed by another block in the format \"%s\"; this "
                        "block asks for \"%s\", and a camera gives one format: give both blocks the same one\n",
                        m_deviceName ? m_deviceName->GetValue() : "",
                        other != kGrabberFormats.end() ? other->name : std::to_string(inUse).c_str(), format.name);
            m_device = counted<IIDSDevice>();
            return false;
        }
        if (!Attach()) {
            NotifyError("%s", kOpenFailed);
            return false;
        }
        device->SetImageFormat(format.formatID, format.width, format.height);
        SendRegion();
        m_opened = true;
        RequestActivation();
        return true;
    } catch (const IException&) {
    } catch (const std::exception&) {
    }
    NotifyError("%s", kOpenFailed);
    return false;
}

bool CGrabber::OnStart()
{
    const GrabberFormat& format = Format();
    m_region = FitRegion(m_region, format.width, format.height);
    if (!m_opened)
        return true;
    m_device->StartCapture(m_horizontalMirror->GetValue(), m_verticalMirror->GetValue(), m_region.x, m_region.y,
                           m_region.width, m_region.height, format.width);
    m_device->SetPixelClock(m_pixelClock->GetValue());
    m_device->SetExposureTime(m_exposure->GetValue());
    WriteBackFrameRate(m_device->SetFrameRate(m_fps->GetValue()));
    return true;
}

bool CGrabber::OnExecute()
{
    if (!m_output)
        return true;
    m_output->SetRoi({m_region.x, m_region.y, m_region.width, m_region.height});
    if (m_opened)
        m_device->GetLatestFrame(m_output);
    m_output->SetCreationTime(GetClock()->GetTime());
    return true;
}

void CGrabber::OnDone()
{
    Detach();
    m_opened = false;
    m_device = counted<IIDSDevice>();
    m_output = nullptr;
}

void CGrabber::OnNewFrame() { RequestActivation(); }

// ---- Parameters ---------------------------------------------------------------

void CGrabber::OnChangedParameter(const std::string& id)
{
    try {
        if (IsRunning()) {
            if (!m_opened)
                return;
            if (id == kVerticalMirror || id == kHorizontalMirror) {
                m_device->SetMirror(m_horizontalMirror->GetValue(), m_verticalMirror->GetValue());
            } else if (id == kFps) {
                WriteBackFrameRate(m_device->SetFrameRate(m_fps->GetValue()));
            } else if (id == kPixelClock) {
                m_device->SetPixelClock(m_pixelClock->GetValue());
                WriteBackFrameRate(m_device->SetFrameRate(m_fps->GetValue()));
            } else if (id == kExposure) {
                m_device->SetExposureTime(m_exposure->GetValue());
                m_device->SetPixelClock(m_pixelClock->GetValue());
                WriteBackFrameRate(m_device->SetFrameRate(m_fps->GetValue()));
            } else if (id == kDoubleRoi || id == kIntRoi) {
                SendRegion();
            }
            return;
        }
        if (id == kFormatType || id == kRoiType) {
            DeclareRegion();
        } else if (id == kDeviceName && m_device) {
            Detach();
            m_opened = false;
            if (IIDSDevice* device = LookUpDevice()) {
                Attach();
                int minimum = 0, maximum = 0;
                device->GetPixelClockRange(&minimum, &maximum);
            }
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyDebug("%s", e.what());
    }
}

void CGrabber::SendRegion()
{
    const GrabberFormat& format = Format();
    IntRect region;
    if (m_roiType->GetValue() != kIntegerRegion) {
        m_doubleRoi = FindParameterDatatype<IRoi2DDouble>(kDoubleRoi);
        if (!m_doubleRoi)
            throw CLogicExceptionImpl("The block has no floating-point source region.\n");
        const double* r = m_doubleRoi->GetValue();
        m_fraction = {r[0], r[1], r[2], r[3]};
        region = ScaleRect(m_fraction, format.width, format.height);
    } else {
        m_intRoi = FindParameterDatatype<IRoi2DInt>(kIntRoi);
        if (!m_intRoi)
            throw CLogicExceptionImpl("The block has no integer source region.\n");
        const ROI_2D_INT r = m_intRoi->GetRoi();
        region = {r.x, r.y, r.width, r.height};
    }
    m_region = FitRegion(region, format.width, format.height);
    if (m_device)
        m_device->SetAreaOfInterest(m_region.x, m_region.y, m_region.width, m_region.height);
}

void CGrabber::WriteBackFrameRate(double accepted)
{
    if (accepted == m_fps->GetValue())
        return;
    ReplaceStoredValue<IDouble>(kFps, accepted, "the camera runs at the frame rate it can");
}

IIDSDevice* CGrabber::LookUpDevice()
{
    Detach();
    const char* value = m_deviceName ? m_deviceName->GetValue() : "";
    const char* name = value ? value : "";
    // A name the device map does not hold opens nothing: the class's default
    // camera would stand in for a mistyped one.
    if (!IsVirtualDeviceMapped(GetKernelServices(), kDeviceCatalog, kIDSDeviceClass, name)) return nullptr;
    IDevice* device = GetKernelServices()->CreateDevice(kDeviceCatalog, kIDSDeviceClass, name);
    m_device = counted<IIDSDevice>(dynamic_cast<IIDSDevice*>(device));
    return m_device.get();
}

bool CGrabber::Attach()
{
    m_attached = true;
    if (m_device->AddCallback(this))
        return true;
    // The device lists a consumer even when it did not open: taken off at
    // once, so that a later opening of the device never calls a block that
    // failed its Init (and may be gone).
    Detach();
    return false;
}

void CGrabber::Detach()
{
    if (m_attached && m_device)
        m_device->RemoveCallback(this);
    m_attached = false;
}

}  // namespace Qev
