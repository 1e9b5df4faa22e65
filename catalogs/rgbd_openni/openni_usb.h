#pragma once
// The USB layer of the OpenNI catalog: the calls the extractor makes to count
// and drive the tilt motors of the attached sensors, one entry per library
// call with the arguments it passes. The table in use is, in this order of
// choice: one a test installed, the simulated sensor (QEV_RGBD_SIMULATED=1,
// or a recording played as the sensor),
// the OpenNI 1 run time bound by name when it is installed (libOpenNI.so.0),
// else a table whose every call fails (no motor is ever listed or opened).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Qev::openni {

using Status = std::uint32_t;
// An open USB device, the library's handle.
using UsbDevice = void*;

inline constexpr Status kStatusOK = 0;
// The library's answer when its USB layer is initialised already.
inline constexpr Status kStatusUsbAlreadyInitialised = 0x20046;
// The answer of the table used when the library is missing.
inline constexpr Status kStatusLibraryMissing = 0x10001;

// The motor of a sensor is a USB device of its own.
inline constexpr std::uint16_t kMotorVendorID = 0x045E;
inline constexpr std::uint16_t kMotorProductID = 0x02B0;
// Control transfer type "vendor" of the library's USB functions.
inline constexpr std::int32_t kControlTypeVendor = 2;
// A device path as the library lists it: 260 characters.
inline constexpr std::size_t kDevicePathLength = 260;

struct UsbCalls {
    std::function<Status()> init;
    // The paths of the devices with the ids, copied out of the library's list
    // (which is released before the call returns).
    std::function<Status(std::uint16_t vendorID, std::uint16_t productID, std::vector<std::string>* paths)>
        enumerate;
    std::function<Status(const std::string& path, UsbDevice* device)> open;
    // A control transfer without data: type, request, value, index, timeout.
    std::function<Status(UsbDevice, std::int32_t type, std::uint8_t request, std::uint16_t value,
                         std::uint16_t index, std::uint32_t timeout)>
        sendControl;
    std::function<Status(UsbDevice)> close;
    std::function<std::string(Status)> statusText;
};

// The 8-byte set-up packet that a control transfer without data puts on the
// bus for these arguments: request type (host to device, the type's bits,
// recipient device), request, value, index and length, little-endian.
std::array<std::uint8_t, 8> ControlSetupPacket(std::int32_t type, std::uint8_t request, std::uint16_t value,
                                               std::uint16_t index);

// A table whose every call fails with kStatusLibraryMissing.
std::shared_ptr<const UsbCalls> UnavailableUsbCalls();
// The simulated sensor: one motor that accepts every request.
std::shared_ptr<const UsbCalls> SimulatedUsbCalls();

// The table in use (chosen on first use).
std::shared_ptr<const UsbCalls> CurrentUsbCalls();
// Installs the table that CurrentUsbCalls returns from now on (null: choose
// again).
void InstallUsbCalls(std::shared_ptr<const UsbCalls> calls);

// Whether the simulated sensors are asked for (QEV_RGBD_SIMULATED=1).
bool SimulatedSensorsAsked();
// The recording to play as the one sensor (QEV_OPENNI_DEVICE_RECORDING); ""
// when none is named. Its sensor's motor is the simulated one, which takes
// every request: a recording has no motor to tilt.
std::string DeviceRecordingAsked();

}  // namespace Qev::openni
