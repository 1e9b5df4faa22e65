#pragma once
// The enumerator of "asio_device": the drivers of the driver list (id and
// name), read once, on a worker thread of its own, when it is made.
#include <string>
#include <vector>

#include "kernel/objects/object_impl.h"
#include "qev/IDevice.h"

namespace Qev::steinberg {

class CASIODeviceEnumeratorImpl final : public CObjectImpl<IDeviceEnumerator> {
public:
    // 2013 / 2014 without a context or kernel services; 2012 when the worker
    // cannot be set up.
    explicit CASIODeviceEnumeratorImpl(const OBJECT_CREATIONCTX* context);

    std::int32_t GetDeviceCount() override;
    const char* GetDeviceID(std::int32_t index) override;
    const char* GetDeviceName(std::int32_t index) override;

private:
    void CheckIndex(std::int32_t index) const;

    std::vector<std::string> m_ids, m_names;
};

}  // namespace Qev::steinberg
