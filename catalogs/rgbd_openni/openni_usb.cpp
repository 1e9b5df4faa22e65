#include "catalogs/rgbd_openni/openni_usb.h"
#include "sdk/simulated_device.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace Qev::openni {

namespace {

constexpr const char* kLibraryName = "libOpenNI.so.0";
constexpr const char* kLibraryMissingText = "The OpenNI 1 run time (libOpenNI.so.0) is not installed";
constexpr const char* kSimulatedMotorPath = "simulated/045e:02b0@1";
constexpr std::uint8_t kHostToDevice = 0x00;
constexpr std::uint8_t kRecipientDevice = 0x00;
constexpr int kRequestTypeShift = 5;

std::mutex g_tableLock;
std::shared_ptr<const UsbCalls> g_table;

// The library's own forms of the calls.
using InitFunction = Status (*)();
using EnumerateFunction = Status (*)(std::uint16_t, std::uint16_t, const char (**)[kDevicePathLength],
                                     std::uint32_t*);
using FreeListFunction = Status (*)(const char (*)[kDevicePathLength]);
using OpenFunction = Status (*)(const char*, UsbDevice*);
using SendControlFunction = Status (*)(UsbDevice, std::int32_t, std::uint8_t, std::uint16_t, std::uint16_t,
                                       unsigned char*, std::uint32_t, std::uint32_t);
using CloseFunction = Status (*)(UsbDevice);
using StatusTextFunction = const char* (*)(Status);

template <class F>
F Symbol(void* library, const char* name)
{
    return reinterpret_cast<F>(dlsym(library, name));
}

// The run time bound by name; null when it is not installed or lacks a call.
std::shared_ptr<const UsbCalls> LibraryCalls()
{
    void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    const auto init = Symbol<InitFunction>(library, "xnUSBInit");
    const auto enumerate = Symbol<EnumerateFunction>(library, "xnUSBEnumerateDevices");
    const auto freeList = Symbol<FreeListFunction>(library, "xnUSBFreeDevicesList");
    const auto open = Symbol<OpenFunction>(library, "xnUSBOpenDeviceByPath");
    const auto sendControl = Symbol<SendControlFunction>(library, "xnUSBSendControl");
    const auto close = Symbol<CloseFunction>(library, "xnUSBCloseDevice");
    const auto statusText = Symbol<StatusTextFunction>(library, "xnGetStatusString");
    if (!init || !enumerate || !freeList || !open || !sendControl || !close || !statusText) {
        dlclose(library);
        return nullptr;
    }
    auto calls = std::make_shared<UsbCalls>();
    calls->init = init;
    calls->enumerate = [enumerate, freeList](std::uint16_t vendorID, std::uint16_t productID,
                                             std::vector<std::string>* paths) {
        const char(*list)[kDevicePathLength] = nullptr;
        std::uint32_t count = 0;
        const Status status = enumerate(vendorID, productID, &list, &count);
        paths->clear();
        if (status != kStatusOK)
            return status;
        for (std::uint32_t i = 0; list && i < count; ++i)
            paths->emplace_back(list[i], strnlen(list[i], kDevicePathLength));
        if (list)
            freeList(list);
        return status;
    };
    calls->open = [open](const std::string& path, UsbDevice* device) { return open(path.c_str(), device); };
    calls->sendControl = [sendControl](UsbDevice device, std::int32_t type, std::uint8_t request,
                                       std::uint16_t value, std::uint16_t index, std::uint32_t timeout) {
        return sendControl(device, type, request, value, index, nullptr, 0, timeout);
    };
    calls->close = close;
    calls->statusText = [statusText](Status status) {
        const char* text = statusText(status);
        return std::string(text ? text : "");
    };
    return calls;  // the library stays mapped for the process
}

std::shared_ptr<const UsbCalls> ChooseCalls()
{
    if (SimulatedSensorsAsked() || !DeviceRecordingAsked().empty())
        return SimulatedUsbCalls();
    if (auto library = LibraryCalls())
        return library;
    return UnavailableUsbCalls();
}

}  // namespace

std::array<std::uint8_t, 8> ControlSetupPacket(std::int32_t type, std::uint8_t request, std::uint16_t value,
                                               std::uint16_t index)
{
    const auto requestType =
        static_cast<std::uint8_t>(kHostToDevice | ((type & 0x3) << kRequestTypeShift) | kRecipientDevice);
    return {requestType,
            request,
            static_cast<std::uint8_t>(value & 0xFF),
            static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(index & 0xFF),
            static_cast<std::uint8_t>(index >> 8),
            0,
            0};
}

std::shared_ptr<const UsbCalls> UnavailableUsbCalls()
{
    auto calls = std::make_shared<UsbCalls>();
    calls->init = [] { return kStatusLibraryMissing; };
    calls->enumerate = [](std::uint16_t, std::uint16_t, std::vector<std::string>* paths) {
        paths->clear();
        return kStatusLibraryMissing;
    };
    calls->open = [](const std::string&, UsbDevice*) { return kStatusLibraryMissing; };
    calls->sendControl = [](UsbDevice, std::int32_t, std::uint8_t, std::uint16_t, std::uint16_t, std::uint32_t) {
        return kStatusLibraryMissing;
    };
    calls->close = [](UsbDevice) { return kStatusLibraryMissing; };
    calls->statusText = [](Status status) {
        return status == kStatusOK ? std::string("OK") : std::string(kLibraryMissingText);
    };
    return calls;
}

std::shared_ptr<const UsbCalls> SimulatedUsbCalls()
{
    // The handle of the one simulated motor: any address that is not null.
    static int s_motor = 0;
    auto calls = std::make_shared<UsbCalls>(*UnavailableUsbCalls());
    calls->init = [] { return kStatusOK; };
    calls->enumerate = [](std::uint16_t vendorID, std::uint16_t productID, std::vector<std::string>* paths) {
        paths->clear();
        if (vendorID == kMotorVendorID && productID == kMotorProductID)
            paths->emplace_back(kSimulatedMotorPath);
        return kStatusOK;
    };
    calls->open = [](const std::string& path, UsbDevice* device) {
        if (path != kSimulatedMotorPath)
            return kStatusLibraryMissing;
        *device = &s_motor;
        return kStatusOK;
    };
    calls->sendControl = [](UsbDevice device, std::int32_t, std::uint8_t, std::uint16_t, std::uint16_t,
                            std::uint32_t) { return device == &s_motor ? kStatusOK : kStatusLibraryMissing; };
    calls->close = [](UsbDevice device) { return device == &s_motor ? kStatusOK : kStatusLibraryMissing; };
    return calls;
}

std::shared_ptr<const UsbCalls> CurrentUsbCalls()
{
    std::lock_guard lock(g_tableLock);
    if (!g_table)
        g_table = ChooseCalls();
    return g_table;
}

void InstallUsbCalls(std::shared_ptr<const UsbCalls> calls)
{
    std::lock_guard lock(g_tableLock);
    g_table = std::move(calls);
}

bool SimulatedSensorsAsked()
{
    return SimulatedDeviceAsked("QEV_RGBD_SIMULATED");
}

std::string DeviceRecordingAsked()
{
    const char* path = std::getenv("QEV_OPENNI_DEVICE_RECORDING");
    return path ? path : "";
}

}  // namespace Qev::openni
