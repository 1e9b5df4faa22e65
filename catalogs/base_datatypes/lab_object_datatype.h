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
#include "sdk/lab_calls.h"
#include "qev/IOperators.h"

namespace Qev {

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

// The arithmetic faces over a lab object: IScalarArithOpInt and
// IScalarArithOpDouble on every coordinate, IArithOp vertex by vertex with a
// datatype of the same class; Max (Min) takes the other's value when it is at
// least (at most) this one's in every coordinate and differs, and tells whether
// it did.
template <class I, class Object>
class CLabArithmeticDatatype_T : public CLabObjectDatatype_T<I, Object>,
                                 public IArithOp,
                                 public IScalarArithOpInt,
                                 public IScalarArithOpDouble {
    using Base = CLabObjectDatatype_T<I, Object>;

public:
    explicit CLabArithmeticDatatype_T(const OBJECT_CREATIONCTX* context) : Base(context) {}

    void Destroy() override { Base::Destroy(); }

    // ---- IScalarArithOpInt, IScalarArithOpDouble -----------------------------------
    void AddInt(std::int32_t value) override { this->m_object.Add(value); }
    void SubtractInt(std::int32_t value) override { this->m_object.Subtract(value); }
    void SubtractInverseInt(std::int32_t value) override { this->m_object.InverseSubtract(value); }
    void MultiplyInt(std::int32_t value) override { this->m_object.Multiply(value); }
    void DivideInt(std::int32_t value) override
    {
        CallLab([&] { this->m_object.Divide(value); });
    }
    void DivideInverseInt(std::int32_t value) override
    {
        CallLab([&] { this->m_object.InverseDivide(value); });
    }
    void MaxInt(std::int32_t value) override { this->m_object.LimitToMinimum(value); }
    void MinInt(std::int32_t value) override { this->m_object.LimitToMaximum(value); }
    void SetInt(std::int32_t value) override { this->m_object.Set(value); }
    void AddDouble(double value) override { this->m_object.Add(value); }
    void SubtractDouble(double value) override { this->m_object.Subtract(value); }
    void SubtractInverseDouble(double value) override { this->m_object.InverseSubtract(value); }
    void MultiplyDouble(double value) override { this->m_object.Multiply(value); }
    void DivideDouble(double value) override
    {
        CallLab([&] { this->m_object.Divide(value); });
    }
    void DivideInverseDouble(double value) override
    {
        CallLab([&] { this->m_object.InverseDivide(value); });
    }
    void MaxDouble(double value) override { this->m_object.LimitToMinimum(value); }
    void MinDouble(double value) override { this->m_object.LimitToMaximum(value); }
    void SetDouble(double value) override { this->m_object.Set(value); }

    // ---- IArithOp -----------------------------------------------------------------
    void Add(IDatatype* other) override { this->m_object.Add(Other(other)); }
    void Subtract(IDatatype* other) override { this->m_object.Subtract(Other(other)); }
    void SubtractAbsolute(IDatatype* other) override { this->m_object.AbsoluteDifference(Other(other)); }
    void Multiply(IDatatype* other) override { this->m_object.Multiply(Other(other)); }
    void Divide(IDatatype* other) override
    {
        const Object& divisor = Other(other);
        CallLab([&] { this->m_object.Divide(divisor); });
    }
    bool Max(IDatatype* other) override { return TakeWhen(other, true); }
    bool Min(IDatatype* other) override { return TakeWhen(other, false); }

private:
    // The lab object of a datatype of this class.
    const Object& Other(IDatatype* other)
    {
        CheckDatatypesCompatible(this, other);
        return datatypes::CastToSameClass<CLabArithmeticDatatype_T>(other).m_object;
    }
    bool TakeWhen(IDatatype* other, bool greater)
    {
        const Object& that = Other(other);
        const bool dominates = greater ? that.IsGreaterOrEqual(this->m_object) : that.IsLessOrEqual(this->m_object);
        if (!dominates || this->m_object.VertexListsEqual(that))
            return false;
        this->m_object.Assign(that);
        return true;
    }
};

}  // namespace Qev
