#pragma once
// The module's log (where VTK's texts go) writes to the kernel's log while a
// block that runs code over VTK lives: the blocks go before their kernel
// does. Each such block takes the lease when it is made and gives it back
// when it goes; the last one to go leaves the module's log without a sink.
#include <mutex>
#include <string>

#include "catalogs/gesture/library/vtk_messages.h"
#include "kernel/objects/module_shutdown.h"

namespace Qev::gesture {

class KernelLogLease {
public:
    static void Take(IKernelServices* services)
    {
        const std::lock_guard lock(Mutex());
        if (Count()++ == 0)
            KRLibs::SetModuleLogSink([services](KRLibs::ModuleLogLevel level, const std::string& text) {
                detail::LogText(static_cast<std::int32_t>(level), services, text);
            });
    }
    static void Give()
    {
        const std::lock_guard lock(Mutex());
        if (--Count() == 0)
            KRLibs::SetModuleLogSink({});
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static int& Count()
    {
        static int count = 0;
        return count;
    }
};

}  // namespace Qev::gesture
