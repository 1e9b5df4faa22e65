#pragma once
// The loaded catalogs as a program that hosts the kernel walks them: the kernel
// services implement this beside IKernelServices, so that a host that knows the
// kernel only through its interfaces reaches the catalogs with a cast.
#include "qev/ICatalog.h"
#include "qev/ICollection.h"

namespace Qev {

class QEV_EXPORT IKernelCatalogs {
public:
    // Every loaded catalog, the kernel catalog first; lent without a reference.
    virtual IObjectClassCollection<ICatalog>* GetCatalogs() const = 0;

protected:
    ~IKernelCatalogs() = default;
};

}  // namespace Qev
