#include "catalogs/system/devices/system_devices.h"

#include "kernel/objects/exception_impl.h"

namespace Qev::system {

const char* CDeviceEnumeratorImplBase::At(const std::vector<std::string>& items, std::int32_t index) const
{
    const auto count = static_cast<std::int32_t>(items.size());
    if (index < 0 || index >= count)
        throw CCollectionExceptionImpl(index, 0, count - 1);
    return items[static_cast<std::size_t>(index)].c_str();
}

}  // namespace Qev::system
