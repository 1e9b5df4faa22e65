#include "catalogs/steinberg/device/asio_device_enumerator.h"

#include <exception>

#include "catalogs/steinberg/device/asio_texts.h"
#include "catalogs/steinberg/device/audio_driver.h"
#include "common/threads/worker_thread.h"
#include "kernel/objects/exception_impl.h"

namespace Qev::steinberg {

CASIODeviceEnumeratorImpl::CASIODeviceEnumeratorImpl(const OBJECT_CREATIONCTX* context)
    : CObjectImpl(CheckedCreationContext(context))
{
    try {
        tqc::worker_thread worker(kEnumeratorThreadName);
        worker.async_execute([this] {
            // A failing list ends the enumeration with what it found so far.
            try {
                for (const DriverListEntry& driver : ListDrivers()) {
                    m_ids.push_back(driver.id);
                    m_names.push_back(driver.name.empty() ? driver.id : driver.name);
                }
            } catch (...) {
            }
        });
        worker.stop_and_wait();
    } catch (const std::exception&) {
        throw CLogicExceptionImpl(kEnumerationFailed);
    }
}

void CASIODeviceEnumeratorImpl::CheckIndex(std::int32_t index) const
{
    const auto count = static_cast<std::int32_t>(m_ids.size());
    if (index < 0 || index >= count)
        throw CCollectionExceptionImpl(index, 0, count - 1);
}

std::int32_t CASIODeviceEnumeratorImpl::GetDeviceCount() { return static_cast<std::int32_t>(m_ids.size()); }

const char* CASIODeviceEnumeratorImpl::GetDeviceID(std::int32_t index)
{
    CheckIndex(index);
    return m_ids[static_cast<std::size_t>(index)].c_str();
}

const char* CASIODeviceEnumeratorImpl::GetDeviceName(std::int32_t index)
{
    CheckIndex(index);
    return m_names[static_cast<std::size_t>(index)].c_str();
}

}  // namespace Qev::steinberg
