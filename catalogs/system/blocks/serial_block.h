#pragma once
// What the serial input and output blocks share: the parameters "device" (the
// virtual name of the serial device, empty for the default port) and
// "device_mode" (the mode text, default "9600,N,8,1"), neither editable while
// the patch runs nor looked at before the next Init, and the device they name.
#include "catalogs/system/blocks/device_block.h"
#include "catalogs/system/devices/serial_device.h"

namespace Qev::system {

inline constexpr const char* kSerialDefaultMode = "9600,N,8,1";

class CSerialBlockBase : public CDeviceBlockBase {
public:
    using CDeviceBlockBase::CDeviceBlockBase;

protected:
    void RegisterSerialParameters();
    // The two parameters taken as strings again ("Invalid type cast.\n").
    void CheckSerialParameters();
    void DoneSignature() override;

    // The device the "device" parameter names and the mode text; the default
    // logic exception when a parameter is missing, "Invalid type cast.\n"
    // when the device is not a serial device.
    ISerialDevice* FindDevice();
    std::string Mode() const;

private:
    IString* m_mode = nullptr;
};

}  // namespace Qev::system
