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
#include "common/threads/platform/win32_api.h"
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
    std::vector<IKeyListener*> application;
    HHOOK keyboardHook = nullptr;
    std::vector<std::pair<IKeyListener*, std::uint32_t>> system;
    std::unique_ptr<tqc::dynamic_library> hookLibrary;
    HHOOK messageHook = nullptr;
};

key_registries& Registries()
{
    static key_registries registries;
    return registries;
}

bool IsDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

// The keyboard hook on the host window's thread: every listener sees the
// keystroke, which the host drops when one of them took it.
LRESULT KeyboardHookProcedure(int code, WPARAM wparam, LPARAM lparam)
{
    key_registries& registries = Registries();
    std::lock_guard guard(registries.lock);
    if (code == HC_ACTION) {
        const auto virtualKey = static_cast<std::uint16_t>(wparam);
        const bool released = (lparam & KF_RELEASE) != 0;
        const bool shift = IsDown(VK_SHIFT), control = IsDown(VK_CONTROL), alt = IsDown(VK_MENU);
        bool handled = false;
        for (IKeyListener* listener : registries.application)
            handled = listener->OnApplicationKey(virtualKey, released, shift, control, alt) || handled;
        if (handled)
            return 1;
    }
    return CallNextHookEx(registries.keyboardHook, code, wparam, lparam);
}

// The message hook on the same thread: the "QevSystemKey" messages of the key
// library go to the listeners and no further.
LRESULT MessageHookProcedure(int code, WPARAM wparam, LPARAM lparam)
{
    key_registries& registries = Registries();
    std::lock_guard guard(registries.lock);
    auto* message = reinterpret_cast<MSG*>(lparam);
    if (code == HC_ACTION && message && message->message == SystemKeyMessageID()) {
        const auto flags = static_cast<std::uint32_t>(message->lParam);
        for (const auto& entry : registries.system)
            entry.first->OnSystemKey(static_cast<std::uint16_t>(message->wParam), (flags & kSystemKeyReleased) != 0,
                                     (flags & kSystemKeyShift) != 0, (flags & kSystemKeyControl) != 0,
                                     (flags & kSystemKeyAlt) != 0);
        message->message = WM_NULL;
    }
    return CallNextHookEx(registries.messageHook, code, wparam, lparam);
}

CLogicExceptionImpl HookFailed() { return CLogicExceptionImpl(LoadResourceString(kHookFailed)); }

// The thread that owns the host window; without one nothing would ever arrive:
// that is a failure, not a silent no-op.
DWORD HostThread(HWND hostWindow)
{
    const DWORD thread = hostWindow ? GetWindowThreadProcessId(hostWindow, nullptr) : 0;
    if (thread == 0)
        throw HookFailed();
    return thread;
}

HHOOK Hook(int kind, HOOKPROC procedure, DWORD thread)
{
    HHOOK hook = SetWindowsHookEx(kind, procedure, nullptr, thread);
    if (!hook)
        throw HookFailed();
    return hook;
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

void UninstallKeyboardHook(tqc::dynamic_library& library)
{
    if (void* uninstall = library.find_proc_address(kKeyboardHookUninstall))
        reinterpret_cast<uninstall_function>(uninstall)(0);
}

// The loaded key library, installed for the host's window thread. Without the
// library or when it cannot watch the keys (no display) nothing would ever
// arrive: that is a failure, not a silent no-op.
std::unique_ptr<tqc::dynamic_library> InstallKeyboardHook(std::uint32_t threadID)
{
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

void ListenToApplicationKeys(IKeyListener* listener, HWND hostWindow)
{
    key_registries& registries = Registries();
    std::lock_guard guard(registries.lock);
    if (std::find(registries.application.begin(), registries.application.end(), listener) !=
        registries.application.end())
        return;
    if (registries.application.empty())
        registries.keyboardHook = Hook(WH_KEYBOARD, &KeyboardHookProcedure, HostThread(hostWindow));
    registries.application.push_back(listener);
}

void StopListeningToApplicationKeys(IKeyListener* listener)
{
    key_registries& registries = Registries();
    std::lock_guard guard(registries.lock);
    const auto found = std::find(registries.application.begin(), registries.application.end(), listener);
    if (found == registries.application.end())
        return;
    registries.application.erase(found);
    if (registries.application.empty() && registries.keyboardHook) {
        UnhookWindowsHookEx(registries.keyboardHook);
        registries.keyboardHook = nullptr;
    }
}

void ListenToSystemKeys(IKeyListener* listener, std::uint32_t processID, HWND hostWindow)
{
    key_registries& registries = Registries();
    std::lock_guard guard(registries.lock);
    const std::pair<IKeyListener*, std::uint32_t> entry{listener, processID};
    if (std::find(registries.system.begin(), registries.system.end(), entry) != registries.system.end())
        return;
    if (registries.system.empty()) {
        const DWORD thread = HostThread(hostWindow);
        HHOOK messageHook = Hook(WH_GETMESSAGE, &MessageHookProcedure, thread);
        try {
            registries.hookLibrary = InstallKeyboardHook(thread);
        } catch (...) {
            UnhookWindowsHookEx(messageHook);
            throw;
        }
        registries.messageHook = messageHook;
    }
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
    if (!registries.system.empty())
        return;
    if (registries.hookLibrary)
        UninstallKeyboardHook(*registries.hookLibrary);
    registries.hookLibrary.reset();
    if (registries.messageHook)
        UnhookWindowsHookEx(registries.messageHook);
    registries.messageHook = nullptr;
}

}  // namespace Qev
