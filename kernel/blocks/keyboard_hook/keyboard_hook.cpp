// The system-wide key library: while installed, every key transition of the X
// display reaches the host window's thread as the registered message that
// Install was given, with the virtual-key code as the first message parameter
// and, as the second, bit 0x80 set for a release plus the state of Shift,
// Control and Alt after the transition.
//
// Keys are watched as XInput2 raw key events on the root window, which the X
// server delivers whatever window has the focus, on a thread of the library's
// own that the library starts at Install and joins at Uninstall.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "common/base/export.h"
#include "common/threads/platform/win32_api.h"
#include "kernel/blocks/key_sources.h"
#include "common/windows/virtual_keys.h"
#include "common/threads/signal_stack.h"

namespace Qev::keyboard_hook {

namespace {

using tqc::windows::kVirtualKeyAlt;
using tqc::windows::kVirtualKeyControl;
using tqc::windows::kVirtualKeyShift;
using tqc::windows::VirtualKeyOfKeysym;

class key_watcher {
public:
    // False when there is no display or it lacks XInput2 raw events.
    bool Start(std::uint32_t threadID, std::uint32_t messageID)
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return false;
        int event = 0;
        int error = 0;
        int major = 2;
        int minor = 0;
        if (!XQueryExtension(m_display, "XInputExtension", &m_opcode, &event, &error) ||
            XIQueryVersion(m_display, &major, &minor) != Success) {
            Close();
            return false;
        }
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
        XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
        XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1);
        XSync(m_display, False);
        m_wake = eventfd(0, EFD_CLOEXEC);
        if (m_wake < 0) {
            Close();
            return false;
        }
        m_threadID = threadID;
        m_messageID = messageID;
        m_stop = false;
        m_thread = std::thread(tqc::WithSignalStack([this] { Run(); }));
        return true;
    }

    void Stop()
    {
        if (!m_thread.joinable())
            return;
        m_stop = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof one);
        m_thread.join();
        Close();
    }

private:
    void Close()
    {
        if (m_wake >= 0)
            close(m_wake);
        m_wake = -1;
        if (m_display)
            XCloseDisplay(m_display);
        m_display = nullptr;
    }

    void Run()
    {
        pollfd sources[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_wake, POLLIN, 0}};
        while (!m_stop) {
            while (!m_stop && XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                Deliver(event);
            }
            if (m_stop)
                break;
            if (poll(sources, 2, -1) < 0)
                break;
        }
    }

    void Deliver(XEvent& event)
    {
        XGenericEventCookie& cookie = event.xcookie;
        if (cookie.type != GenericEvent || cookie.extension != m_opcode || !XGetEventData(m_display, &cookie))
            return;
        if (cookie.evtype == XI_RawKeyPress || cookie.evtype == XI_RawKeyRelease) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
            const bool released = cookie.evtype == XI_RawKeyRelease;
            const unsigned long keysym = XkbKeycodeToKeysym(m_display, static_cast<KeyCode>(raw->detail), 0, 0);
            if (const std::uint16_t virtualKey = VirtualKeyOfKeysym(keysym))
                Post(virtualKey, released);
        }
        XFreeEventData(m_display, &cookie);
    }

    void Post(std::uint16_t virtualKey, bool released)
    {
        auto track = [&](std::uint16_t modifier, bool& down) {
            if (virtualKey == modifier)
                down = !released;
        };
        track(kVirtualKeyShift, m_shift);
        track(kVirtualKeyControl, m_control);
        track(kVirtualKeyAlt, m_alt);
        std::uint32_t flags = released ? kSystemKeyReleased : 0;
        flags |= m_shift ? kSystemKeyShift : 0;
        flags |= m_control ? kSystemKeyControl : 0;
        flags |= m_alt ? kSystemKeyAlt : 0;
        PostThreadMessage(m_threadID, m_messageID, virtualKey, flags);
    }

    Display* m_display = nullptr;
    int m_opcode = 0;
    int m_wake = -1;
    std::uint32_t m_threadID = 0;
    std::uint32_t m_messageID = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    bool m_shift = false;
    bool m_control = false;
    bool m_alt = false;
};

std::mutex g_lock;
key_watcher g_watcher;
bool g_installed = false;

}  // namespace

}  // namespace Qev::keyboard_hook

using namespace Qev::keyboard_hook;

// Nonzero when the keys of the display now reach the thread; 0 without a
// thread to deliver to, without a display or without XInput2. Installing
// again moves the delivery to the new thread and message.
extern "C" QEV_EXPORT int QevKeyboardHook_Install(std::uint32_t threadID, std::uint32_t messageID)
{
    std::lock_guard guard(g_lock);
    if (threadID == 0)
        return 0;
    if (g_installed)
        g_watcher.Stop();
    g_installed = g_watcher.Start(threadID, messageID);
    return g_installed ? 1 : 0;
}

// No key transition is delivered after it returns.
extern "C" QEV_EXPORT int QevKeyboardHook_Uninstall(std::uint32_t)
{
    std::lock_guard guard(g_lock);
    if (g_installed)
        g_watcher.Stop();
    g_installed = false;
    return 1;
}
