#include "catalogs/ids/ueye_calls.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "catalogs/ids/simulated_camera.h"
#include "kernel/objects/module_shutdown.h"
#include "sdk/vendor_library.h"
#include "sdk/simulated_device.h"

namespace Qev::ids {

namespace {

constexpr const char* kLibraryNames[] = {"libueye_api.so.1", "libueye_api.so"};
constexpr const char* kNotAvailable = "IDS uEye library not available";

std::mutex g_tableLock;
std::shared_ptr<const UEyeCalls> g_table;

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
    const bool bound = BindLibraryCall(library, "is_GetNumberOfCameras", calls->cameraCount) &&
                       BindLibraryCall(library, "is_GetCameraList", calls->cameraList) &&
                       BindLibraryCall(library, "is_InitCamera", calls->initCamera) &&
                       BindLibraryCall(library, "is_DeviceFeature", calls->startupFeature) &&
                       BindLibraryCall(library, "is_GetSensorInfo", calls->sensorInfo) &&
                       BindLibraryCall(library, "is_SetErrorReport", calls->afterOpen) &&
                       BindLibraryCall(library, "is_GetColorDepth", calls->colourDepth) &&
                       BindLibraryCall(library, "is_SetColorMode", calls->setColourMode) &&
                       BindLibraryCall(library, "is_ImageFormat", calls->imageFormat) &&
                       BindLibraryCall(library, "is_AOI", calls->areaOfInterest) &&
                       BindLibraryCall(library, "is_AllocImageMem", calls->allocImageMemory) &&
                       BindLibraryCall(library, "is_SetImageMem", calls->setImageMemory) &&
                       BindLibraryCall(library, "is_FreeImageMem", calls->freeImageMemory) &&
                       BindLibraryCall(library, "is_Configuration", calls->configuration) &&
                       BindLibraryCall(library, "is_EnableEvent", calls->enableEvent) &&
                       BindLibraryCall(library, "is_DisableEvent", calls->disableEvent) &&
                       BindLibraryCall(library, "is_CaptureVideo", calls->captureVideo) &&
                       BindLibraryCall(library, "is_StopLiveVideo", calls->stopLiveVideo) &&
                       BindLibraryCall(library, "is_ExitCamera", calls->exitCamera) &&
                       BindLibraryCall(library, "is_GetFramesPerSecond", calls->getFrameRate) &&
                       BindLibraryCall(library, "is_SetFrameRate", calls->setFrameRate) &&
                       BindLibraryCall(library, "is_PixelClock", calls->pixelClock) &&
                       BindLibraryCall(library, "is_Exposure", calls->exposure) &&
                       BindLibraryCall(library, "is_WaitEvent", waitEvent);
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
    if (SimulatedDeviceAsked("QEV_IDS_SIMULATED")) return SimulatedCalls();
    if (auto library = LibraryCalls()) return library;
    if (services) LogDebug(services, kNotAvailable);
    return UnavailableCalls();
}

}  // namespace

std::shared_ptr<const UEyeCalls> UnavailableCalls()
{
    auto calls = std::make_shared<UEyeCalls>();
    FailLibraryCalls(kStatusNoSuccess, calls->cameraCount, calls->cameraList, calls->initCamera,
                     calls->startupFeature, calls->sensorInfo, calls->afterOpen, calls->colourDepth,
                     calls->setColourMode, calls->imageFormat, calls->areaOfInterest, calls->allocImageMemory,
                     calls->setImageMemory, calls->freeImageMemory, calls->configuration, calls->initEvent,
                     calls->enableEvent, calls->disableEvent, calls->captureVideo, calls->stopLiveVideo,
                     calls->exitCamera, calls->getFrameRate, calls->setFrameRate, calls->pixelClock, calls->exposure);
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
