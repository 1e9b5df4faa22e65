#pragma once
// Init infos: objects with an identity whose value fixes what the instances of a
// datatype look like. The matrix init info is the size of a matrix; its block is
// rows then columns as 32-bit little-endian integers, its text "<rows>x<columns>".
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "kernel/objects/object_impl.h"
#include "kernel/objects/serialize_impl.h"
#include "qev/IInitInfos.h"

namespace Qev {

// The id of the catalog that owns a class ("" without a catalog).
const char* GetObjectClassCatalogID(const IObjectClass* objectClass);

// A new init info of the source's class, made through the kernel services and
// filled from the source with CopyFrom; null for a null source or when the
// services make none for that class. The result has reference count 0.
IDatatypeInitInfo* CloneInitInfo(IKernelServices* services, IDatatypeInitInfo* source);

template <class I>
class CDatatypeInitInfoImpl : public CObjectImpl<CSerializeImpl<I>, IObjectClass> {
public:
    using CObjectImpl<CSerializeImpl<I>, IObjectClass>::CObjectImpl;
};

namespace detail {
SERIALIZATION_BUFFER* MatrixSizeToBlock(std::int32_t rows, std::int32_t columns);
bool MatrixSizeFromBlock(const SERIALIZATION_BUFFER* buffer, std::int32_t& rows, std::int32_t& columns);
char* MatrixSizeToText(std::int32_t rows, std::int32_t columns);
bool MatrixSizeFromText(const char* text, std::int32_t& rows, std::int32_t& columns);
}  // namespace detail

template <class I>
class CMatrixInitInfoImpl : public CDatatypeInitInfoImpl<I> {
public:
    explicit CMatrixInitInfoImpl(const OBJECT_CREATIONCTX* context) : CDatatypeInitInfoImpl<I>(context)
    {
        this->rows = 0;
        this->columns = 0;
    }

    SERIALIZATION_BUFFER* Serialize() override { return detail::MatrixSizeToBlock(this->rows, this->columns); }
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override
    {
        return detail::MatrixSizeFromBlock(buffer, this->rows, this->columns);
    }
    char* SerializeAsText() override { return detail::MatrixSizeToText(this->rows, this->columns); }
    bool UnserializeFromText(const char* text) override
    {
        return detail::MatrixSizeFromText(text, this->rows, this->columns);
    }
};

using CIntMatrixInitInfoImpl = CMatrixInitInfoImpl<IIntMatrixInitInfo>;
using CDoubleMatrixInitInfoImpl = CMatrixInitInfoImpl<IDoubleMatrixInitInfo>;

}  // namespace Qev
