#pragma once
// Whether the kernel's remote-control server serves. The kernel's IKernel
// implements it beside IKernel (dynamic_cast). A host that runs for remote
// clients (the console with --rcf-server) asks it once the kernel is
// initialised, so that a server that cannot serve (a port taken, a key file
// that others may read, an interface refused without a key) ends the host
// rather than leaving it running for nobody.
#include <cstdint>

#include "common/base/export.h"

namespace Qev {

class QEV_EXPORT IKernelRemoteServer {
public:
    // Between Initialize and Deinitialize: why the server that the kernel
    // property "rcf_server" asks for does not serve, as its log line says it
    // after "[RCF] The remote-control server does not serve: "; empty while it
    // serves, when it was not asked for, or when the kernel was initialised
    // without it (KERNEL_INIT_NO_REMOTE_SERVER). Copies at most size - 1 bytes
    // and a terminating NUL; returns the whole text's length.
    virtual std::int32_t GetRemoteServerFailure(char* text, std::int32_t size) const = 0;

protected:
    ~IKernelRemoteServer() = default;
};

}  // namespace Qev
