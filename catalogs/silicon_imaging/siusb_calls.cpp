#include "catalogs/silicon_imaging/siusb_calls.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "catalogs/silicon_imaging/simulated_si1280.h"
#include "kernel/objects/module_shutdown.h"
#include "sdk/vendor_library.h"
#include "sdk/simulated_device.h"

namespace Qev::silicon_imaging {

namespace {

constexpr const char* kLibraryNames[] = {"libsiusb.so.1", "libsiusb.so"};
constexpr const char* kLibraryMissing = "Silicon Imaging camera library not available";

std::mutex g_tableLock;
std::shared_ptr<const SiusbCalls> g_table;

// The camera library, bound by name; null when it is not installed or lacks
// one of the calls. Its live call is handed the layer's event objects as the
// library's event handles.
std::shared_ptr<const SiusbCalls> LibraryCalls()
{
    void* library = nullptr;
    for (const char* name : kLibraryNames)
        if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr)
            break;
    if (!library)
        return nullptr;
    auto calls = std::make_shared<SiusbCalls>();
    const bool bound = BindLibraryCall(library, "SI_OpenCamera", calls->openCamera) &&
                       BindLibraryCall(library, "SI_ReadVersion", calls->readVersion) &&
                       BindLibraryCall(library, "SI_ReadSerialNumber", calls->readSerialNumber) &&
                       BindLibraryCall(library, "SI_SetPixelDepth", calls->setPixelDepth) &&
                       BindLibraryCall(library, "SI_InitWindowMode", calls->initWindowMode) &&
                       BindLibraryCall(library, "SI_SetGlobalGainB", calls->setGlobalGain) &&
                       BindLibraryCall(library, "SI_SetBlackOffset", calls->setBlackOffset) &&
                       BindLibraryCall(library, "SI_SetColumnOffset", calls->setColumnOffset) &&
                       BindLibraryCall(library, "SI_SetExposure", calls->setExposure) &&
                       BindLibraryCall(library, "SI_SetSubsampleMode", calls->setSubsampleMode) &&
                       BindLibraryCall(library, "SI_SetStartRow", calls->setStartRow) &&
                       BindLibraryCall(library, "SI_SetStartColumn", calls->setStartColumn) &&
                       BindLibraryCall(library, "SI_SetClockB", calls->setClock) &&
                       BindLibraryCall(library, "SI_SnapBulkLiveStart", calls->snapBulkLiveStart) &&
                       BindLibraryCall(library, "SI_SnapBulkLiveStop", calls->snapBulkLiveStop) &&
                       BindLibraryCall(library, "SI_CloseCamera", calls->closeCamera);
    if (!bound) {
        dlclose(library);
        return nullptr;
    }
    return calls;  // the library stays mapped for the process
}

std::shared_ptr<const SiusbCalls> ChooseCalls(IKernelServices* services)
{
    if (SimulatedDeviceAsked("QEV_SI1280_SIMULATED"))
        return SimulatedCalls();
    if (auto library = LibraryCalls())
        return library;
    if (services)
        LogDebug(services, kLibraryMissing);
    return UnavailableCalls();
}

}  // namespace

void SignalEvent::Signal() { m_owner.Signal(m_index); }

bool SignalEvent::HalfFree() { return m_owner.HalfFree(m_index); }

void AcquisitionSignals::Signal(int index)
{
    if (index < 0 || index > 2)
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // An event signalled again keeps its place: it is one wake-up.
        if (!m_signalled[index])
            m_signalOrder[index] = ++m_signals;
        m_signalled[index] = true;
    }
    m_changed.notify_all();
}

void AcquisitionSignals::SetLiveEnded()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_liveEnded = true;
    }
    m_changed.notify_all();
}

bool AcquisitionSignals::LiveEnded()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_liveEnded;
}

AcquisitionSignals::Which AcquisitionSignals::WaitAny()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [this] { return m_signalled[0] || m_signalled[1] || m_signalled[2] || m_liveEnded; });
    int first = -1;
    for (int i = 0; i < 3; ++i)
        if (m_signalled[i] && (first < 0 || m_signalOrder[i] < m_signalOrder[first]))
            first = i;
    if (first < 0)
        return kLiveEnded;
    m_signalled[first] = false;
    if (first < 2)
        m_reading[first] = true;
    return static_cast<Which>(first);
}

void AcquisitionSignals::DoneReading(int half)
{
    if (half < 0 || half > 1)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    m_reading[half] = false;
}

bool AcquisitionSignals::HalfFree(int half)
{
    if (half < 0 || half > 1)
        return true;
    std::lock_guard<std::mutex> lock(m_lock);
    return !m_signalled[half] && !m_reading[half];
}

std::shared_ptr<const SiusbCalls> UnavailableCalls()
{
    auto calls = std::make_shared<SiusbCalls>();
    FailLibraryCalls(kNotAvailable, calls->openCamera, calls->readVersion, calls->readSerialNumber,
                     calls->setPixelDepth, calls->initWindowMode, calls->setGlobalGain, calls->setBlackOffset,
                     calls->setColumnOffset, calls->setExposure, calls->setSubsampleMode, calls->setStartRow,
                     calls->setStartColumn, calls->setClock, calls->snapBulkLiveStart, calls->snapBulkLiveStop,
                     calls->closeCamera);
    return calls;
}

std::shared_ptr<const SiusbCalls> CurrentCalls(IKernelServices* services)
{
    std::lock_guard<std::mutex> lock(g_tableLock);
    if (!g_table)
        g_table = ChooseCalls(services);
    return g_table;
}

void InstallCalls(std::shared_ptr<const SiusbCalls> calls)
{
    std::lock_guard<std::mutex> lock(g_tableLock);
    g_table = std::move(calls);
}

}  // namespace Qev::silicon_imaging
