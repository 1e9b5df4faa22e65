#pragma once
// The private data of a legacy block: the component's own opaque bytes, kept
// in one serialization buffer (null when empty) that the patch stores as its
// hexadecimal text, and the rules by which the block reads them from its
// component and pushes them back to it. Also the values of its parameters,
// from their datatypes to the component's parameter values and back.
#include <mutex>
#include <string>

#include "catalogs/legacy/block/descriptor.h"
#include "catalogs/legacy/com/legacy_interfaces.h"
#include "kernel/objects/object_impl.h"
#include "kernel/objects/serialize_impl.h"
#include "qev/IDatatype.h"
#include "qev/ISerialize.h"

namespace Qev {

class CLegacyBlockPrivateDataImpl final : public CObjectImpl<CSerializeImpl<ISerialize>> {
public:
    explicit CLegacyBlockPrivateDataImpl(const OBJECT_CREATIONCTX* context) : CObjectImpl(context) {}
    ~CLegacyBlockPrivateDataImpl() override;

    // A copy of the buffer, null when empty.
    SERIALIZATION_BUFFER* Serialize() override;
    // Replaces the buffer by a copy of the given one (null or empty: none).
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;

    bool IsEmpty() const;
    void Clear();
    // Takes the buffer over.
    void Adopt(SERIALIZATION_BUFFER* buffer);

private:
    mutable std::mutex m_lock;
    SERIALIZATION_BUFFER* m_buffer = nullptr;
};

namespace legacy {

// The block whose private data is never read from its component.
inline constexpr const char* kPrivateDataExcludedClass = "{C04A0401-439B-475A-9539-D9224E13468A}";

// Reads the component's private data into the object: none for the excluded
// class or a size of 0, none when GetPrivateData fails; a failing
// GetPrivateDataSize leaves the object as it was.
void ReadPrivateData(com::ILegacyCOMBlock& component, const std::string& classID, CLegacyBlockPrivateDataImpl& data);

// Hands a non-empty buffer to the component's SetPrivateData; S_FALSE when
// there is nothing to hand over.
HRESULT PushPrivateData(com::ILegacyCOMBlock& component, CLegacyBlockPrivateDataImpl& data);

// The component's value of a parameter of the type code from its datatype
// (a string's text stays the datatype's). A datatype of another interface than
// the type's, or an unknown code, raises "Invalid legacy parameter cast." (318).
LegacyParameterValue ParameterValueOf(std::int32_t type, IDatatype& datatype);
// Sets the datatype of a parameter of the type code from the component's
// value (a trigger takes none), then clamps it to the domain when there is
// one; 318 as above.
void SetParameterDatatype(std::int32_t type, const LegacyParameterValue& value, IDatatype& datatype,
                          IDatatypeDomain* domain);

}  // namespace legacy

}  // namespace Qev
