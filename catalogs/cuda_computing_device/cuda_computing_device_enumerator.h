#pragma once
// The enumerator of the CUDA computing device: one device, "cuda", named
// "CUDA Computing Device", on every machine (with or without a CUDA device:
// the device object stands for all of them). Another index throws the
// collection exception.
#include "kernel/objects/object_impl.h"
#include "qev/IClassKinds.h"
#include "qev/IDevice.h"

namespace Qev {

inline constexpr const char* kCudaDeviceID = "cuda";
inline constexpr const char* kCudaDeviceName = "CUDA Computing Device";

class CCudaComputingDeviceEnumeratorImpl final : public CObjectImpl<IDeviceEnumerator, IDeviceClass> {
public:
    explicit CCudaComputingDeviceEnumeratorImpl(const OBJECT_CREATIONCTX* context) : CObjectImpl(context) {}

    std::int32_t GetDeviceCount() override { return 1; }
    const char* GetDeviceID(std::int32_t index) override;
    const char* GetDeviceName(std::int32_t index) override;
};

}  // namespace Qev
