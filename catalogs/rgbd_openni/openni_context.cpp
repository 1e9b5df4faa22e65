#include "catalogs/rgbd_openni/openni_context.h"

#include <dlfcn.h>

#include <mutex>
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
// @ 30 and the image at 640 x 480 @ 30 and 1280 x 1024 @ 15.
class CSimulatedContext final : public ISensorContext {
public:
    CSimulatedContext(std::int32_t devices, std::int32_t userGenerators)
        : m_devices(devices), m_userGenerators(userGenerators)
    {
    }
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
    Status SetMapMode(NodeType, const MapMode&) override { return kStatusOK; }
    std::int32_t CountUserGenerators() override { return m_device ? m_userGenerators : 0; }
    Status CreateUserGenerator(std::int32_t index) override
    {
        return index >= 0 && index < CountUserGenerators() ? kStatusOK : kStatusNoNode;
    }
    std::string StatusText(Status status) override { return status == kStatusOK ? "OK" : kNoNodeText; }

private:
    std::int32_t m_devices;
    std::int32_t m_userGenerators;
    bool m_device = false;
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
