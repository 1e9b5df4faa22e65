#include "catalogs/epix/simulated_board.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <mutex>

namespace Qev::epix {

namespace {

using Clock = std::chrono::steady_clock;

struct Boards {
    std::mutex lock;
    bool libraryOpen = false;
    std::uint32_t openMask = 0;
    std::int32_t probed = -1;  // the unit the last probe opened
    std::array<bool, kUnitCount> capturing{};
    std::array<Clock::time_point, kUnitCount> started{};
};

Boards& State()
{
    static Boards boards;
    return boards;
}

std::uint32_t SimulatedMask()
{
    std::uint32_t mask = 0;
    for (std::int32_t unit : kSimulatedUnits) mask |= UnitMask(unit);
    return mask;
}

// The unit of a one-bit mask, or -1.
std::int32_t UnitOf(std::uint32_t mask)
{
    for (std::int32_t unit = 0; unit < kUnitCount; ++unit)
        if (mask == UnitMask(unit)) return unit;
    return -1;
}

std::uint32_t MaskOf(const std::string& parameters)
{
    unsigned mask = 0;
    return std::sscanf(parameters.c_str(), "-DM %x", &mask) == 1 ? mask : 0;
}

std::int32_t FramesOf(Boards& boards, std::int32_t unit)
{
    if (unit < 0 || !boards.capturing[static_cast<std::size_t>(unit)]) return 0;
    const auto elapsed = Clock::now() - boards.started[static_cast<std::size_t>(unit)];
    return static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() /
                                     kSimulatedFrameMs);
}

bool Present(std::uint32_t mask) { return mask != 0 && (mask & SimulatedMask()) == mask; }

}  // namespace

std::shared_ptr<const XclibCalls> SimulatedCalls()
{
    auto calls = std::make_shared<XclibCalls>(*UnavailableCalls());
    calls->probeOpen = [](const std::string& parameters, const std::string&) {
        const std::uint32_t mask = MaskOf(parameters);
        if (UnitOf(mask) < 0 || !Present(mask)) return kFailure;
        Boards& boards = State();
        std::lock_guard<std::mutex> lock(boards.lock);
        boards.probed = UnitOf(mask);
        return 0;
    };
    calls->infoModel = [](std::uint32_t) {
        Boards& boards = State();
        std::lock_guard<std::mutex> lock(boards.lock);
        for (std::size_t i = 0; i < std::size(kSimulatedUnits); ++i)
            if (kSimulatedUnits[i] == boards.probed) return kSimulatedModels[i];
        return 0;
    };
    calls->probeClose = [] {
        Boards& boards = State();
        std::lock_guard<std::mutex> lock(boards.lock);
        boards.probed = -1;
        return 0;
    };
    calls->libraryOpen = [](const std::string& parameters, const std::string&) {
        Boards& boards = State();
        const std::uint32_t mask = MaskOf(parameters);
        std::lock_guard<std::mutex> lock(boards.lock);
        if (boards.libraryOpen || !Present(mask)) return kFailure;
        boards.libraryOpen = true;
        boards.openMask = mask;
        return 0;
    };
    calls->libraryClose = [] {
        Boards& boards = State();
        std::lock_guard<std::mutex> lock(boards.lock);
        boards.libraryOpen = false;
        boards.openMask = 0;
        boards.capturing.fill(false);
    };
    calls->imageXdim = [] { return kSimulatedWidth; };
    calls->imageYdim = [] { return kSimulatedHeight; };
    const auto opened = [](std::uint32_t mask) {
        Boards& boards = State();
        std::lock_guard<std::mutex> lock(boards.lock);
        return boards.libraryOpen && UnitOf(mask) >= 0 && (boards.openMask & mask) == mask;
    };
    calls->setUpUnit = calls->setUpUnitSecond = [opened](std::uint32_t mask, std::int32_t) {
        return opened(mask) ? 0 : kFailure;
    };
    calls->frameGeometry = [](std::int32_t state, std::int32_t* width, std::int32_t* height) {
        Boards& boards = State();
        std::lock_guard<std::mutex> lock(boards.lock);
        const std::int32_t unit = state - kVideoStateBase;
        if (!boards.libraryOpen || unit < 0 || unit >= kUnitCount || !(boards.openMask & UnitMask(unit)))
            return kFailure;
        *width = kSimulatedWidth, *height = kSimulatedHeight;
        return 0;
    };
    calls->startCapture = [opened](std::uint32_t mask, std::int32_t) {
        if (!opened(mask)) return kFailure;
        Boards& boards = State();
        std::lock_guard<std::mutex> lock(boards.lock);
        const auto unit = static_cast<std::size_t>(UnitOf(mask));
        boards.capturing[unit] = true;
        boards.started[unit] = Clock::now();
        return 0;
    };
    calls->stopCapture = [](std::uint32_t mask, std::int32_t) {
        Boards& boards = State();
        std::lock_guard<std::mutex> lock(boards.lock);
        const std::int32_t unit = UnitOf(mask);
        if (unit >= 0) boards.capturing[static_cast<std::size_t>(unit)] = false;
        return 0;
    };
    calls->captureStatus = [](std::uint32_t mask) {
        Boards& boards = State();
        std::lock_guard<std::mutex> lock(boards.lock);
        return FramesOf(boards, UnitOf(mask));
    };
    calls->readRegion = [](std::uint32_t mask, std::int32_t, std::int32_t, std::int32_t left, std::int32_t top,
                           std::int32_t right, std::int32_t bottom, std::uint8_t* destination, std::int32_t samples,
                           std::int32_t samplesPerPixel, std::int32_t colourCode) {
        std::int32_t frame = 0;
        {
            Boards& boards = State();
            std::lock_guard<std::mutex> lock(boards.lock);
            const std::int32_t unit = UnitOf(mask);
            if (unit < 0 || !boards.capturing[static_cast<std::size_t>(unit)]) return 0;
            frame = FramesOf(boards, unit);
        }
        if (left < 0 || top < 0 || right > kSimulatedWidth || bottom > kSimulatedHeight || left >= right ||
            top >= bottom || samplesPerPixel < 1)
            return kFailure;
        const bool colour = colourCode == kBGRCode;
        std::int32_t written = 0;
        for (std::int32_t y = top; y < bottom; ++y)
            for (std::int32_t x = left; x < right; ++x)
                for (std::int32_t s = 0; s < samplesPerPixel; ++s) {
                    if (written == samples) return written;
                    destination[written++] = SimulatedSample(colour, frame, x, y, s);
                }
        return written;
    };
    calls->setContrastBrightness = [](std::uint32_t, double, double) { return 0; };
    calls->setHueSaturation = [](std::uint32_t, double, double, double) { return 0; };
    calls->setBrightBalance = calls->setDarkBalance = [](std::uint32_t, const std::uint32_t*, const std::uint32_t*,
                                                         double) { return 0; };
    return calls;
}

}  // namespace Qev::epix
