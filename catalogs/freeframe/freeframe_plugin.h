#pragma once
// One FreeFrame plug-in library: loaded by its path, its entry point found,
// its description and capabilities asked, and every plug-in function the
// catalog and the hosts use wrapped. The catalog's scan makes one for each
// library it looks at; each host block owns one for its whole life.
//
// Every wrapper calls the plug-in only once the entry point is found, and
// answers its failure value without a call otherwise. A call succeeds when
// the low 32 bits of its result are not FF_FAIL; a null record address where
// a record is answered counts as FF_FAIL. The object takes no lock: each user
// has its own.
#include <cstdint>
#include <string>

#include "catalogs/freeframe/plugin_interface.h"

namespace Qev::freeframe {

class CFreeFramePlugin {
public:
    explicit CFreeFramePlugin(std::string path);
    CFreeFramePlugin(const CFreeFramePlugin&) = delete;
    CFreeFramePlugin& operator=(const CFreeFramePlugin&) = delete;
    // Sends FF_DEINITIALISE when the entry point was found, whatever state
    // the plug-in is in, then unloads the library.
    virtual ~CFreeFramePlugin();

    // Loads the library (once), finds "plugMain" (a library without it is
    // unloaded at once) and asks the info, the extended info (API major
    // version not 0) and the capabilities again; the texts are appended again
    // on every call, each answer checked against its bound (GetBoundRefusal). False for an empty path, a file that is not a regular
    // file (a folder, a FIFO: never opened), a library that does not load and
    // one without the entry point.
    bool Load();
    bool IsLoaded() const { return m_plugMain != nullptr; }

    bool Initialise();
    bool Deinitialise();
    // FF_FAIL when the entry point was not found.
    std::uint32_t GetNumParameters();
    // At most 16 characters, white space trimmed; empty when the call fails.
    std::string GetParameterName(std::uint32_t index);
    // A float's bits in the low 32 bits, or the address of a text for a text
    // parameter (FF_FAIL when the call fails).
    std::uintptr_t GetParameterDefault(std::uint32_t index);
    std::uint32_t GetParameterType(std::uint32_t index);
    // False at once while an instance is live; otherwise the answer becomes the
    // instance (also FF_FAIL) and tells whether the call succeeded.
    bool Instantiate(std::uint32_t width, std::uint32_t height, std::uint32_t bitDepth, std::uint32_t orientation);
    // False at once without a live instance; on success no instance is left.
    bool Deinstantiate();
    // These need a live instance (false at once without one).
    bool ProcessFrame(void* frame);
    bool ProcessFrameCopy(std::uint32_t inputCount, void** inputFrames, void* outputFrame);
    bool SetParameter(std::uint32_t index, float value);
    bool SetTextParameter(std::uint32_t index, const char* text);

    // Neither 0 nor FF_FAIL.
    bool HasLiveInstance() const { return m_instance != 0 && LowWord(m_instance) != FF_FAIL; }
    std::uintptr_t GetInstance() const { return m_instance; }

    const std::string& GetPath() const { return m_path; }
    std::uint32_t GetAPIMajorVersion() const { return m_apiMajorVersion; }
    std::uint32_t GetAPIMinorVersion() const { return m_apiMinorVersion; }
    const std::string& GetName() const { return m_name; }
    std::uint32_t GetPluginType() const { return m_pluginType; }
    std::uint32_t GetPluginMajorVersion() const { return m_pluginMajorVersion; }
    std::uint32_t GetPluginMinorVersion() const { return m_pluginMinorVersion; }
    const std::string& GetDescription() const { return m_description; }
    // "APIMajorVersion = ...\r\nAPIMinorVersion = ...\r\nFull DLL pathname = ...\r\n",
    // once for each info query that succeeded.
    const std::string& GetInfoText() const { return m_infoText; }
    const std::string& GetAboutText() const { return m_aboutText; }
    bool Supports16BitVideo() const { return m_16BitVideo; }
    bool Supports24BitVideo() const { return m_24BitVideo; }
    bool Supports32BitVideo() const { return m_32BitVideo; }
    bool SupportsFrameCopy() const { return m_frameCopy; }
    bool SupportsOpenGL() const { return m_openGL; }
    bool SupportsSetTime() const { return m_setTime; }
    std::int32_t GetMinInputFrames() const { return m_minInputFrames; }
    std::int32_t GetMaxInputFrames() const { return m_maxInputFrames; }
    // 0 none, 1 in place, 2 frame copy, 3 both.
    std::int32_t GetProcessingPreference() const { return m_preference; }
    // The first answer of the last Load past its bound (sdk/block_limits.h:
    // the input frames it needs, its description or about text), as a
    // refusal says it ("the number of its input frames is 2147483647, past
    // the limit of 256"); empty when every answer lies within. A text past
    // its bound is read no further than the bound and kept cut there.
    const std::string& GetBoundRefusal() const { return m_boundRefusal; }

private:
    std::uintptr_t Call(std::uint32_t code, std::uintptr_t input, std::uintptr_t instance) const;
    std::uint32_t Capability(std::uint32_t capability) const;
    void QueryInfo();
    void QueryExtendedInfo();
    void QueryCapabilities();
    void Unload();

    std::string m_path;
    void* m_library = nullptr;
    PlugMainFunction m_plugMain = nullptr;
    std::uint32_t m_apiMajorVersion = 0;
    std::uint32_t m_apiMinorVersion = 0;
    std::string m_name;
    std::uint32_t m_pluginType = FF_EFFECT;
    std::uint32_t m_pluginMajorVersion = 0;
    std::uint32_t m_pluginMinorVersion = 0;
    std::string m_description;
    std::string m_infoText;
    std::string m_aboutText;
    bool m_16BitVideo = false;
    bool m_24BitVideo = false;
    bool m_32BitVideo = false;
    bool m_frameCopy = false;
    bool m_openGL = false;
    bool m_setTime = false;
    std::int32_t m_minInputFrames = 0;
    std::int32_t m_maxInputFrames = 0;
    std::int32_t m_preference = FF_CAP_PREFER_NONE;
    std::uintptr_t m_instance = FF_FAIL;
    std::string m_boundRefusal;
};

}  // namespace Qev::freeframe
