#pragma once
// The kernel catalog's "date" and "datetime" datatypes. Texts are ISO 8601 basic
// forms: "20140203" and "20140203T140509" (".250000" follows for a fraction of a
// second); the last year of the range writes five digits ("100000101") and
// reads back. A new value is 1 January 1970, midnight.
#include "kernel/datatypes/comparison_op_impl.h"
#include "kernel/datatypes/datatype_impl.h"
#include "qev/IDateDatatypes.h"

namespace Qev {

class CDateImpl final : public CKernelDatatypeImpl<CInterfaceComparisonOpImpl<IDate>> {
public:
    explicit CDateImpl(const OBJECT_CREATIONCTX* context);

    void SetValue(const DATE_VALUE* value) override { m_value = *value; }
    const DATE_VALUE* GetValue() const override { return &m_value; }

    // 12 bytes; read only from exactly 12.
    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    // Throws the calendar's std::out_of_range for an invalid date.
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;
    void CopyFrom(ISerialize* other) override;
    void Init(IDatatypeInitInfo*) override {}
    void Swap(IDatatype* other) override;

    bool NotEqual(IDatatype* other) override;
    bool Less(IDatatype* other) override;

private:
    DATE_VALUE m_value{1970, 1, 1};
};

class CDateTimeImpl final : public CKernelDatatypeImpl<CInterfaceComparisonOpImpl<IDateTime>> {
public:
    explicit CDateTimeImpl(const OBJECT_CREATIONCTX* context);

    void SetValue(const DATETIME_VALUE* value) override { m_value = *value; }
    const DATETIME_VALUE* GetValue() const override { return &m_value; }

    // 24 bytes; read only from exactly 24.
    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;
    void CopyFrom(ISerialize* other) override;
    void Init(IDatatypeInitInfo*) override {}
    void Swap(IDatatype* other) override;

    // Compared as points in time at whole microseconds.
    bool NotEqual(IDatatype* other) override;
    bool Less(IDatatype* other) override;

private:
    DATETIME_VALUE m_value{1970, 1, 1, 0, 0};
};

}  // namespace Qev
