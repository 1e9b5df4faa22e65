#pragma once
// What the tests of the gesture datatypes read of a datatype: the text of a
// kernel exception, the text and binary forms, and a process locale for a
// scope.
#include <clocale>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kernel/objects/serialize_impl.h"
#include "qev/IException.h"
#include "qev/ISerialize.h"

namespace Qev::gesture_testing {

// The text of the kernel exception that f throws ("" for none).
inline std::string Failure(const std::function<void()>& f)
{
    try {
        f();
    } catch (const IException& e) {
        return e.GetDescription();
    }
    return "";
}

inline std::string TextOf(ISerialize& object)
{
    char* text = object.SerializeAsText();
    std::string copy = text ? text : "";
    object.FreeSerializeText(text);
    return copy;
}

inline std::vector<std::uint8_t> BytesOf(ISerialize& object)
{
    SERIALIZATION_BUFFER* buffer = object.Serialize();
    std::vector<std::uint8_t> bytes;
    if (buffer)
        bytes.assign(SerializationBufferData(buffer), SerializationBufferData(buffer) + buffer->size);
    object.FreeSerializeBuffer(buffer);
    return bytes;
}

// The process locale for the scope.
class ProcessLocale {
public:
    explicit ProcessLocale(const char* name) : m_previous(std::setlocale(LC_ALL, nullptr))
    {
        m_set = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ProcessLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    bool Set() const { return m_set; }

private:
    std::string m_previous;
    bool m_set = false;
};

}  // namespace Qev::gesture_testing
