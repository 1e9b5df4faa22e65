#include "catalogs/rgbd_openni/openni_context.h"

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace Qev::openni {

namespace {

constexpr const char* kLibraryName = "libOpenNI.so.0";
constexpr const char* kLibraryMissingText = "The OpenNI 1 run time (libOpenNI.so.0) is not installed";
// The run time's answer when no node of a type can be made.
constexpr Status kStatusNoNode = 0x1001D;
constexpr const char* kNoNodeText = "Can't create any node of the requested type!";

std::mutex g_factoryLock;
SensorContextFactory g_factory;

// The run time's list iterator, passed by value.
struct NodeInfoListIterator {
    void* current;
};

struct RunTime {
    Status (*init)(void** context) = nullptr;
    void (*release)(void* context) = nullptr;
    Status (*setGlobalMirror)(void* context, int mirrored) = nullptr;
    Status (*enumerate)(void* context, std::int32_t type, const void* query, void** list, void* errors) = nullptr;
    NodeInfoListIterator (*first)(void* list) = nullptr;
    NodeInfoListIterator (*next)(NodeInfoListIterator at) = nullptr;
    int (*valid)(NodeInfoListIterator at) = nullptr;
    void (*freeList)(void* list) = nullptr;
    const char* (*statusText)(Status status) = nullptr;
};

template <class F>
bool Bind(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

const RunTime* LoadRunTime()
{
    static const RunTime* s_runTime = [] () -> const RunTime* {
        void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static RunTime runTime;
        const bool bound = Bind(library, "xnInit", runTime.init) && Bind(library, "xnContextRelease", runTime.release) &&
                           Bind(library, "xnSetGlobalMirror", runTime.setGlobalMirror) &&
                           Bind(library, "xnEnumerateProductionTrees", runTime.enumerate) &&
                           Bind(library, "xnNodeInfoListGetFirst", runTime.first) &&
                           Bind(library, "xnNodeInfoListGetNext", runTime.next) &&
                           Bind(library, "xnNodeInfoListIteratorIsValid", runTime.valid) &&
                           Bind(library, "xnNodeInfoListFree", runTime.freeList) &&
                           Bind(library, "xnGetStatusString", runTime.statusText);
        if (!bound) {
            dlclose(library);
            return nullptr;
        }
        return &runTime;  // the library stays mapped for the process
    }();
    return s_runTime;
}

// A context of the run time. It creates the nodes of the sensors it lists;
// since the run time here lists none, only the context, its mirror and the
// enumeration are reached.
class CLibraryContext final : public ISensorContext {
public:
    CLibraryContext(const RunTime& runTime, void* context) : m_runTime(runTime), m_context(context) {}
    ~CLibraryContext() override { m_runTime.release(m_context); }

    Status SetGlobalMirror(bool mirrored) override { return m_runTime.setGlobalMirror(m_context, mirrored ? 1 : 0); }
    std::int32_t CountDevices() override { return Count(NodeType::kDevice); }
    Status CreateDevice(std::int32_t, const std::string&) override { return kStatusNoNode; }
    Status CreateMapGenerator(NodeType, std::vector<MapMode>* supported) override
    {
        supported->clear();
        return kStatusNoNode;
    }
    Status SetMapMode(NodeType, const MapMode&) override { return kStatusNoNode; }
    std::int32_t CountUserGenerators() override { return Count(NodeType::kUser); }
    Status CreateUserGenerator(std::int32_t) override { return kStatusNoNode; }
    void SetNewDataListener(NodeType, std::function<void()>) override {}
    Status StartGenerating(NodeType) override { return kStatusNoNode; }
    Status StopGeneratingAll() override { return kStatusOK; }
    Status Update() override { return kStatusNoNode; }
    bool ReadMap(NodeType, MapView*) override { return false; }
    std::string StatusText(Status status) override
    {
        const char* text = m_runTime.statusText(status);
        return text ? text : "";
    }

private:
    std::int32_t Count(NodeType type)
    {
        void* list = nullptr;
        if (m_runTime.enumerate(m_context, static_cast<std::int32_t>(type), nullptr, &list, nullptr) != kStatusOK ||
            !list)
            return 0;
        std::int32_t count = 0;
        for (NodeInfoListIterator at = m_runTime.first(list); m_runTime.valid(at); at = m_runTime.next(at))
            ++count;
        m_runTime.freeList(list);
        return count;
    }

    const RunTime& m_runTime;
    void* m_context;
};

// The simulated sensor: each device offers depth and infrared at 640 x 480
// @ 30 and the image at 640 x 480 @ 30 and 1280 x 1024 @ 15. Frame n of the
// depth map holds 500 + (x + y + n) mod 4000 millimetres, the image the bytes
// (x, y, n) mod 256 per pixel, the 10-bit infrared map (x + n) mod 1024; a
// thread of the context announces a frame every 33 ms while it generates.
class CSimulatedContext final : public ISensorContext {
public:
    CSimulatedContext(std::int32_t devices, std::int32_t userGenerators)
        : m_devices(devices), m_userGenerators(userGenerators)
    {
    }
    ~CSimulatedContext() override { StopGeneratingAll(); }
    Status SetGlobalMirror(bool) override { return kStatusOK; }
    std::int32_t CountDevices() override { return m_devices; }
    Status CreateDevice(std::int32_t index, const std::string&) override
    {
        m_device = index >= 0 && index < m_devices;
        return m_device ? kStatusOK : kStatusNoNode;
    }
    Status CreateMapGenerator(NodeType type, std::vector<MapMode>* supported) override
    {
        supported->clear();
        if (!m_device)
            return kStatusNoNode;
        supported->push_back({640, 480, 30});
        if (type == NodeType::kImage)
            supported->push_back({1280, 1024, 15});
        return kStatusOK;
    }
    Status SetMapMode(NodeType type, const MapMode& mode) override
    {
        m_modes[type] = mode;
        return kStatusOK;
    }
    std::int32_t CountUserGenerators() override { return m_device ? m_userGenerators : 0; }
    Status CreateUserGenerator(std::int32_t index) override
    {
        return index >= 0 && index < CountUserGenerators() ? kStatusOK : kStatusNoNode;
    }
    void SetNewDataListener(NodeType type, std::function<void()> listener) override
    {
        std::lock_guard lock(m_lock);
        m_listeners[type] = std::move(listener);
    }
    Status StartGenerating(NodeType type) override
    {
        if (type != NodeType::kUser && m_modes.find(type) == m_modes.end())
            return kStatusNoNode;
        std::lock_guard lock(m_lock);
        m_generating[type] = true;
        if (!m_thread.joinable()) {
            m_stopping = false;
            m_thread = std::thread([this] { Announce(); });
        }
        return kStatusOK;
    }
    Status StopGeneratingAll() override
    {
        {
            std::lock_guard lock(m_lock);
            m_stopping = true;
            m_generating.clear();
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return kStatusOK;
    }
    Status Update() override
    {
        std::int64_t frame = 0;
        {
            std::lock_guard lock(m_lock);
            frame = m_announced;
        }
        for (const auto& [type, mode] : m_modes)
            Fill(type, mode, frame);
        return kStatusOK;
    }
    bool ReadMap(NodeType type, MapView* map) override
    {
        const auto mode = m_modes.find(type);
        if (mode == m_modes.end())
            return false;
        map->xRes = mode->second.width;
        map->yRes = mode->second.height;
        map->xOffset = map->yOffset = 0;
        map->bitDepth = type == NodeType::kInfrared ? kInfraredBits : 16;
        const std::vector<std::uint8_t>& pixels = m_maps[type];
        const std::size_t bytes = static_cast<std::size_t>(map->xRes) * static_cast<std::size_t>(map->yRes) *
                                  (type == NodeType::kImage ? 3u : 2u);
        if (pixels.size() != bytes)
            Fill(type, mode->second, 0);
        map->pixels = m_maps[type].data();
        return true;
    }
    std::string StatusText(Status status) override { return status == kStatusOK ? "OK" : kNoNodeText; }

private:
    static constexpr std::int32_t kInfraredBits = 10;
    static constexpr auto kFramePeriod = std::chrono::milliseconds(33);

    void Announce()
    {
        std::unique_lock lock(m_lock);
        while (!m_wake.wait_for(lock, kFramePeriod, [this] { return m_stopping; })) {
            ++m_announced;
            for (const auto& [type, listener] : m_listeners)
                if (listener && m_generating[type])
                    listener();
        }
    }

    void Fill(NodeType type, const MapMode& mode, std::int64_t frame)
    {
        const auto width = static_cast<std::size_t>(mode.width);
        const auto height = static_cast<std::size_t>(mode.height);
        const auto n = static_cast<std::size_t>(frame);
        std::vector<std::uint8_t>& pixels = m_maps[type];
        if (type == NodeType::kImage) {
            pixels.resize(width * height * 3);
            for (std::size_t y = 0; y < height; ++y)
                for (std::size_t x = 0; x < width; ++x) {
                    std::uint8_t* pixel = &pixels[(y * width + x) * 3];
                    pixel[0] = static_cast<std::uint8_t>(x);
                    pixel[1] = static_cast<std::uint8_t>(y);
                    pixel[2] = static_cast<std::uint8_t>(n);
                }
            return;
        }
        pixels.resize(width * height * 2);
        auto* values = reinterpret_cast<std::uint16_t*>(pixels.data());
        for (std::size_t y = 0; y < height; ++y)
            for (std::size_t x = 0; x < width; ++x)
                values[y * width + x] = static_cast<std::uint16_t>(
                    type == NodeType::kInfrared ? (x + n) % 1024 : 500 + (x + y + n) % 4000);
    }

    std::int32_t m_devices;
    std::int32_t m_userGenerators;
    bool m_device = false;
    std::map<NodeType, MapMode> m_modes;
    std::map<NodeType, std::vector<std::uint8_t>> m_maps;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::map<NodeType, std::function<void()>> m_listeners;
    std::map<NodeType, bool> m_generating;
    std::thread m_thread;
    bool m_stopping = false;
    std::int64_t m_announced = 0;
};

std::unique_ptr<ISensorContext> OpenChosen(Status* status)
{
    if (SimulatedSensorsAsked()) {
        *status = kStatusOK;
        return SimulatedSensorContext(1, 1);
    }
    const RunTime* runTime = LoadRunTime();
    if (!runTime) {
        *status = kStatusLibraryMissing;
        return nullptr;
    }
    void* context = nullptr;
    *status = runTime->init(&context);
    if (*status != kStatusOK)
        return nullptr;
    return std::make_unique<CLibraryContext>(*runTime, context);
}

}  // namespace

std::unique_ptr<ISensorContext> OpenSensorContext(Status* status)
{
    SensorContextFactory factory;
    {
        std::lock_guard lock(g_factoryLock);
        factory = g_factory;
    }
    return factory ? factory(status) : OpenChosen(status);
}

std::string SensorStatusText(Status status)
{
    if (status == kStatusLibraryMissing)
        return kLibraryMissingText;
    const RunTime* runTime = LoadRunTime();
    const char* text = runTime ? runTime->statusText(status) : nullptr;
    return text ? text : "";
}

void InstallSensorContextFactory(SensorContextFactory factory)
{
    std::lock_guard lock(g_factoryLock);
    g_factory = std::move(factory);
}

std::unique_ptr<ISensorContext> SimulatedSensorContext(std::int32_t devices, std::int32_t userGenerators)
{
    return std::make_unique<CSimulatedContext>(devices, userGenerators);
}


}  // namespace Qev::openni
