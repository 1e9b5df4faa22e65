#pragma once
// Explicit class infos: static objects a module defines with all their texts
// and, for instantiable kinds, a factory. Constructing one lists it in the
// signature of its language; it keeps one reference on itself, so releasing the
// collections never deletes it.
#include <cstdint>
#include <string>

#include "kernel/objects/class_reference_impl.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/sdk_utilities.h"
#include "qev/IClassInfo.h"

namespace Qev {

using OBJECT_FACTORY = IObject* (*)(const OBJECT_CREATIONCTX* context);

// (catalog id, class id) pairs given to a datatype declaration.
struct CLASS_ID_PAIR {
    const char* catalogID;
    const char* classID;
};
struct CLASS_ID_PAIR_ARRAY {
    const CLASS_ID_PAIR* items;
    std::int32_t count;
};

template <class I>
class CBaseObjectInfoImpl : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<I>>> {
public:
    explicit CBaseObjectInfoImpl(const char* id) : m_id(id) {}
    CBaseObjectInfoImpl(const CBaseObjectInfoImpl&) = delete;
    CBaseObjectInfoImpl& operator=(const CBaseObjectInfoImpl&) = delete;

    const char* GetID() const override { return m_id.c_str(); }
    void Clear() override {}

protected:
    // Lists the info in the signature of the language and keeps a reference on it.
    template <class C>
    void List(std::int32_t language, IObjectClassCollection<C>* (CDllSignatureImpl::*collection)())
    {
        (GetDllSignatureForLanguage(language)->*collection)()->Add(this);
        this->AddRef();
    }

private:
    std::string m_id;
};

template <class I>
class CObjectClassInfoImpl : public CBaseObjectInfoImpl<I> {
public:
    CObjectClassInfoImpl(const char* id, const char* name, const char* description, std::int32_t bitmapID,
                         std::int32_t language, const char* details, const char* notes)
        : CBaseObjectInfoImpl<I>(id),
          m_language(language),
          m_name(Text(name)),
          m_description(Text(description)),
          m_details(Text(details)),
          m_notes(Text(notes)),
          m_bitmapID(bitmapID)
    {
    }

    const char* GetName() const override { return m_name.c_str(); }
    const char* GetDescription() const override { return m_description.c_str(); }
    const char* GetDetails() const override { return m_details.c_str(); }
    const char* GetNotes() const override { return m_notes.c_str(); }
    std::int32_t GetBitmap() const override { return m_bitmapID; }
    std::int32_t GetLanguage() const { return m_language; }
    // Gives the info another of the module's bitmaps (the class's own picture,
    // numbered before the module first describes itself).
    void SetBitmapID(std::int32_t bitmapID) { m_bitmapID = bitmapID; }

    void Clear() override
    {
        m_name.clear();
        m_details.clear();
        m_notes.clear();
        m_description.clear();
    }

protected:
    static const char* Text(const char* text) { return text ? text : ""; }

private:
    std::int32_t m_language;
    std::string m_name;
    std::string m_description;
    std::string m_details;
    std::string m_notes;
    std::int32_t m_bitmapID;
};

template <class I>
class CSignedObjectClassInfoImpl : public CObjectClassInfoImpl<I> {
public:
    CSignedObjectClassInfoImpl(const char* id, const char* name, const char* description, const STRING_ARRAY* authors,
                               const char* company, const char* licence, OBJECT_FACTORY factory,
                               std::int32_t bitmapID, std::int32_t language, const char* details, const char* notes)
        : CObjectClassInfoImpl<I>(id, name, description, bitmapID, language, details, notes),
          m_authors(CloneStringArray(authors)),
          m_company(company),
          m_licence(licence),
          m_factory(factory)
    {
    }
    ~CSignedObjectClassInfoImpl() override { FreeStringArray(&m_authors); }

    const STRING_ARRAY* GetAuthors() const override { return m_authors; }
    const char* GetCompany() const override { return m_company.c_str(); }
    const char* GetLicence() const override { return m_licence.c_str(); }
    const STRING_TRIPLE_ARRAY* GetCategories() const override { return nullptr; }

    void Clear() override
    {
        CObjectClassInfoImpl<I>::Clear();
        FreeStringArray(&m_authors);
        m_company.clear();
        m_licence.clear();
    }

    // The factory's object, or null without a factory.
    IObject* Create(const OBJECT_CREATIONCTX* context) const { return m_factory ? m_factory(context) : nullptr; }

private:
    STRING_ARRAY* m_authors;
    std::string m_company;
    std::string m_licence;
    OBJECT_FACTORY m_factory;
};

template <class I>
class CLibraryObjectClassInfoImpl : public CSignedObjectClassInfoImpl<I> {
public:
    CLibraryObjectClassInfoImpl(const char* id, const char* name, const char* description, const char* library,
                                const STRING_ARRAY* authors, const char* company, const char* licence,
                                OBJECT_FACTORY factory, std::int32_t bitmapID, std::int32_t language,
                                const char* details, const char* notes)
        : CSignedObjectClassInfoImpl<I>(id, name, description, authors, company, licence, factory, bitmapID, language,
                                        details, notes),
          m_library(library)
    {
    }

    const char* GetLibrary() const override { return m_library.c_str(); }
    void Clear() override
    {
        CSignedObjectClassInfoImpl<I>::Clear();
        m_library.clear();
    }

private:
    std::string m_library;
};

template <class I>
class CEnumeratorInfoImpl : public CBaseObjectInfoImpl<I> {
public:
    CEnumeratorInfoImpl(const char* id, OBJECT_FACTORY factory) : CBaseObjectInfoImpl<I>(id), m_factory(factory) {}
    IObject* Create(const OBJECT_CREATIONCTX* context) const { return m_factory ? m_factory(context) : nullptr; }

private:
    OBJECT_FACTORY m_factory;
};

// ---- Authors, companies, licences, categories ------------------------------------

// An info of one of the four plain kinds, listed in the collection of its kind.
template <class I, IObjectClassCollection<I>* (CDllSignatureImpl::*Collection)()>
class CPlainClassInfoImpl : public CObjectClassInfoImpl<I> {
public:
    CPlainClassInfoImpl(const char* id, const char* name, const char* description, std::int32_t bitmapID,
                        std::int32_t language, const char* details = nullptr, const char* notes = nullptr)
        : CObjectClassInfoImpl<I>(id, name, description, bitmapID, language, details, notes)
    {
        this->List(language, Collection);
    }
};

class CAuthorClassInfoImpl : public CPlainClassInfoImpl<IObjectClassInfo, &CDllSignatureImpl::GetAuthorInfos> {
public:
    using CPlainClassInfoImpl::CPlainClassInfoImpl;
};

class CCompanyClassInfoImpl : public CPlainClassInfoImpl<IObjectClassInfo, &CDllSignatureImpl::GetCompanyInfos> {
public:
    using CPlainClassInfoImpl::CPlainClassInfoImpl;
};

class CLicenceClassInfoImpl : public CPlainClassInfoImpl<IObjectClassInfo, &CDllSignatureImpl::GetLicenceInfos> {
public:
    using CPlainClassInfoImpl::CPlainClassInfoImpl;
};

// Category items reach the kernel through category registrants; an explicit
// category info holds none and answers an empty array.
class CCategoryClassInfoImpl
    : public CPlainClassInfoImpl<ICategoryClassInfo, &CDllSignatureImpl::GetCategoryClassInfos> {
public:
    using CPlainClassInfoImpl::CPlainClassInfoImpl;
    STRING_TRIPLE_ARRAY* GetItems() const override { return NewStringTripleArray(0, {}); }
    void FreeItems(STRING_TRIPLE_ARRAY** items) const override { FreeStringTripleArray(items); }
};

// ---- Blocks and subpatches ----------------------------------------------------------

template <IObjectClassCollection<ILibraryObjectClassInfo>* (CDllSignatureImpl::*Collection)()>
class CLibraryClassInfoImpl : public CLibraryObjectClassInfoImpl<ILibraryObjectClassInfo> {
public:
    CLibraryClassInfoImpl(const char* id, const char* name, const char* description, const char* library,
                          const STRING_ARRAY* authors, const char* company, const char* licence, OBJECT_FACTORY factory,
                          std::int32_t bitmapID, std::int32_t language, const char* details = nullptr,
                          const char* notes = nullptr)
        : CLibraryObjectClassInfoImpl(id, name, description, library, authors, company, licence, factory, bitmapID,
                                      language, details, notes)
    {
        List(language, Collection);
    }
};

class CBlockClassInfoImpl : public CLibraryClassInfoImpl<&CDllSignatureImpl::GetBlockClassInfos> {
public:
    using CLibraryClassInfoImpl::CLibraryClassInfoImpl;
};

class CSubpatchClassInfoImpl : public CLibraryClassInfoImpl<&CDllSignatureImpl::GetSubpatchClassInfos> {
public:
    using CLibraryClassInfoImpl::CLibraryClassInfoImpl;
};

// ---- Clocks, domains, layouts, devices, datatype interfaces ---------------------------

template <IObjectClassCollection<ISignedObjectClassInfo>* (CDllSignatureImpl::*Collection)()>
class CSignedClassInfoImpl : public CSignedObjectClassInfoImpl<ISignedObjectClassInfo> {
public:
    CSignedClassInfoImpl(const char* id, const char* name, const char* description, const STRING_ARRAY* authors,
                         const char* company, const char* licence, OBJECT_FACTORY factory, std::int32_t bitmapID,
                         std::int32_t language, const char* details = nullptr, const char* notes = nullptr)
        : CSignedObjectClassInfoImpl(id, name, description, authors, company, licence, factory, bitmapID, language,
                                     details, notes)
    {
        List(language, Collection);
    }
};

class CClockClassInfoImpl : public CSignedClassInfoImpl<&CDllSignatureImpl::GetClockClassInfos> {
public:
    using CSignedClassInfoImpl::CSignedClassInfoImpl;
};

class CDatatypeDomainClassInfoImpl : public CSignedClassInfoImpl<&CDllSignatureImpl::GetDatatypeDomainClassInfos> {
public:
    using CSignedClassInfoImpl::CSignedClassInfoImpl;
};

class CDatatypeLayoutClassInfoImpl : public CSignedClassInfoImpl<&CDllSignatureImpl::GetDatatypeLayoutClassInfos> {
public:
    using CSignedClassInfoImpl::CSignedClassInfoImpl;
};

class CDeviceClassInfoImpl : public CSignedClassInfoImpl<&CDllSignatureImpl::GetDeviceClassInfos> {
public:
    using CSignedClassInfoImpl::CSignedClassInfoImpl;
};

// A datatype interface has no factory.
class CDatatypeInterfaceClassInfoImpl
    : public CSignedClassInfoImpl<&CDllSignatureImpl::GetDatatypeInterfaceClassInfos> {
public:
    CDatatypeInterfaceClassInfoImpl(const char* id, const char* name, const char* description,
                                    const STRING_ARRAY* authors, const char* company, const char* licence,
                                    std::int32_t bitmapID, std::int32_t language, const char* details = nullptr,
                                    const char* notes = nullptr)
        : CSignedClassInfoImpl(id, name, description, authors, company, licence, nullptr, bitmapID, language, details,
                               notes)
    {
    }
};

// ---- Datatypes, converters, device enumerators -----------------------------------------

class CDatatypeClassInfoImpl : public CSignedObjectClassInfoImpl<IDatatypeClassInfo> {
public:
    CDatatypeClassInfoImpl(const char* id, const char* name, const char* description, const STRING_ARRAY* authors,
                           const char* company, const char* licence, OBJECT_FACTORY factory,
                           OBJECT_FACTORY initInfoFactory, const CLASS_ID_PAIR_ARRAY* interfaces,
                           std::int32_t bitmapID, std::int32_t language, const char* details = nullptr,
                           const char* notes = nullptr);

    bool HasInitInfo() const override { return m_initInfoFactory != nullptr; }
    IObjectClassReferenceCollection* GetInterfaces() override { return &m_interfaces; }
    void Clear() override
    {
        CSignedObjectClassInfoImpl::Clear();
        m_interfaces.Clear();
    }
    IObject* CreateInitInfo(const OBJECT_CREATIONCTX* context) const
    {
        return m_initInfoFactory ? m_initInfoFactory(context) : nullptr;
    }

private:
    OBJECT_FACTORY m_initInfoFactory;
    CObjectClassReferenceCollectionImpl m_interfaces;
};

class CDatatypeConverterClassInfoImpl : public CSignedObjectClassInfoImpl<IDatatypeConverterClassInfo> {
public:
    CDatatypeConverterClassInfoImpl(const char* id, const char* name, const char* description,
                                    const STRING_ARRAY* authors, const char* company, const char* licence,
                                    const char* sourceCatalogID, const char* sourceClassID, const char* destCatalogID,
                                    const char* destClassID, OBJECT_FACTORY factory, std::int32_t precisionDelta,
                                    std::int32_t bitmapID, std::int32_t language, const char* details = nullptr,
                                    const char* notes = nullptr);

    const char* GetSourceCatalogID() const override { return m_sourceCatalogID.c_str(); }
    const char* GetSourceClassID() const override { return m_sourceClassID.c_str(); }
    const char* GetDestCatalogID() const override { return m_destCatalogID.c_str(); }
    const char* GetDestClassID() const override { return m_destClassID.c_str(); }
    std::int32_t GetPrecisionDelta() const override { return m_precisionDelta; }
    void Clear() override;

private:
    std::string m_sourceCatalogID;
    std::string m_sourceClassID;
    std::string m_destCatalogID;
    std::string m_destClassID;
    std::int32_t m_precisionDelta;
};

// Listed in the 1033 signature, whatever language the other infos use.
class CDeviceEnumeratorInfoImpl : public CEnumeratorInfoImpl<IDeviceEnumeratorInfo> {
public:
    CDeviceEnumeratorInfoImpl(const char* id, bool flag, OBJECT_FACTORY factory);
    bool GetFlag() const override { return m_flag; }

private:
    bool m_flag;
};

}  // namespace Qev
