// A test tool for programs under Xvfb: types keys through XTest and saves what
// the screen shows as a PNG file.
//
//   qev_x_shot <out.png> [step ...]
// A step is a key, as X key names joined by '+' ("alt+f", "Escape"), or a
// pointer action: "click:X,Y" (the left button pressed and released there),
// "drag:X,Y,X2,Y2" (pressed at the first point, moved, released at the
// second), "move:X,Y", in screen pixels.
#include <QImage>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

KeySym Sym(const std::string& name)
{
    if (name == "alt")
        return XK_Alt_L;
    if (name == "ctrl")
        return XK_Control_L;
    if (name == "shift")
        return XK_Shift_L;
    return XStringToKeysym(name.c_str());
}

void Type(Display* display, const std::string& combo)
{
    std::vector<KeyCode> codes;
    std::size_t start = 0;
    while (start <= combo.size()) {
        const std::size_t plus = combo.find('+', start);
        const std::string part = combo.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        if (const KeySym sym = Sym(part); sym != NoSymbol)
            codes.push_back(XKeysymToKeycode(display, sym));
        if (plus == std::string::npos)
            break;
        start = plus + 1;
    }
    for (KeyCode code : codes)
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        XTestFakeKeyEvent(display, *it, False, CurrentTime);
    XFlush(display);
    usleep(400000);
}

void Pause() { usleep(400000); }

void MoveTo(Display* display, int x, int y)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
    usleep(100000);
}

void Button(Display* display, bool down)
{
    XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
    XFlush(display);
    usleep(100000);
}

// A pointer step; false when the step is not one.
bool Point(Display* display, const std::string& step)
{
    int a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(step.c_str(), "click:%d,%d", &a, &b) == 2) {
        MoveTo(display, a, b);
        Button(display, true);
        Button(display, false);
    } else if (std::sscanf(step.c_str(), "drag:%d,%d,%d,%d", &a, &b, &c, &d) == 4) {
        MoveTo(display, a, b);
        Button(display, true);
        for (int i = 1; i <= 8; ++i)
            MoveTo(display, a + (c - a) * i / 8, b + (d - b) * i / 8);
        Button(display, false);
    } else if (std::sscanf(step.c_str(), "move:%d,%d", &a, &b) == 2) {
        MoveTo(display, a, b);
    } else {
        return false;
    }
    Pause();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: qev_x_shot <out.png> [key | click:X,Y | drag:X,Y,X2,Y2 | move:X,Y ...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "qev_x_shot: no display\n");
        return 1;
    }
    for (int i = 2; i < argc; ++i)
        if (!Point(display, argv[i]))
            Type(display, argv[i]);
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) {
        XCloseDisplay(display);
        return 1;
    }
    QImage shot(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
            shot.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xFF000000u);
    XDestroyImage(image);
    XCloseDisplay(display);
    return shot.save(argv[1], "PNG") ? 0 : 1;
}
