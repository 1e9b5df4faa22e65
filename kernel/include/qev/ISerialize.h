#pragma once
// Values in two forms: a block of bytes and a text.
#include <cstdint>

#include "qev/IObject.h"

namespace Qev {

// One malloc allocation: an unsigned 32-bit byte count followed by the bytes.
struct SERIALIZATION_BUFFER {
    std::uint32_t size;
};

inline std::uint8_t* SerializationBufferData(SERIALIZATION_BUFFER* buffer)
{
    return reinterpret_cast<std::uint8_t*>(buffer) + sizeof(SERIALIZATION_BUFFER);
}
inline const std::uint8_t* SerializationBufferData(const SERIALIZATION_BUFFER* buffer)
{
    return reinterpret_cast<const std::uint8_t*>(buffer) + sizeof(SERIALIZATION_BUFFER);
}

class QEV_EXPORT ISerialize : public IObject {
public:
    virtual SERIALIZATION_BUFFER* Serialize() = 0;
    virtual void FreeSerializeBuffer(SERIALIZATION_BUFFER* buffer) = 0;
    virtual bool Unserialize(const SERIALIZATION_BUFFER* buffer) = 0;
    virtual char* SerializeAsText() = 0;
    virtual void FreeSerializeText(char* text) = 0;
    virtual bool UnserializeFromText(const char* text) = 0;
    virtual void CopyFrom(ISerialize* other) = 0;
    virtual bool IsEqual(ISerialize* other) = 0;

protected:
    ~ISerialize() = default;
};

}  // namespace Qev
