#include "catalogs/system_directx/capture/x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstring>
#include <mutex>

namespace Qev::directx {

namespace {

// The server's errors for the requests made while a trap is set are counted
// instead of ending the process. Xlib keeps one handler for the process, so
// traps are taken one at a time.
std::mutex g_trapLock;
int g_trappedErrors = 0;

int CountError(Display*, XErrorEvent*)
{
    ++g_trappedErrors;
    return 0;
}

class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : m_display(display), m_lock(g_trapLock)
    {
        XSync(m_display, False);
        g_trappedErrors = 0;
        m_previous = XSetErrorHandler(&CountError);
    }
    ~ErrorTrap() { XSetErrorHandler(m_previous); }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    // Whether the requests made so far all went through.
    bool Clean()
    {
        XSync(m_display, False);
        return g_trappedErrors == 0;
    }

private:
    Display* m_display;
    std::lock_guard<std::mutex> m_lock;
    XErrorHandler m_previous = nullptr;
};

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
using ImageHandle = std::unique_ptr<XImage, ImageDestroyer>;

ServerPixelLayout LayoutOf(const XImage& image)
{
    ServerPixelLayout layout;
    layout.bitsPerPixel = image.bits_per_pixel;
    layout.redMask = static_cast<std::uint32_t>(image.red_mask);
    layout.greenMask = static_cast<std::uint32_t>(image.green_mask);
    layout.blueMask = static_cast<std::uint32_t>(image.blue_mask);
    layout.mostSignificantFirst = image.byte_order == MSBFirst;
    return layout;
}

// The display of DISPLAY, its root window's visual a true-colour one.
DisplayHandle OpenTrueColorDisplay(std::string* reason)
{
    DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) {
        *reason = "no X display could be opened";
        return nullptr;
    }
    const Visual* visual = DefaultVisual(display.get(), DefaultScreen(display.get()));
    if (visual->c_class != TrueColor && visual->c_class != DirectColor) {
        *reason = "the X screen is not a true-colour one";
        return nullptr;
    }
    return display;
}

// Reads the rectangle of the root window with XGetImage into BGRA rows.
bool ReadRootRectangle(Display* display, const ScreenArea& rectangle, std::uint8_t* rows, std::size_t stride)
{
    ImageHandle image;
    {
        ErrorTrap trap(display);
        image.reset(XGetImage(display, DefaultRootWindow(display), rectangle.x, rectangle.y,
                              static_cast<unsigned>(rectangle.width), static_cast<unsigned>(rectangle.height),
                              AllPlanes, ZPixmap));
        if (!trap.Clean() || !image)
            return false;
    }
    const ServerPixelLayout layout = LayoutOf(*image);
    if (!ConvertibleLayout(layout))
        return false;
    ConvertToBgra(layout, reinterpret_cast<const std::uint8_t*>(image->data),
                  static_cast<std::size_t>(image->bytes_per_line), rectangle.width, rectangle.height, rows, stride);
    return true;
}

class CVirtualScreen final : public IScreenSource {
public:
    CVirtualScreen(DisplayHandle display, std::int32_t width, std::int32_t height)
        : m_display(std::move(display)), m_width(width), m_height(height)
    {
    }
    std::int32_t Width() const override { return m_width; }
    std::int32_t Height() const override { return m_height; }
    bool Capture(const ScreenArea& area, std::uint8_t* rows, std::size_t stride) override
    {
        if (!AreaOnSource(area, m_width, m_height))
            return false;
        return ReadRootRectangle(m_display.get(), area, rows, stride);
    }

private:
    DisplayHandle m_display;
    std::int32_t m_width;
    std::int32_t m_height;
};

// One monitor: the whole of it read into a shared-memory image each time,
// the area copied from there.
class CMonitor final : public IScreenSource {
public:
    CMonitor(DisplayHandle display, const ScreenArea& bounds) : m_display(std::move(display)), m_bounds(bounds)
    {
        AttachSharedImage();
    }
    ~CMonitor() override
    {
        if (m_attached) {
            XShmDetach(m_display.get(), &m_segment);
            XSync(m_display.get(), False);
        }
        if (m_image) {
            m_image->data = nullptr;  // the segment's, not Xlib's to free
            XDestroyImage(m_image);
        }
        if (m_segment.shmaddr && m_segment.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(m_segment.shmaddr);
    }
    CMonitor(const CMonitor&) = delete;
    CMonitor& operator=(const CMonitor&) = delete;

    std::int32_t Width() const override { return m_bounds.width; }
    std::int32_t Height() const override { return m_bounds.height; }
    bool SharedMemory() const { return m_attached; }

    bool Capture(const ScreenArea& area, std::uint8_t* rows, std::size_t stride) override
    {
        if (!AreaOnSource(area, m_bounds.width, m_bounds.height))
            return false;
        if (!m_attached)
            return ReadRootRectangle(m_display.get(),
                                     {m_bounds.x + area.x, m_bounds.y + area.y, area.width, area.height}, rows,
                                     stride);
        {
            ErrorTrap trap(m_display.get());
            const Bool read =
                XShmGetImage(m_display.get(), DefaultRootWindow(m_display.get()), m_image, m_bounds.x, m_bounds.y,
                             AllPlanes);
            if (!trap.Clean() || !read)
                return false;
        }
        const std::size_t sourceStride = static_cast<std::size_t>(m_image->bytes_per_line);
        const std::uint8_t* first = reinterpret_cast<const std::uint8_t*>(m_image->data) +
                                    static_cast<std::size_t>(area.y) * sourceStride +
                                    static_cast<std::size_t>(area.x) * static_cast<std::size_t>(m_image->bits_per_pixel / 8);
        ConvertToBgra(m_layout, first, sourceStride, area.width, area.height, rows, stride);
        return true;
    }

private:
    void AttachSharedImage()
    {
        Display* display = m_display.get();
        if (!XShmQueryExtension(display))
            return;
        const int screen = DefaultScreen(display);
        m_image = XShmCreateImage(display, DefaultVisual(display, screen), static_cast<unsigned>(DefaultDepth(display, screen)),
                                  ZPixmap, nullptr, &m_segment, static_cast<unsigned>(m_bounds.width),
                                  static_cast<unsigned>(m_bounds.height));
        if (!m_image)
            return;
        m_layout = LayoutOf(*m_image);
        if (!ConvertibleLayout(m_layout))
            return;
        m_segment.shmid = shmget(IPC_PRIVATE,
                                 static_cast<std::size_t>(m_image->bytes_per_line) * static_cast<std::size_t>(m_image->height),
                                 IPC_CREAT | 0600);
        if (m_segment.shmid < 0)
            return;
        m_segment.shmaddr = static_cast<char*>(shmat(m_segment.shmid, nullptr, 0));
        if (m_segment.shmaddr == reinterpret_cast<char*>(-1)) {
            shmctl(m_segment.shmid, IPC_RMID, nullptr);
            return;
        }
        m_image->data = m_segment.shmaddr;
        m_segment.readOnly = False;
        {
            ErrorTrap trap(display);
            const Bool attached = XShmAttach(display, &m_segment);
            m_attached = trap.Clean() && attached;
        }
        // Gone once both ends have let it go, also when the process ends.
        shmctl(m_segment.shmid, IPC_RMID, nullptr);
    }

    DisplayHandle m_display;
    ScreenArea m_bounds;
    XShmSegmentInfo m_segment{};
    XImage* m_image = nullptr;
    ServerPixelLayout m_layout;
    bool m_attached = false;
};

// Bits of a mask, and its lowest bit.
struct MaskShape {
    explicit MaskShape(std::uint32_t mask)
        : shift(std::countr_zero(mask)), maximum(mask >> std::countr_zero(mask)), mask(mask)
    {
    }
    std::uint8_t Of(std::uint32_t pixel) const
    {
        const std::uint32_t value = (pixel & mask) >> shift;
        return static_cast<std::uint8_t>(maximum == 255 ? value : (value * 255 + maximum / 2) / maximum);
    }
    int shift;
    std::uint32_t maximum;
    std::uint32_t mask;
};

}  // namespace

bool AreaOnSource(const ScreenArea& area, std::int32_t width, std::int32_t height)
{
    if (area.x < 0 || area.y < 0 || area.width <= 0 || area.height <= 0)
        return false;
    return static_cast<std::int64_t>(area.x) + area.width <= width &&
           static_cast<std::int64_t>(area.y) + area.height <= height;
}

bool ConvertibleLayout(const ServerPixelLayout& layout)
{
    const bool size = layout.bitsPerPixel == 16 || layout.bitsPerPixel == 24 || layout.bitsPerPixel == 32;
    return size && layout.redMask && layout.greenMask && layout.blueMask;
}

void ConvertToBgra(const ServerPixelLayout& layout, const std::uint8_t* source, std::size_t sourceStride,
                   std::int32_t width, std::int32_t height, std::uint8_t* rows, std::size_t stride)
{
    const std::size_t count = static_cast<std::size_t>(width);
    const bool bgrx = layout.bitsPerPixel == 32 && layout.redMask == 0xFF0000 && layout.greenMask == 0x00FF00 &&
                      layout.blueMask == 0x0000FF && !layout.mostSignificantFirst;
    if (bgrx) {
        for (std::int32_t row = 0; row < height; ++row) {
            const std::uint8_t* from = source + static_cast<std::size_t>(row) * sourceStride;
            std::uint8_t* to = rows + static_cast<std::size_t>(row) * stride;
            for (std::size_t i = 0; i < count; ++i) {
                std::uint32_t pixel;
                std::memcpy(&pixel, from + 4 * i, 4);
                pixel |= 0xFF000000u;
                std::memcpy(to + 4 * i, &pixel, 4);
            }
        }
        return;
    }
    const MaskShape red(layout.redMask), green(layout.greenMask), blue(layout.blueMask);
    const std::size_t bytes = static_cast<std::size_t>(layout.bitsPerPixel / 8);
    for (std::int32_t row = 0; row < height; ++row) {
        const std::uint8_t* from = source + static_cast<std::size_t>(row) * sourceStride;
        std::uint8_t* to = rows + static_cast<std::size_t>(row) * stride;
        for (std::size_t i = 0; i < count; ++i, from += bytes) {
            std::uint32_t pixel = 0;
            for (std::size_t b = 0; b < bytes; ++b) {
                const std::size_t shift = layout.mostSignificantFirst ? 8 * (bytes - 1 - b) : 8 * b;
                pixel |= static_cast<std::uint32_t>(from[b]) << shift;
            }
            to[4 * i + 0] = blue.Of(pixel);
            to[4 * i + 1] = green.Of(pixel);
            to[4 * i + 2] = red.Of(pixel);
            to[4 * i + 3] = 255;
        }
    }
}

std::unique_ptr<IScreenSource> OpenVirtualScreen(std::string* reason)
{
    DisplayHandle display = OpenTrueColorDisplay(reason);
    if (!display)
        return nullptr;
    const int screen = DefaultScreen(display.get());
    const std::int32_t width = DisplayWidth(display.get(), screen);
    const std::int32_t height = DisplayHeight(display.get(), screen);
    return std::make_unique<CVirtualScreen>(std::move(display), width, height);
}

std::unique_ptr<IScreenSource> OpenMonitor(std::int32_t index, std::string* reason)
{
    DisplayHandle display = OpenTrueColorDisplay(reason);
    if (!display)
        return nullptr;
    int eventBase = 0, errorBase = 0;
    if (!XRRQueryExtension(display.get(), &eventBase, &errorBase)) {
        *reason = "the X server has no RandR extension";
        return nullptr;
    }
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display.get(), DefaultRootWindow(display.get()), True, &count);
    ScreenArea bounds;
    const bool found = monitors && index >= 0 && index < count;
    if (found)
        bounds = {monitors[index].x, monitors[index].y, monitors[index].width, monitors[index].height};
    if (monitors)
        XRRFreeMonitors(monitors);
    if (!found) {
        *reason = "the X server has no monitor " + std::to_string(index) + " (" + std::to_string(count) +
                  " monitors)";
        return nullptr;
    }
    if (bounds.width <= 0 || bounds.height <= 0) {
        *reason = "monitor " + std::to_string(index) + " has no pixels";
        return nullptr;
    }
    return std::make_unique<CMonitor>(std::move(display), bounds);
}

}  // namespace Qev::directx
