#include "catalogs/gesture/datatypes/trajectory_init_info.h"

#include <cstring>

#include "kernel/objects/serialize_impl.h"

namespace Qev::trajectory_detail {

namespace {
constexpr std::uint32_t kRateBytes = sizeof(double);
static_assert(kRateBytes == 8);
}  // namespace

// The host is little-endian (x86-64, AArch64 Linux), as the block is.
SERIALIZATION_BUFFER* InitInfoToBlock(double sampleRate, const std::string& label)
{
    const std::uint32_t size = kRateBytes + static_cast<std::uint32_t>(std::strlen(label.c_str())) + 1;
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(size);
    if (!buffer)
        return nullptr;
    std::uint8_t* data = SerializationBufferData(buffer);
    std::memcpy(data, &sampleRate, kRateBytes);
    std::memcpy(data + kRateBytes, label.c_str(), size - kRateBytes);  // with the zero byte
    return buffer;
}

bool InitInfoFromBlock(const SERIALIZATION_BUFFER* buffer, double& sampleRate, std::string& label)
{
    if (!buffer || buffer->size < kRateBytes + 1)
        return false;
    const auto* data = reinterpret_cast<const char*>(SerializationBufferData(buffer));
    const char* text = data + kRateBytes;
    const void* end = std::memchr(text, '\0', buffer->size - kRateBytes);
    if (!end)
        return false;
    std::memcpy(&sampleRate, data, kRateBytes);
    label.assign(text, static_cast<const char*>(end));
    return true;
}

}  // namespace Qev::trajectory_detail
