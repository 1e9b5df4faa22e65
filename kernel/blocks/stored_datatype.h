#pragma once
// Private data of a block that carries at most one datatype of any class
// through the block's saved text. The text has four fields joined with ";"
// (each field escaped with "\"): the class id, the catalog id, the text of the
// datatype's init info (empty without one) and the text of its value. No
// stored datatype gives the empty text.
//
// Example: a kernel double holding 2.5 is written as "double;kernel;;2.5".
#include "kernel/objects/object_impl.h"
#include "kernel/objects/serialize_impl.h"
#include "kernel/patch/counted.h"

namespace Qev {

class CStoreDatatypePrivateData final : public CObjectImpl<CSerializeImpl<ISerialize>> {
public:
    // The creation context of the owning block: its kernel services make the
    // datatypes that the text names.
    explicit CStoreDatatypePrivateData(const OBJECT_CREATIONCTX* context) : CObjectImpl(context) {}

    char* SerializeAsText() override;
    // False, keeping the stored datatype, for a text of other than four fields
    // (the empty text among them); false with nothing stored when the class is
    // unknown or its init info is refused; false with the new datatype stored
    // when only its value could not be read.
    bool UnserializeFromText(const char* text) override;

    IDatatype* Stored() const { return m_stored.get(); }
    // Stores a clone of the datatype (nothing for null).
    void Store(IDatatype* datatype);
    void Clear() { m_stored.reset(); }

private:
    counted<IDatatype> m_stored;
};

}  // namespace Qev
