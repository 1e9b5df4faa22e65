#pragma once
// One loaded VST 2 plug-in as the host block runs it: the library opened
// with dlopen, its entry ("VSTPluginMain", else "main") called with the
// host callback, the effect checked for its magic and entered in the
// process-wide host registry, and the dispatcher calls of each stage of the
// block's life:
//   construction  effOpen, effMainsChanged 0, effSetSampleRate 44100,
//                 effSetBlockSize 1024, effMainsChanged 1, effGetVstVersion,
//                 then effGetIcon from version 2 on
//   Start         effMainsChanged 1, effStartProcess (version 2300 on)
//   Stop          effMainsChanged 0, effStopProcess (version 2300 on)
//   destruction   out of the registry, effClose, the library closed
// The host callback answers the plug-in from any thread; the registry's
// lock is held while it serves a registered effect, so that an effect is
// never served after its plug-in left the registry.
//
// A plug-in runs in the host's process: one that crashes or hangs takes the
// process with it; nothing guards against that.
#include <cstdint>
#include <string>

#include "catalogs/steinberg/vst/vst_abi.h"

namespace Qev::steinberg::vst {

inline constexpr const char* kCannotLoadText = "Cannot load '%s' DLL";
inline constexpr const char* kNotPluginText = "The '%s' DLL isn't a valid VST plug-in";
inline constexpr const char* kNotInitializedText = "VST plug-in '%s' didn't initialize properly";

inline constexpr const char* kEntryName = "VSTPluginMain";
inline constexpr const char* kOlderEntryName = "main";

inline constexpr std::intptr_t kHostVstVersion = 2400;
inline constexpr std::intptr_t kHostVendorVersion = 50300;
inline constexpr std::intptr_t kHostLanguageEnglish = 1;
inline constexpr const char* kHostProductString = "Qevra";
inline constexpr const char* kDefaultVendorString = "Sorvel Laboratory";
// The settings store's value that replaces the vendor string.
inline constexpr const char* kVendorSettingsKey = "SOFTWARE\\Sorvel Labs\\Qevra\\VSTHost";
inline constexpr const char* kVendorSettingsValue = "VendorString";

inline constexpr float kOpenSampleRate = 44100.0f;
inline constexpr std::intptr_t kOpenBlockSize = 1024;
inline constexpr std::intptr_t kIconVersion = 2;
inline constexpr std::intptr_t kStartProcessVersion = 2300;

// What the host callback reaches of the block that owns an effect.
class VstPluginOwner {
public:
    virtual float HostSampleRate() const = 0;
    virtual std::int32_t HostBlockSize() const = 0;
    // audioMasterAutomate: the plug-in changed parameter `index` itself.
    virtual void OnAutomate(std::int32_t index, float value) = 0;

protected:
    ~VstPluginOwner() = default;
};

class VstPlugin {
public:
    // Loads and opens the plug-in at `path`; throws CLogicExceptionImpl with
    // one of the three loading texts (the loader's own reason goes to the
    // log only).
    VstPlugin(const std::string& path, VstPluginOwner& owner);
    ~VstPlugin();
    VstPlugin(const VstPlugin&) = delete;
    VstPlugin& operator=(const VstPlugin&) = delete;

    AEffect* Effect() const noexcept { return m_effect; }
    const std::string& Path() const noexcept { return m_path; }
    std::intptr_t VstVersion() const noexcept { return m_version; }
    // effGetIcon's answer, or null: the block then shows the module's icon.
    void* Icon() const noexcept { return m_icon; }
    bool HasEditor() const noexcept { return (m_effect->flags & effFlagsHasEditor) != 0; }

    void Start();
    void Stop();

    std::intptr_t Dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                           void* ptr = nullptr, float opt = 0.0f) const;

private:
    // dlclose, and the table of loaded plug-ins told.
    void Unload() noexcept;

    std::string m_path;
    void* m_library = nullptr;
    AEffect* m_effect = nullptr;
    std::intptr_t m_version = 0;
    void* m_icon = nullptr;
};

// The host callback every plug-in gets.
std::intptr_t HostCallbackEntry(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                void* ptr, float opt);

// The vendor string the host reports: the settings store's value when it
// has one, else "Sorvel Laboratory"; at most 63 bytes, so that with its
// terminator it fits the plug-in's 64.
std::string HostVendorString();

}  // namespace Qev::steinberg::vst
