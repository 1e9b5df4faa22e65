#pragma once
// The registrant framework: a catalog module declares what it contributes as
// static registrant objects. Each registrant joins the module-global list of its
// kind when it is bound (the last step of each of its constructors) and leaves it
// when destroyed; the DLL signature is built from these lists.
//
// Texts held as const char* are not copied: they are the catalog's literals and
// live as long as the module. Author, company and licence ids are copied.
#include <cstdint>
#include <initializer_list>
#include <list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/variant.hpp>

#include "kernel/objects/exception_impl.h"
#include "qev/IObject.h"

namespace Qev {

// Lets a fluent chain return the most-derived object.
template <class T>
class curiosly_recurring_pattern_helper {
public:
    using on_bind_function = boost::function<void(T&)>;

    curiosly_recurring_pattern_helper() : m_onBind(&no_op) {}
    // A copy starts unbound, with the no-op callback.
    curiosly_recurring_pattern_helper(const curiosly_recurring_pattern_helper&) : m_onBind(&no_op) {}
    curiosly_recurring_pattern_helper& operator=(const curiosly_recurring_pattern_helper&) = delete;
    virtual ~curiosly_recurring_pattern_helper() = default;

    T& this_class_ref() const
    {
        if (!m_this)
            throw std::runtime_error("curiosly_recurring_pattern_helper<ThisClass>::this_class_ref: NULL pointer");
        return *m_this;
    }

    // Stores the pointer, then calls the on-bind callback with it (an empty
    // callback throws boost::bad_function_call).
    void bind_this_class(T* self)
    {
        m_this = self;
        m_onBind(*self);
    }

    T* bound_pointer() const { return m_this; }

protected:
    void set_on_bind(on_bind_function callback) { m_onBind = std::move(callback); }

private:
    static void no_op(T&) {}

    T* m_this = nullptr;
    on_bind_function m_onBind;
};

// ---- Language entries ----------------------------------------------------------

template <class E, class R>
class object_language_base : public curiosly_recurring_pattern_helper<E> {
public:
    explicit object_language_base(std::int32_t language) : m_language(language) {}
    object_language_base(const object_language_base& other)
        : curiosly_recurring_pattern_helper<E>(other),
          m_registrant(other.m_registrant),
          m_language(other.m_language),
          m_name(other.m_name),
          m_description(other.m_description),
          m_details(other.m_details),
          m_notes(other.m_notes)
    {
    }

    E& name(const char* text) { return set(m_name, text); }
    E& description(const char* text) { return set(m_description, text); }
    E& details(const char* text) { return set(m_details, text); }
    E& notes(const char* text) { return set(m_notes, text); }
    // The owning registrant, which continues the chain.
    R& registrant() const
    {
        if (!m_registrant)
            throw std::runtime_error("curiosly_recurring_pattern_helper<ThisClass>::this_class_ref: NULL pointer");
        return *m_registrant;
    }

    std::int32_t get_language() const { return m_language; }
    bool is_language(std::int32_t language) const
    {
        return static_cast<std::uint16_t>(m_language) == static_cast<std::uint16_t>(language);
    }
    const char* get_name() const { return m_name; }
    const char* get_description() const { return m_description; }
    const char* get_details() const { return m_details; }
    const char* get_notes() const { return m_notes; }
    void set_registrant(R* registrant) { m_registrant = registrant; }

private:
    E& set(const char*& field, const char* text)
    {
        field = text;
        return this->this_class_ref();
    }

    R* m_registrant = nullptr;
    std::int32_t m_language;
    const char* m_name = nullptr;
    const char* m_description = nullptr;
    const char* m_details = nullptr;
    const char* m_notes = nullptr;
};

template <class E, class R>
class object_class_language_base : public object_language_base<E, R> {
public:
    using object_language_base<E, R>::object_language_base;

    E& bitmap(std::int32_t id)
    {
        m_bitmap = id;
        return this->this_class_ref();
    }
    std::int32_t get_bitmap() const { return m_bitmap; }

private:
    std::int32_t m_bitmap = 0;
};

// The entry of a class registrant; a copy binds itself.
template <class R>
class object_class_language : public object_class_language_base<object_class_language<R>, R> {
public:
    explicit object_class_language(std::int32_t language)
        : object_class_language_base<object_class_language<R>, R>(language)
    {
    }
    object_class_language(const object_class_language& other)
        : object_class_language_base<object_class_language<R>, R>(other)
    {
        this->bind_this_class(this);
    }
    const char* get_library() const { return nullptr; }
};

class block_class_registrant;

// Block entries also carry the block's library (a dotted path).
template <>
class object_class_language<block_class_registrant>
    : public object_class_language_base<object_class_language<block_class_registrant>, block_class_registrant> {
public:
    explicit object_class_language(std::int32_t language) : object_class_language_base(language) {}
    object_class_language(const object_class_language& other)
        : object_class_language_base(other), m_library(other.m_library)
    {
        bind_this_class(this);
    }

    object_class_language& library(const char* text)
    {
        m_library = text;
        return this_class_ref();
    }
    const char* get_library() const { return m_library; }

private:
    const char* m_library = nullptr;
};

// The entry of an author, company, licence or category registrant.
template <class R>
class object_language : public object_language_base<object_language<R>, R> {
public:
    explicit object_language(std::int32_t language) : object_language_base<object_language<R>, R>(language) {}
    object_language(const object_language& other) : object_language_base<object_language<R>, R>(other)
    {
        this->bind_this_class(this);
    }
    std::int32_t get_bitmap() const { return 0; }
};

// ---- Id holders and property sets ----------------------------------------------

// An ordered list of owned ids whose chain returns to the registrant.
template <class R, class Tag>
class object_class_id_list : public curiosly_recurring_pattern_helper<R> {
public:
    object_class_id_list& add(const char* id)
    {
        m_ids.emplace_back(id ? id : "");
        return *this;
    }
    const std::vector<std::string>& get_ids() const { return m_ids; }

private:
    std::vector<std::string> m_ids;
};

struct authors_tag;
struct companies_tag;
struct licences_tag;
template <class R>
using object_class_authors = object_class_id_list<R, authors_tag>;
template <class R>
using object_class_companies = object_class_id_list<R, companies_tag>;
template <class R>
using object_class_licences = object_class_id_list<R, licences_tag>;

// (catalog id, category class id, item id).
struct category_reference {
    const char* catalogID;
    const char* classID;
    const char* itemID;
};

template <class R>
class object_class_categories : public curiosly_recurring_pattern_helper<R> {
public:
    object_class_categories& add(const category_reference& reference)
    {
        m_references.push_back(reference);
        return *this;
    }
    const std::vector<category_reference>& get_references() const { return m_references; }

private:
    std::vector<category_reference> m_references;
};

// Catalog property values: a double, a 64-bit integer or a time duration.
using catalog_property_value = boost::variant<double, std::int64_t, boost::posix_time::time_duration>;

struct catalog_property {
    std::string name;
    std::int32_t type;
    catalog_property_value value;
};

template <class R>
class object_class_properties : public curiosly_recurring_pattern_helper<R> {
public:
    object_class_properties& add(const std::string& name, std::int32_t type, const catalog_property_value& value)
    {
        m_properties.push_back({name, type, value});
        return *this;
    }
    const std::vector<catalog_property>& get_properties() const { return m_properties; }

private:
    std::vector<catalog_property> m_properties;
};

// ---- Registrant lists ------------------------------------------------------------

// The live, bound registrants of kind R in the order they were bound; null while
// none exists. One list per kind and per module.
template <class R>
struct registrant_list {
    static inline std::vector<R*>* instances = nullptr;

    static void add(R* registrant)
    {
        if (!instances)
            instances = new std::vector<R*>();
        instances->push_back(registrant);
    }

    static void remove(R* registrant)
    {
        if (!instances || !registrant)
            return;
        std::erase(*instances, registrant);
        if (instances->empty()) {
            delete instances;
            instances = nullptr;
        }
    }
};

// ---- Registrant bases --------------------------------------------------------------

// What both registrant bases share: the id and the language entries.
template <class R, class L>
class registrant_base : public curiosly_recurring_pattern_helper<R> {
public:
    using language_type = L;

    explicit registrant_base(const char* id) : m_id(id) {}
    registrant_base(const registrant_base& other)
        : curiosly_recurring_pattern_helper<R>(other), m_id(other.m_id), m_languageFallback(other.m_languageFallback)
    {
    }
    ~registrant_base() override { registrant_list<R>::remove(this->bound_pointer()); }

    // Appends a new entry for the language and returns it.
    L& add_language(std::int32_t language)
    {
        L entry(language);
        entry.bind_this_class(&entry);
        entry.set_registrant(&this->this_class_ref());
        m_languages.push_back(entry);
        return m_languages.back();
    }

    // The first entry of the language (16 bits compared), else the first entry
    // unless the fallback to it is switched off.
    const L& FindLanguage(std::int32_t language) const
    {
        for (const L& entry : m_languages)
            if (entry.is_language(language))
                return entry;
        if (m_languages.empty() || !m_languageFallback)
            throw std::runtime_error("Language " + std::to_string(language) + " not found");
        return m_languages.front();
    }

    // Whether a language without an entry of its own is answered with the
    // first entry (on by default).
    R& language_fallback(bool allowed)
    {
        m_languageFallback = allowed;
        return this->this_class_ref();
    }
    bool get_language_fallback() const { return m_languageFallback; }

    const char* get_id() const { return m_id; }
    const std::list<L>& get_languages() const { return m_languages; }

    static void register_instance(R* registrant) { registrant_list<R>::add(registrant); }

protected:
    void copy_languages(const registrant_base& other)
    {
        for (const L& source : other.m_languages) {
            L entry(source);
            m_languages.push_back(entry);
        }
    }
    void bind_languages(R& registrant)
    {
        for (L& entry : m_languages)
            entry.set_registrant(&registrant);
    }
    void clear_languages() { m_languages.clear(); }

private:
    const char* m_id;
    std::list<L> m_languages;
    bool m_languageFallback = true;
};

// Authors, companies, licences and categories.
template <class R>
class object_registrant : public registrant_base<R, object_language<R>> {
public:
    explicit object_registrant(const char* id) : registrant_base<R, object_language<R>>(id) { install(); }
    object_registrant(const object_registrant& other) : registrant_base<R, object_language<R>>(other)
    {
        install();
        this->copy_languages(other);
    }

    void Clear() { this->clear_languages(); }

protected:
    void on_bind(R& registrant)
    {
        this->bind_languages(registrant);
        this->register_instance(&registrant);
    }

private:
    void install()
    {
        this->set_on_bind([this](R& registrant) { on_bind(registrant); });
    }
};

// Every class registrant: languages, authors, companies, licences, categories,
// property sets and the factory.
template <class R>
class object_class_registrant : public registrant_base<R, object_class_language<R>> {
    using base = registrant_base<R, object_class_language<R>>;

public:
    using factory_function = boost::function<IObject*(const OBJECT_CREATIONCTX*)>;
    using authors_type = object_class_authors<R>;
    using companies_type = object_class_companies<R>;
    using licences_type = object_class_licences<R>;
    using categories_type = object_class_categories<R>;
    using properties_type = object_class_properties<R>;

    explicit object_class_registrant(const char* id)
        : base(id),
          m_authors(new authors_type()),
          m_companies(new companies_type()),
          m_licences(new licences_type()),
          m_categories(new categories_type()),
          m_factory(&null_factory)
    {
        install();
    }

    object_class_registrant(const object_class_registrant& other) : base(other), m_factory(other.m_factory)
    {
        install();
        m_authors.reset(copy_holder(other.m_authors));
        m_companies.reset(copy_holder(other.m_companies));
        m_licences.reset(copy_holder(other.m_licences));
        m_categories.reset(copy_holder(other.m_categories));
        this->copy_languages(other);
        for (const auto& [name, set] : other.m_propertySets)
            m_propertySets.emplace(name, boost::shared_ptr<properties_type>(new properties_type(*set)));
    }

    ~object_class_registrant() override
    {
        registrant_list<R>::remove(this->bound_pointer());
        m_factory.clear();
        m_propertySets.clear();
        m_categories.reset();
        m_licences.reset();
        m_companies.reset();
        m_authors.reset();
    }

    authors_type& authors() { return holder(m_authors); }
    companies_type& companies() { return holder(m_companies); }
    licences_type& licences() { return holder(m_licences); }
    categories_type& categories() { return holder(m_categories); }

    R& factory(factory_function function)
    {
        m_factory = std::move(function);
        return this->this_class_ref();
    }

    // The set of that name, made (and bound to the registrant) when missing.
    properties_type& property_set(const std::string& name)
    {
        auto& slot = m_propertySets[name];
        if (!slot) {
            slot.reset(new properties_type());
            slot->bind_this_class(&this->this_class_ref());
        }
        return *slot;
    }

    const properties_type& get_property_set(const std::string& name) const
    {
        const auto it = m_propertySets.find(name);
        if (it == m_propertySets.end())
            throw std::runtime_error("Property set \"" + name + "\" not found");
        return *it->second;
    }

    // Names in ascending byte order.
    std::vector<std::string> property_set_names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : m_propertySets)
            names.push_back(entry.first);
        return names;
    }

    // Drops the language entries and the four holders; the id, the factory, the
    // property sets and the kind's own fields stay.
    void Clear()
    {
        this->clear_languages();
        m_authors.reset();
        m_companies.reset();
        m_licences.reset();
        m_categories.reset();
    }

    const factory_function& get_factory() const { return m_factory; }
    const authors_type* get_authors() const { return m_authors.get(); }
    const companies_type* get_companies() const { return m_companies.get(); }
    const licences_type* get_licences() const { return m_licences.get(); }
    const categories_type* get_categories() const { return m_categories.get(); }

    static IObject* null_factory(const OBJECT_CREATIONCTX*)
    {
        throw CLogicExceptionImpl("Using object_class_registrant<ThisClass>::null_factory");
    }

protected:
    void on_bind(R& registrant)
    {
        using helper = curiosly_recurring_pattern_helper<R>;
        for (helper* holder : std::initializer_list<helper*>{m_authors.get(), m_companies.get(), m_licences.get(),
                                                             m_categories.get()})
            if (holder)
                holder->bind_this_class(&registrant);
        this->bind_languages(registrant);
        this->register_instance(&registrant);
    }

private:
    void install()
    {
        this->set_on_bind([this](R& registrant) { on_bind(registrant); });
    }

    template <class H>
    static H* copy_holder(const std::unique_ptr<H>& source)
    {
        return source ? new H(*source) : new H();
    }

    template <class H>
    static H& holder(const std::unique_ptr<H>& pointer)
    {
        if (!pointer)
            throw std::runtime_error("curiosly_recurring_pattern_helper<ThisClass>::this_class_ref: NULL pointer");
        return *pointer;
    }

    std::unique_ptr<authors_type> m_authors;
    std::unique_ptr<companies_type> m_companies;
    std::unique_ptr<licences_type> m_licences;
    std::unique_ptr<categories_type> m_categories;
    std::map<std::string, boost::shared_ptr<properties_type>> m_propertySets;
    factory_function m_factory;
};

}  // namespace Qev
