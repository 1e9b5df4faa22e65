#include "catalogs/system_directx/video/wdm_video_input.h"

#include <cmath>

#include "catalogs/system_directx/video/video_messages.h"
#include "kernel/objects/exception_impl.h"
#include "qev/ICatalog.h"
#include "qev/IDatatypeLayouts.h"
#include "sdk/block_limits.h"
#include "sdk/shared_parameters.h"
#include "sdk/catalog_device.h"

namespace Qev::directx {

namespace {

namespace msg = video_messages;

constexpr const char* kDatatypeInfo = "datatype_info";
constexpr const char* kOutput = "video_stream";
constexpr const char* kDevice = "device";
constexpr const char* kColorModel = "color_model";
constexpr const char* kSize = "size";
constexpr const char* kFps = "fps";
constexpr const char* kVerticalMirror = "vert_mirror";
constexpr const char* kHorizontalMirror = "horiz-mirror";
constexpr const char* kStandard = "type";
constexpr const char* kGainFlag = "gain_flag";
constexpr const char* kGainValue = "gain_value";
constexpr const char* kBrightnessFlag = "brightness_flag";
constexpr const char* kBrightnessValue = "brightness_value";
constexpr const char* kOverride = "overridedeviceinitfailed";
constexpr const char* kDeviceType = "device_type";
constexpr const char* kCrossbarIn = "in_cb";
constexpr const char* kCrossbarOut = "out_cb";
constexpr const char* kConnector = "connector";
// The parameter of older signatures whose true value moves the colour model to its alpha form.
constexpr const char* kHasAlpha = "has_alpha";

constexpr std::int32_t kQualityDefault = 0, kQualityAuto = 1, kQualityManual = 2;
constexpr std::int32_t kDeviceTypeNone = 0, kDeviceTypeCrossbar = 1, kDeviceTypeDeckLink = 2;

constexpr const char* kNoQualityControl =
    "Device does not support Video Quality configuration! Configuring gain failed.";
constexpr const char* kNoFrame = "No input frame available\n";
constexpr const char* kInvalidSignature = "Invalid signature";

// The items of "color_model" and the colour model each gives.
struct ColorModelItem {
    const char* text;
    std::int32_t model;
};
constexpr ColorModelItem kColorModelTable[] = {
    {"RGB (3 channels - 24 bits)", COLOR_MODEL_RGB},
    {"BGR (3 channels - 24 bits)", COLOR_MODEL_BGR},
    {"YUV (3 channels - 24 bits)", COLOR_MODEL_YUV},
    {"BW (1 channels - 8 bits)", COLOR_MODEL_BW},
    {"YUYV (3 channels (Y,U,Y,V) )", COLOR_MODEL_YUYV},
    {"UYVY (3 channels (U,Y,V,Y) )", COLOR_MODEL_UYVY},
    {"I420 (3 channels planar (Y,U,V) )", COLOR_MODEL_I420},
    {"YV12 (3 channels planar (Y,V,U) )", COLOR_MODEL_YV12},
    {"RGBA (4 channels - 32 bits)", COLOR_MODEL_RGBA},
    {"BGRA (4 channels - 32 bits)", COLOR_MODEL_BGRA},
    {"YUVA (4 channels - 32 bits)", COLOR_MODEL_YUVA},
};

const datatype_interface_set& OutputInterfaces()
{
    static const datatype_interface_set interfaces = {{"base", image_interface_ids::kImageConversion},
                                                      {"base", image_interface_ids::kImageRoi},
                                                      {"base", image_interface_ids::kMemoryBuffer},
                                                      {"base", image_interface_ids::kImageMirror}};
    return interfaces;
}

std::string TextOf(IImageInitInfo* info)
{
    if (!info)
        return {};
    char* text = info->SerializeAsText();
    std::string copy = text ? text : "";
    if (text)
        info->FreeSerializeText(text);
    return copy;
}

}  // namespace

std::int32_t CWDMVideoInputImpl::ColorModelOfItem(std::int32_t item)
{
    return item >= 0 && item < kColorModelItems ? kColorModelTable[item].model : -1;
}

CWDMVideoInputImpl::CWDMVideoInputImpl(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
    m_imageClasses = FindDatatypeClassesImplementing(GetKernelServices(), OutputInterfaces());
}

CWDMVideoInputImpl::~CWDMVideoInputImpl() { OnDone(); }

// ---- Signature ------------------------------------------------------------------------

void CWDMVideoInputImpl::DeclareOutput()
{
    const std::string catalogID = m_datatypeInfo->GetFirst();
    const std::string classID = m_datatypeInfo->GetSecond();
    if (catalogID.empty() || classID.empty())
        return;
    if (FindOutputSignature(kOutput))
        Signature().RemoveOutput(kOutput);
    RegisterOutput(pin_info(kOutput).name(1460).description(1460).type_catalog_id(catalogID).type_class_id(classID));
}

void CWDMVideoInputImpl::InitSignature()
{
    pin_info datatype(kDatatypeInfo);
    datatype.name("Output datatype info").description("Output Datatype info").run_time(false);
    datatype_selector_combo_layout& selector = datatype.datatype_selector_combo(true);
    for (const auto& [catalogID, interfaceID] : OutputInterfaces())
        selector.add(catalogID, interfaceID);
    RegisterParameter(datatype);
    m_datatypeInfo = GetParameterDatatype<IStringPair>(kDatatypeInfo);
    if (!m_imageClasses.empty()) {
        IDatatypeClass* first = m_imageClasses.front().get();
        const IObjectClass* catalog = first->GetCatalog();
        m_datatypeInfo->SetValue(catalog ? catalog->GetID() : "", first->GetID());
    }
    DeclareOutput();

    m_deviceName = RegisterStringParameter(pin_info(kDevice).opens(OPENED_DEVICE).name(1012).description(1012), "");
    pin_info colorModel(kColorModel);
    colorModel.name(1025).description(1026).run_time(false);
    std::vector<std::string> items;
    for (const ColorModelItem& item : kColorModelTable)
        items.emplace_back(item.text);
    colorModel.combo(items, true, true);
    m_colorModel = RegisterIntParameter(colorModel, kDefaultColorModelItem);
    pin_info size = MakeSize2DIntParameterInfo(kSize, "", "");
    size.name(1015).description(1016).run_time(false);
    RegisterParameter(size);
    m_size = GetParameterDatatype<ISize2DInt>(kSize);
    m_size->SetValue(kDefaultWidth, kDefaultHeight);
    pin_info fps(kFps);
    fps.name(1031).description(1032);
    fps.double_domain(true).lower_bound(kMinimumFps, true);
    m_fps = RegisterDoubleParameter(fps, kDefaultFps);
    m_verticalMirror = RegisterBoolParameter(pin_info(kVerticalMirror).name(1029).description(1030), false);
    m_horizontalMirror = RegisterBoolParameter(pin_info(kHorizontalMirror).name(1074).description(1075), false);
    pin_info standard(kStandard);
    standard.name("Type").description("Type").run_time(false);
    standard.combo({"AUTO", "PAL-B", "NTSC"}, true, true);
    m_standard = RegisterIntParameter(standard, 0);

    const auto quality = [this](const char* flagID, const char* valueID, const char* property, const char* autoName) {
        const std::string name = property;
        pin_info flag(flagID);
        flag.name("Video Quality: " + name + " Flag")
            .description("Specifies the desired control setting for the " + name +
                         " property.\nDefault - use the current driver setting\nAuto - enables " + autoName +
                         "\nManual - set the user-specified value\n")
            .run_time(true);
        flag.combo({"Default", "Auto", "Manual"}, true, true);
        IInt* flagValue = RegisterIntParameter(flag, kQualityDefault);
        pin_info value(valueID);
        value.name("Video Quality: " + name + " Value")
            .description("Specifies the value of the " + name +
                         " property. Is is used only if " + name + " Flag is set to manual");
        value.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
        IDouble* valueValue = RegisterDoubleParameter(value, kDefaultQualityValue);
        return std::pair{flagValue, valueValue};
    };
    std::tie(m_gainFlag, m_gainValue) = quality(kGainFlag, kGainValue, "Gain", "autogain");
    std::tie(m_brightnessFlag, m_brightnessValue) =
        quality(kBrightnessFlag, kBrightnessValue, "Brightness", "autobrightness");
    m_override = RegisterBoolParameter(pin_info(kOverride).name(1463).description(1467), false);
    pin_info deviceType(kDeviceType);
    deviceType.name("Custom device properties").description("Custom device properties").run_time(false);
    deviceType.combo({"Default - none", "Video crossbar compliant device", "Decklink frame grabber"}, true, true);
    m_deviceType = RegisterIntParameter(deviceType, kDeviceTypeNone);
    AlignDeviceTypeParameters();
}

void CWDMVideoInputImpl::AlignDeviceTypeParameters()
{
    const std::int32_t type = m_deviceType->GetValue();
    const auto remove = [this](const char* id) {
        if (FindParameterSignature(id))
            RemoveParameter(id);
    };
    m_crossbarIn = m_crossbarOut = m_connector = nullptr;
    if (type != kDeviceTypeCrossbar) {
        remove(kCrossbarIn);
        remove(kCrossbarOut);
    }
    if (type != kDeviceTypeDeckLink)
        remove(kConnector);
    if (type == kDeviceTypeCrossbar) {
        for (const auto& [id, name, description] : {std::tuple{kCrossbarIn, "Crossbar in", "Input"},
                                                    std::tuple{kCrossbarOut, "Crossbar Out", "Output"}}) {
            if (!FindParameterSignature(id)) {
                pin_info route(id);
                route.name(name).description(description).run_time(false);
                route.int_domain(true).lower_bound(-1, true);
                RegisterIntParameter(route, -1);
            }
            GetParameterDatatype<IInt>(id)->SetValue(-1);
        }
        m_crossbarIn = GetParameterDatatype<IInt>(kCrossbarIn);
        m_crossbarOut = GetParameterDatatype<IInt>(kCrossbarOut);
    } else if (type == kDeviceTypeDeckLink) {
        if (!FindParameterSignature(kConnector)) {
            pin_info connector(kConnector);
            connector.name("Input connector").description("Type of connector used to grab images").run_time(false);
            connector.combo({"Default", "SDI input", "SVideo input", "Composite input", "Component input"}, true,
                            true);
            RegisterIntParameter(connector, 0);
        }
        m_connector = GetParameterDatatype<IInt>(kConnector);
    }
}

void CWDMVideoInputImpl::CheckSignature()
{
    DoneSignature();
    if (IBool* hasAlpha = FindParameterDatatype<IBool>(kHasAlpha)) {
        if (IInt* model = FindParameterDatatype<IInt>(kColorModel);
            model && hasAlpha->GetValue() && model->GetValue() >= 0 && model->GetValue() <= 2)
            model->SetValue(model->GetValue() + 8);
        throw CLogicExceptionImpl();
    }
    m_datatypeInfo = GetParameterDatatype<IStringPair>(kDatatypeInfo);
    m_deviceName = GetParameterDatatype<IString>(kDevice);
    m_colorModel = GetParameterDatatype<IInt>(kColorModel);
    m_size = GetParameterDatatype<ISize2DInt>(kSize);
    m_fps = GetParameterDatatype<IDouble>(kFps);
    m_verticalMirror = GetParameterDatatype<IBool>(kVerticalMirror);
    m_horizontalMirror = GetParameterDatatype<IBool>(kHorizontalMirror);
    m_standard = GetParameterDatatype<IInt>(kStandard);
    m_gainFlag = GetParameterDatatype<IInt>(kGainFlag);
    m_gainValue = GetParameterDatatype<IDouble>(kGainValue);
    m_brightnessFlag = GetParameterDatatype<IInt>(kBrightnessFlag);
    m_brightnessValue = GetParameterDatatype<IDouble>(kBrightnessValue);
    m_override = GetParameterDatatype<IBool>(kOverride);
    m_deviceType = GetParameterDatatype<IInt>(kDeviceType);
    IComboDatatypeLayout* combo = GetComboLayout(kColorModel);
    if (!combo || combo->GetItemCount() != kColorModelItems)
        throw CLogicExceptionImpl();
    if (FindParameterSignature("datatype") || FindParameterSignature("dt_catalog") || FindParameterSignature("dt_id"))
        throw CLogicExceptionImpl();
    switch (m_deviceType->GetValue()) {
    case kDeviceTypeCrossbar:
        m_crossbarIn = GetParameterDatatype<IInt>(kCrossbarIn);
        m_crossbarOut = GetParameterDatatype<IInt>(kCrossbarOut);
        break;
    case kDeviceTypeDeckLink:
        m_connector = GetParameterDatatype<IInt>(kConnector);
        break;
    default:
        if (FindParameterSignature(kCrossbarIn) || FindParameterSignature(kCrossbarOut) ||
            FindParameterSignature(kConnector))
            throw CLogicExceptionImpl("%s", kInvalidSignature);
        break;
    }
}

void CWDMVideoInputImpl::DoneSignature()
{
    m_datatypeInfo = nullptr;
    m_deviceName = nullptr;
    m_colorModel = m_standard = m_gainFlag = m_brightnessFlag = m_deviceType = nullptr;
    m_connector = m_crossbarIn = m_crossbarOut = nullptr;
    m_size = nullptr;
    m_fps = m_gainValue = m_brightnessValue = nullptr;
    m_verticalMirror = m_horizontalMirror = m_override = nullptr;
}

void CWDMVideoInputImpl::OnChangedParameter(const std::string& id)
{
    if (id == kDeviceType && m_deviceType) {
        AlignDeviceTypeParameters();
        FireSignatureChanged();
    } else if (id == kDatatypeInfo && m_datatypeInfo) {
        DeclareOutput();
        FireSignatureChanged();
    } else if ((id == kGainFlag || id == kGainValue) && IsRunning()) {
        ApplyQuality(true);
    } else if ((id == kBrightnessFlag || id == kBrightnessValue) && IsRunning()) {
        ApplyQuality(false);
    }
}

void CWDMVideoInputImpl::ApplyQuality(bool gain)
{
    if (!m_device || !m_device->HasVideoQualityControl())
        return;
    IInt* flag = gain ? m_gainFlag : m_brightnessFlag;
    IDouble* value = gain ? m_gainValue : m_brightnessValue;
    if (!flag || !value)
        return;
    if (flag->GetValue() == kQualityAuto) {
        gain ? m_device->SetGainAuto(true) : m_device->SetBrightnessAuto(true);
    } else if (flag->GetValue() == kQualityManual) {
        gain ? m_device->SetGainAuto(false) : m_device->SetBrightnessAuto(false);
        gain ? m_device->SetGain(value->GetValue()) : m_device->SetBrightness(value->GetValue());
    }
}

// ---- Life -------------------------------------------------------------------------------

bool CWDMVideoInputImpl::OnInit()
{
    OnDone();
    m_initFailed = false;
    // An empty name is the default camera; a name is the camera the device
    // map gives it, never the default standing in for a name nobody mapped.
    const std::string name = m_deviceName && m_deviceName->GetValue() ? m_deviceName->GetValue() : "";
    if (!name.empty() && !IsVirtualDeviceMapped(GetKernelServices(), "system", kVideoDeviceClass, name.c_str())) {
        NotifyError("The video device \"%s\" is mapped to no camera in the kernel's device map: map it (the "
                    "editor's device settings, device_map.qevl), or leave the name empty for the default camera\n",
                    name.c_str());
        return false;
    }
    IDevice* found = GetKernelServices()->CreateDevice("system", kVideoDeviceClass, name.c_str());
    auto* device = dynamic_cast<IWDMVideoInputDevice*>(found);
    if (!device)
        throw CCastExceptionImpl();
    m_device = counted<IWDMVideoInputDevice>(device);
    const std::string catalogID = m_datatypeInfo->GetFirst();
    const std::string classID = m_datatypeInfo->GetSecond();
    m_device->SetOutputDatatype(catalogID.c_str(), classID.c_str());
    m_output = GetOutputDatatype<IDatatype>(kOutput);
    m_outputConversion = dynamic_cast<IImageConversion*>(m_output);
    if (!m_outputConversion)
        throw CCastExceptionImpl();
    m_initInfo = NewInitInfo<IImageInitInfo>(catalogID.c_str(), classID.c_str());

    const std::int32_t size[2] = {m_size->GetWidth(), m_size->GetHeight()};
    const std::int32_t model = ColorModelOfItem(m_colorModel->GetValue());
    if (model < 0)
        throw CLogicExceptionImpl("%s", msg::kIncorrectColorModel);
    // The largest frame an image may hold: four bytes a pixel at most.
    if (size[0] <= 0 || size[1] <= 0 ||
        !limits::FitsBuffer(std::uint64_t(size[0]), std::uint64_t(size[1]) * 4)) {
        NotifyError("%s", msg::kInvalidSize);
        return false;
    }
    m_device->SetSize(size);
    m_initInfo->SetColorModel(model);
    m_initInfo->SetPixelModel(0);
    m_initInfo->SetWidth(size[0]);
    m_initInfo->SetHeight(size[1]);
    m_device->SetVerticalMirror(m_verticalMirror->GetValue());
    m_device->SetFrameRate(m_fps->GetValue());
    m_device->SetColorModel(m_initInfo->GetColorModel());
    m_device->SetVideoStandard(m_standard->GetValue());
    const std::int32_t type = m_deviceType->GetValue();
    if (type == kDeviceTypeCrossbar && m_crossbarIn && m_crossbarOut) {
        m_device->SetConnector(0);
        m_device->SetCrossbarRoute(m_crossbarIn->GetValue(), m_crossbarOut->GetValue());
    } else if (type == kDeviceTypeDeckLink && m_connector) {
        m_device->SetConnector(m_connector->GetValue());
        m_device->SetCrossbarRoute(-1, -1);
    } else {
        m_device->SetConnector(0);
        m_device->SetCrossbarRoute(-1, -1);
    }
    m_device->SetActivationRequest(GetSchedulingInfo()->GetOnRequestActivationInfo()->GetActivationRequest());
    try {
        m_device->Open();
        IImageInitInfo* given = m_device->GetOutputInitInfo();
        if (given && !given->IsEqual(m_initInfo.get()))
            NotifyWarning(msg::kConversionWarning, TextOf(given).c_str(), TextOf(m_initInfo.get()).c_str());
    } catch (const IException& e) {
        NotifyError("%s", msg::kDeviceInstantiationFailed);
        NotifyError("%s", e.GetDescription());
        m_initFailed = true;
        m_device->Close();
        m_device = {};
    }
    m_output->Init(m_initInfo.get());
    if (m_initFailed)
        return m_override->GetValue();
    if (m_device->HasVideoQualityControl()) {
        ApplyQuality(false);
        ApplyQuality(true);
    } else {
        NotifyWarning("%s", kNoQualityControl);
    }
    return true;
}

bool CWDMVideoInputImpl::OnStart()
{
    if (m_device)
        m_device->Run();
    return true;
}

void CWDMVideoInputImpl::OnStop()
{
    if (m_device)
        m_device->Stop();
}

bool CWDMVideoInputImpl::OnExecute()
{
    try {
        if (!m_initFailed && m_device) {
            m_device->SetVerticalMirror(m_verticalMirror->GetValue());
            m_device->SetHorizontalMirror(m_horizontalMirror->GetValue());
            const TIME remembered = m_output->GetCreationTime();
            m_device->GetFrame(m_outputConversion);
            if (m_output->GetCreationTime() == TIME_UNKNOWN) {
                m_output->SetCreationTime(remembered);
                NotifyWarning("%s", kNoFrame);
                return true;
            }
        }
        m_output->SetCreationTime(GetClock()->GetTime());
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return true;
}

void CWDMVideoInputImpl::OnDone()
{
    if (m_device)
        m_device->Close();
    m_device = {};
    m_output = nullptr;
    m_outputConversion = nullptr;
}

}  // namespace Qev::directx
