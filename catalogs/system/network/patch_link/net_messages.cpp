#include "catalogs/system/network/patch_link/net_messages.h"

#include <cstring>
#include <new>

namespace Qev::system::patch_link {

SerializedBlock NewBlock(std::uint64_t size)
{
    if (size > UINT32_MAX)
        return {};
    auto* block = static_cast<SERIALIZATION_BUFFER*>(std::calloc(1, sizeof(SERIALIZATION_BUFFER) + size));
    if (block)
        block->size = static_cast<std::uint32_t>(size);
    return SerializedBlock(block);
}

SerializedBlock TextBlock(const std::string& text)
{
    SerializedBlock block = NewBlock(text.size());
    if (block && !text.empty())
        std::memcpy(SerializationBufferData(block.get()), text.data(), text.size());
    return block;
}

std::string ReadFailure::Describe() const
{
    if (refusedLength != 0)
        return "message of " + std::to_string(refusedLength) + " bytes refused";
    return sockets::DescribeFailure(io);
}

SerializedBlock ReadMessage(const ByteSource& read, std::uint64_t cap, ReadFailure& failure)
{
    failure = {};
    std::uint32_t word = 0;
    failure.io = read(&word, sizeof word);
    if (!failure.io) {
        failure.inLengthWord = true;
        return {};
    }
    const std::uint64_t length = word;
    if (length > cap) {
        failure.refusedLength = length;
        return {};
    }
    SerializedBlock block = NewBlock(length);
    if (!block) {
        failure.io = {sockets::IoStatus::Failed, ENOMEM};
        return {};
    }
    if (length > 0) {
        failure.io = read(SerializationBufferData(block.get()), static_cast<std::size_t>(length));
        if (!failure.io)
            return {};
    }
    return block;
}

}  // namespace Qev::system::patch_link
