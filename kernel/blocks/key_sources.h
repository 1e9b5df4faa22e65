#pragma once
// The key sources of the bang generators, shared by every bang generator of
// the process.
//
// Application keys are the keystrokes of the host's own windows: a keyboard
// hook on the thread of the host's window sees each of them, and the listeners
// decide whether the host drops it. System keys come from the system-wide key
// library "QevKeyboardHook.so", loaded while at least one listener exists: it
// delivers every key transition of the system to the thread of the host's
// window as the registered message "QevSystemKey", which a message hook on that
// thread hands to the listeners.
//
// Key codes are virtual-key codes (the stored form of the accelerator key).
#include <cstdint>

#include "common/base/win32.h"

namespace Qev {

// What listens to keys: a bang generator.
class IKeyListener {
public:
    // True when the listener took the keystroke.
    virtual bool OnApplicationKey(std::uint16_t virtualKey, bool released, bool shift, bool control,
                                  bool alt) = 0;
    virtual void OnSystemKey(std::uint16_t virtualKey, bool released, bool shift, bool control, bool alt) = 0;

protected:
    ~IKeyListener() = default;
};

// ---- The listener side --------------------------------------------------------
//
// The host's window is the window the host gave the kernel
// (IKernelServices::GetHostWindow). The thread that owns it runs the host's
// toolkit, which passes the key transitions of its windows through the process
// hub's keyboard hooks and takes its messages with the hub's message calls: the
// key sources hook that thread.

// Throws the logic exception "Failed to install a keyboard hook." when there
// is no host window or its thread cannot be hooked.
void ListenToApplicationKeys(IKeyListener* listener, HWND hostWindow);
void StopListeningToApplicationKeys(IKeyListener* listener);
// Loads and installs the key library with the first listener, delivering to the
// host window's thread; the last one uninstalls and unloads it. Throws the
// logic exception "Failed to install a keyboard hook." when there is no host
// window, the library or its exports are missing, or it cannot watch the keys
// (no display).
void ListenToSystemKeys(IKeyListener* listener, std::uint32_t processID, HWND hostWindow);
void StopListeningToSystemKeys(IKeyListener* listener, std::uint32_t processID);
// The id of the registered message "QevSystemKey".
std::uint32_t SystemKeyMessageID();

// The key library's file name, and its two exports.
inline constexpr const char* kKeyboardHookLibrary = "QevKeyboardHook.so";
inline constexpr const char* kKeyboardHookInstall = "QevKeyboardHook_Install";
inline constexpr const char* kKeyboardHookUninstall = "QevKeyboardHook_Uninstall";
inline constexpr const char* kSystemKeyMessage = "QevSystemKey";
inline constexpr std::uint32_t kSystemKeyReleased = 0x80;
// The modifier state after the transition, in the same message parameter.
inline constexpr std::uint32_t kSystemKeyShift = 0x100;
inline constexpr std::uint32_t kSystemKeyControl = 0x200;
inline constexpr std::uint32_t kSystemKeyAlt = 0x400;

}  // namespace Qev
