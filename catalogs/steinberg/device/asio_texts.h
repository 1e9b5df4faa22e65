#pragma once
// The texts of the ASIO device and its enumerator (the module's string
// table, English), and the check of their creation context.
#include "kernel/objects/exception_impl.h"
#include "qev/types.h"

namespace Qev::steinberg {

inline constexpr const char* kInitTimeout = "Initialization of ASIO device '%s' failed. Timeout expired.";  // 2002
inline constexpr const char* kInitFailed = "Initialization of ASIO device '%s' failed: %s\n";                // 2003
// A user joining a running device at another rate: the device, the rate it
// runs at, the rate asked for.
inline constexpr const char* kOtherRate =
    "The ASIO device '%s' runs at %s Hz: it cannot be opened at %s Hz as well.\n";
inline constexpr const char* kEnumerationFailed = "An error occurred while enumerating the ASIO devices";     // 2012
inline constexpr const char* kNullCreationContext = "Null pointer to creation context.\n";                    // 2013
inline constexpr const char* kNullKernelServices = "Null pointer to kernel services.\n";                      // 2014
inline constexpr const char* kNullDevice = "Null pointer to device.\n";                                       // 2015

inline constexpr const char* kEnumeratorThreadName = "ASIODeviceEnumeratorThread";
inline constexpr const char* kManagerThreadName = "ASIODeviceImpl::DeviceMgrThread";

// The context, or the logic exception of 2013 / 2014.
inline const OBJECT_CREATIONCTX* CheckedCreationContext(const OBJECT_CREATIONCTX* context)
{
    if (!context)
        throw CLogicExceptionImpl(kNullCreationContext);
    if (!context->kernelServices)
        throw CLogicExceptionImpl(kNullKernelServices);
    return context;
}

}  // namespace Qev::steinberg
