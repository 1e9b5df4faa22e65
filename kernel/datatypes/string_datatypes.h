#pragma once
// The kernel catalog's "string" and "string_pair" datatypes.
#include <string>

#include "kernel/datatypes/comparison_op_impl.h"
#include "kernel/datatypes/datatype_impl.h"
#include "qev/IStringDatatypes.h"

namespace Qev {

// Any bytes; the text form is the string itself (none for the empty string) and
// the binary form its bytes. Ordered byte by byte as unsigned characters.
class CStringImpl final : public CKernelDatatypeImpl<CInterfaceComparisonOpImpl<IString>> {
public:
    explicit CStringImpl(const OBJECT_CREATIONCTX* context);

    const char* GetValue() const override { return m_value.c_str(); }
    void SetValue(const char* value) override { m_value = value ? value : ""; }

    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;
    void CopyFrom(ISerialize* other) override;
    void Init(IDatatypeInitInfo* initInfo) override;
    void Swap(IDatatype* other) override;

    bool Less(IDatatype* other) override;

private:
    std::string m_value;
};

// Two strings. Text: the escaped list of the two ("a;b", "a;;" for an empty
// second); binary: both lengths (32-bit), then both byte runs.
class CStringPairImpl final : public CKernelDatatypeImpl<IStringPair> {
public:
    explicit CStringPairImpl(const OBJECT_CREATIONCTX* context);

    void SetValue(const char* first, const char* second) override;
    const char* GetFirst() const override { return m_first.c_str(); }
    const char* GetSecond() const override { return m_second.c_str(); }

    SERIALIZATION_BUFFER* Serialize() override;
    // Refuses lengths that do not fit in the block.
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    char* SerializeAsText() override;
    // First and last element of the list; a text without elements is refused.
    bool UnserializeFromText(const char* text) override;
    void CopyFrom(ISerialize* other) override;
    void Init(IDatatypeInitInfo* initInfo) override;
    void Swap(IDatatype* other) override;

private:
    std::string m_first;
    std::string m_second;
};

}  // namespace Qev
