#pragma once
// Helpers of the datatype tests: a holder that keeps one reference, the texts
// of thrown exceptions, the two forms of an object, and blocks made from bytes.
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "kernel/datatypes/fake_kernel_services.h"
#include "qev/IException.h"
#include "qev/ISerialize.h"

namespace Qev::testing {

// Holds one reference to an object made with count 0.
template <class T>
class Held {
public:
    Held() = default;
    explicit Held(T* object) : m_object(object)
    {
        if (m_object)
            m_object->AddRef();
    }
    Held(Held&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    Held& operator=(Held&& other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~Held()
    {
        if (m_object)
            m_object->Release();
    }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }

private:
    T* m_object = nullptr;
};

// The description of the Qev exception that f throws, or "" when it throws none.
template <class F>
std::string ThrownText(F&& f)
{
    try {
        f();
    } catch (const IException& e) {
        return e.GetDescription();
    }
    return {};
}

// The text form of an object, "<null>" for no text.
inline std::string TextOf(ISerialize& object)
{
    char* text = object.SerializeAsText();
    if (!text)
        return "<null>";
    std::string result = text;
    object.FreeSerializeText(text);
    return result;
}

// The payload of an object's binary form; `present` is false when there is no block.
struct Payload {
    bool present = false;
    std::string bytes;
};
inline Payload PayloadOf(ISerialize& object)
{
    SERIALIZATION_BUFFER* buffer = object.Serialize();
    Payload payload;
    if (buffer) {
        payload.present = true;
        payload.bytes.assign(reinterpret_cast<const char*>(SerializationBufferData(buffer)), buffer->size);
        object.FreeSerializeBuffer(buffer);
    }
    return payload;
}

// A new block holding the given bytes.
SERIALIZATION_BUFFER* MakeBlock(const std::string& bytes);

// Frees a block made by MakeBlock at the end of a scope.
struct BlockHolder {
    explicit BlockHolder(const std::string& bytes) : block(MakeBlock(bytes)) {}
    BlockHolder(const BlockHolder&) = delete;
    BlockHolder& operator=(const BlockHolder&) = delete;
    ~BlockHolder();
    SERIALIZATION_BUFFER* block;
};

}  // namespace Qev::testing
