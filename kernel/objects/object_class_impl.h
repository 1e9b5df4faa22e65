#pragma once
// Class objects: the templates behind every kind of class a catalog offers.
//
// A class object owns its texts and its bitmap. It is filled by its catalog
// while the catalog is built and is read-only afterwards, so it takes no lock
// (a deferred picture decodes under its own); the member collections of
// signed classes carry their own.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "kernel/objects/class_reference_impl.h"
#include "kernel/objects/collection_impl.h"
#include "qev/IObjectClass.h"
#include "qev/IObjectClassReference.h"

namespace Qev {

namespace detail {
// A new handle holding a copy of the picture; null for null.
HBITMAP CopyClassBitmap(HBITMAP bitmap);
// The module's bitmap resource as a new handle, or null when it is missing.
HBITMAP LoadClassBitmap(std::uint32_t resourceID);
void DeleteClassBitmap(HBITMAP bitmap);

inline std::string TextOrEmpty(const char* text) { return text ? text : ""; }
}  // namespace detail

// A picture kept in the form it was stored in and decoded when it is first
// asked for: a catalog names many more pictures than a session shows. Any
// number of classes may share one; the first reader decodes it, on whichever
// thread, and every reader then gets the same handle, which lives as long as
// the object.
class CDeferredBitmap {
public:
    // The handle of the stored form, or null when it does not decode.
    using Decoder = HBITMAP (*)(const std::string& stored);

    CDeferredBitmap(std::string stored, Decoder decode) : m_stored(std::move(stored)), m_decode(decode) {}
    CDeferredBitmap(const CDeferredBitmap&) = delete;
    CDeferredBitmap& operator=(const CDeferredBitmap&) = delete;
    ~CDeferredBitmap();

    // The decoded picture; null when the stored form does not decode.
    HBITMAP Get() const;

private:
    mutable std::string m_stored;  // given back once decoded
    Decoder m_decode;
    mutable std::once_flag m_decoded;
    mutable HBITMAP m_bitmap = nullptr;
};

// The texts and the bitmap of a class, with their setters. They stand apart
// from the class interfaces: those that can be edited (the block class's)
// declare the setters, and their classes override them with these.
class CClassTexts {
public:
    CClassTexts(const char* name, const char* description)
        : m_name(detail::TextOrEmpty(name)), m_description(detail::TextOrEmpty(description))
    {
    }
    CClassTexts(const CClassTexts&) = delete;
    CClassTexts& operator=(const CClassTexts&) = delete;
    ~CClassTexts() { detail::DeleteClassBitmap(m_bitmap); }

    void SetName(const char* text) { m_name = detail::TextOrEmpty(text); }
    void SetDescription(const char* text) { m_description = detail::TextOrEmpty(text); }
    void SetDetails(const char* text) { m_details = detail::TextOrEmpty(text); }
    void SetNotes(const char* text) { m_notes = detail::TextOrEmpty(text); }

    // Keeps a copy of the caller's bitmap and returns it.
    HBITMAP SetBitmap(HBITMAP bitmap) { return ReplaceBitmap(detail::CopyClassBitmap(bitmap)); }

    // Loads the bitmap from this module's resources (null when it is missing).
    HBITMAP SetBitmap(std::uint32_t resourceID) { return ReplaceBitmap(detail::LoadClassBitmap(resourceID)); }

    // Shows the picture once it decodes; until it is asked for, nothing of it
    // is decoded. The class's own bitmap stays for a picture that does not
    // decode; setting a bitmap replaces the deferred picture.
    void SetDeferredBitmap(std::shared_ptr<const CDeferredBitmap> bitmap) { m_deferred = std::move(bitmap); }

protected:
    // A deferred picture that decodes stands before the class's own bitmap.
    HBITMAP Bitmap() const
    {
        if (m_deferred)
            if (HBITMAP decoded = m_deferred->Get())
                return decoded;
        return m_bitmap;
    }

    std::string m_name;
    std::string m_description;
    std::string m_details;
    std::string m_notes;
    HBITMAP m_bitmap = nullptr;
    std::shared_ptr<const CDeferredBitmap> m_deferred;

private:
    HBITMAP ReplaceBitmap(HBITMAP bitmap)
    {
        m_deferred.reset();
        detail::DeleteClassBitmap(m_bitmap);
        m_bitmap = bitmap;
        return m_bitmap;
    }
};

template <class I>
class CObjectClassImpl : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<I>>>,
                         public CClassTexts {
public:
    CObjectClassImpl(ICatalog* catalog, const char* id, const char* name, const char* description)
        : CClassTexts(name, description), m_id(detail::TextOrEmpty(id)), m_catalog(catalog)
    {
    }
    CObjectClassImpl(const CObjectClassImpl&) = delete;
    CObjectClassImpl& operator=(const CObjectClassImpl&) = delete;
    ~CObjectClassImpl() override = default;

    const char* GetID() const override { return m_id.c_str(); }
    const char* GetName() const override { return m_name.c_str(); }
    const char* GetDescription() const override { return m_description.c_str(); }
    // A deferred picture that decodes stands before the class's own bitmap.
    HBITMAP GetBitmap() const override
    {
        if (m_deferred)
            if (HBITMAP decoded = m_deferred->Get())
                return decoded;
        return m_bitmap;
    }
    ICatalog* GetCatalog() const override { return m_catalog; }
    const char* GetDetails() const override { return m_details.c_str(); }
    const char* GetNotes() const override { return m_notes.c_str(); }

private:
    const std::string m_id;
    ICatalog* m_catalog;
};

// A class with authors, a company, a licence and categories. The member
// collections live exactly as long as the class: users neither add nor release
// references on them.
template <class I>
class CSignedObjectClassImpl : public CObjectClassImpl<I> {
public:
    using AuthorCollection = CObjectClassCollectionImpl<IObjectClassCollection<IObjectClass>>;
    using CategoryCollection = CCollectionImpl<ICollection<ICategoryItemReference>>;

    using CObjectClassImpl<I>::CObjectClassImpl;

    IObjectClassCollection<IObjectClass>* GetAuthors() override { return &m_authors; }
    IObjectClass* GetCompany() override { return m_company; }
    IObjectClass* GetLicence() override { return m_licence; }
    ICollection<ICategoryItemReference>* GetCategories() override { return &m_categories; }

    AuthorCollection& Authors() { return m_authors; }
    void SetCompany(IObjectClass* company) { m_company = company; }
    void SetLicence(IObjectClass* licence) { m_licence = licence; }

private:
    AuthorCollection m_authors;
    IObjectClass* m_company = nullptr;
    IObjectClass* m_licence = nullptr;
    CategoryCollection m_categories;
};

// A datatype class with the (catalog id, interface id) pairs it implements.
template <class I>
class CDatatypeClassImplBase : public CSignedObjectClassImpl<I> {
public:
    using CSignedObjectClassImpl<I>::CSignedObjectClassImpl;
    ~CDatatypeClassImplBase() override { m_interfaces.Clear(); }

    IObjectClassReferenceCollection* GetInterfaces() override { return &m_interfaces; }
    const IObjectClassReferenceCollection* GetInterfaces() const override { return &m_interfaces; }

private:
    CObjectClassReferenceCollectionImpl m_interfaces;
};

using CPlainObjectClassImpl = CObjectClassImpl<IObjectClass>;
using CSignedClassImpl = CSignedObjectClassImpl<ISignedObjectClass>;
using CDatatypeDomainClassImpl = CSignedObjectClassImpl<IDatatypeDomainClass>;
using CDatatypeLayoutClassImpl = CSignedObjectClassImpl<IDatatypeLayoutClass>;
using CDatatypeClassImpl = CDatatypeClassImplBase<IDatatypeClass>;

}  // namespace Qev
