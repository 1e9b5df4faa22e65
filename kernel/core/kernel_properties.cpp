#include "kernel/core/kernel_properties.h"

#include "common/text/log_text.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <fstream>
#include <sstream>
#include <locale>
#include <memory>
#include <stdexcept>
#include <utility>

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>

#include "common/files/files.h"
#include "common/files/xml_settings.h"
#include "kernel/core/core_messages.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/property_impl.h"

namespace Qev {

namespace {

IProperty* FindProperty(IPropertyCollection& collection, const char* name)
{
    return collection.Contains(name) ? collection.GetProperty(name) : nullptr;
}

// The archive form of a property collection: "numItems", then "type", "name"
// and "value" (the value's text form) per property.
class ArchivedCollection {
public:
    struct Entry {
        std::int32_t type = 0;
        std::string name;
        std::string value;
    };

    ArchivedCollection() = default;
    explicit ArchivedCollection(IPropertyCollection& collection)
    {
        for (std::int32_t i = 0; i < collection.GetCount(); ++i) {
            const IProperty* property = collection.GetAt(i);
            m_entries.push_back({property->GetType(), property->GetName(), ValueText(*property)});
        }
    }

    // Each stored property into the collection: one of the same name and type is
    // reused, one of another type replaced by a property of the stored type.
    void MergeInto(IPropertyCollection& collection, std::vector<std::string>* notKept = nullptr) const
    {
        for (const Entry& entry : m_entries) {
            IProperty* property = FindProperty(collection, entry.name.c_str());
            if (property && property->GetType() != entry.type) {
                collection.Remove(property);
                property = nullptr;
            }
            if (!property) {
                property = new CPropertyImpl(entry.type);
                property->SetName(entry.name.c_str());
                collection.Add(property);
            }
            // A value that its type does not read keeps the property's own,
            // and is said: the others of the file are still taken.
            try {
                property->SetValueFromText(entry.value.c_str());
            } catch (const IException&) {
                if (notKept)
                    notKept->push_back(PropertyNotKeptText(entry.name, entry.value, ValueText(*property)));
            }
        }
    }

    template <class Archive>
    void save(Archive& archive, unsigned /*version*/) const
    {
        std::int32_t numItems = static_cast<std::int32_t>(m_entries.size());
        archive << BOOST_SERIALIZATION_NVP(numItems);
        for (const Entry& entry : m_entries) {
            archive << boost::serialization::make_nvp("type", entry.type);
            archive << boost::serialization::make_nvp("name", entry.name);
            archive << boost::serialization::make_nvp("value", entry.value);
        }
    }

    template <class Archive>
    void load(Archive& archive, unsigned /*version*/)
    {
        std::int32_t numItems = 0;
        archive >> BOOST_SERIALIZATION_NVP(numItems);
        m_entries.clear();
        // A count below 1 leaves the collection as it was.
        for (std::int32_t i = 0; i < numItems; ++i) {
            Entry entry;
            archive >> boost::serialization::make_nvp("type", entry.type);
            archive >> boost::serialization::make_nvp("name", entry.name);
            archive >> boost::serialization::make_nvp("value", entry.value);
            m_entries.push_back(std::move(entry));
        }
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    static std::string ValueText(const IProperty& property)
    {
        const std::int32_t length = property.GetValueAsText(nullptr, 0);
        std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
        property.GetValueAsText(text.data(), static_cast<std::int32_t>(text.size()));
        text.resize(std::char_traits<char>::length(text.c_str()));
        return text;
    }

    std::vector<Entry> m_entries;
};

// One entry of catalog_properties.qevl: the name of a catalog's property set
// and the set itself (by pointer, as the archive has always held it).
class ArchivedWrapper {
public:
    ArchivedWrapper() = default;
    explicit ArchivedWrapper(IPropertyCollection& collection)
        : m_name(collection.GetName()), m_properties(new ArchivedCollection(collection))
    {
    }
    ArchivedWrapper(const ArchivedWrapper& other)
        : m_name(other.m_name),
          m_properties(other.m_properties ? new ArchivedCollection(*other.m_properties) : nullptr)
    {
    }
    ArchivedWrapper& operator=(const ArchivedWrapper&) = delete;
    ~ArchivedWrapper() { delete m_properties; }

    // A new named property collection with the stored properties.
    CPropertyCollectionWrapper MakeCollection() const
    {
        CPropertyCollectionWrapper wrapper(new CPropertyCollectionImpl(m_name.c_str()));
        if (m_properties)
            m_properties->MergeInto(*wrapper.Get());
        return wrapper;
    }

    template <class Archive>
    void serialize(Archive& archive, unsigned /*version*/)
    {
        archive& boost::serialization::make_nvp("name", m_name);
        archive& boost::serialization::make_nvp("properties", m_properties);
    }

private:
    std::string m_name;
    ArchivedCollection* m_properties = nullptr;
};

using ArchivedCatalogProperties = std::multimap<std::string, ArchivedWrapper>;

std::runtime_error CannotOpen(const char* direction, const std::string& path)
{
    return std::runtime_error(std::string("Cannot open ") + direction + " file " + path);
}

// The largest properties file read: the kernel's and the catalogs' sets are
// kilobytes.
constexpr std::uint64_t kMostPropertiesBytes = 64u * 1024u * 1024u;

// Whether the path names something that is there but is no regular file (a
// FIFO, a folder, a device).
bool NotARegularFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error) && !std::filesystem::is_regular_file(path, error);
}

std::runtime_error PassedOver(const std::string& path)
{
    return std::runtime_error(PropertiesFilePassedOverText(path));
}

// Runs read on an input archive of the file. Number texts are always those of
// the "C" locale; the process's global locale is left alone.
// The file is read through the regular-file rule: a FIFO named as a
// properties file is passed over, never waited on.
template <class F>
void ReadArchive(const std::string& path, F&& read)
{
    std::string bytes;
    if (!tqc::ReadRegularFile(path.c_str(), bytes, kMostPropertiesBytes))
        throw NotARegularFile(path) ? PassedOver(path) : CannotOpen("input", path);
    std::istringstream stream(bytes);
    stream.imbue(std::locale::classic());
    boost::archive::xml_iarchive archive(stream);
    read(archive);
}

// Runs write on an output archive of a new file beside the target, which then
// replaces the target: a failure never leaves a half-written settings file.
template <class F>
void WriteArchive(const std::string& path, F&& write)
{
    const std::string temporary = path + ".tmp";
    try {
        {
            std::ofstream stream(temporary, std::ios::trunc);
            if (!stream)
                throw CannotOpen("output", path);
            stream.imbue(std::locale::classic());
            {
                boost::archive::xml_oarchive archive(stream);
                write(archive);
            }
            stream.close();
            if (!stream)
                throw std::runtime_error("Failed to write file " + path);
        }
        std::filesystem::rename(temporary, path);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw;
    }
}

template <class F>
void RethrowAsStdException(F&& f)
{
    try {
        f();
    } catch (const IException&) {
        throw;
    } catch (const std::exception& e) {
        throw CStdExceptionImpl(e);
    }
}

// Puts a property into a set of the container, replacing one of another type.
void PutProperty(IPropertyContainer& container, const char* setName, const IProperty& property)
{
    container.AddPropertySet(setName);
    IPropertyCollection* set = container.GetPropertySet(setName);
    IProperty* existing = FindProperty(*set, property.GetName());
    if (existing && existing->GetType() != property.GetType())
        set->Remove(existing);
    container.SetProperty(setName, &property);
}

IPropertyCollection& KernelSet(IPropertyContainer& container)
{
    container.AddPropertySet(KERNEL_PROPERTY_SET);
    return *container.GetPropertySet(KERNEL_PROPERTY_SET);
}

void LoadKernelArchive(IPropertyContainer& container, const std::string& path, std::vector<std::string>* notKept)
{
    IPropertyCollection& set = KernelSet(container);
    ReadArchive(path, [&](boost::archive::xml_iarchive& archive) {
        ArchivedCollection* properties = nullptr;
        archive >> boost::serialization::make_nvp("properties", properties);
        const std::unique_ptr<ArchivedCollection> owner(properties);
        if (properties)
            properties->MergeInto(set, notKept);
    });
}

// The nine properties of the older store with the defaults that store had.
struct LegacyProperty {
    const char* name;
    const char* defaultText;
};
const LegacyProperty kLegacyProperties[] = {
    {"abort_timeout", "1200000000000"},
    {"use_placeholder", "1"},
    {"use_relative_pathnames", "1"},
    {"min_parameter_value_changed_notification_level", "1"},
    {"clock_period", "1000000"},
    {"patch_consistency_check", "0"},
    {"event_notification_timeout", "400000"},
    {"max_conversion_depth", "3"},
    {"minimum_sdk_version", "5.1.0"},
};

void LoadOlderKernelStore(IPropertyContainer& container, const std::string& path)
{
    // A kernel folder without the file (no properties saved yet) is told as a
    // store that cannot load it would tell it, without the settings store and
    // the XML library it needs.
    std::error_code missing;
    if (!std::filesystem::exists(path, missing))
        throw CLogicExceptionImpl("%s", MESSAGE_KERNEL_PROPERTIES_LOAD_FAILED);
    CTQXmlSettings store("Qevra_Kernel_Properties");
    try {
        store.Load(path.c_str());
    } catch (...) {
        throw CLogicExceptionImpl("%s", MESSAGE_KERNEL_PROPERTIES_LOAD_FAILED);
    }
    for (const LegacyProperty& legacy : kLegacyProperties) {
        const CTQString text = store.ReadString(KERNEL_PROPERTY_SET, legacy.name, legacy.defaultText);
        container.SetPropertyValueFromText(KERNEL_PROPERTY_SET, legacy.name, text.GetString());
    }
}

}  // namespace

const std::vector<KernelPropertyDefinition>& GetKernelPropertyDefinitions()
{
    static const std::vector<KernelPropertyDefinition> definitions = {
        {"abort_timeout", PROPERTY_TYPE_TIME, "1200000000000"},
        {"use_placeholder", PROPERTY_TYPE_BOOL, "1"},
        {"min_parameter_value_changed_notification_level", PROPERTY_TYPE_INT, "1"},
        {"use_relative_pathnames", PROPERTY_TYPE_BOOL, "1"},
        {"clock_period", PROPERTY_TYPE_TIME, "1000000"},
        {"patch_consistency_check", PROPERTY_TYPE_BOOL, "1"},
        {"event_notification_timeout", PROPERTY_TYPE_TIME, "400000"},
        {"max_conversion_depth", PROPERTY_TYPE_INT, "3"},
        {"minimum_sdk_version", PROPERTY_TYPE_STRING, "5.1.0"},
        {"log_enabled", PROPERTY_TYPE_BOOL, "1"},
        {"log_filename", PROPERTY_TYPE_STRING, "qev_kernel_log.txt"},
        {"log_append", PROPERTY_TYPE_BOOL, "1"},
        {"log_folder", PROPERTY_TYPE_BOOL, "1"},
        {"log_foldername", PROPERTY_TYPE_STRING, "log"},
        {"log_maxquota", PROPERTY_TYPE_INT64, "10000000"},
        {"log_maxfilesize", PROPERTY_TYPE_INT64, "0"},
        {"log_daybasedsplit", PROPERTY_TYPE_BOOL, "1"},
        {"log_hourbasedsplit", PROPERTY_TYPE_BOOL, "0"},
        {"log_file", PROPERTY_TYPE_BOOL, "0"},
        {"log_console", PROPERTY_TYPE_BOOL, "0"},
        {"default_patch_storage_catalog_id", PROPERTY_TYPE_STRING, "base"},
        {"default_patch_storage_class_id", PROPERTY_TYPE_STRING, "qevx"},
        {"number_of_thread", PROPERTY_TYPE_INT, "1"},
        {"log_profiling_info", PROPERTY_TYPE_BOOL, "1"},
        {"log_graphviz", PROPERTY_TYPE_BOOL, "0"},
        {"rcf_server", PROPERTY_TYPE_BOOL, "0"},
        {"rcf_server_port", PROPERTY_TYPE_INT, "7834"},
        {"rcf_server_interface", PROPERTY_TYPE_STRING, ""},
        {"rcf_server_patches_folder", PROPERTY_TYPE_STRING, ""},
        {"jpeg_quality", PROPERTY_TYPE_DOUBLE, "0.8"},
        {"rcf_server_message_size", PROPERTY_TYPE_INT, "1048576"},
        {"remove_duplicates", PROPERTY_TYPE_BOOL, "0"},
        // The file (mode 0600) that holds the remote-control server's access
        // key; the key itself is never a property.
        {"rcf_server_key_file", PROPERTY_TYPE_STRING, ""},
        // The folders (separated by ':') that file and folder names set by
        // remote clients must stay in; empty: the patches folder and the
        // folders that the connected patch's own file and folder names name.
        {"rcf_server_allowed_folders", PROPERTY_TYPE_STRING, ""},
        // The names beyond those folders that remote clients may set for a
        // parameter that names a URL, a device or a host (';'-separated
        // patterns, '*' and '?' as wildcards); empty: none.
        {"rcf_server_allowed_names", PROPERTY_TYPE_STRING, ""},
        // Seconds after which the server closes a connection that asks
        // nothing (0: never), and one whose request has not arrived whole.
        {"rcf_server_idle_timeout", PROPERTY_TYPE_INT, "60"},
        {"rcf_server_request_timeout", PROPERTY_TYPE_INT, "5"},
        // Seconds that an instance the server opened for clients, and that
        // runs, goes on once no client is connected to it before it is
        // stopped and closed (unless a client asked it to outlive them).
        {"rcf_server_orphan_grace", PROPERTY_TYPE_INT, "30"},
        // The most instances the server keeps open for clients at once
        // (the host's own patches and subpatches not counted).
        {"rcf_server_max_instances", PROPERTY_TYPE_INT, "16"},
    };
    return definitions;
}

void DefineKernelProperties(IPropertyContainer& container)
{
    for (const KernelPropertyDefinition& definition : GetKernelPropertyDefinitions()) {
        const CPropertyImpl property(definition.type, definition.name, definition.defaultText);
        PutProperty(container, KERNEL_PROPERTY_SET, property);
    }
}

std::string ResolveInKernelFolder(const std::string& kernelFolder, const std::string& name)
{
    const std::filesystem::path path(name);
    if (name.empty() || path.is_absolute() || kernelFolder.empty())
        return name;
    return (std::filesystem::path(kernelFolder) / path).string();
}

std::string ResolveKernelFile(const std::string& kernelFolder, const char* file, const char* defaultName)
{
    return ResolveInKernelFolder(kernelFolder, file && *file ? file : defaultName);
}

std::string GetPropertyText(IPropertyContainer& container, const char* setName, const char* name)
{
    if (!container.HasProperty(setName, name))
        return {};
    std::string text(static_cast<std::size_t>(container.GetPropertyValueAsText(setName, name, nullptr, 0)) + 1, '\0');
    container.GetPropertyValueAsText(setName, name, text.data(), static_cast<std::int32_t>(text.size()));
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

std::string PropertyNotKeptText(const std::string& name, const std::string& stored, const std::string& used)
{
    return "The stored value \"" + tqc::QuotedValue(stored) + "\" of kernel property \"" + name +
           "\" is not kept (its type does not read it); \"" + tqc::QuotedValue(used) + "\" is used instead\n";
}

std::string PropertiesFilePassedOverText(const std::string& path)
{
    return "The properties file \"" + path + "\" is passed over: " + tqc::FileReadRefusal(path);
}

void LoadKernelProperties(IPropertyContainer& container, const std::string& path, std::vector<std::string>* notKept)
{
    if (NotARegularFile(path))
        throw CLogicExceptionImpl("%s", PropertiesFilePassedOverText(path).c_str());
    try {
        LoadKernelArchive(container, path, notKept);
        return;
    } catch (const std::exception&) {
    } catch (const IException&) {
    }
    LoadOlderKernelStore(container, path);
}

void SaveKernelProperties(IPropertyContainer& container, const std::string& path)
{
    RethrowAsStdException([&] {
        std::unique_ptr<ArchivedCollection> properties;
        if (container.HasPropertySet(KERNEL_PROPERTY_SET))
            properties = std::make_unique<ArchivedCollection>(*container.GetPropertySet(KERNEL_PROPERTY_SET));
        WriteArchive(path, [&](boost::archive::xml_oarchive& archive) {
            const ArchivedCollection* pointer = properties.get();
            archive << boost::serialization::make_nvp("properties", pointer);
        });
    });
}

CPropertyCollectionWrapper::CPropertyCollectionWrapper(IPropertyCollection* collection) : m_collection(collection)
{
    if (m_collection)
        m_collection->AddRef();
}

CPropertyCollectionWrapper::CPropertyCollectionWrapper(const CPropertyCollectionWrapper& other)
    : CPropertyCollectionWrapper(other.m_collection)
{
}

CPropertyCollectionWrapper& CPropertyCollectionWrapper::operator=(const CPropertyCollectionWrapper& other)
{
    if (other.m_collection)
        other.m_collection->AddRef();
    if (m_collection)
        m_collection->Release();
    m_collection = other.m_collection;
    return *this;
}

CPropertyCollectionWrapper::~CPropertyCollectionWrapper()
{
    if (m_collection)
        m_collection->Release();
}

CatalogPropertyMap LoadCatalogProperties(const std::string& path)
{
    CatalogPropertyMap result;
    RethrowAsStdException([&] {
        ArchivedCatalogProperties stored;
        ReadArchive(path, [&](boost::archive::xml_iarchive& archive) {
            archive >> boost::serialization::make_nvp("properties", stored);
        });
        for (const auto& [catalogID, wrapper] : stored)
            result.emplace(catalogID, wrapper.MakeCollection());
    });
    return result;
}

void SaveCatalogProperties(const CatalogPropertyMap& properties, const std::string& path)
{
    RethrowAsStdException([&] {
        ArchivedCatalogProperties stored;
        for (const auto& [catalogID, wrapper] : properties)
            if (wrapper.Get())
                stored.emplace(catalogID, ArchivedWrapper(*wrapper.Get()));
        WriteArchive(path, [&](boost::archive::xml_oarchive& archive) {
            archive << boost::serialization::make_nvp("properties", std::as_const(stored));
        });
    });
}

void ApplyCatalogProperties(const CatalogPropertyMap& properties,
                            const std::function<IPropertyContainer*(const std::string& catalogID)>& findCatalog)
{
    for (const auto& [catalogID, wrapper] : properties) {
        IPropertyContainer* catalog = findCatalog(catalogID);
        IPropertyCollection* stored = wrapper.Get();
        if (!catalog || !stored)
            continue;
        for (std::int32_t i = 0; i < stored->GetCount(); ++i)
            PutProperty(*catalog, stored->GetName(), *stored->GetAt(i));
    }
}

}  // namespace Qev
