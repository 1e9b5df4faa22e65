#pragma once
// Registrant-side class infos: small counted objects that hold the address of
// one registrant and one language and answer the class-info interfaces by
// reading the registrant at each query. Arrays that an info makes for
// GetAuthors and GetCategories stay owned by the info (valid until the next call
// of the same query, the info's Clear or its destruction), as with the explicit
// infos, so a caller never frees them.
#include <memory>
#include <mutex>

#include "kernel/objects/class_reference_impl.h"
#include "kernel/objects/registrants.h"
#include "kernel/objects/sdk_utilities.h"
#include "qev/IClassInfo.h"

namespace Qev {

namespace detail {

// Calls a registrant's factory; an empty factory or a standard failure leaves as
// CStdExceptionImpl, Qev exceptions pass.
template <class F>
auto CallRegistrantFactory(const F& factory, const OBJECT_CREATIONCTX* context)
{
    return RethrowStdExceptions([&] { return factory(context); });
}

struct string_array_deleter {
    void operator()(STRING_ARRAY* array) const { FreeStringArray(&array); }
};
struct string_triple_array_deleter {
    void operator()(STRING_TRIPLE_ARRAY* array) const { FreeStringTripleArray(&array); }
};

}  // namespace detail

// The registrant and language an info reads, and the registrant's id.
template <class I, class R>
class registrant_info_impl
    : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<I>>> {
public:
    registrant_info_impl(R* registrant, LANGID language) : m_registrant(registrant), m_language(language) {}
    registrant_info_impl(const registrant_info_impl&) = delete;
    registrant_info_impl& operator=(const registrant_info_impl&) = delete;

    const char* GetID() const override { return m_registrant->get_id(); }
    void Clear() override { m_registrant->Clear(); }

    R* registrant() const { return m_registrant; }
    LANGID language() const { return m_language; }

protected:
    const typename R::language_type& Language() const
    {
        return RethrowStdExceptions(
            [&]() -> const typename R::language_type& { return m_registrant->FindLanguage(m_language); });
    }

private:
    R* m_registrant;
    LANGID m_language;
};

// A class info (I an IObjectClassInfo): the class texts are the fields of the
// registrant's language entry for the info's language.
template <class I, class R>
class object_class_info_impl : public registrant_info_impl<I, R> {
public:
    using registrant_info_impl<I, R>::registrant_info_impl;

    const char* GetName() const override { return this->Language().get_name(); }
    const char* GetDescription() const override { return this->Language().get_description(); }
    const char* GetDetails() const override { return this->Language().get_details(); }
    const char* GetNotes() const override { return this->Language().get_notes(); }
    std::int32_t GetBitmap() const override { return this->Language().get_bitmap(); }
};

template <class I, class R>
class signed_object_class_info_impl : public object_class_info_impl<I, R> {
public:
    using object_class_info_impl<I, R>::object_class_info_impl;

    const STRING_ARRAY* GetAuthors() const override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_authors.reset(MakeAuthors());
        return m_authors.get();
    }
    const char* GetCompany() const override { return First(this->registrant()->get_companies()); }
    const char* GetLicence() const override { return First(this->registrant()->get_licences()); }
    const STRING_TRIPLE_ARRAY* GetCategories() const override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_categories.reset(MakeCategories());
        return m_categories.get();
    }

private:
    template <class H>
    static const char* First(const H* holder)
    {
        return holder && !holder->get_ids().empty() ? holder->get_ids().front().c_str() : nullptr;
    }

    STRING_ARRAY* MakeAuthors() const
    {
        const auto* authors = this->registrant()->get_authors();
        if (!authors || authors->get_ids().empty())
            return nullptr;
        const auto& ids = authors->get_ids();
        STRING_ARRAY* array = NewStringArray(static_cast<std::int32_t>(ids.size()), nullptr);
        for (std::size_t i = 0; i < ids.size(); ++i)
            SetStringArrayItem(array, static_cast<std::int32_t>(i), ids[i].c_str());
        return array;
    }

    STRING_TRIPLE_ARRAY* MakeCategories() const
    {
        const auto* categories = this->registrant()->get_categories();
        if (!categories || categories->get_references().empty())
            return nullptr;
        const auto& references = categories->get_references();
        STRING_TRIPLE_ARRAY* array = NewStringTripleArray(static_cast<std::int32_t>(references.size()), {});
        for (std::size_t i = 0; i < references.size(); ++i)
            SetStringTripleArrayItem(array, static_cast<std::int32_t>(i), references[i].catalogID,
                                     references[i].classID, references[i].itemID);
        return array;
    }

    mutable std::mutex m_lock;
    mutable std::unique_ptr<STRING_ARRAY, detail::string_array_deleter> m_authors;
    mutable std::unique_ptr<STRING_TRIPLE_ARRAY, detail::string_triple_array_deleter> m_categories;
};

// Infos whose registrant has a factory create through it.
template <class Base>
class creating_info_impl : public Base {
public:
    using Base::Base;
    IObject* Create(const OBJECT_CREATIONCTX* context) const
    {
        return detail::CallRegistrantFactory(this->registrant()->get_factory(), context);
    }
};

class block_class_info_impl
    : public creating_info_impl<signed_object_class_info_impl<ILibraryObjectClassInfo, block_class_registrant>> {
public:
    using creating_info_impl::creating_info_impl;
    const char* GetLibrary() const override { return Language().get_library(); }
};

class datatype_class_info_impl
    : public creating_info_impl<signed_object_class_info_impl<IDatatypeClassInfo, datatype_class_registrant>> {
public:
    datatype_class_info_impl(datatype_class_registrant* registrant, LANGID language);
    ~datatype_class_info_impl() override;

    bool HasInitInfo() const override { return !registrant()->get_init_info_factory().empty(); }
    IObjectClassReferenceCollection* GetInterfaces() override;
    IDatatypeInitInfo* CreateInitInfo(const OBJECT_CREATIONCTX* context) const
    {
        return detail::CallRegistrantFactory(registrant()->get_init_info_factory(), context);
    }

private:
    IObjectClassReferenceCollection* m_interfaces;
};

class datatype_converter_class_info_impl
    : public creating_info_impl<
          signed_object_class_info_impl<IDatatypeConverterClassInfo, datatype_converter_class_registrant>> {
public:
    using creating_info_impl::creating_info_impl;
    const char* GetSourceCatalogID() const override { return registrant()->get_source_catalog_id(); }
    const char* GetSourceClassID() const override { return registrant()->get_source_class_id(); }
    const char* GetDestCatalogID() const override { return registrant()->get_dest_catalog_id(); }
    const char* GetDestClassID() const override { return registrant()->get_dest_class_id(); }
    std::int32_t GetPrecisionDelta() const override { return registrant()->get_precision_delta(); }
};

class datatype_interface_class_info_impl
    : public signed_object_class_info_impl<ISignedObjectClassInfo, datatype_interface_class_registrant> {
public:
    using signed_object_class_info_impl::signed_object_class_info_impl;
};

class device_class_info_impl
    : public creating_info_impl<signed_object_class_info_impl<ISignedObjectClassInfo, device_class_registrant>> {
public:
    using creating_info_impl::creating_info_impl;
};

class patch_storage_class_info_impl
    : public creating_info_impl<
          signed_object_class_info_impl<IPatchStorageClassInfo, patch_storage_class_registrant>> {
public:
    using creating_info_impl::creating_info_impl;
    bool IsTextFormat() const override { return registrant()->is_text_format(); }
    bool CanLoad() const override { return registrant()->get_can_load(); }
    bool CanSave() const override { return registrant()->get_can_save(); }
    const char* GetFileExtensions() const override { return registrant()->get_file_extensions(); }
};

class device_enumerator_class_info_impl
    : public creating_info_impl<registrant_info_impl<IDeviceEnumeratorInfo, device_enumerator_class_registrant>> {
public:
    using creating_info_impl::creating_info_impl;
    bool GetFlag() const override { return registrant()->get_flag(); }
};

class author_info_impl : public object_class_info_impl<IObjectClassInfo, author_registrant> {
public:
    using object_class_info_impl::object_class_info_impl;
};

class company_info_impl : public object_class_info_impl<IObjectClassInfo, company_registrant> {
public:
    using object_class_info_impl::object_class_info_impl;
};

class licence_info_impl : public object_class_info_impl<IObjectClassInfo, licence_registrant> {
public:
    using object_class_info_impl::object_class_info_impl;
};

class category_info_impl : public object_class_info_impl<ICategoryClassInfo, category_registrant> {
public:
    using object_class_info_impl::object_class_info_impl;
    // The items in map order, also when there is none.
    STRING_TRIPLE_ARRAY* GetItems() const override;
    void FreeItems(STRING_TRIPLE_ARRAY** items) const override { FreeStringTripleArray(items); }
};

}  // namespace Qev
