#pragma once
// The three OpenGL codes that every GPU object of the GPGPU module works
// with, read from the catalog's properties when the object is made:
//   pixel data type          "type"             default 0x8367 (GL_UNSIGNED_INT_8_8_8_8_REV)
//   texture internal format  "internal_format"  default 0x8814 (GL_RGBA32F_ARB)
//   pixel format             "format"           default 0x80E1 (GL_BGRA)
// all ints of the property set "gpgpu". A user who changes them in the
// catalog properties changes the objects made afterwards; those made before
// keep what they read.
#include <cstdint>

#include "qev/IPropertyContainer.h"

namespace Qev {

class CGPGPUObjectImpl {
public:
    CGPGPUObjectImpl();

    // Reads "type", "internal_format" and "format", in that order, from the
    // set "gpgpu" of the catalog; a catalog without them throws the
    // container's logic exception.
    void ReadProperties(IPropertyContainer* catalog);

    std::int32_t GetType() const { return m_type; }
    std::int32_t GetInternalFormat() const { return m_internalFormat; }
    std::int32_t GetFormat() const { return m_format; }

private:
    std::int32_t m_type;
    std::int32_t m_internalFormat;
    std::int32_t m_format;
};

}  // namespace Qev
