#pragma once
// The datatype template over one object of the lab geometry library: the
// datatypes of 2D and 3D geometry hold a lab object and take its stored forms.
//
// - Init takes no init info (message 8003 for one).
// - Text form: the lab object's text form. Binary form: the lab object's
//   binary form, or, for a class without one, the characters of its text form.
// - CopyFrom and Swap between datatypes of one class work on the lab objects:
//   they take everything the object holds, what its forms leave out too (the
//   matrix of a point, an ellipse's radius points, graphic properties); CopyFrom
//   from another class goes through the binary form.
// - IsEqual: equal binary forms, and, for graphic classes, equal graphic
//   properties.
// - Exceptions of the lab library leave as logic exceptions with their text
//   (CallLab).
#include <string>
#include <utility>

#include "catalogs/base_datatypes/base_messages.h"
#include "kernel/datatypes/binary_form.h"
#include "kernel/datatypes/datatype_impl.h"
#include "libs/lab_geometry/kr_exceptions.h"

namespace Qev {

namespace lab {
// The text of a lab exception ("" when it has none).
std::string DescriptionOf(const KRLibs::IKRException& exception);

// Runs f; an exception of the lab library goes on as a logic exception.
template <class F>
decltype(auto) CallLab(F&& f)
{
    try {
        return std::forward<F>(f)();
    } catch (const KRLibs::IKRException& exception) {
        throw CLogicExceptionImpl(DescriptionOf(exception).c_str());
    }
}
}  // namespace lab

template <class I, class Object>
class CLabObjectDatatype_T : public CDatatypeImpl<I> {
    using Base = CDatatypeImpl<I>;

public:
    explicit CLabObjectDatatype_T(const OBJECT_CREATIONCTX* context) : Base(context) {}

    void Init(IDatatypeInitInfo* initInfo) override
    {
        datatypes::RefuseInitInfo(initInfo, base::MSG_GEOMETRIC_NO_INIT_INFO);
    }

    void Swap(IDatatype* other) override
    {
        CheckDatatypesCompatible(this, other);
        auto& that = datatypes::CastToSameClass<CLabObjectDatatype_T>(other);
        Object held;
        held.Assign(m_object);
        m_object.Assign(that.m_object);
        that.m_object.Assign(held);
    }

    void CopyFrom(ISerialize* other) override
    {
        if (auto* same = dynamic_cast<CLabObjectDatatype_T*>(other)) {
            if (same != this)
                m_object.Assign(same->m_object);
            return;
        }
        Base::CopyFrom(other);
    }

    bool IsEqual(ISerialize* other) override
    {
        if (!Base::IsEqual(other))
            return false;
        auto* same = dynamic_cast<CLabObjectDatatype_T*>(other);
        return !same || HoldsTheSameBeyondTheForms(*same);
    }

    SERIALIZATION_BUFFER* Serialize() override
    {
        const int size = m_object.GetBinarySize();
        if (size <= 0)
            return Base::Serialize();
        SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(static_cast<std::uint32_t>(size));
        if (buffer)
            m_object.WriteBinary(SerializationBufferData(buffer));
        return buffer;
    }

    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override
    {
        if (m_object.GetBinarySize() <= 0)
            return Base::Unserialize(buffer);
        if (!buffer)
            return false;
        return m_object.ReadBinary(SerializationBufferData(buffer), static_cast<int>(buffer->size));
    }

    // Allocated with the C heap, as FreeSerializeText releases it.
    char* SerializeAsText() override { return m_object.WriteText(); }
    bool UnserializeFromText(const char* text) override { return m_object.ReadText(text); }

    Object& LabObject() { return m_object; }
    const Object& LabObject() const { return m_object; }

protected:
    // What the stored forms leave out and equality takes in (the graphic
    // properties).
    virtual bool HoldsTheSameBeyondTheForms(const CLabObjectDatatype_T&) const { return true; }

    Object m_object;
};

}  // namespace Qev
