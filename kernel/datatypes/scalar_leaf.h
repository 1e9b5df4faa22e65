#pragma once
// The IDatatype and ISerialize operations shared by the scalars that hold one
// value: accessors, the raw binary form, CopyFrom through the interface, Swap
// within the concrete class and the refusal of an init info.
#include <utility>

#include "kernel/datatypes/binary_form.h"
#include "kernel/datatypes/datatype_impl.h"

namespace Qev {

// Base holds the value (CScalarValueImpl), I is the datatype's interface, C the
// concrete class, InitMessage the text number of the init-info refusal.
template <class Base, class I, class C, int InitMessage>
class CKernelScalarLeafImpl : public Base {
public:
    using T = typename Base::value_type;
    using Base::Base;

    T GetValue() const override { return this->Value(); }
    void SetValue(T value) override { this->Value() = value; }

    SERIALIZATION_BUFFER* Serialize() override { return datatypes::SerializeValue(this->Value()); }
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override
    {
        return datatypes::UnserializeValue(buffer, this->Value());
    }
    void CopyFrom(ISerialize* other) override { SetValue(CheckCastResult(dynamic_cast<I*>(other))->GetValue()); }
    void Swap(IDatatype* other) override
    {
        CheckDatatypesCompatible(this, other);
        using std::swap;
        swap(this->Value(), datatypes::CastToSameClass<C>(other).Value());
    }
    void Init(IDatatypeInitInfo* initInfo) override { datatypes::RefuseInitInfo(initInfo, InitMessage); }
};

}  // namespace Qev
