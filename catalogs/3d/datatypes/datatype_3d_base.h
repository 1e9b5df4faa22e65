#pragma once
// What the 3D datatypes share: the partner checks of CopyFrom and Swap, and
// the base of the values of fixed fields (lights, materials).
//
// A partner of CopyFrom must be a datatype (else, a null one included, the
// cast exception), of this catalog and class (the kernel's compatibility
// exceptions) and of this implementation class (the cast exception); a
// partner of Swap the same, a null one refused with "Null pointer to
// datatype.\n". The checks run before anything changes.
#include <cstdint>
#include <string>
#include <utility>

#include "kernel/datatypes/binary_form.h"
#include "kernel/datatypes/datatype_impl.h"
#include "kernel/datatypes/number_texts.h"
#include "kernel/objects/serialize_impl.h"

namespace Qev::datatypes_3d {

template <class C>
C& CopyPartner(C& self, ISerialize* other)
{
    auto* datatype = CheckCastResult(dynamic_cast<IDatatype*>(other));
    CheckDatatypesCompatible(&self, datatype);
    return datatypes::CastToSameClass<C>(datatype);
}

template <class C>
C& SwapPartner(C& self, IDatatype* other)
{
    CheckDatatypesCompatible(&self, other);
    return datatypes::CastToSameClass<C>(other);
}

// A printf-style summary of at most 1023 characters, numbers in the C
// locale.
std::string Summary(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A value without init info whose binary form is the fixed-length body that
// Fields writes and reads (Fields::kBodySize bytes, zero-filled first); its
// text form is a one-line summary (Fields::Summary) that cannot be read back.
// Unserialize takes a null block as no change and refuses another length
// with the value unchanged.
template <class Self, class I, class Fields>
class CFixedValue3DImpl : public CDatatypeImpl<I> {
public:
    using CDatatypeImpl<I>::CDatatypeImpl;

    SERIALIZATION_BUFFER* Serialize() override
    {
        SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(Fields::kBodySize);
        if (buffer) {
            datatypes::PayloadWriter writer(buffer);
            m_fields.Write(writer);
        }
        return buffer;
    }
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override
    {
        if (!buffer)
            return true;
        if (buffer->size != Fields::kBodySize)
            return false;
        datatypes::PayloadReader reader(buffer);
        m_fields.Read(reader);
        return true;
    }
    char* SerializeAsText() override { return datatypes::DuplicateText(m_fields.Summary()); }
    bool UnserializeFromText(const char*) override { return false; }
    void CopyFrom(ISerialize* other) override { m_fields = CopyPartner(Me(), other).m_fields; }
    void Swap(IDatatype* other) override { std::swap(m_fields, SwapPartner(Me(), other).m_fields); }

protected:
    Fields m_fields;

private:
    Self& Me() { return static_cast<Self&>(*this); }
};

}  // namespace Qev::datatypes_3d
