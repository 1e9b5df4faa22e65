#pragma once
// The kernel properties (property set "kernel") with their defaults, and the two
// settings files of the kernel folder: kernel_properties.qevl (the set
// "kernel") and catalog_properties.qevl (the property sets of the loaded
// catalogs). Both are Boost.Serialization XML archives; the kernel file is also
// read in the older XML settings-store form when it is no archive.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "qev/IProperty.h"
#include "qev/IPropertyContainer.h"

namespace Qev {

inline constexpr const char* KERNEL_PROPERTY_SET = "kernel";
inline constexpr const char* KERNEL_PROPERTIES_FILE = "kernel_properties.qevl";
inline constexpr const char* CATALOG_PROPERTIES_FILE = "catalog_properties.qevl";

struct KernelPropertyDefinition {
    const char* name;
    std::int32_t type;  // PROPERTY_TYPE_*
    const char* defaultText;
};

// Every kernel property in definition order. "rcf_server" is defined here but
// consulted by the kernel object alone: the remote-control server starts only
// when it is true.
const std::vector<KernelPropertyDefinition>& GetKernelPropertyDefinitions();

// The text of a property (converted from any type); empty when it is missing.
std::string GetPropertyText(IPropertyContainer& container, const char* setName, const char* name);

// Sets every kernel property to its default, with its defined type (a property
// of another type stored under the same name is replaced).
void DefineKernelProperties(IPropertyContainer& container);

// An absolute path is used unchanged, an empty name stays empty, any other name
// is joined to the kernel folder.
std::string ResolveInKernelFolder(const std::string& kernelFolder, const std::string& name);
// The same, a null or empty name standing for the default file name.
std::string ResolveKernelFile(const std::string& kernelFolder, const char* file, const char* defaultName);

// Reads the set "kernel" from an archive; a file that is no archive is read in
// the older settings-store form. Throws the logic exception "Failed to load
// kernel properties from file." when neither form can be read.
void LoadKernelProperties(IPropertyContainer& container, const std::string& path,
                          std::vector<std::string>* notKept = nullptr);
// "The stored value \"01\" of kernel property \"log_console\" is not kept
// (its type does not read it); \"0\" is used instead\n".
std::string PropertyNotKeptText(const std::string& name, const std::string& stored, const std::string& used);
// "The properties file \"x\" is passed over: it is not a regular file (a
// FIFO, a device or a socket)": a properties file named by something that
// is no regular file, never opened (the loads throw it).
std::string PropertiesFilePassedOverText(const std::string& path);
// Writes the set "kernel" (a missing set as a null collection). The file is
// replaced only once the new one is complete. Errors throw CStdExceptionImpl.
void SaveKernelProperties(IPropertyContainer& container, const std::string& path);

// A named property set read from or written to catalog_properties.qevl; holds a
// counted reference to its collection.
class CPropertyCollectionWrapper {
public:
    CPropertyCollectionWrapper() = default;
    explicit CPropertyCollectionWrapper(IPropertyCollection* collection);
    CPropertyCollectionWrapper(const CPropertyCollectionWrapper& other);
    CPropertyCollectionWrapper& operator=(const CPropertyCollectionWrapper& other);
    ~CPropertyCollectionWrapper();

    IPropertyCollection* Get() const { return m_collection; }

private:
    IPropertyCollection* m_collection = nullptr;
};

// Catalog id -> one entry per property set of that catalog.
using CatalogPropertyMap = std::multimap<std::string, CPropertyCollectionWrapper>;

// Errors (missing file included) throw CStdExceptionImpl with the text.
CatalogPropertyMap LoadCatalogProperties(const std::string& path);
void SaveCatalogProperties(const CatalogPropertyMap& properties, const std::string& path);

// For every entry, in key order, whose catalog is found: every stored property
// is put into the catalog's set of the stored name (created or replaced).
// Entries of catalogs that are not loaded are skipped.
void ApplyCatalogProperties(const CatalogPropertyMap& properties,
                            const std::function<IPropertyContainer*(const std::string& catalogID)>& findCatalog);

}  // namespace Qev
