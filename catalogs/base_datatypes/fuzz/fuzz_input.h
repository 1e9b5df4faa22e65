#pragma once
// Helpers of the modules' fuzz targets: little-endian fields read from the
// front of the input, the text and the bytes of an object, a block of bytes,
// a failed check that stops the run, and a read of either form.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/objects/serialize_impl.h"
#include "qev/IException.h"

namespace Qev::fuzz {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t Byte()
    {
        if (!m_size)
            return 0;
        --m_size;
        return *m_data++;
    }
    std::int32_t Int()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(Byte()) << (8 * i);
        return static_cast<std::int32_t>(value);
    }
    std::string Rest() const { return std::string(reinterpret_cast<const char*>(m_data), m_size); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

inline std::string Text(ISerialize& object)
{
    char* text = object.SerializeAsText();
    std::string copy = text ? text : "<null>";
    object.FreeSerializeText(text);
    return copy;
}

// The binary form of an object as bytes ("<null>" when it gives no block).
inline std::string Bytes(ISerialize& object)
{
    SERIALIZATION_BUFFER* block = object.Serialize();
    std::string bytes = block ? std::string(reinterpret_cast<const char*>(SerializationBufferData(block)), block->size)
                              : std::string("<null>");
    object.FreeSerializeBuffer(block);
    return bytes;
}

inline SERIALIZATION_BUFFER* Block(const std::string& bytes)
{
    SERIALIZATION_BUFFER* block = AllocSerializationBuffer(static_cast<std::uint32_t>(bytes.size()));
    if (block && !bytes.empty())
        std::memcpy(SerializationBufferData(block), bytes.data(), bytes.size());
    return block;
}

[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The bytes read as the object's text or as its block; a reader that raises
// fails the run.
inline bool Read(ISerialize& object, const std::string& bytes, bool text)
{
    try {
        if (text)
            return object.UnserializeFromText(bytes.c_str());
        SERIALIZATION_BUFFER* block = Block(bytes);
        const bool read = object.Unserialize(block);
        FreeSerializationBuffer(&block);
        return read;
    } catch (const IException&) {
        Fail("a reader raised");
    }
}

}  // namespace Qev::fuzz
