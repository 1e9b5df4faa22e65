#pragma once
// Little-endian payloads of the datatypes' binary forms. Readers check every
// length against what they were given before they copy or allocate anything.
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "kernel/objects/serialize_impl.h"

namespace Qev::datatypes {

static_assert(std::endian::native == std::endian::little, "binary forms are stored in the machine's order");

inline std::uint32_t PayloadSize(const SERIALIZATION_BUFFER* buffer) { return buffer ? buffer->size : 0; }

// Writes trivially copyable fields one after another into a block.
class PayloadWriter {
public:
    explicit PayloadWriter(SERIALIZATION_BUFFER* buffer)
        : m_data(buffer ? SerializationBufferData(buffer) : nullptr), m_left(PayloadSize(buffer))
    {
    }

    template <class T>
    void Put(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        if (sizeof value > m_left)
            return PutBytes(&value, sizeof value);
        // A copy of a size known here: a few moves rather than a string copy.
        std::memcpy(m_data, &value, sizeof value);
        m_data += sizeof value;
        m_left -= sizeof value;
    }
    void PutBytes(const void* bytes, std::size_t size)
    {
        if (size > m_left)
            size = m_left;
        if (size)
            std::memcpy(m_data, bytes, size);
        m_data += size;
        m_left -= size;
    }
    // Leaves bytes as they are (a zero-filled block's zeros), never past the end.
    void Skip(std::size_t size)
    {
        if (size > m_left)
            size = m_left;
        m_data += size, m_left -= size;
    }
    // Where the next byte goes and how many are left, for a caller that
    // writes them itself and then skips them.
    std::uint8_t* Position() const { return m_data; }
    std::size_t Left() const { return m_left; }
    // Zeroes the bytes not yet written (those of a block that was not
    // zero-filled) up to the end.
    void ZeroRest()
    {
        if (m_left)
            std::memset(m_data, 0, m_left);
        m_data += m_left, m_left = 0;
    }

private:
    std::uint8_t* m_data;
    std::size_t m_left;
};

// Reads fields from a block; every read fails (false) rather than pass its end.
class PayloadReader {
public:
    explicit PayloadReader(const SERIALIZATION_BUFFER* buffer)
        : m_data(buffer ? SerializationBufferData(buffer) : nullptr), m_left(PayloadSize(buffer))
    {
    }
    PayloadReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_left(size) {}

    template <class T>
    bool Get(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        return GetBytes(&value, sizeof value);
    }
    bool GetBytes(void* bytes, std::size_t size)
    {
        if (size > m_left)
            return false;
        if (size)
            std::memcpy(bytes, m_data, size);
        Skip(size);
        return true;
    }
    // A view of the next `size` bytes, or null when fewer are left.
    const std::uint8_t* Take(std::size_t size)
    {
        if (size > m_left)
            return nullptr;
        const std::uint8_t* bytes = m_data;
        Skip(size);
        return bytes;
    }
    std::size_t Left() const { return m_left; }
    const std::uint8_t* Position() const { return m_data; }

private:
    void Skip(std::size_t size) { m_data += size, m_left -= size; }

    const std::uint8_t* m_data;
    std::size_t m_left;
};

// A block holding one value.
template <class T>
SERIALIZATION_BUFFER* SerializeValue(const T& value)
{
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(sizeof(T));
    if (buffer)
        PayloadWriter(buffer).Put(value);
    return buffer;
}

// The first sizeof(T) bytes of a block of at least that many.
template <class T>
bool UnserializeValue(const SERIALIZATION_BUFFER* buffer, T& value)
{
    T read;
    if (!PayloadReader(buffer).Get(read))
        return false;
    value = read;
    return true;
}

}  // namespace Qev::datatypes
