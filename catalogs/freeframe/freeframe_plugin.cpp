#include "catalogs/freeframe/freeframe_plugin.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <locale>
#include <utility>

#include "common/threads/plugin_mappings.h"
#include "sdk/block_limits.h"

namespace Qev::freeframe {

namespace {

// At most `length` characters of a text that need not be terminated, white
// space (of the global locale) removed at both ends.
std::string TrimmedText(const char* text, std::size_t length)
{
    const std::size_t size = text ? ::strnlen(text, length) : 0;
    const std::locale locale;
    std::size_t first = 0;
    std::size_t last = size;
    while (first < last && std::isspace(text[first], locale))
        ++first;
    while (last > first && std::isspace(text[last - 1], locale))
        --last;
    return std::string(text + first, last - first);
}

// A text of the plug-in's read up to its bound: false, and the bound's
// bytes appended, for one longer.
bool AppendBounded(std::string& into, const char* text)
{
    const std::size_t length = ::strnlen(text, limits::kMaxPluginTextBytes + 1);
    into.append(text, std::min(length, limits::kMaxPluginTextBytes));
    return length <= limits::kMaxPluginTextBytes;
}

// A regular file (links followed): the only kind of file given to the loader,
// which would wait on a FIFO.
bool IsRegularFile(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// A result that is an address: null where the call failed or gave none.
template <class T>
const T* RecordOf(std::uintptr_t result)
{
    return Failed(result) ? nullptr : reinterpret_cast<const T*>(result);
}

}  // namespace

CFreeFramePlugin::CFreeFramePlugin(std::string path) : m_path(std::move(path)) {}

CFreeFramePlugin::~CFreeFramePlugin()
{
    Call(FF_DEINITIALISE, 0, 0);
    Unload();
}

void CFreeFramePlugin::Unload()
{
    m_plugMain = nullptr;
    if (m_library) {
        ::dlclose(m_library);
        tqc::NoteUnloadedPlugin(m_library);
    }
    m_library = nullptr;
}

std::uintptr_t CFreeFramePlugin::Call(std::uint32_t code, std::uintptr_t input, std::uintptr_t instance) const
{
    return m_plugMain ? m_plugMain(code, input, instance) : FF_FAIL;
}

bool CFreeFramePlugin::Load()
{
    if (m_path.empty())
        return false;
    if (!m_library) {
        if (!IsRegularFile(m_path))
            return false;
        m_library = ::dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_library)
            return false;
        // A fault in its code names it, on any thread (plugin_mappings.h).
        tqc::NoteLoadedPlugin(m_library, m_path.c_str());
    }
    if (!m_plugMain) {
        m_plugMain = reinterpret_cast<PlugMainFunction>(::dlsym(m_library, kPlugMainExport));
        if (!m_plugMain) {
            Unload();
            return false;
        }
    }
    m_boundRefusal.clear();
    QueryInfo();
    if (m_apiMajorVersion != 0)
        QueryExtendedInfo();
    QueryCapabilities();
    return true;
}

void CFreeFramePlugin::QueryInfo()
{
    const PlugInfoStruct* info = RecordOf<PlugInfoStruct>(Call(FF_GETINFO, 0, 0));
    if (!info)
        return;
    m_apiMajorVersion = info->APIMajorVersion;
    m_apiMinorVersion = info->APIMinorVersion;
    m_name = TrimmedText(info->PluginName, kPluginNameLength);
    m_pluginType = info->PluginType;
    m_infoText += "APIMajorVersion = " + std::to_string(m_apiMajorVersion) + "\r\nAPIMinorVersion = " +
                  std::to_string(m_apiMinorVersion) + "\r\nFull DLL pathname = " + m_path + "\r\n";
}

void CFreeFramePlugin::QueryExtendedInfo()
{
    const PlugExtendedInfoStruct* info = RecordOf<PlugExtendedInfoStruct>(Call(FF_GETEXTENDEDINFO, 0, 0));
    if (!info)
        return;
    m_pluginMajorVersion = info->PluginMajorVersion;
    m_pluginMinorVersion = info->PluginMinorVersion;
    if (info->Description && !AppendBounded(m_description, info->Description) && m_boundRefusal.empty())
        m_boundRefusal = limits::LongerThanText("its description", limits::kMaxPluginTextBytes);
    if (info->About && !AppendBounded(m_aboutText, info->About) && m_boundRefusal.empty())
        m_boundRefusal = limits::LongerThanText("its about text", limits::kMaxPluginTextBytes);
}

std::uint32_t CFreeFramePlugin::Capability(std::uint32_t capability) const
{
    return LowWord(Call(FF_GETPLUGINCAPS, capability, 0));
}

void CFreeFramePlugin::QueryCapabilities()
{
    m_16BitVideo = Capability(FF_CAP_16BITVIDEO) == FF_TRUE;
    m_24BitVideo = Capability(FF_CAP_24BITVIDEO) == FF_TRUE;
    m_32BitVideo = Capability(FF_CAP_32BITVIDEO) == FF_TRUE;
    m_frameCopy = Capability(FF_CAP_PROCESSFRAMECOPY) == FF_TRUE;
    m_openGL = Capability(FF_CAP_PROCESSOPENGL) == FF_TRUE;
    if (const std::uint32_t setTime = Capability(FF_CAP_SETTIME); setTime != FF_FAIL)
        m_setTime = setTime == FF_TRUE;

    const bool effect = m_pluginType == FF_EFFECT;
    if (m_frameCopy) {
        const std::uint32_t minimum = Capability(FF_CAP_MINIMUMINPUTFRAMES);
        m_minInputFrames = minimum == FF_FAIL || minimum == 0 ? (effect ? 1 : 0) : static_cast<std::int32_t>(minimum);
        // Each is an input pin of its blocks.
        if (minimum != FF_FAIL && minimum > static_cast<std::uint32_t>(limits::kMaxPluginPins)) {
            if (m_boundRefusal.empty())
                m_boundRefusal =
                    limits::PastLimitText("the number of its input frames", minimum, limits::kMaxPluginPins);
            m_minInputFrames = limits::kMaxPluginPins;
        }
        if (const std::uint32_t maximum = Capability(FF_CAP_MAXIMUMINPUTFRAMES); maximum != 0)
            m_maxInputFrames = static_cast<std::int32_t>(maximum);
    } else {
        m_minInputFrames = effect ? 1 : 0;
        m_maxInputFrames = effect ? 1 : 0;
    }
    if (m_frameCopy || m_openGL) {
        const std::uint32_t preference = Capability(FF_CAP_COPYORINPLACE);
        m_preference = preference >= FF_CAP_PREFER_INPLACE && preference <= FF_CAP_PREFER_BOTH
                           ? static_cast<std::int32_t>(preference)
                           : FF_CAP_PREFER_NONE;
    }
}

bool CFreeFramePlugin::Initialise() { return !Failed(Call(FF_INITIALISE, 0, 0)); }

bool CFreeFramePlugin::Deinitialise() { return !Failed(Call(FF_DEINITIALISE, 0, 0)); }

std::uint32_t CFreeFramePlugin::GetNumParameters() { return LowWord(Call(FF_GETNUMPARAMETERS, 0, 0)); }

std::string CFreeFramePlugin::GetParameterName(std::uint32_t index)
{
    return TrimmedText(RecordOf<char>(Call(FF_GETPARAMETERNAME, index, 0)), kPluginNameLength);
}

std::uintptr_t CFreeFramePlugin::GetParameterDefault(std::uint32_t index)
{
    return Call(FF_GETPARAMETERDEFAULT, index, 0);
}

std::uint32_t CFreeFramePlugin::GetParameterType(std::uint32_t index)
{
    return LowWord(Call(FF_GETPARAMETERTYPE, index, 0));
}

bool CFreeFramePlugin::Instantiate(std::uint32_t width, std::uint32_t height, std::uint32_t bitDepth,
                                   std::uint32_t orientation)
{
    if (HasLiveInstance())
        return false;
    VideoInfoStruct video{width, height, bitDepth, orientation};
    m_instance = Call(FF_INSTANTIATE, reinterpret_cast<std::uintptr_t>(&video), 0);
    return !Failed(m_instance);
}

bool CFreeFramePlugin::Deinstantiate()
{
    if (!HasLiveInstance())
        return false;
    if (Failed(Call(FF_DEINSTANTIATE, 0, m_instance)))
        return false;
    m_instance = FF_FAIL;
    return true;
}

bool CFreeFramePlugin::ProcessFrame(void* frame)
{
    return HasLiveInstance() && !Failed(Call(FF_PROCESSFRAME, reinterpret_cast<std::uintptr_t>(frame), m_instance));
}

bool CFreeFramePlugin::ProcessFrameCopy(std::uint32_t inputCount, void** inputFrames, void* outputFrame)
{
    if (!HasLiveInstance())
        return false;
    ProcessFrameCopyStruct frames{inputCount, inputFrames, outputFrame};
    return !Failed(Call(FF_PROCESSFRAMECOPY, reinterpret_cast<std::uintptr_t>(&frames), m_instance));
}

bool CFreeFramePlugin::SetParameter(std::uint32_t index, float value)
{
    if (!HasLiveInstance())
        return false;
    SetParameterStruct parameter{index, FloatBits(value)};
    return !Failed(Call(FF_SETPARAMETER, reinterpret_cast<std::uintptr_t>(&parameter), m_instance));
}

bool CFreeFramePlugin::SetTextParameter(std::uint32_t index, const char* text)
{
    if (!HasLiveInstance())
        return false;
    SetParameterStruct parameter{index, reinterpret_cast<std::uintptr_t>(text)};
    return !Failed(Call(FF_SETPARAMETER, reinterpret_cast<std::uintptr_t>(&parameter), m_instance));
}

}  // namespace Qev::freeframe
