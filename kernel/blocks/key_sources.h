#pragma once
// The key sources of the bang generators, shared by every bang generator of
// the process.
//
// Application keys come from the host: while the host has a window it attaches
// its keyboard and hands over every key transition of its window; the
// listeners decide whether the host drops the keystroke. System keys come from
// the system-wide key library "QevKeyboardHook.so", loaded while at least one
// listener exists: it delivers every key transition of the system to the host
// window as the registered message "QevSystemKey", which the host passes on.
//
// Key codes are virtual-key codes (the stored form of the accelerator key).
#include <cstdint>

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

// ---- The host side ------------------------------------------------------------

// The host's window exists and passes its keystrokes (thread id of that window's thread).
void AttachHostKeyboard(std::uint32_t windowThreadID);
void DetachHostKeyboard();
// A key transition in the host window; true when the host must drop it.
bool DeliverApplicationKey(std::uint16_t virtualKey, bool released, bool shift, bool control, bool alt);
// The "QevSystemKey" message that reached the host window: the virtual-key
// code and the flags, bit 0x80 set for a release.
void DeliverSystemKey(std::uint16_t virtualKey, std::uint32_t flags, bool shift, bool control, bool alt);
// The same with the modifier state that the key library puts in the flags.
void DeliverSystemKeyMessage(std::uintptr_t wparam, std::intptr_t lparam);
// The id of the registered message "QevSystemKey".
std::uint32_t SystemKeyMessageID();

// ---- The listener side --------------------------------------------------------

// Throws the logic exception "Failed to install a keyboard hook." when the
// host has no window to take keys from.
void ListenToApplicationKeys(IKeyListener* listener);
void StopListeningToApplicationKeys(IKeyListener* listener);
// Loads and installs the key library with the first listener; the last one
// uninstalls and unloads it. Throws the logic exception "Failed to install a
// keyboard hook." when the host has no window thread to deliver to, the
// library or its exports are missing, or it cannot watch the keys (no display).
void ListenToSystemKeys(IKeyListener* listener, std::uint32_t processID);
void StopListeningToSystemKeys(IKeyListener* listener, std::uint32_t processID);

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
