#pragma once
// Devices and device enumerators. Only the bases are declared here; the
// operations belong to the engine and the catalogs.
#include "qev/IObject.h"

namespace Qev {

class QEV_EXPORT IDevice : public IObject {
protected:
    ~IDevice() = default;
};

class QEV_EXPORT IDeviceEnumerator : public IObject {
protected:
    ~IDeviceEnumerator() = default;
};

}  // namespace Qev
