#include "catalogs/ids/simulated_camera.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

namespace Qev::ids {

namespace {

using Clock = std::chrono::steady_clock;

// One image memory the camera was asked to allocate.
struct MemoryBlock {
    std::vector<char> bytes;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bytesPerPixel = 1;
};

// An area of interest on the sensor.
struct Area {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class SimulatedCamera {
public:
    ~SimulatedCamera() { StopLive(); }

    std::int32_t Init(CameraHandle* handle)
    {
        if (!handle) return kStatusNoSuccess;
        std::lock_guard<std::mutex> lock(m_lock);
        if ((*handle & ~kStartupRetryFlag) != kSimulatedCameraID || m_open) return kStatusNoSuccess;
        *handle = kSimulatedCameraID;
        m_open = true;
        // A camera opened afresh keeps nothing of a previous user's settings.
        m_rate = kSimulatedDefaultRate;
        m_clock = kSimulatedMaxClock;
        m_area = {0, 0, kSimulatedWidth, kSimulatedHeight};
        m_frame = 0;
        return kStatusSuccess;
    }
    std::int32_t Exit(CameraHandle handle)
    {
        if (!Valid(handle)) return kStatusNoSuccess;
        StopLive();
        std::lock_guard<std::mutex> lock(m_lock);
        m_open = false;
        m_memory = nullptr;
        m_blocks.clear();
        return kStatusSuccess;
    }
    bool Valid(CameraHandle handle)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_open && handle == kSimulatedCameraID;
    }
    std::int32_t Alloc(CameraHandle handle, std::int32_t width, std::int32_t height, std::int32_t bits, char** memory,
                       std::int32_t* id)
    {
        if (!Valid(handle) || !memory || !id || width <= 0 || height <= 0 || width > kSimulatedWidth ||
            height > kSimulatedHeight || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
            return kStatusNoSuccess;
        std::lock_guard<std::mutex> lock(m_lock);
        const std::int32_t newID = ++m_lastMemoryID;
        auto& block = m_blocks[newID];
        block.bytes.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * (bits / 8), 0);
        block.width = width, block.height = height, block.bytesPerPixel = bits / 8;
        *memory = block.bytes.data();
        *id = newID;
        return kStatusSuccess;
    }
    std::int32_t SetMemory(CameraHandle handle, char* memory, std::int32_t id)
    {
        if (!Valid(handle)) return kStatusNoSuccess;
        std::lock_guard<std::mutex> lock(m_lock);
        auto found = m_blocks.find(id);
        if (found == m_blocks.end() || found->second.bytes.data() != memory) return kStatusNoSuccess;
        m_memory = &found->second;
        return kStatusSuccess;
    }
    std::int32_t FreeMemory(CameraHandle handle, char* memory, std::int32_t id)
    {
        if (!Valid(handle)) return kStatusNoSuccess;
        std::lock_guard<std::mutex> lock(m_lock);
        auto found = m_blocks.find(id);
        if (found == m_blocks.end() || found->second.bytes.data() != memory) return kStatusNoSuccess;
        if (m_memory == &found->second) m_memory = nullptr;
        m_blocks.erase(found);
        return kStatusSuccess;
    }
    std::int32_t BindEvent(CameraHandle handle, FrameEvent* event, std::int32_t kind)
    {
        if (!Valid(handle) || kind != kFrameEventKind) return kStatusNoSuccess;
        std::lock_guard<std::mutex> lock(m_lock);
        m_event = event;
        return kStatusSuccess;
    }
    std::int32_t EnableEvent(CameraHandle handle, std::int32_t kind, bool enabled)
    {
        if (!Valid(handle) || kind != kFrameEventKind) return kStatusNoSuccess;
        std::lock_guard<std::mutex> lock(m_lock);
        m_eventEnabled = enabled;
        return kStatusSuccess;
    }
    std::int32_t StartLive(CameraHandle handle)
    {
        if (!Valid(handle)) return kStatusNoSuccess;
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_live) return kStatusSuccess;
        m_live = true;
        m_producer = std::thread([this] { Produce(); });
        return kStatusSuccess;
    }
    std::int32_t StopLive(CameraHandle handle)
    {
        if (!Valid(handle)) return kStatusNoSuccess;
        StopLive();
        return kStatusSuccess;
    }
    std::int32_t FrameRate(CameraHandle handle, double* rate)
    {
        if (!Valid(handle) || !rate) return kStatusNoSuccess;
        std::lock_guard<std::mutex> lock(m_lock);
        *rate = m_rate;
        return kStatusSuccess;
    }
    // The highest rate a pixel clock allows: the clock's MHz over a frame's
    // megapixels, as a sensor read out at one pixel per clock.
    static double RateLimit(std::int32_t clock)
    {
        return std::min(kSimulatedMaxRate,
                        clock * 1e6 / (static_cast<double>(kSimulatedWidth) * kSimulatedHeight));
    }
    std::int32_t SetFrameRate(CameraHandle handle, double rate, double* set)
    {
        if (!Valid(handle) || !(rate > 0)) return kStatusNoSuccess;
        std::lock_guard<std::mutex> lock(m_lock);
        m_rate = std::clamp(rate, kSimulatedMinRate, RateLimit(m_clock));
        if (set) *set = m_rate;
        m_rateChanged.notify_all();
        return kStatusSuccess;
    }
    std::int32_t PixelClock(CameraHandle handle, std::int32_t selector, void* buffer, std::uint32_t size)
    {
        if (!Valid(handle) || !buffer) return kStatusNoSuccess;
        std::lock_guard<std::mutex> lock(m_lock);
        auto* values = static_cast<std::int32_t*>(buffer);
        if (selector == kPixelClockRange && size >= 12) {
            values[0] = kSimulatedMinClock, values[1] = kSimulatedMaxClock, values[2] = 1;
        } else if (selector == kPixelClockGet && size >= 4) {
            values[0] = m_clock;
        } else if (selector == kPixelClockSet && size >= 4) {
            if (values[0] < kSimulatedMinClock || values[0] > kSimulatedMaxClock) return kStatusNoSuccess;
            m_clock = values[0];
            m_rate = std::min(m_rate, RateLimit(m_clock));  // a slower clock slows the frames
        } else {
            return kStatusNoSuccess;
        }
        return kStatusSuccess;
    }
    std::int32_t Exposure(CameraHandle handle, std::int32_t command, void* buffer, std::uint32_t size)
    {
        if (!Valid(handle) || command != kExposureSet || !buffer || size < sizeof(double)) return kStatusNoSuccess;
        std::lock_guard<std::mutex> lock(m_lock);
        double ms = 0;
        std::memcpy(&ms, buffer, sizeof ms);
        if (!(ms >= 0)) return kStatusNoSuccess;
        // The exposure bounds the frame rate: a longer one slows the frames.
        if (ms > 0) m_rate = std::min(m_rate, std::max(kSimulatedMinRate, 1000.0 / ms));
        return kStatusSuccess;
    }
    bool WaitFrame(CameraHandle handle, FrameEvent* event, std::int32_t ms)
    {
        if (!event || !event->Wait(ms)) return false;
        if (!Valid(handle)) return false;
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_memory) return true;
        WriteFrame(*m_memory, m_area, m_frame);
        return true;
    }
    std::int32_t AreaOfInterest(CameraHandle handle, std::int32_t selector, void* buffer, std::uint32_t size)
    {
        if (!Valid(handle) || !buffer) return kStatusNoSuccess;
        auto* values = static_cast<std::int32_t*>(buffer);
        if (selector == kAoiMaxSize && size >= 8) {
            values[0] = kSimulatedWidth, values[1] = kSimulatedHeight;
            return kStatusSuccess;
        }
        if (selector != kAoiSet || size < 16) return kStatusNoSuccess;
        const Area area{values[0], values[1], values[2], values[3]};
        // Compared as 64-bit sums: a corner far out does not wrap round.
        if (area.x < 0 || area.y < 0 || area.width <= 0 || area.height <= 0 ||
            std::int64_t{area.x} + area.width > kSimulatedWidth || std::int64_t{area.y} + area.height > kSimulatedHeight)
            return kStatusNoSuccess;
        std::lock_guard<std::mutex> lock(m_lock);
        m_area = area;
        return kStatusSuccess;
    }

private:
    void StopLive()
    {
        std::thread producer;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_live = false;
            producer = std::move(m_producer);
        }
        m_rateChanged.notify_all();
        if (producer.joinable()) producer.join();
    }
    void Produce()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        auto next = Clock::now();
        while (m_live) {
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / m_rate));
            m_rateChanged.wait_until(lock, next, [this] { return !m_live; });
            if (!m_live) break;
            ++m_frame;
            if (m_event && m_eventEnabled) m_event->Signal();
        }
    }
    // The area's pixels of the sensor's frame, row after row of the memory's
    // width, as far as both the memory and the area reach.
    static void WriteFrame(MemoryBlock& memory, const Area& area, std::uint32_t frame)
    {
        auto* pixels = reinterpret_cast<unsigned char*>(memory.bytes.data());
        const std::int32_t width = std::min(memory.width, area.width);
        const std::int32_t height = std::min(memory.height, area.height);
        const std::size_t pitch = static_cast<std::size_t>(memory.width) * memory.bytesPerPixel;
        for (std::int32_t r = 0; r < height; ++r) {
            unsigned char* row = pixels + pitch * static_cast<std::size_t>(r);
            for (std::int32_t c = 0; c < width; ++c)
                std::memset(row + static_cast<std::size_t>(c) * memory.bytesPerPixel,
                            SimulatedSensorPixel(area.x + c, area.y + r, frame), memory.bytesPerPixel);
        }
        for (std::size_t b = 0; b < 4 && b < memory.bytes.size(); ++b)
            pixels[b] = static_cast<unsigned char>(frame >> (8 * b));
    }

    std::mutex m_lock;
    std::condition_variable m_rateChanged;
    bool m_open = false;
    bool m_live = false;
    bool m_eventEnabled = false;
    FrameEvent* m_event = nullptr;
    std::map<std::int32_t, MemoryBlock> m_blocks;
    std::int32_t m_lastMemoryID = 0;
    MemoryBlock* m_memory = nullptr;
    Area m_area{0, 0, kSimulatedWidth, kSimulatedHeight};
    double m_rate = kSimulatedDefaultRate;
    std::int32_t m_clock = kSimulatedMaxClock;
    std::uint32_t m_frame = 0;
    std::thread m_producer;
};

std::int32_t FillCameraList(void* list)
{
    if (!list) return kStatusNoSuccess;
    std::uint32_t count = 0;
    std::memcpy(&count, list, 4);
    if (count < 1) return kStatusNoSuccess;
    auto* entry = static_cast<char*>(list) + kCameraListHeader;
    std::memset(entry, 0, kCameraEntrySize);
    const std::uint32_t id = kSimulatedCameraID;
    std::memcpy(entry + kCameraEntryIdOffset, &id, 4);
    std::strncpy(entry + kCameraEntryModelOffset, kSimulatedModel, kCameraModelLength - 1);
    return kStatusSuccess;
}

std::int32_t SensorInfo(void* info)
{
    if (!info) return kStatusNoSuccess;
    auto* bytes = static_cast<char*>(info);
    std::memset(bytes, 0, kSensorInfoSize);
    bytes[kSensorColorModeOffset] = 1;  // monochrome
    const std::int32_t width = kSimulatedWidth, height = kSimulatedHeight;
    std::memcpy(bytes + kSensorMaxWidthOffset, &width, 4);
    std::memcpy(bytes + kSensorMaxHeightOffset, &height, 4);
    return kStatusSuccess;
}

std::int32_t ImageFormat(std::int32_t selector, void* buffer, std::uint32_t size)
{
    if (!buffer) return kStatusNoSuccess;
    auto* values = static_cast<std::uint32_t*>(buffer);
    switch (selector) {
    case kFormatCount:
    case kFormatArbitrary:
        if (size < 4) return kStatusNoSuccess;
        values[0] = selector == kFormatCount ? kSimulatedFormatCount : 0;
        return kStatusSuccess;
    case kFormatList:
        if (size < kFormatListHeader + kFormatEntrySize * kSimulatedFormatCount) return kStatusNoSuccess;
        for (std::int32_t i = 0; i < kSimulatedFormatCount; ++i) {
            auto* entry = static_cast<char*>(buffer) + kFormatListHeader + kFormatEntrySize * i;
            const std::int32_t fields[] = {i + 1, kSimulatedWidth >> i, kSimulatedHeight >> i};
            std::memcpy(entry, fields, sizeof fields);
        }
        return kStatusSuccess;
    case kFormatSet:
        return size >= 4 && values[0] >= 1 && values[0] <= kSimulatedFormatCount ? kStatusSuccess : kStatusNoSuccess;
    default:
        return kStatusNoSuccess;
    }
}

}  // namespace

std::shared_ptr<const UEyeCalls> SimulatedCalls()
{
    static const std::shared_ptr<const UEyeCalls> table = [] {
        auto camera = std::make_shared<SimulatedCamera>();
        auto calls = std::make_shared<UEyeCalls>(*UnavailableCalls());
        calls->cameraCount = [](std::int32_t* count) {
            if (!count) return kStatusNoSuccess;
            *count = 1;
            return kStatusSuccess;
        };
        calls->cameraList = FillCameraList;
        calls->initCamera = [camera](CameraHandle* handle, void*) { return camera->Init(handle); };
        calls->startupFeature = [](CameraHandle, std::int32_t, void*, std::uint32_t) { return kStatusSuccess; };
        calls->sensorInfo = [camera](CameraHandle handle, void* info) {
            return camera->Valid(handle) ? SensorInfo(info) : kStatusNoSuccess;
        };
        calls->afterOpen = [camera](CameraHandle handle, std::int32_t) {
            return camera->Valid(handle) ? kStatusSuccess : kStatusNoSuccess;
        };
        calls->colourDepth = [camera](CameraHandle handle, std::int32_t* bits, std::int32_t* mode) {
            if (!camera->Valid(handle) || !bits || !mode) return kStatusNoSuccess;
            *bits = 8, *mode = 6;
            return kStatusSuccess;
        };
        calls->setColourMode = [camera](CameraHandle handle, std::int32_t) {
            return camera->Valid(handle) ? kStatusSuccess : kStatusNoSuccess;
        };
        calls->imageFormat = [camera](CameraHandle handle, std::int32_t selector, void* buffer, std::uint32_t size) {
            return camera->Valid(handle) ? ImageFormat(selector, buffer, size) : kStatusNoSuccess;
        };
        calls->areaOfInterest = [camera](CameraHandle handle, std::int32_t selector, void* buffer,
                                         std::uint32_t size) {
            return camera->AreaOfInterest(handle, selector, buffer, size);
        };
        calls->allocImageMemory = [camera](CameraHandle handle, std::int32_t w, std::int32_t h, std::int32_t bits,
                                           char** memory, std::int32_t* id) {
            return camera->Alloc(handle, w, h, bits, memory, id);
        };
        calls->setImageMemory = [camera](CameraHandle handle, char* memory, std::int32_t id) {
            return camera->SetMemory(handle, memory, id);
        };
        calls->freeImageMemory = [camera](CameraHandle handle, char* memory, std::int32_t id) {
            return camera->FreeMemory(handle, memory, id);
        };
        calls->configuration = [](std::int32_t, void*, std::uint32_t) { return kStatusSuccess; };
        calls->initEvent = [camera](CameraHandle handle, FrameEvent* event, std::int32_t kind) {
            return camera->BindEvent(handle, event, kind);
        };
        calls->enableEvent = [camera](CameraHandle handle, std::int32_t kind) {
            return camera->EnableEvent(handle, kind, true);
        };
        calls->disableEvent = [camera](CameraHandle handle, std::int32_t kind) {
            return camera->EnableEvent(handle, kind, false);
        };
        calls->captureVideo = [camera](CameraHandle handle, std::int32_t) { return camera->StartLive(handle); };
        calls->stopLiveVideo = [camera](CameraHandle handle, std::int32_t) { return camera->StopLive(handle); };
        calls->exitCamera = [camera](CameraHandle handle) { return camera->Exit(handle); };
        calls->getFrameRate = [camera](CameraHandle handle, double* rate) { return camera->FrameRate(handle, rate); };
        calls->setFrameRate = [camera](CameraHandle handle, double rate, double* set) {
            return camera->SetFrameRate(handle, rate, set);
        };
        calls->pixelClock = [camera](CameraHandle handle, std::int32_t selector, void* buffer, std::uint32_t size) {
            return camera->PixelClock(handle, selector, buffer, size);
        };
        calls->exposure = [camera](CameraHandle handle, std::int32_t command, void* buffer, std::uint32_t size) {
            return camera->Exposure(handle, command, buffer, size);
        };
        calls->waitFrame = [camera](CameraHandle handle, FrameEvent* event, std::int32_t ms) {
            return camera->WaitFrame(handle, event, ms);
        };
        return calls;
    }();
    return table;
}

}  // namespace Qev::ids
