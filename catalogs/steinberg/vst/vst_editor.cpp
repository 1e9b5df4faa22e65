#include "catalogs/steinberg/vst/vst_editor.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <thread>

namespace Qev::steinberg::vst {

namespace {
// The frame's size when the plug-in gives no rectangle.
constexpr unsigned kDefaultWidth = 372;
constexpr unsigned kDefaultHeight = 180;
}  // namespace

struct VstEditorWindow::State {
    const VstPlugin* plugin = nullptr;
    unsigned long parent = 0;
    unsigned long window = 0;
    int wake = -1;  // eventfd: the closing call
    std::thread thread;

    // The editor's thread: open, idle every 100 ms until asked to close, close.
    void Run(std::promise<bool>& opened)
    {
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            opened.set_value(false);
            return;
        }
        ERect* rect = nullptr;
        plugin->Dispatch(effEditGetRect, 0, 0, &rect);
        int x = 0, y = 0;
        unsigned width = kDefaultWidth, height = kDefaultHeight;
        if (rect && rect->right > rect->left && rect->bottom > rect->top) {
            x = rect->left;
            y = rect->top;
            width = static_cast<unsigned>(rect->right - rect->left);
            height = static_cast<unsigned>(rect->bottom - rect->top);
        }
        window = XCreateSimpleWindow(display, parent, x, y, width, height, 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
        if (plugin->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(window))) == 0) {
            XDestroyWindow(display, window);
            XCloseDisplay(display);
            window = 0;
            opened.set_value(false);
            return;
        }
        opened.set_value(true);
        using Clock = std::chrono::steady_clock;
        const auto period = std::chrono::milliseconds(kEditorIdleMilliseconds);
        auto next = Clock::now() + period;
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake, POLLIN, 0}};
        for (;;) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
            const int ready = ::poll(fds, 2, static_cast<int>(std::max<long long>(left, 0)));
            if (ready > 0 && (fds[1].revents & POLLIN))
                break;
            if (Clock::now() >= next) {
                plugin->Dispatch(effEditIdle);
                next += period;
                if (next < Clock::now())
                    next = Clock::now() + period;  // a late tick is not made up for
            }
        }
        plugin->Dispatch(effEditClose);
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
};

std::unique_ptr<VstEditorWindow> VstEditorWindow::Open(const VstPlugin& plugin, unsigned long parentWindow)
{
    if (!plugin.HasEditor() || parentWindow == 0)
        return nullptr;
    auto state = std::make_unique<State>();
    state->plugin = &plugin;
    state->parent = parentWindow;
    state->wake = ::eventfd(0, EFD_CLOEXEC);
    if (state->wake < 0)
        return nullptr;
    std::promise<bool> opened;
    std::future<bool> result = opened.get_future();
    State* running = state.get();
    state->thread = std::thread([running, opened = std::move(opened)]() mutable { running->Run(opened); });
    if (!result.get()) {
        state->thread.join();
        ::close(state->wake);
        return nullptr;
    }
    return std::unique_ptr<VstEditorWindow>(new VstEditorWindow(std::move(state)));
}

VstEditorWindow::VstEditorWindow(std::unique_ptr<State> state) : m_state(std::move(state)) {}

VstEditorWindow::~VstEditorWindow()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_state->wake, &one, sizeof one);
    m_state->thread.join();
    ::close(m_state->wake);
}

unsigned long VstEditorWindow::Window() const noexcept { return m_state->window; }

}  // namespace Qev::steinberg::vst
