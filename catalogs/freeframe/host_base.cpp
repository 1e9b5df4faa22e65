#include "catalogs/freeframe/host_base.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "catalogs/freeframe/plugin_discovery.h"
#include "catalogs/freeframe/plugin_info_window.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "sdk/block_limits.h"
#include "sdk/image_format_texts.h"

namespace Qev::freeframe {

namespace {

constexpr const char* kDisableID = "parameterDisablePlugin";
constexpr const char* kSizeID = "size";
constexpr const char* kHasAlphaID = "has_alpha";
constexpr const char* kOrientationID = "parameterImageOrientation";
constexpr const char* kSourceParamsID = "parameterSourceParams";
constexpr std::int32_t kDefaultSourceWidth = 352;
constexpr std::int32_t kDefaultSourceHeight = 288;
constexpr double kParameterMinimum = limits::kPluginValueLowest;
constexpr double kParameterMaximum = limits::kPluginValueHighest;
// The information windows' size.
constexpr int kInfoWindowWidth = 320;
constexpr int kInfoWindowHeight = 240;

std::string ParameterID(std::size_t index) { return "param" + std::to_string(index + 1); }

// The description of a plug-in parameter type (every unknown code is standard).
const char* DescriptionOf(std::uint32_t type)
{
    switch (type) {
    case FF_TYPE_BOOLEAN: return "Boolean parameter";
    case FF_TYPE_EVENT: return "Event parameter";
    case FF_TYPE_RED: return "Red component parameter";
    case FF_TYPE_GREEN: return "Green component parameter";
    case FF_TYPE_BLUE: return "Blue component parameter";
    case FF_TYPE_XPOS: return "X position parameter";
    case FF_TYPE_YPOS: return "Y position parameter";
    case FF_TYPE_ALPHA: return "Alpha parameter";
    case FF_TYPE_TEXT: return "Text parameter";
    default: return "Standard parameter";
    }
}

const CFreeFrameBlockClass& PluginClassOf(const OBJECT_CREATIONCTX* context)
{
    const auto* pluginClass = context ? dynamic_cast<const CFreeFrameBlockClass*>(context->objectClass) : nullptr;
    if (!pluginClass)
        throw CLogicExceptionImpl("%s", "A FreeFrame host needs the block class of a FreeFrame plugin.\n");
    return *pluginClass;
}

// The k of an id "param<k>" written without sign, leading zeros or anything after; 0 otherwise.
std::size_t ParameterNumber(const std::string& id)
{
    constexpr std::string_view kPrefix = "param";
    if (!id.starts_with(kPrefix) || id.size() == kPrefix.size() || id[kPrefix.size()] == '0')
        return 0;
    std::size_t number = 0;
    const char* first = id.data() + kPrefix.size();
    const char* last = id.data() + id.size();
    const auto [end, error] = std::from_chars(first, last, number);
    return error == std::errc() && end == last ? number : 0;
}

}  // namespace

CFreeFrameHostBase::CFreeFrameHostBase(const OBJECT_CREATIONCTX* context)
    : CCatalogBlock(context),
      m_scanned(PluginClassOf(context).GetParameters()),
      m_plugin(std::make_unique<CFreeFramePlugin>(PluginClassOf(context).GetPluginPath()))
{
    if (!m_plugin->Load())
        throw CLogicExceptionImpl("%s -- The %s dll is not a free frame plugin.\n", ClassName().c_str(),
                                  PluginPath().c_str());
    // What the scan bounds, as the plug-in answers here.
    if (!m_plugin->GetBoundRefusal().empty())
        throw CLogicExceptionImpl("%s -- The FreeFrame plugin \"%s\" is refused: %s.\n", ClassName().c_str(),
                                  PluginPath().c_str(), m_plugin->GetBoundRefusal().c_str());
    m_plugin->Initialise();
    m_customWindowFlag = true;
    m_infoWindow = true;
    m_infoWindowFlag = true;
}

CFreeFrameHostBase::~CFreeFrameHostBase()
{
    // The plug-in's end (FF_DEINITIALISE, its library's unload) is this
    // block's call: a fault there names the block and the plug-in.
    const block_detail::call_record record(GetKernelServices(), this, kBlockDestroyCall);
    m_plugin.reset();
}

HWND CFreeFrameHostBase::OpenInfoWindow(tqc::windows::CTQBlockTextWindow& window, HWND parent)
{
    constexpr tqc::windows::RectI kPlace{0, 0, kInfoWindowWidth, kInfoWindowHeight};
    return static_cast<HWND>(window.Open(parent, kPlace, PluginInfoTitle(*m_plugin), [this] {
        std::vector<std::string> lines;
        for (const std::string& text : PluginInfoTexts())
            for (std::string& line : tqc::windows::SplitTextLines(text))
                lines.push_back(std::move(line));
        return lines;
    }));
}

HWND CFreeFrameHostBase::CreateCustomWindow(HWND parent) { return OpenInfoWindow(m_pluginCustomWindow, parent); }
void CFreeFrameHostBase::DestroyCustomWindow() { m_pluginCustomWindow.Close(); }
HWND CFreeFrameHostBase::CreateInfoWindow(HWND parent) { return OpenInfoWindow(m_pluginInfoWindow, parent); }
void CFreeFrameHostBase::DestroyInfoWindow() { m_pluginInfoWindow.Close(); }

std::string CFreeFrameHostBase::ClassName() const
{
    const IObjectClass* blockClass = GetClass();
    return blockClass && blockClass->GetName() ? blockClass->GetName() : "";
}

void CFreeFrameHostBase::CheckKind(std::uint32_t pluginType, bool openGL) const
{
    if (m_plugin->GetPluginType() != pluginType)
        throw CLogicExceptionImpl(pluginType == FF_SOURCE ? "%s -- The %s dll is not a free frame source plugin.\n"
                                                          : "%s -- The %s dll is not a free frame effect plugin.\n",
                                  ClassName().c_str(), PluginPath().c_str());
    if (m_plugin->SupportsOpenGL() != openGL)
        throw CLogicExceptionImpl(openGL ? "%s -- The %s dll is not a GPU plugin.\n"
                                         : "%s -- The %s dll is not a CPU plugin.\n",
                                  ClassName().c_str(), PluginPath().c_str());
}

const std::vector<FreeFrameParameter>& CFreeFrameHostBase::ScannedParameters() const
{
    if (!m_scanned.counted)
        throw CLogicExceptionImpl("%s -- The %s dll does not tell how many parameters it has.\n",
                                  ClassName().c_str(), PluginPath().c_str());
    return m_scanned.list;
}

void CFreeFrameHostBase::InitSignature()
{
    const std::vector<FreeFrameParameter>& scanned = ScannedParameters();
    m_parameters.assign(scanned.size(), PluginParameter{"", FF_TYPE_STANDARD, nullptr});
    for (std::size_t i = 0; i < scanned.size(); ++i) {
        PluginParameter& parameter = m_parameters[i];
        parameter.name = scanned[i].name;
        parameter.type = scanned[i].type;
        const std::uint32_t initial = scanned[i].defaultBits;
        const std::string id = ParameterID(i);
        const pin_info info =
            pin_info(id).name(parameter.name).description(DescriptionOf(parameter.type)).design_time(true).run_time(true);
        switch (parameter.type) {
        case FF_TYPE_BOOLEAN:
            parameter.datatype = RegisterBoolParameter(info, BitsFloat(initial) != 0.0f);
            break;
        case FF_TYPE_EVENT:
            RegisterParameter(pin_info(info).trigger_type());
            parameter.datatype = GetParameterDatatype<ITrigger>(id.c_str());
            break;
        case FF_TYPE_TEXT:
            parameter.datatype = RegisterStringParameter(pin_info(info).enabled(false), scanned[i].defaultText.c_str());
            break;
        default: {
            IParameterPinSignature* signature =
                RegisterParameter(pin_info(info).double_type().domain_catalog_id("kernel").domain_class_id("double-domain"));
            interface_cast<IDoubleDomain>(signature->GetDomain())
                ->SetBounds(kParameterMinimum, DOMAIN_BOUND_INCLUSIVE, kParameterMaximum, DOMAIN_BOUND_INCLUSIVE);
            auto* value = GetParameterDatatype<IDouble>(id.c_str());
            double start = BitsFloat(initial);
            if (!limits::PluginValueWithin(start)) {
                const double forced = limits::ClampedPluginValue(start);
                NotifyError("The FreeFrame plugin reports for the parameter %s the out-of-bounds default %f; forcing "
                            "it to %f\n",
                            parameter.name.c_str(), start, forced);
                start = forced;
            }
            value->SetValue(start);
            parameter.datatype = value;
            break;
        }
        }
    }
}

void CFreeFrameHostBase::CheckSignature()
{
    const std::vector<FreeFrameParameter>& scanned = ScannedParameters();
    m_parameters.assign(scanned.size(), PluginParameter{"", FF_TYPE_STANDARD, nullptr});
    for (std::size_t i = 0; i < scanned.size(); ++i) {
        PluginParameter& parameter = m_parameters[i];
        const std::string id = ParameterID(i);
        const std::string& name = scanned[i].name;
        const std::uint32_t type = scanned[i].type;
        IDatatype* datatype = nullptr;
        switch (type) {
        case FF_TYPE_BOOLEAN: datatype = GetParameterDatatype<IBool>(id.c_str()); break;
        case FF_TYPE_EVENT: datatype = GetParameterDatatype<ITrigger>(id.c_str()); break;
        case FF_TYPE_TEXT: datatype = GetParameterDatatype<IString>(id.c_str()); break;
        default: datatype = GetParameterDatatype<IDouble>(id.c_str()); break;
        }
        const char* stored = GetParameterSignature(id.c_str())->GetName();
        const std::string storedName = stored ? stored : "";
        if (storedName != name)
            throw CLogicExceptionImpl("The plugin seem changed because the name of Freeframe parameter number %d (%s) "
                                      "differ from corrispondent qevra parameter name (%s).",
                                      static_cast<int>(i), name.c_str(), storedName.c_str());
        parameter = {name, type, datatype};
    }
}

void CFreeFrameHostBase::DoneSignature() { m_parameters.clear(); }

bool CFreeFrameHostBase::Send(std::size_t index)
{
    const PluginParameter& parameter = m_parameters[index];
    const auto number = static_cast<std::uint32_t>(index);
    switch (parameter.type) {
    case FF_TYPE_BOOLEAN:
        return m_plugin->SetParameter(number, dynamic_cast<IBool&>(*parameter.datatype).GetValue() ? 1.0f : 0.0f);
    case FF_TYPE_EVENT:
        return m_plugin->SetParameter(number, 0.0f);
    case FF_TYPE_TEXT:
        if (const char* text = dynamic_cast<IString&>(*parameter.datatype).GetValue())
            return m_plugin->SetTextParameter(number, text);
        return m_plugin->SetParameter(number, 0.0f);
    default:
        return m_plugin->SetParameter(number,
                                      static_cast<float>(dynamic_cast<IDouble&>(*parameter.datatype).GetValue()));
    }
}

bool CFreeFrameHostBase::OnStart()
{
    const std::uint32_t count = m_plugin->GetNumParameters();
    for (std::size_t i = 0; count != FF_FAIL && i < count && i < m_parameters.size(); ++i)
        if (!Send(i)) {
            NotifyError("Error in setting %d-th plugin parameter named '%s'.\n", static_cast<int>(i),
                        m_parameters[i].name.c_str());
            return false;
        }
    return true;
}

void CFreeFrameHostBase::OnChangedParameter(const std::string& id)
{
    if (!IsRunning())
        return;
    const std::size_t number = ParameterNumber(id);
    if (number == 0 || number > m_parameters.size())
        return;
    const std::size_t index = number - 1;
    if (!Send(index))
        throw CLogicExceptionImpl("Error in setting %d-th plugin parameter named '%s'.\n", static_cast<int>(index),
                                  m_parameters[index].name.c_str());
}

bool CFreeFrameHostBase::InitialisePlugin()
{
    if (m_plugin->Initialise())
        return true;
    NotifyError("Error in initilizing FreeFrame plugin.\n");
    return false;
}

bool CFreeFrameHostBase::InitialiseAndInstantiate(std::int32_t width, std::int32_t height, std::uint32_t bitDepth,
                                                  std::uint32_t orientation)
{
    if (!InitialisePlugin())
        return false;
    if (width < 0 || height < 0 ||
        !m_plugin->Instantiate(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), bitDepth,
                               orientation)) {
        NotifyError("Error in instantiating FreeFrame plugin.\n");
        return false;
    }
    return true;
}

void CFreeFrameHostBase::OnDone()
{
    m_plugin->Deinitialise();
    m_inputs.clear();
    m_inputBuffers.clear();
    m_inputFrames.clear();
    m_output = nullptr;
    m_outputBuffer.Clear();
    m_outputFrame.Clear();
    m_16BitMode = false;
}

pin_info CFreeFrameHostBase::InputPin(std::int32_t number)
{
    return pin_info("input" + std::to_string(number))
        .name("Input " + std::to_string(number))
        .description("This is free frame plugin input number " + std::to_string(number))
        .image_type();
}

IBool* CFreeFrameHostBase::RegisterDisableParameter(bool value)
{
    return RegisterBoolParameter(
        pin_info(kDisableID).name("Disable plugin").description("Disable the plugin").design_time(true).run_time(true),
        value);
}

IBool* CFreeFrameHostBase::FetchDisableParameter() { return GetParameterDatatype<IBool>(kDisableID); }

std::vector<std::string> CFreeFrameHostBase::PluginInfoTexts() const { return {PluginInfoText(*m_plugin)}; }

// ---- Sources ------------------------------------------------------------------------------------------------

CFreeFrameSourceHostBase::CFreeFrameSourceHostBase(const OBJECT_CREATIONCTX* context)
    : CFreeFrameHostBase(context), m_inputCount(std::max(Plugin().GetMinInputFrames(), 0))
{
}

void CFreeFrameSourceHostBase::RegisterSourceSignature()
{
    CFreeFrameHostBase::InitSignature();
    GetSchedulingInfo()->SetEventBasedActivation(false);
    for (std::int32_t i = 1; i <= m_inputCount; ++i)
        RegisterInput(InputPin(i).required(false));
    RegisterParameter(
        pin_info(kSizeID).name("Size").description(kImageSizeDescription).size2d_int_type().design_time(true).run_time(
            false));
    m_size = GetParameterDatatype<ISize2DInt>(kSizeID);
    m_size->SetValue(kDefaultSourceWidth, kDefaultSourceHeight);
    m_hasAlpha = RegisterBoolParameter(pin_info(kHasAlphaID)
                                           .name("Has alpha")
                                           .description("Specifies whether the image has an alpha channel. Note that "
                                                        "alpha channel is supported only with RGB, BGR, or YUV images. "
                                                        "In all other cases this parameter should be set to false.")
                                           .design_time(true)
                                           .run_time(false),
                                       false);
    m_flip = RegisterBoolParameter(pin_info(kOrientationID)
                                       .name("flip image")
                                       .description("the image is generated with vertical axis inverted.")
                                       .design_time(true)
                                       .run_time(false),
                                   false);
    if (m_inputCount > 0) {
        RegisterParameter(pin_info(kSourceParamsID)
                              .name("Source params")
                              .description("Load information provided on source input pins.")
                              .trigger_type()
                              .design_time(true)
                              .run_time(true));
        m_sourceParams = GetParameterDatatype<ITrigger>(kSourceParamsID);
    }
}

void CFreeFrameSourceHostBase::FetchSourceSignature()
{
    CFreeFrameHostBase::CheckSignature();
    GetSchedulingInfo()->SetEventBasedActivation(false);
    for (std::int32_t i = 1; i <= m_inputCount; ++i)
        GetInputSignature(("input" + std::to_string(i)).c_str());
    m_size = GetParameterDatatype<ISize2DInt>(kSizeID);
    m_hasAlpha = GetParameterDatatype<IBool>(kHasAlphaID);
    m_flip = GetParameterDatatype<IBool>(kOrientationID);
    if (m_inputCount > 0)
        m_sourceParams = GetParameterDatatype<ITrigger>(kSourceParamsID);
}

void CFreeFrameSourceHostBase::DoneSignature()
{
    m_size = nullptr;
    m_hasAlpha = m_flip = nullptr;
    m_sourceParams = nullptr;
    CFreeFrameHostBase::DoneSignature();
}

}  // namespace Qev::freeframe
