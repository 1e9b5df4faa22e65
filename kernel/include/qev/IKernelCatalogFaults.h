#pragma once
// What went wrong with the catalogs as the kernel was initialised: a catalog
// left out (its description cache missing or damaged and not written again,
// with the remedy), a catalog list that had to be made again, an unreadable
// list of the older modules. The kernel's IKernel implements it beside
// IKernel (dynamic_cast), so that a host that lists or runs the catalogs (the
// query tool, the console) tells its user on its error stream, not only in
// the log. Each text is the log's (Error level).
#include <cstdint>

#include "common/base/export.h"

namespace Qev {

class QEV_EXPORT IKernelCatalogFaults {
public:
    // Between Initialize and Deinitialize.
    virtual std::int32_t GetCatalogFaultCount() const = 0;
    // Copies at most size - 1 bytes and a terminating NUL; returns the whole
    // text's length, -1 for an index out of range.
    virtual std::int32_t GetCatalogFault(std::int32_t index, char* text, std::int32_t size) const = 0;

protected:
    ~IKernelCatalogFaults() = default;
};

}  // namespace Qev
