#include "kernel/datatypes/test_support.h"

#include <cstring>

#include "kernel/objects/serialize_impl.h"

namespace Qev::testing {

SERIALIZATION_BUFFER* MakeBlock(const std::string& bytes)
{
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(static_cast<std::uint32_t>(bytes.size()));
    if (buffer && !bytes.empty())
        std::memcpy(SerializationBufferData(buffer), bytes.data(), bytes.size());
    return buffer;
}

BlockHolder::~BlockHolder() { FreeSerializationBuffer(&block); }

}  // namespace Qev::testing
