#include "catalogs/rgbd_kinectsdk/sensor/static_media_buffer.h"

#include <algorithm>

namespace Qev::kinect {

std::int32_t CStaticMediaBuffer::QueryInterface(std::string_view iid, void** object)
{
    if (iid == kUnknownIid || iid == kMediaBufferIid) {
        *object = this;
        return kMediaOk;
    }
    *object = nullptr;
    return kMediaNoInterface;
}

std::int32_t CStaticMediaBuffer::SetLength(std::uint32_t length)
{
    // A source never holds more than the storage: a longer length would
    // hand bytes past it to the FIFO.
    m_length = std::min<std::uint32_t>(length, kMediaBufferBytes);
    return kMediaOk;
}

std::int32_t CStaticMediaBuffer::GetMaxLength(std::uint32_t* length) const
{
    *length = kMediaBufferBytes;
    return kMediaOk;
}

std::int32_t CStaticMediaBuffer::GetBufferAndLength(std::uint8_t** data, std::uint32_t* length)
{
    if (data)
        *data = m_storage.data();
    if (length)
        *length = m_length;
    return kMediaOk;
}

}  // namespace Qev::kinect
