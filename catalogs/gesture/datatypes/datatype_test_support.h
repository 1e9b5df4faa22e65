#pragma once
// What the tests of the gesture datatypes use of a datatype: new ones made
// by the test kernel, the text of a kernel exception, the text and binary
// forms, the escaping of the list forms, and a process locale for a scope.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kernel/objects/serialize_impl.h"
#include "qev/IException.h"
#include "qev/IKernelServices.h"
#include "qev/ISerialize.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::gesture_testing {

// A new datatype of the class as its interface I (a test failure when the
// kernel makes none with that interface).
template <class I>
testing::Held<I> Made(const char* catalog, const char* classID)
{
    testing::Held<I> made(dynamic_cast<I*>(testing::Services().CreateDatatype(catalog, classID)));
    EXPECT_TRUE(made) << classID;
    return made;
}

// The same, initialised with the class's default init info.
template <class I>
testing::Held<I> Initialised(const char* catalog, const char* classID)
{
    testing::Held<I> made = Made<I>(catalog, classID);
    const testing::Held<IDatatypeInitInfo> info(testing::Services().CreateDatatypeInitInfo(catalog, classID));
    made->Init(info.get());
    return made;
}

// A datatype of catalog "base" (a point, a vector) initialised without init info.
template <class I>
testing::Held<I> BaseDatatype(const char* classID)
{
    testing::Held<I> made = Made<I>("base", classID);
    made->Init(nullptr);
    return made;
}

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

// The text as the list forms join it: ';' and '\\' escaped with '\\'.
inline std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        if (c == ';' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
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
