#pragma once
// What the kernel services tell a catalog about the device map beyond the
// lookup of IKernelServices::CreateDevice, which gives the class's default
// device for a virtual name nobody mapped. A block whose device must be named
// (a camera a typo must not replace with another) asks first whether its name
// is mapped. Reached by a cast of the kernel services.
#include "common/base/export.h"

namespace Qev {

class QEV_EXPORT IKernelDeviceMap {
public:
    // Whether the virtual device id of the class (catalog id, class id) is in
    // the device map; null ids are never mapped.
    virtual bool IsVirtualDeviceMapped(const char* catalogID, const char* classID,
                                       const char* virtualDeviceID) = 0;

protected:
    ~IKernelDeviceMap() = default;
};

}  // namespace Qev
