#pragma once
// The concrete registrants a catalog module defines as static objects, one per
// declared class, catalog, author, company, licence text or category. Each binds
// itself as the last step of each of its constructors.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "kernel/objects/registrant.h"
#include "qev/IDatatype.h"

namespace Qev {

// A registrant kind that adds no fields of its own; it binds itself once it is
// fully made.
#define QEV_PLAIN_REGISTRANT(R, Base)                        \
    class R : public Base<R> {                               \
    public:                                                  \
        explicit R(const char* id) : Base<R>(id)             \
        {                                                    \
            bind_this_class(this);                           \
        }                                                    \
        R(const R& other) : Base<R>(other)                   \
        {                                                    \
            bind_this_class(this);                           \
        }                                                    \
    }

QEV_PLAIN_REGISTRANT(catalog_class_registrant, object_class_registrant);
QEV_PLAIN_REGISTRANT(datatype_interface_class_registrant, object_class_registrant);
QEV_PLAIN_REGISTRANT(device_class_registrant, object_class_registrant);
QEV_PLAIN_REGISTRANT(author_registrant, object_registrant);
QEV_PLAIN_REGISTRANT(company_registrant, object_registrant);
QEV_PLAIN_REGISTRANT(licence_registrant, object_registrant);
#undef QEV_PLAIN_REGISTRANT

// A block description entry; no module declares one, so any entry kind serves.
class block_signature_entry {
public:
    virtual ~block_signature_entry() = default;
};

class block_class_registrant : public object_class_registrant<block_class_registrant> {
public:
    template <class S>
    class block_signature_base : public curiosly_recurring_pattern_helper<S> {
    public:
        explicit block_signature_base(block_class_registrant* registrant) : m_registrant(registrant) {}
        ~block_signature_base() override
        {
            m_third.clear();
            m_second.clear();
            m_first.clear();
        }
        block_class_registrant& registrant() const { return *m_registrant; }

    private:
        std::vector<std::unique_ptr<block_signature_entry>> m_first;
        std::vector<std::unique_ptr<block_signature_entry>> m_second;
        std::vector<std::unique_ptr<block_signature_entry>> m_third;
        block_class_registrant* m_registrant;
    };
    class block_signature : public block_signature_base<block_signature> {
    public:
        using block_signature_base::block_signature_base;
    };
    class block_static_signature : public block_signature_base<block_static_signature> {
    public:
        using block_signature_base::block_signature_base;
    };

    explicit block_class_registrant(const char* id) : object_class_registrant(id) { bind_this_class(this); }
    // The copy starts with no signature descriptions.
    block_class_registrant(const block_class_registrant& other) : object_class_registrant(other)
    {
        bind_this_class(this);
    }
    ~block_class_registrant() override
    {
        m_staticSignature.reset();
        m_signature.reset();
    }

    block_signature& signature();
    block_static_signature& static_signature();
    block_signature& get_signature() const;
    block_static_signature& get_static_signature() const;
    bool has_signature() const { return m_signature != nullptr; }
    bool has_static_signature() const { return m_staticSignature != nullptr; }

private:
    std::unique_ptr<block_signature> m_signature;
    std::unique_ptr<block_static_signature> m_staticSignature;
};

class datatype_class_registrant : public object_class_registrant<datatype_class_registrant> {
public:
    using interface_pair = std::pair<const char*, const char*>;
    using init_info_factory_function = boost::function<IDatatypeInitInfo*(const OBJECT_CREATIONCTX*)>;

    explicit datatype_class_registrant(const char* id) : object_class_registrant(id) { bind_this_class(this); }
    datatype_class_registrant(const datatype_class_registrant& other)
        : object_class_registrant(other), m_interfaces(other.m_interfaces), m_initInfoFactory(other.m_initInfoFactory)
    {
        bind_this_class(this);
    }
    ~datatype_class_registrant() override
    {
        m_initInfoFactory.clear();
        m_interfaces.clear();
    }

    datatype_class_registrant& add_interface(const char* catalogID, const char* interfaceID)
    {
        m_interfaces.emplace_back(catalogID, interfaceID);
        return this_class_ref();
    }
    datatype_class_registrant& add_interface(const interface_pair& pair) { return add_interface(pair.first, pair.second); }
    datatype_class_registrant& init_info_factory(init_info_factory_function function)
    {
        m_initInfoFactory = std::move(function);
        return this_class_ref();
    }

    const std::vector<interface_pair>& get_interfaces() const { return m_interfaces; }
    const init_info_factory_function& get_init_info_factory() const { return m_initInfoFactory; }

private:
    std::vector<interface_pair> m_interfaces;
    init_info_factory_function m_initInfoFactory;
};

class datatype_converter_class_registrant : public object_class_registrant<datatype_converter_class_registrant> {
public:
    explicit datatype_converter_class_registrant(const char* id) : object_class_registrant(id)
    {
        bind_this_class(this);
    }
    datatype_converter_class_registrant(const datatype_converter_class_registrant& other)
        : object_class_registrant(other),
          m_sourceCatalogID(other.m_sourceCatalogID),
          m_sourceClassID(other.m_sourceClassID),
          m_destCatalogID(other.m_destCatalogID),
          m_destClassID(other.m_destClassID),
          m_precisionDelta(other.m_precisionDelta)
    {
        bind_this_class(this);
    }

    datatype_converter_class_registrant& source(const char* catalogID, const char* classID)
    {
        m_sourceCatalogID = catalogID;
        m_sourceClassID = classID;
        return this_class_ref();
    }
    datatype_converter_class_registrant& destination(const char* catalogID, const char* classID)
    {
        m_destCatalogID = catalogID;
        m_destClassID = classID;
        return this_class_ref();
    }
    datatype_converter_class_registrant& precision_delta(std::int32_t delta)
    {
        m_precisionDelta = delta;
        return this_class_ref();
    }

    const char* get_source_catalog_id() const { return m_sourceCatalogID; }
    const char* get_source_class_id() const { return m_sourceClassID; }
    const char* get_dest_catalog_id() const { return m_destCatalogID; }
    const char* get_dest_class_id() const { return m_destClassID; }
    std::int32_t get_precision_delta() const { return m_precisionDelta; }

private:
    const char* m_sourceCatalogID = nullptr;
    const char* m_sourceClassID = nullptr;
    const char* m_destCatalogID = nullptr;
    const char* m_destClassID = nullptr;
    std::int32_t m_precisionDelta = 2;
};

class device_enumerator_class_registrant : public object_class_registrant<device_enumerator_class_registrant> {
public:
    explicit device_enumerator_class_registrant(const char* id) : object_class_registrant(id)
    {
        bind_this_class(this);
    }
    device_enumerator_class_registrant(const device_enumerator_class_registrant& other)
        : object_class_registrant(other), m_flag(other.m_flag)
    {
        bind_this_class(this);
    }

    device_enumerator_class_registrant& flag(bool value)
    {
        m_flag = value;
        return this_class_ref();
    }
    bool get_flag() const { return m_flag; }

private:
    bool m_flag = false;
};

class patch_storage_class_registrant : public object_class_registrant<patch_storage_class_registrant> {
public:
    explicit patch_storage_class_registrant(const char* id) : object_class_registrant(id) { bind_this_class(this); }
    patch_storage_class_registrant(const patch_storage_class_registrant& other)
        : object_class_registrant(other),
          m_textFormat(other.m_textFormat),
          m_canLoad(other.m_canLoad),
          m_canSave(other.m_canSave),
          m_fileExtensions(other.m_fileExtensions)
    {
        bind_this_class(this);
    }

    patch_storage_class_registrant& text_format(bool value) { return set(m_textFormat, value); }
    patch_storage_class_registrant& can_load(bool value) { return set(m_canLoad, value); }
    patch_storage_class_registrant& can_save(bool value) { return set(m_canSave, value); }
    patch_storage_class_registrant& file_extensions(const char* text)
    {
        m_fileExtensions = text;
        return this_class_ref();
    }

    bool is_text_format() const { return m_textFormat; }
    bool get_can_load() const { return m_canLoad; }
    bool get_can_save() const { return m_canSave; }
    const char* get_file_extensions() const { return m_fileExtensions; }

private:
    patch_storage_class_registrant& set(bool& field, bool value)
    {
        field = value;
        return this_class_ref();
    }

    bool m_textFormat = true;
    bool m_canLoad = true;
    bool m_canSave = true;
    const char* m_fileExtensions = nullptr;
};

// (item id, name, description).
struct category_item {
    const char* id;
    const char* name;
    const char* description;
};

class category_registrant : public object_registrant<category_registrant> {
public:
    // Item ids are compared as addresses, like the literals they are.
    using item_map = std::map<const char*, std::pair<const char*, const char*>>;

    explicit category_registrant(const char* id) : object_registrant(id) { bind_this_class(this); }
    category_registrant(const category_registrant& other) : object_registrant(other), m_items(other.m_items)
    {
        bind_this_class(this);
    }
    ~category_registrant() override { m_items.clear(); }

    category_registrant& add_item(const category_item& item)
    {
        m_items[item.id] = {item.name, item.description};
        return this_class_ref();
    }
    const item_map& get_items() const { return m_items; }

private:
    item_map m_items;
};

// Every registrant kind, for code that visits each kind's list:
// registrant_kinds::for_each([&]<class R>() { ... }).
template <class... R>
struct registrant_kind_list {
    template <class F>
    static void for_each(F&& f)
    {
        (f.template operator()<R>(), ...);
    }
};

using registrant_kinds =
    registrant_kind_list<catalog_class_registrant, block_class_registrant, datatype_class_registrant,
                         datatype_converter_class_registrant, datatype_interface_class_registrant,
                         patch_storage_class_registrant, device_class_registrant, device_enumerator_class_registrant,
                         author_registrant, company_registrant, licence_registrant, category_registrant>;

}  // namespace Qev
