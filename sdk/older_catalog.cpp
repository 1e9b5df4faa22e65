#include "sdk/older_catalog.h"

namespace Qev {

COlderCatalogImpl::COlderCatalogImpl(IKernelServices* services, const std::string& id, const std::string& name,
                                     const std::string& description)
    : CCatalogImpl(services, id, name, description)
{
}

}  // namespace Qev
