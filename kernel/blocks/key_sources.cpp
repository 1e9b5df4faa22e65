#include "kernel/blocks/key_sources.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <dlfcn.h>

#include <boost/filesystem/operations.hpp>

#include "common/system/dynamic_library.h"
#include "common/system/module_path.h"
#include "kernel/core/window_message_names.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/sdk_utilities.h"

namespace Qev {

namespace {

constexpr int kHookFailed = 6076;

using install_function = int (*)(std::uint32_t threadID, std::uint32_t messageID);
using uninstall_function = int (*)(std::uint32_t);

// Both registries, under one lock: every register, unregister and dispatch.
struct key_registries {
    std::recursive_mutex lock;
    bool hostAttached = false;
    std::uint32_t hostThreadID = 0;
    std::vector<IKeyListener*> application;
    std::vector<std::pair<IKeyListener*, std::uint32_t>> system;
    std::unique_ptr<tqc::dynamic_library> hookLibrary;
};

key_registries& Registries()
{
    static key_registries registries;
    return registries;
}

// The key library beside the module that holds this code (the kernel's
// folder), else its bare name for the loader's search path.
std::string KeyboardHookLibraryPath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&KeyboardHookLibraryPath), &info) && info.dli_fbase) {
        try {
            const boost::filesystem::path beside = tqc::GetModuleFolderPath(info.dli_fbase) / kKeyboardHookLibrary;
            if (boost::filesystem::exists(beside))
                return beside.string();
        } catch (const std::exception&) {
            // Not a module the loader knows: fall back to the search path.
        }
    }
    return kKeyboardHookLibrary;
}

CLogicExceptionImpl HookFailed() { return CLogicExceptionImpl(LoadResourceString(kHookFailed)); }

// The loaded key library, installed for the host's window thread. Without a
// window thread, without the library or when it cannot watch the keys (no
// display) nothing would ever arrive: that is a failure, not a silent no-op.
std::unique_ptr<tqc::dynamic_library> InstallKeyboardHook(std::uint32_t threadID)
{
    if (threadID == 0)
        throw HookFailed();
    std::unique_ptr<tqc::dynamic_library> library;
    install_function install = nullptr;
    try {
        library = std::make_unique<tqc::dynamic_library>(KeyboardHookLibraryPath(), tqc::dynamic_library::keep_path);
        install = reinterpret_cast<install_function>(library->get_proc_address(kKeyboardHookInstall));
        library->get_proc_address(kKeyboardHookUninstall);
    } catch (const std::exception&) {
        throw HookFailed();
    }
    if (!install(threadID, SystemKeyMessageID()))
        throw HookFailed();
    return library;
}

}  // namespace

std::uint32_t SystemKeyMessageID()
{
    static const std::uint32_t id = RegisterWindowMessageName(kSystemKeyMessage);
    return id;
}

void AttachHostKeyboard(std::uint32_t windowThreadID)
{
    key_registries& registries = Registries();
    std::lock_guard guard(registries.lock);
    registries.hostAttached = true;
    registries.hostThreadID = windowThreadID;
}

void DetachHostKeyboard()
{
    key_registries& registries = Registries();
    std::lock_guard guard(registries.lock);
    registries.hostAttached = false;
    registries.hostThreadID = 0;
    registries.application.clear();
}

bool DeliverApplicationKey(std::uint16_t virtualKey, bool released, bool shift, bool control, bool alt)
{
    key_registries& registries = Registries();
    std::lock_guard guard(registries.lock);
    bool handled = false;
    for (IKeyListener* listener : registries.application)
        handled = listener->OnApplicationKey(virtualKey, released, shift, control, alt) || handled;
    return handled;
}

void DeliverSystemKey(std::uint16_t virtualKey, std::uint32_t flags, bool shift, bool control, bool alt)
{
    key_registries& registries = Registries();
    std::lock_guard guard(registries.lock);
    for (const auto& [listener, process] : registries.system)
        listener->OnSystemKey(virtualKey, (flags & kSystemKeyReleased) != 0, shift, control, alt);
}

void DeliverSystemKeyMessage(std::uintptr_t wparam, std::intptr_t lparam)
{
    const auto flags = static_cast<std::uint32_t>(lparam);
    DeliverSystemKey(static_cast<std::uint16_t>(wparam), flags, (flags & kSystemKeyShift) != 0,
                     (flags & kSystemKeyControl) != 0, (flags & kSystemKeyAlt) != 0);
}

void ListenToApplicationKeys(IKeyListener* listener)
{
    key_registries& registries = Registries();
    std::lock_guard guard(registries.lock);
    if (std::find(registries.application.begin(), registries.application.end(), listener) !=
        registries.application.end())
        return;
    if (registries.application.empty() && !registries.hostAttached)
        throw CLogicExceptionImpl(LoadResourceString(kHookFailed));
    registries.application.push_back(listener);
}

void StopListeningToApplicationKeys(IKeyListener* listener)
{
    key_registries& registries = Registries();
    std::lock_guard guard(registries.lock);
    std::erase(registries.application, listener);
}

void ListenToSystemKeys(IKeyListener* listener, std::uint32_t processID)
{
    key_registries& registries = Registries();
    std::lock_guard guard(registries.lock);
    const std::pair<IKeyListener*, std::uint32_t> entry{listener, processID};
    if (std::find(registries.system.begin(), registries.system.end(), entry) != registries.system.end())
        return;
    if (registries.system.empty())
        registries.hookLibrary = InstallKeyboardHook(registries.hostThreadID);
    registries.system.push_back(entry);
}

void StopListeningToSystemKeys(IKeyListener* listener, std::uint32_t processID)
{
    key_registries& registries = Registries();
    std::lock_guard guard(registries.lock);
    const std::pair<IKeyListener*, std::uint32_t> entry{listener, processID};
    const auto found = std::find(registries.system.begin(), registries.system.end(), entry);
    if (found == registries.system.end())
        return;
    registries.system.erase(found);
    if (!registries.system.empty() || !registries.hookLibrary)
        return;
    if (void* uninstall = registries.hookLibrary->find_proc_address(kKeyboardHookUninstall))
        reinterpret_cast<uninstall_function>(uninstall)(0);
    registries.hookLibrary.reset();
}

}  // namespace Qev
