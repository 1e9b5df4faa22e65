#include "catalogs/silicon_imaging/simulated_si1280.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace Qev::silicon_imaging {

namespace {

constexpr std::int32_t kCameras = 8;
constexpr std::int32_t kGains = 16;
constexpr std::int32_t kClocks = 18;
constexpr std::int32_t kColumnOverhead = 150;

struct Camera {
    bool open = false;
    bool live = false;
    bool stopAsked = false;
    std::int32_t clock = 0;
    std::int32_t startRow = 0;
    std::int32_t startColumn = 0;
    std::int32_t windowWidth = 0;
    std::int32_t windowHeight = 0;
};

class Simulator {
public:
    std::int32_t Open(std::int32_t id, const char* name)
    {
        if (id < 0 || id >= kCameras || !name || std::strcmp(name, kDeviceName) != 0)
            return kSimulatedBadArgument;
        std::lock_guard<std::mutex> lock(m_lock);
        m_cameras[id] = Camera{};
        m_cameras[id].open = true;
        return 0;
    }
    // The call on an open camera, under the lock; kSimulatedNotOpen otherwise.
    template <class F>
    std::int32_t With(std::int32_t id, F&& call)
    {
        if (id < 0 || id >= kCameras)
            return kSimulatedNotOpen;
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_cameras[id].open)
            return kSimulatedNotOpen;
        return call(m_cameras[id]);
    }
    std::int32_t Live(std::int32_t id, std::int32_t width, std::int32_t height, std::int32_t depth, void* buffer,
                      SignalEvent* half0, SignalEvent* half1);
    std::int32_t Stop(std::int32_t id)
    {
        const std::int32_t status = With(id, [](Camera& camera) {
            camera.stopAsked = true;
            return 0;
        });
        m_changed.notify_all();
        return status;
    }
    std::int32_t Close(std::int32_t id)
    {
        const std::int32_t status = With(id, [](Camera& camera) {
            camera.open = false;
            camera.stopAsked = true;
            return 0;
        });
        m_changed.notify_all();
        return status;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    Camera m_cameras[kCameras];
};

Simulator g_simulator;

void FillFrame(std::uint8_t* half, std::int32_t width, std::int32_t height, bool twelveBits, std::uint32_t frame)
{
    for (std::int32_t r = 0; r < height; ++r)
        for (std::int32_t c = 0; c < width; ++c) {
            const std::uint32_t value = frame + static_cast<std::uint32_t>(r + c);
            const std::size_t i = static_cast<std::size_t>(r) * static_cast<std::size_t>(width) +
                                  static_cast<std::size_t>(c);
            if (twelveBits) {
                const std::uint32_t sample = value & 0xFFFu;
                half[2 * i] = static_cast<std::uint8_t>(sample >> 8);
                half[2 * i + 1] = static_cast<std::uint8_t>(sample & 0xFFu);
            } else {
                half[i] = static_cast<std::uint8_t>(value & 0xFFu);
            }
        }
}

std::int32_t Simulator::Live(std::int32_t id, std::int32_t width, std::int32_t height, std::int32_t depth,
                             void* buffer, SignalEvent* half0, SignalEvent* half1)
{
    if ((depth != kDepth8 && depth != kDepth12) || width <= 0 || height <= 0 || width > kSensorWidth ||
        height > kSensorHeight || !buffer)
        return kSimulatedBadArgument;
    std::unique_lock<std::mutex> lock(m_lock);
    if (id < 0 || id >= kCameras || !m_cameras[id].open)
        return kSimulatedNotOpen;
    Camera& camera = m_cameras[id];
    if (camera.live)
        return kSimulatedBadArgument;
    // A stop asked before the call began ends it at once.
    camera.live = true;
    const bool twelveBits = depth == kDepth12;
    const std::size_t halfBytes = HalfBufferBytes(width, height, twelveBits);
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::uint32_t frame = 0;
    auto next = std::chrono::steady_clock::now();
    while (!camera.stopAsked) {
        // The clock may change while live.
        const auto period = std::chrono::duration<double>(1.0 / SimulatedFrameRate(camera.clock, width, height));
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
        if (m_changed.wait_until(lock, next, [&] { return camera.stopAsked; }))
            break;
        // A half whose last frame is still waiting or being copied is not
        // filled: the frame is skipped, as a camera does with no free buffer.
        const int half = static_cast<int>(frame % 2);
        SignalEvent* event = half == 0 ? half0 : half1;
        if (!event || event->HalfFree()) {
            ++frame;
            FillFrame(bytes + static_cast<std::size_t>(half) * halfBytes, width, height, twelveBits, frame);
            lock.unlock();
            if (event)
                event->Signal();
            lock.lock();
        }
        // A late thread does not try to catch up with frames it missed.
        const auto late = std::chrono::steady_clock::now() -
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
        next = std::max(next, late);
    }
    camera.live = false;
    camera.stopAsked = false;
    return 0;
}

}  // namespace

double SimulatedFrameRate(std::int32_t clock, std::int32_t columns, std::int32_t rows)
{
    const std::int32_t code = std::clamp(clock, 0, kClocks - 1);
    const double hertz = kClockMegahertz[code] * 1.0e6;
    return hertz / (static_cast<double>(columns + kColumnOverhead) * static_cast<double>(std::max(rows, 1)));
}

std::shared_ptr<const SiusbCalls> SimulatedCalls()
{
    auto calls = std::make_shared<SiusbCalls>();
    Simulator& s = g_simulator;
    calls->openCamera = [&s](std::int32_t id, char* name) { return s.Open(id, name); };
    calls->readVersion = [&s](std::int32_t id, char* text) {
        return s.With(id, [text](Camera&) {
            std::strncpy(text, kSimulatedVersion, kIdentityBufferSize - 1);
            text[kIdentityBufferSize - 1] = '\0';
            return 0;
        });
    };
    calls->readSerialNumber = [&s](std::int32_t id, char* text) {
        return s.With(id, [text](Camera&) {
            std::strncpy(text, kSimulatedSerial, kIdentityBufferSize - 1);
            text[kIdentityBufferSize - 1] = '\0';
            return 0;
        });
    };
    calls->setPixelDepth = [&s](std::int32_t id, std::int32_t bits) {
        return s.With(id, [bits](Camera&) { return bits == 8 || bits == 12 ? 0 : kSimulatedBadArgument; });
    };
    calls->initWindowMode = [&s](std::int32_t id, std::int32_t firstRow, std::int32_t lastRow, std::int32_t firstColumn,
                                 std::int32_t lastColumn, std::int32_t, std::int32_t) {
        return s.With(id, [=](Camera& camera) {
            if (firstRow < 0 || firstColumn < 0 || lastRow < firstRow || lastColumn < firstColumn ||
                lastRow >= kSensorHeight || lastColumn >= kSensorWidth)
                return kSimulatedBadArgument;
            camera.windowHeight = lastRow - firstRow + 1;
            camera.windowWidth = lastColumn - firstColumn + 1;
            return 0;
        });
    };
    calls->setGlobalGain = [&s](std::int32_t id, std::int32_t gain) {
        return s.With(id, [gain](Camera&) { return gain >= 1 && gain <= kGains ? 0 : kSimulatedBadArgument; });
    };
    calls->setBlackOffset = [&s](std::int32_t id, std::int32_t offset) {
        return s.With(id, [offset](Camera&) { return offset >= 0 && offset <= 127 ? 0 : kSimulatedBadArgument; });
    };
    calls->setColumnOffset = [&s](std::int32_t id, std::int32_t) { return s.With(id, [](Camera&) { return 0; }); };
    calls->setExposure = [&s](std::int32_t id, std::int32_t, std::int32_t shutter, std::int32_t) {
        return s.With(id, [shutter](Camera&) { return shutter >= 0 && shutter < 8 ? 0 : kSimulatedBadArgument; });
    };
    calls->setSubsampleMode = [&s](std::int32_t id, std::int32_t factor) {
        return s.With(id, [factor](Camera&) { return factor == 1 || factor == 2 ? 0 : kSimulatedBadArgument; });
    };
    calls->setStartRow = [&s](std::int32_t id, std::int32_t row) {
        return s.With(id, [row](Camera& camera) {
            if (row < 0 || row > kSensorHeight - camera.windowHeight)
                return kSimulatedBadArgument;
            camera.startRow = row;
            return 0;
        });
    };
    calls->setStartColumn = [&s](std::int32_t id, std::int32_t column) {
        return s.With(id, [column](Camera& camera) {
            if (column < 0 || column > kSensorWidth - camera.windowWidth)
                return kSimulatedBadArgument;
            camera.startColumn = column;
            return 0;
        });
    };
    calls->setClock = [&s](std::int32_t id, std::int32_t clock) {
        return s.With(id, [clock](Camera& camera) {
            if (clock < 0 || clock >= kClocks)
                return kSimulatedBadArgument;
            camera.clock = clock;
            return 0;
        });
    };
    calls->snapBulkLiveStart = [&s](std::int32_t id, std::int32_t width, std::int32_t height, std::int32_t depth,
                                    void* buffer, std::int32_t, SignalEvent* half0, SignalEvent* half1,
                                    SignalEvent*) { return s.Live(id, width, height, depth, buffer, half0, half1); };
    calls->snapBulkLiveStop = [&s](std::int32_t id) { return s.Stop(id); };
    calls->closeCamera = [&s](std::int32_t id) { return s.Close(id); };
    return calls;
}

}  // namespace Qev::silicon_imaging
