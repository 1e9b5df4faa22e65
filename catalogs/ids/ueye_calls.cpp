#include "catalogs/ids/ueye_calls.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "catalogs/ids/simulated_camera.h"
#include "kernel/objects/module_shutdown.h"

namespace Qev::ids {

namespace {

constexpr const char* kLibraryNames[] = {"libueye_api.so.1", "libueye_api.so"};
constexpr const char* kNotAvailable = "IDS uEye library not available";

std::mutex g_tableLock;
std::shared_ptr<const UEyeCalls> g_table;

template <class R, class... A>
void Fail(std::function<R(A...)>& call)
{
    call = [](A...) -> R { return R(kStatusNoSuccess); };
}

template <class R, class... A>
bool Bind(void* library, const char* name, std::function<R(A...)>& call)
{
    void* symbol = dlsym(library, name);
    if (!symbol) return false;
    call = reinterpret_cast<R (*)(A...)>(symbol);
    return true;
}

// The vendor library, bound by name; null when it is not installed or lacks
// a call the device makes.
std::shared_ptr<const UEyeCalls> LibraryCalls()
{
    void* library = nullptr;
    for (const char* name : kLibraryNames)
        if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
    if (!library) return nullptr;
    auto calls = std::make_shared<UEyeCalls>(*UnavailableCalls());
    std::function<std::int32_t(CameraHandle, std::int32_t, std::int32_t)> waitEvent;
    const bool bound = Bind(library, "is_GetNumberOfCameras", calls->cameraCount) &&
                       Bind(library, "is_GetCameraList", calls->cameraList) &&
                       Bind(library, "is_InitCamera", calls->initCamera) &&
                       Bind(library, "is_DeviceFeature", calls->startupFeature) &&
                       Bind(library, "is_GetSensorInfo", calls->sensorInfo) &&
                       Bind(library, "is_SetErrorReport", calls->afterOpen) &&
                       Bind(library, "is_GetColorDepth", calls->colourDepth) &&
                       Bind(library, "is_SetColorMode", calls->setColourMode) &&
                       Bind(library, "is_ImageFormat", calls->imageFormat) &&
                       Bind(library, "is_AOI", calls->areaOfInterest) &&
                       Bind(library, "is_AllocImageMem", calls->allocImageMemory) &&
                       Bind(library, "is_SetImageMem", calls->setImageMemory) &&
                       Bind(library, "is_FreeImageMem", calls->freeImageMemory) &&
                       Bind(library, "is_Configuration", calls->configuration) &&
                       Bind(library, "is_EnableEvent", calls->enableEvent) &&
                       Bind(library, "is_DisableEvent", calls->disableEvent) &&
                       Bind(library, "is_CaptureVideo", calls->captureVideo) &&
                       Bind(library, "is_StopLiveVideo", calls->stopLiveVideo) &&
                       Bind(library, "is_ExitCamera", calls->exitCamera) &&
                       Bind(library, "is_GetFramesPerSecond", calls->getFrameRate) &&
                       Bind(library, "is_SetFrameRate", calls->setFrameRate) &&
                       Bind(library, "is_PixelClock", calls->pixelClock) &&
                       Bind(library, "is_Exposure", calls->exposure) &&
                       Bind(library, "is_WaitEvent", waitEvent);
    if (!bound) {
        dlclose(library);
        return nullptr;
    }
    // The library on this platform has no event object of the caller's: the
    // event kind is enabled and waited for through the library itself.
    calls->initEvent = [](CameraHandle, FrameEvent*, std::int32_t) { return kStatusSuccess; };
    calls->waitFrame = [waitEvent](CameraHandle handle, FrameEvent*, std::int32_t ms) {
        return waitEvent(handle, kFrameEventKind, ms) == kStatusSuccess;
    };
    return calls;  // the library stays mapped for the process
}

std::shared_ptr<const UEyeCalls> ChooseCalls(IKernelServices* services)
{
    const char* simulated = std::getenv("QEV_IDS_SIMULATED");
    if (simulated && std::strcmp(simulated, "1") == 0) return SimulatedCalls();
    if (auto library = LibraryCalls()) return library;
    if (services) LogDebug(services, kNotAvailable);
    return UnavailableCalls();
}

}  // namespace

std::shared_ptr<const UEyeCalls> UnavailableCalls()
{
    auto calls = std::make_shared<UEyeCalls>();
    Fail(calls->cameraCount), Fail(calls->cameraList), Fail(calls->initCamera), Fail(calls->startupFeature);
    Fail(calls->sensorInfo), Fail(calls->afterOpen), Fail(calls->colourDepth), Fail(calls->setColourMode);
    Fail(calls->imageFormat), Fail(calls->areaOfInterest), Fail(calls->allocImageMemory);
    Fail(calls->setImageMemory), Fail(calls->freeImageMemory), Fail(calls->configuration), Fail(calls->initEvent);
    Fail(calls->enableEvent), Fail(calls->disableEvent), Fail(calls->captureVideo), Fail(calls->stopLiveVideo);
    Fail(calls->exitCamera), Fail(calls->getFrameRate), Fail(calls->setFrameRate), Fail(calls->pixelClock);
    Fail(calls->exposure);
    calls->waitFrame = [](CameraHandle, FrameEvent* event, std::int32_t ms) { return event && event->Wait(ms); };
    return calls;
}

std::shared_ptr<const UEyeCalls> CurrentCalls(IKernelServices* services)
{
    std::lock_guard<std::mutex> lock(g_tableLock);
    if (!g_table) g_table = ChooseCalls(services);
    return g_table;
}

void InstallCalls(std::shared_ptr<const UEyeCalls> calls)
{
    std::lock_guard<std::mutex> lock(g_tableLock);
    g_table = std::move(calls);
}

void FrameEvent::Signal()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_signalled = true;
    }
    m_changed.notify_one();
}

bool FrameEvent::Wait(std::int32_t milliseconds)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_signalled; }))
        return false;
    m_signalled = false;
    return true;
}

}  // namespace Qev::ids
