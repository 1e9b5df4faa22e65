#pragma once
// The base of the devices a catalog module contributes: it keeps the id of
// the physical device the object stands for and the object it works for.
// A device class is registered with a device_class_registrant and its
// enumerator with a device_enumerator_class_registrant of the same class id
// (flag(true) shares one device object per physical device among the blocks
// that ask for it); blocks ask the kernel services for the device by a
// virtual id, which the kernel's device map turns into a physical device:
//
//   class CMyDevice : public Qev::CDeviceImpl<> {
//   public:
//       explicit CMyDevice(const Qev::OBJECT_CREATIONCTX* context) : CDeviceImpl(context) {}
//   };
//
//   Qev::IDevice* device = GetKernelServices()->CreateDevice("my_catalog", "my_device", "input 1");
//
// A virtual id nobody mapped gives the class's default device; a block whose
// device must be the one named asks IsVirtualDeviceMapped first.
#include <string>

#include "kernel/objects/object_impl.h"
#include "qev/IClassKinds.h"
#include "qev/IDevice.h"
#include "qev/IKernelDeviceMap.h"
#include "qev/IKernelServices.h"

namespace Qev {

template <class I = IDevice>
class CDeviceImpl : public CObjectImpl<I, IDeviceClass> {
public:
    explicit CDeviceImpl(const OBJECT_CREATIONCTX* context) : CObjectImpl<I, IDeviceClass>(context) {}

    void SetDeviceID(const char* deviceID) override { m_deviceID = deviceID ? deviceID : ""; }
    IObject* SetOwner(IObject* owner) override
    {
        IObject* previous = m_owner;
        m_owner = owner;
        return previous;
    }
    void ClearOwner() override { m_owner = nullptr; }

    const std::string& GetDeviceID() const { return m_deviceID; }
    IObject* GetOwner() const { return m_owner; }

private:
    std::string m_deviceID;
    IObject* m_owner = nullptr;
};

// Whether the device map of the services holds the virtual id for the class;
// services that keep no device map hold none.
inline bool IsVirtualDeviceMapped(IKernelServices* services, const char* catalogID, const char* classID,
                                  const char* virtualDeviceID)
{
    auto* map = dynamic_cast<IKernelDeviceMap*>(services);
    return map && map->IsVirtualDeviceMapped(catalogID, classID, virtualDeviceID);
}

}  // namespace Qev
