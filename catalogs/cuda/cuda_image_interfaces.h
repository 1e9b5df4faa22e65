#pragma once
// The interfaces of the CUDA image's init info ("gpgpu", "cuda_image"): the
// image fields of every image init info, and the CUDA device (processor) the
// image is to live on.
#include <cstdint>

#include "qev/IImageInitInfo.h"

namespace Qev {

// The index of the processor of the CUDA computing device that holds an
// image initialised from this init info. A mix-in: objects are released
// through their main interface.
class QEV_EXPORT ICUDAProperties {
public:
    virtual void SetDeviceIndex(std::int32_t index) = 0;
    virtual std::int32_t GetDeviceIndex() const = 0;

protected:
    ~ICUDAProperties() = default;
};

// The CUDA image init info. Beside the image fields, the pair of the base
// (SetPair, GetPairFirst, GetPairSecond) is the address of existing device
// memory the image is to use instead of allocating its own (0: allocate) and
// that memory's row pitch in bytes. A device address of this 64-bit build
// does not fit the pair's 32-bit integer: SetExternalMemory gives it whole
// (GetPairFirst then answers its low 32 bits), and the image reads it with
// GetExternalMemory.
class QEV_EXPORT ICUDAImageInitInfo : public IBaseImageInitInfo {
public:
    virtual void SetExternalMemory(void* address, std::int32_t pitch) = 0;
    virtual void* GetExternalMemory() const = 0;

protected:
    ~ICUDAImageInitInfo() = default;
};

}  // namespace Qev
