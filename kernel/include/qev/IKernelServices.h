#pragma once
// The kernel's services as the object model uses them. The kernel object
// declares the rest of the interface beside these operations.
#include "common/base/win32.h"
#include "qev/IBlock.h"
#include "qev/IDatatype.h"
#include "qev/IPropertyContainer.h"

namespace Qev {

class QEV_EXPORT IKernelServices : public tqc::I_ReferenceCountedClass, public IPropertyContainer {
public:
    // A new identifier from one process-wide counter that starts at 1.
    virtual INST_ID NewInstanceID() = 0;
    // Ends the object through the catalog that made it.
    virtual void DestroyObject(IObject* object) = 0;
    // Creators: new objects with reference count 0, or null.
    virtual IDatatype* CreateDatatype(const char* catalogID, const char* classID) = 0;
    virtual IDatatypeInitInfo* CreateDatatypeInitInfo(const char* catalogID, const char* classID) = 0;
    virtual IDatatypeDomain* CreateDatatypeDomain(const char* catalogID, const char* classID) = 0;
    virtual IBlock* CreateBlock(const char* catalogID, const char* classID) = 0;
    virtual IBlockSignature* CreateBlockSignature(IBlock* block) = 0;
    virtual IBlockLayout* CreateBlockLayout(IBlock* block) = 0;
    // The window the host gave the kernel's Initialize, null when it gave none.
    virtual HWND GetHostWindow() const { return nullptr; }

protected:
    ~IKernelServices() = default;
};

}  // namespace Qev
