#pragma once
// Devices and device enumerators. A device class's enumerator lists the
// physical devices of the class; the kernel's device mapper maps the virtual
// devices that blocks name onto them, and the catalog makes a device object
// for one physical device, told its id. A device of a shared class serves
// every block that asks for its physical device; the kernel tells it to
// forget its owner when it is de-initialised. Operations in slot order after
// those of IObject.
#include <cstdint>

#include "qev/IObject.h"

namespace Qev {

class QEV_EXPORT IDevice : public IObject {
public:
    // The physical device the object stands for; the catalog sets it when it
    // makes the device.
    virtual void SetDeviceID(const char* deviceID) = 0;
    // The object the device works for, lent (not counted); the previous owner
    // is returned.
    virtual IObject* SetOwner(IObject* owner) = 0;
    virtual void ClearOwner() = 0;

protected:
    ~IDevice() = default;
};

class QEV_EXPORT IDeviceEnumerator : public IObject {
public:
    // The physical devices of the class, the default one first; texts lent for
    // the enumerator's life.
    virtual std::int32_t GetDeviceCount() = 0;
    virtual const char* GetDeviceID(std::int32_t index) = 0;
    virtual const char* GetDeviceName(std::int32_t index) = 0;

protected:
    ~IDeviceEnumerator() = default;
};

}  // namespace Qev
