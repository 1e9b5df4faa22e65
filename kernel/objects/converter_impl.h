#pragma once
// The base of every datatype converter: the concrete source and destination
// classes that one converter instance serves. They may differ from the ids of
// its converter class, whose source is empty when it accepts any datatype.
#include <string>

#include "kernel/objects/object_impl.h"
#include "qev/IDatatypeConverterOperations.h"

namespace Qev {

template <class I = IDatatypeConverterOperations>
class CDatatypeConverterImplBase : public CObjectImpl<I, IObjectClass> {
public:
    explicit CDatatypeConverterImplBase(const OBJECT_CREATIONCTX* context) : CObjectImpl<I, IObjectClass>(context) {}

    void SetSourceCatalogID(const char* id) override { m_sourceCatalogID = id ? id : ""; }
    void SetSourceClassID(const char* id) override { m_sourceClassID = id ? id : ""; }
    void SetDestCatalogID(const char* id) override { m_destCatalogID = id ? id : ""; }
    void SetDestClassID(const char* id) override { m_destClassID = id ? id : ""; }
    const char* GetSourceCatalogID() const override { return m_sourceCatalogID.c_str(); }
    const char* GetSourceClassID() const override { return m_sourceClassID.c_str(); }
    const char* GetDestCatalogID() const override { return m_destCatalogID.c_str(); }
    const char* GetDestClassID() const override { return m_destClassID.c_str(); }

private:
    std::string m_sourceCatalogID;
    std::string m_sourceClassID;
    std::string m_destCatalogID;
    std::string m_destClassID;
};

// Derived converters implement Convert and Init.
class CDatatypeConverterImpl : public CDatatypeConverterImplBase<> {
public:
    using CDatatypeConverterImplBase::CDatatypeConverterImplBase;
};

}  // namespace Qev
