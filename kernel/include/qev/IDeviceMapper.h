#pragma once
// The map from the virtual devices that blocks name to the physical devices
// that the catalogs' device enumerators report, with a default physical device
// per device class. A device class is the pair (catalog id, class id).
//
// Every text is NUL-terminated; results point into the mapper's own storage and
// stay valid until the entry is changed or removed.
#include "qev/ICollection.h"
#include "qev/reference_counted.h"

namespace Qev {

class QEV_EXPORT IVirtualDeviceInfo : public tqc::I_ReferenceCountedClass {
public:
    virtual const char* GetCatalogID() const = 0;
    virtual const char* GetClassID() const = 0;
    virtual const char* GetVirtualDeviceID() const = 0;
    virtual const char* GetPhysicalDeviceID() const = 0;
    virtual ~IVirtualDeviceInfo() = default;
};

// Reference counting follows these operations in the implementation.
class QEV_EXPORT IDeviceMapper {
public:
    virtual void Destroy() = 0;
    virtual void AddPhysicalDevice(const char* catalogID, const char* classID, const char* deviceID) = 0;
    virtual void SetDefaultPhysicalDevice(const char* catalogID, const char* classID, const char* deviceID) = 0;
    virtual const char* GetDefaultPhysicalDevice(const char* catalogID, const char* classID) = 0;
    virtual void RemoveVirtualDevice(const char* catalogID, const char* classID, const char* virtualDeviceID) = 0;
    // Note the order: the physical id before the virtual one.
    virtual void MapVirtualDevice(const char* catalogID, const char* classID, const char* physicalDeviceID,
                                  const char* virtualDeviceID) = 0;
    virtual const char* GetPhysicalDevice(const char* catalogID, const char* classID,
                                          const char* virtualDeviceID) = 0;
    virtual void Save(const char* path) = 0;
    virtual void Load(const char* path) = 0;
    // A new collection that the caller owns.
    virtual ICollection<IVirtualDeviceInfo>* GetVirtualDevices() = 0;

protected:
    ~IDeviceMapper() = default;
};

}  // namespace Qev
