#include "catalogs/epix/xclib_calls.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "catalogs/epix/simulated_board.h"
#include "sdk/simulated_device.h"

namespace Qev::epix {

namespace {

constexpr const char* kLibraryNames[] = {"libxclib.so", "libxclib_x86_64.so"};

std::mutex g_tableLock;
std::shared_ptr<const XclibCalls> g_table;

template <class F>
bool Bind(void* library, const char* name, F*& function)
{
    function = reinterpret_cast<F*>(dlsym(library, name));
    return function != nullptr;
}

// The vendor library's named interface, bound by name; null when it is not
// installed or lacks a call the device makes. Its open call sets the units
// up, so the two set-up steps answer success, and the frame geometry is the
// library's image size.
std::shared_ptr<const XclibCalls> LibraryCalls()
{
    void* library = nullptr;
    for (const char* name : kLibraryNames)
        if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
    if (!library) return nullptr;
    int (*open)(char*, char*, char*) = nullptr;
    int (*close)() = nullptr;
    int (*model)(int) = nullptr;
    int (*xdim)() = nullptr;
    int (*ydim)() = nullptr;
    int (*live)(int, long, long) = nullptr;
    int (*unlive)(int) = nullptr;
    std::uint32_t (*fields)(int) = nullptr;
    int (*read)(int, long, int, int, int, int, std::uint8_t*, std::size_t, char*) = nullptr;
    int (*contrast)(int, double, double) = nullptr;
    int (*hue)(int, double, double, double) = nullptr;
    int (*bright)(int, std::uint32_t*, std::uint32_t*, double) = nullptr;
    int (*dark)(int, std::uint32_t*, std::uint32_t*, double) = nullptr;
    char* (*message)(int) = nullptr;
    const bool bound = Bind(library, "pxd_PIXCIopen", open) && Bind(library, "pxd_PIXCIclose", close) &&
                       Bind(library, "pxd_infoModel", model) && Bind(library, "pxd_imageXdim", xdim) &&
                       Bind(library, "pxd_imageYdim", ydim) && Bind(library, "pxd_goLivePair", live) &&
                       Bind(library, "pxd_goUnLive", unlive) && Bind(library, "pxd_capturedFieldCount", fields) &&
                       Bind(library, "pxd_readuchar", read) && Bind(library, "pxd_setContrastBrightness", contrast) &&
                       Bind(library, "pxd_setHueSaturation", hue) &&
                       Bind(library, "pxd_setImageBrightBalance", bright) &&
                       Bind(library, "pxd_setImageDarkBalance", dark) && Bind(library, "pxd_mesgErrorCode", message);
    if (!bound) {
        dlclose(library);
        return nullptr;
    }
    auto calls = std::make_shared<XclibCalls>();
    calls->probeOpen = [open](const std::string& parameters, const std::string& format) {
        std::string p = parameters, f = format;
        return open(p.data(), f.data(), nullptr);
    };
    calls->infoModel = [model](std::uint32_t map) { return model(static_cast<int>(map)); };
    calls->probeClose = [close] { return close(); };
    calls->libraryOpen = [open](const std::string& parameters, const std::string& formatFile) {
        std::string p = parameters, f = formatFile;
        return open(p.data(), nullptr, f.data());
    };
    calls->libraryClose = [close] { close(); };
    calls->imageXdim = [xdim] { return xdim(); };
    calls->imageYdim = [ydim] { return ydim(); };
    calls->setUpUnit = calls->setUpUnitSecond = [](std::uint32_t, std::int32_t) { return 0; };
    calls->frameGeometry = [xdim, ydim](std::int32_t, std::int32_t* width, std::int32_t* height) {
        *width = xdim(), *height = ydim();
        return *width > 0 && *height > 0 ? 0 : kFailure;
    };
    calls->startCapture = [live](std::uint32_t mask, std::int32_t) {
        return live(static_cast<int>(mask), kFirstBuffer, kSecondBuffer);
    };
    calls->stopCapture = [unlive](std::uint32_t mask, std::int32_t) { return unlive(static_cast<int>(mask)); };
    calls->captureStatus = [fields](std::uint32_t mask) {
        return static_cast<std::int32_t>(fields(static_cast<int>(mask)));
    };
    calls->readRegion = [read](std::uint32_t mask, std::int32_t, std::int32_t buffer, std::int32_t left,
                               std::int32_t top, std::int32_t right, std::int32_t bottom, std::uint8_t* destination,
                               std::int32_t samples, std::int32_t, std::int32_t colourCode) {
        char grey[] = "Grey", bgr[] = "BGR";
        return read(static_cast<int>(mask), buffer, left, top, right, bottom, destination,
                    static_cast<std::size_t>(samples), colourCode == kBGRCode ? bgr : grey);
    };
    calls->setContrastBrightness = [contrast](std::uint32_t mask, double c, double b) {
        return contrast(static_cast<int>(mask), c, b);
    };
    calls->setHueSaturation = [hue](std::uint32_t mask, double h, double u, double v) {
        return hue(static_cast<int>(mask), h, u, v);
    };
    calls->setBrightBalance = [bright](std::uint32_t mask, const std::uint32_t r[3], const std::uint32_t t[3],
                                       double gamma) {
        std::uint32_t reference[3] = {r[0], r[1], r[2]}, target[3] = {t[0], t[1], t[2]};
        return bright(static_cast<int>(mask), reference, target, gamma);
    };
    calls->setDarkBalance = [dark](std::uint32_t mask, const std::uint32_t r[3], const std::uint32_t t[3],
                                   double gamma) {
        std::uint32_t reference[3] = {r[0], r[1], r[2]}, target[3] = {t[0], t[1], t[2]};
        return dark(static_cast<int>(mask), reference, target, gamma);
    };
    calls->errorText = [message](std::int32_t code) {
        const char* text = message(code);
        return std::string(text ? text : "");
    };
    return calls;  // the library stays mapped for the process
}

std::shared_ptr<const XclibCalls> ChooseCalls()
{
    if (SimulatedDeviceAsked("QEV_EPIX_SIMULATED")) return SimulatedCalls();
    if (auto library = LibraryCalls()) return library;
    return UnavailableCalls();
}

}  // namespace

std::shared_ptr<const XclibCalls> UnavailableCalls()
{
    auto calls = std::make_shared<XclibCalls>();
    calls->probeOpen = [](const std::string&, const std::string&) { return kFailure; };
    calls->infoModel = [](std::uint32_t) { return 0; };
    calls->probeClose = [] { return kFailure; };
    calls->libraryOpen = [](const std::string&, const std::string&) { return kFailure; };
    calls->libraryClose = [] {};
    calls->imageXdim = calls->imageYdim = [] { return 0; };
    calls->setUpUnit = calls->setUpUnitSecond = [](std::uint32_t, std::int32_t) { return kFailure; };
    calls->frameGeometry = [](std::int32_t, std::int32_t*, std::int32_t*) { return kFailure; };
    calls->startCapture = calls->stopCapture = [](std::uint32_t, std::int32_t) { return kFailure; };
    calls->captureStatus = [](std::uint32_t) { return 0; };
    calls->readRegion = [](std::uint32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                           std::int32_t, std::uint8_t*, std::int32_t, std::int32_t, std::int32_t) { return 0; };
    calls->setContrastBrightness = [](std::uint32_t, double, double) { return kFailure; };
    calls->setHueSaturation = [](std::uint32_t, double, double, double) { return kFailure; };
    calls->setBrightBalance = calls->setDarkBalance = [](std::uint32_t, const std::uint32_t*,
                                                         const std::uint32_t*, double) { return kFailure; };
    calls->errorText = [](std::int32_t) { return std::string(); };
    return calls;
}

std::shared_ptr<const XclibCalls> CurrentCalls()
{
    std::lock_guard<std::mutex> lock(g_tableLock);
    if (!g_table) g_table = ChooseCalls();
    return g_table;
}

void InstallCalls(std::shared_ptr<const XclibCalls> calls)
{
    std::lock_guard<std::mutex> lock(g_tableLock);
    g_table = std::move(calls);
}

}  // namespace Qev::epix
