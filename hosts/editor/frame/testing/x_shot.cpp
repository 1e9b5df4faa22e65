// A test tool for programs under Xvfb: types keys through XTest and saves what
// the screen shows as a PNG file.
//
//   qev_x_shot <out.png> [key ...]     keys as X key names joined by '+' ("alt+f", "Escape")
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

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: qev_x_shot <out.png> [key ...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "qev_x_shot: no display\n");
        return 1;
    }
    for (int i = 2; i < argc; ++i)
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
