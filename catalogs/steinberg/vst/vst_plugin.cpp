#include "catalogs/steinberg/vst/vst_plugin.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "catalogs/steinberg/vst/vst_file_selector.h"
#include "common/files/files.h"
#include "kernel/objects/exception_impl.h"
#include "sdk/plugin_folders.h"
#include "common/threads/plugin_mappings.h"

namespace Qev::steinberg::vst {

namespace {

// The host registry: effect -> the block that owns it. Recursive, since a
// plug-in may call the host back from inside a dispatcher call the
// callback itself makes (effSetSampleRate answering audioMasterGetSampleRate).
std::recursive_mutex& RegistryLock()
{
    static std::recursive_mutex lock;
    return lock;
}
std::map<const AEffect*, VstPluginOwner*>& Registry()
{
    static std::map<const AEffect*, VstPluginOwner*> registry;
    return registry;
}

void CopyTerminated(void* ptr, const std::string& text, std::size_t capacity)
{
    if (!ptr)
        return;
    const std::size_t size = std::min(text.size(), capacity - 1);
    std::memcpy(ptr, text.data(), size);
    static_cast<char*>(ptr)[size] = '\0';
}

}  // namespace

VstPlugin::VstPlugin(const std::string& path, VstPluginOwner& owner) : m_path(path)
{
    // The loader would wait on a FIFO for a writer: only a regular file is loaded.
    if (!tqc::CheckRegularFile(path.c_str())) {
        std::fprintf(stderr, "VST host: %s\n", tqc::RegularFileFailureText(path).c_str());
        throw CLogicExceptionImpl(kCannotLoadText, path.c_str());
    }
    m_library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        const char* reason = ::dlerror();
        std::fprintf(stderr, "VST host: dlopen(%s): %s\n", path.c_str(), reason ? reason : "unknown error");
        throw CLogicExceptionImpl(kCannotLoadText, path.c_str());
    }
    // A fault in its code names it, on any thread (plugin_mappings.h).
    tqc::NoteLoadedPlugin(m_library, path.c_str());
    void* entry = ::dlsym(m_library, kEntryName);
    if (!entry)
        entry = ::dlsym(m_library, kOlderEntryName);
    if (!entry) {
        Unload();
        throw CLogicExceptionImpl(kNotPluginText, path.c_str());
    }
    AEffect* effect = reinterpret_cast<PluginEntry>(entry)(&HostCallbackEntry);
    // An address that no effect can have is refused before it is read.
    const bool aligned = reinterpret_cast<std::uintptr_t>(effect) % alignof(AEffect) == 0;
    if (!effect || !aligned || effect->magic != kEffectMagic || !effect->dispatcher) {
        Unload();
        throw CLogicExceptionImpl(kNotInitializedText, path.c_str());
    }
    m_effect = effect;
    {
        const std::lock_guard<std::recursive_mutex> lock(RegistryLock());
        Registry()[m_effect] = &owner;
    }
    Dispatch(effOpen);
    Dispatch(effMainsChanged, 0, 0);
    Dispatch(effSetSampleRate, 0, 0, nullptr, kOpenSampleRate);
    Dispatch(effSetBlockSize, 0, kOpenBlockSize);
    Dispatch(effMainsChanged, 0, 1);
    m_version = Dispatch(effGetVstVersion);
    if (m_version >= kIconVersion)
        m_icon = reinterpret_cast<void*>(Dispatch(effGetIcon));
}

VstPlugin::~VstPlugin()
{
    {
        const std::lock_guard<std::recursive_mutex> lock(RegistryLock());
        Registry().erase(m_effect);
    }
    Dispatch(effClose);
    Unload();
}

void VstPlugin::Unload() noexcept
{
    ::dlclose(m_library);
    tqc::NoteUnloadedPlugin(m_library);
}

void VstPlugin::Start()
{
    Dispatch(effMainsChanged, 0, 1);
    if (m_version >= kStartProcessVersion)
        Dispatch(effStartProcess);
}

void VstPlugin::Stop()
{
    Dispatch(effMainsChanged, 0, 0);
    if (m_version >= kStartProcessVersion)
        Dispatch(effStopProcess);
}

std::intptr_t VstPlugin::Dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                  float opt) const
{
    return m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt);
}

std::string HostVendorString()
{
    std::string text = ReadMachineSettingsTexts({{kVendorSettingsKey, kVendorSettingsValue}})[0];
    if (text.empty())
        text = kDefaultVendorString;
    if (text.size() >= kVstMaxVendorStrLen)
        text.resize(kVstMaxVendorStrLen - 1);
    return text;
}

std::intptr_t HostCallbackEntry(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                void* ptr, float opt)
{
    static_cast<void>(value);
    try {
        switch (opcode) {
        case audioMasterVersion:
            return kHostVstVersion;
        case audioMasterNeedIdle:
            return 1;
        case audioMasterGetVendorString:
            CopyTerminated(ptr, HostVendorString(), kVstMaxVendorStrLen);
            return 1;
        case audioMasterGetProductString:
            CopyTerminated(ptr, kHostProductString, kVstMaxProductStrLen);
            return 1;
        case audioMasterGetVendorVersion:
            return kHostVendorVersion;
        case audioMasterGetLanguage:
            return kHostLanguageEnglish;
        // The dialogs need no block, and must not hold the registry while a
        // person chooses.
        case audioMasterOpenFileSelector:
            return OpenFileSelector(static_cast<VstFileSelect*>(ptr));
        case audioMasterCloseFileSelector:
            return CloseFileSelector(static_cast<VstFileSelect*>(ptr));
        case audioMasterAutomate:
        case audioMasterGetSampleRate:
        case audioMasterGetBlockSize:
            break;
        default:
            return 0;
        }
        // A null effect (a plug-in calling from inside its entry) finds no block.
        const std::lock_guard<std::recursive_mutex> lock(RegistryLock());
        const auto found = effect ? Registry().find(effect) : Registry().end();
        if (found == Registry().end())
            return 0;
        VstPluginOwner& owner = *found->second;
        if (opcode == audioMasterAutomate)
            owner.OnAutomate(index, opt);
        else if (opcode == audioMasterGetSampleRate)
            effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, owner.HostSampleRate());
        else
            effect->dispatcher(effect, effSetBlockSize, 0, owner.HostBlockSize(), nullptr, 0.0f);
    } catch (...) {
        // Nothing may unwind into the plug-in's code.
    }
    return 0;
}

}  // namespace Qev::steinberg::vst
