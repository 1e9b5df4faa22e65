#include "catalogs/epix/framegrabber.h"

#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

constexpr const char* kOutput = "output_video_stream";
constexpr const char* kDeviceID = "deviceid";
constexpr const char* kRgb = "rgb";
constexpr bool kDefaultRgb = true;
constexpr const char* kNotAnEpixDevice = "The device is not an Epix board device.";
// The kernel's text for a device it cannot find, said also of a name the
// device map does not hold.
constexpr const char* kDeviceNotFound = "Device (%s, %s) not found";

// Parameters of older versions of the block: a patch that has any of them
// must have its signature made afresh.
constexpr const char* kObsoleteParameters[] = {"vgain_id", "ugain_id", "hue_id", "brightness_id", "contrast_id"};

}  // namespace

CFrameGrabber::CFrameGrabber(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

CFrameGrabber::~CFrameGrabber()
{
    try {
        ReleaseDevice();
    } catch (...) {
    }
}

void CFrameGrabber::InitSignature()
{
    RegisterOutput(pin_info(kOutput)
                       .name("Acquired image")
                       .description("Acquired image from a device connected to the Epix frame grabber")
                       .image_type());
    m_deviceID = RegisterStringParameter(
        pin_info(kDeviceID).opens(OPENED_DEVICE).name("Device").description("Epix device virtual name").run_time(false), "");
    m_rgb = RegisterBoolParameter(pin_info(kRgb).name("RGB").description("Enable color capture").run_time(false),
                                  kDefaultRgb);
}

void CFrameGrabber::CheckSignature()
{
    m_deviceID = GetParameterDatatype<IString>(kDeviceID);
    m_rgb = GetParameterDatatype<IBool>(kRgb);
    GetOutputSignature(kOutput);
    for (const char* obsolete : kObsoleteParameters)
        if (FindParameterSignature(obsolete)) throw CLogicExceptionImpl("Reset signature");
}

bool CFrameGrabber::OnInit()
{
    const char* name = m_deviceID->GetValue();
    try {
        // Only a mapped name opens a board: the default board would stand in
        // for a mistyped one.
        if (!IsVirtualDeviceMapped(GetKernelServices(), kEpixCatalogID, kEpixDeviceClass, name ? name : ""))
            throw CLogicExceptionImpl(kDeviceNotFound, kEpixCatalogID, kEpixDeviceClass);
        const counted<IDevice> device(
            GetKernelServices()->CreateDevice(kEpixCatalogID, kEpixDeviceClass, name ? name : ""));
        m_device = counted<IEpixBoardDevice>(dynamic_cast<IEpixBoardDevice*>(device.get()));
        if (!m_device) throw CLogicExceptionImpl("%s", kNotAnEpixDevice);
        IBlockActivationRequest* request = GetSchedulingInfo()->GetOnRequestActivationInfo()->GetActivationRequest();
        m_device->Open(request, m_rgb->GetValue());
        m_output = GetOutputDatatype<IImage>(kOutput);
        m_output->Init(m_device->GetImageInitInfo());
        m_device->StartCapture();
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return false;
}

bool CFrameGrabber::OnExecute()
{
    if (!m_device) return true;
    try {
        if (m_output && m_device->GetFrame(m_output)) m_output->SetCreationTime(GetClock()->GetTime());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CFrameGrabber::OnDone() { ReleaseDevice(); }

void CFrameGrabber::ReleaseDevice()
{
    if (m_device) {
        m_device->StopCapture();
        m_device->Close();
    }
    m_device = counted<IEpixBoardDevice>();
    m_output = nullptr;
}

}  // namespace Qev
