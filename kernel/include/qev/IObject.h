#pragma once
// Objects with an identity in the kernel: blocks, datatypes, init infos, clocks,
// converters, devices, patch storages.
#include "qev/reference_counted.h"
#include "qev/types.h"

namespace Qev {

class QEV_EXPORT IObject : public tqc::I_ReferenceCountedClass {
public:
    // Deletes the object through its virtual destructor, in the code of the module
    // that made it.
    virtual void DeleteInstance() = 0;
    virtual INST_ID GetInstanceID() const = 0;
    virtual IObjectClass* GetClass() = 0;
    virtual const IObjectClass* GetClass() const = 0;
    virtual IKernelServices* GetKernelServices() = 0;
    virtual const IKernelServices* GetKernelServices() const = 0;

protected:
    ~IObject() = default;
};

}  // namespace Qev
