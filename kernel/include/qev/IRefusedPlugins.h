#pragma once
// The plug-in files a catalog refused to list (the plug-in scanner's
// verdicts), for the tools that show them: such a catalog also derives from
// IRefusedPlugins, which a tool reaches by a cast of the catalog.
#include <cstdint>

#include "common/base/export.h"

namespace Qev {

class QEV_EXPORT IRefusedPlugins {
public:
    virtual std::int32_t GetRefusedPluginCount() const = 0;
    // The file and why it was refused (null past the end).
    virtual const char* GetRefusedPluginFile(std::int32_t index) const = 0;
    virtual const char* GetRefusedPluginReason(std::int32_t index) const = 0;

protected:
    ~IRefusedPlugins() = default;
};

}  // namespace Qev
