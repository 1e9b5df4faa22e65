#include "kernel/objects/serialize_impl.h"

#include <malloc.h>

#include <string>

namespace Qev {

SERIALIZATION_BUFFER* AllocUnfilledSerializationBuffer(std::uint32_t size)
{
    void* memory = std::malloc(sizeof(SERIALIZATION_BUFFER) + static_cast<std::size_t>(size));
    if (!memory)
        return nullptr;
    auto* buffer = static_cast<SERIALIZATION_BUFFER*>(memory);
    buffer->size = size;
    return buffer;
}

SERIALIZATION_BUFFER* AllocSerializationBuffer(std::uint32_t size)
{
    SERIALIZATION_BUFFER* buffer = AllocUnfilledSerializationBuffer(size);
    if (buffer)
        std::memset(SerializationBufferData(buffer), 0, size);
    return buffer;
}

namespace {

// The largest block a thread keeps of its own.
constexpr std::uint32_t kThreadSpareBytes = 4096;

// The calling thread's block and the payload it holds at least (its size
// when it was given back).
struct ThreadSpare {
    SERIALIZATION_BUFFER* block = nullptr;
    std::uint32_t room = 0;
    ThreadSpare() = default;
    ThreadSpare(const ThreadSpare&) = delete;
    ThreadSpare& operator=(const ThreadSpare&) = delete;
    ~ThreadSpare() { std::free(block); }
};
thread_local ThreadSpare threadSpare;

}  // namespace

CSpareSerializationBuffer::~CSpareSerializationBuffer() { std::free(m_spare.exchange(nullptr)); }

SERIALIZATION_BUFFER* CSpareSerializationBuffer::TakeUnfilled(std::uint32_t size)
{
    ThreadSpare& own = threadSpare;
    if (own.block && own.room >= size) {
        SERIALIZATION_BUFFER* block = own.block;
        own.block = nullptr;
        block->size = size;
        return block;
    }
    if (SERIALIZATION_BUFFER* spare = m_spare.exchange(nullptr, std::memory_order_acquire)) {
        if (::malloc_usable_size(spare) >= sizeof(SERIALIZATION_BUFFER) + static_cast<std::size_t>(size)) {
            spare->size = size;
            return spare;
        }
        std::free(spare);
    }
    return AllocUnfilledSerializationBuffer(size);
}

void CSpareSerializationBuffer::Give(SERIALIZATION_BUFFER* buffer)
{
    if (!buffer)
        return;
    ThreadSpare& own = threadSpare;
    if (!own.block && buffer->size <= kThreadSpareBytes) {
        own.block = buffer;
        own.room = buffer->size;
        return;
    }
    SERIALIZATION_BUFFER* none = nullptr;
    if (!m_spare.compare_exchange_strong(none, buffer, std::memory_order_release, std::memory_order_relaxed))
        std::free(buffer);
}

void FreeSerializationBuffer(SERIALIZATION_BUFFER** buffer)
{
    if (*buffer)
        std::free(*buffer);
    *buffer = nullptr;
}

SERIALIZATION_BUFFER* CloneSerializationBuffer(const SERIALIZATION_BUFFER* buffer)
{
    if (!buffer)
        return nullptr;
    SERIALIZATION_BUFFER* copy = AllocSerializationBuffer(buffer->size);
    if (copy)
        std::memcpy(SerializationBufferData(copy), SerializationBufferData(buffer), buffer->size);
    return copy;
}

void ReplaceSerializationBuffer(SERIALIZATION_BUFFER** target, const SERIALIZATION_BUFFER* source)
{
    FreeSerializationBuffer(target);
    *target = CloneSerializationBuffer(source);
}

namespace detail {

char* BlockToHexText(const SERIALIZATION_BUFFER* buffer)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    if (buffer->size == 0)
        return strdup("");
    std::string text = "0x";
    text.reserve(2 + 2 * static_cast<std::size_t>(buffer->size));
    const std::uint8_t* bytes = SerializationBufferData(buffer);
    for (std::uint32_t i = 0; i < buffer->size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return strdup(text.c_str());
}

SERIALIZATION_BUFFER* HexTextToBlock(const char* text)
{
    std::shared_ptr<std::vector<std::uint8_t>> bytes;
    try {
        bytes = tqc::HexStringToBytes(text);
    } catch (const std::exception&) {
        return nullptr;
    }
    if (!bytes)
        return nullptr;
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(static_cast<std::uint32_t>(bytes->size()));
    if (buffer && !bytes->empty())
        std::memcpy(SerializationBufferData(buffer), bytes->data(), bytes->size());
    return buffer;
}

char* BlockToText(const SERIALIZATION_BUFFER* buffer)
{
    char* text = static_cast<char*>(std::malloc(static_cast<std::size_t>(buffer->size) + 1));
    if (!text)
        throw std::bad_alloc();
    const auto* bytes = reinterpret_cast<const char*>(SerializationBufferData(buffer));
    const std::size_t length = strnlen(bytes, buffer->size);
    std::memcpy(text, bytes, length);
    text[length] = '\0';
    return text;
}

SERIALIZATION_BUFFER* TextToBlock(const char* text)
{
    const std::size_t length = std::strlen(text);
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(static_cast<std::uint32_t>(length));
    if (buffer)
        std::memcpy(SerializationBufferData(buffer), text, length);
    return buffer;
}

}  // namespace detail

}  // namespace Qev
