#pragma once
// Binary forms written by hand for the tests of the 3D datatypes, and the
// check of a value given such a form: refused with the value as it was, or
// read whole (written again, the same bytes).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "catalogs/3d/datatypes/obj_3d_init_info.h"
#include "kernel/datatypes/test_support.h"

namespace Qev::testing {

// Little-endian fields appended one after another.
class Form {
public:
    template <class T>
    Form& Put(const T& value)
    {
        m_bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
    Form& Bytes(const std::string& bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    Form& Zeros(std::size_t count) { return Bytes(std::string(count, '\0')); }
    // A nested part: its length, then its body.
    Form& Part(const std::string& body) { return Put(static_cast<std::uint32_t>(body.size())).Bytes(body); }
    // An object's init-info part.
    Form& Counts(const Obj3DCounts& c)
    {
        Put(std::uint32_t{36}).Put(c.vertices).Put(std::int32_t{c.colors ? 1 : 0}).Put(c.normals).Put(c.texCoords);
        return Put(c.faces).Put(c.lines).Put(c.spheres).Put(c.ellipses).Put(c.triangles);
    }
    // The end of a space's form: axis scale (1, 1, 1), no flips, an unlit
    // background and the four reserved zeros.
    Form& SpaceEnd() { return Put(1.0f).Put(1.0f).Put(1.0f).Zeros(8); }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

struct FormCase {
    const char* name;
    std::function<std::string()> bytes;
    bool accepted;
};
inline void PrintTo(const FormCase& c, std::ostream* out) { *out << c.name; }
inline std::string FormCaseName(const ::testing::TestParamInfo<FormCase>& info) { return info.param.name; }

inline void ExpectRefused(ISerialize& value, const std::string& bytes)
{
    const std::string before = PayloadOf(value).bytes;
    const BlockHolder block(bytes);
    EXPECT_FALSE(value.Unserialize(block.block));
    EXPECT_EQ(PayloadOf(value).bytes, before);
}

inline void ExpectFormCase(ISerialize& value, const FormCase& c)
{
    const std::string bytes = c.bytes();
    if (!c.accepted) {
        ExpectRefused(value, bytes);
        return;
    }
    const BlockHolder block(bytes);
    ASSERT_TRUE(value.Unserialize(block.block));
    EXPECT_EQ(PayloadOf(value).bytes, bytes);
}

}  // namespace Qev::testing
