#pragma once
// The class walk of the query tool: the loaded catalogs, the collectors that
// turn the classes passing a filter into descriptors, and the sort of the
// descriptor list.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <boost/regex.hpp>

#include "kernel/core/counted_ref.h"
#include "qev/ICatalog.h"
#include "qev/IKernelServices.h"
#include "tools/query/class_descriptor.h"

namespace Qev::query {

// Which classes are collected: the kind bit must be in the mask, and both
// patterns must match the whole catalog id and the whole class id.
struct class_filter {
    std::uint32_t mask = 0;
    boost::regex catalogPattern;
    boost::regex classPattern;

    bool Matches(std::uint32_t kind, const std::string& catalogID, const std::string& classID) const;
};

// Which kinds have an instance made (and released) while they are collected.
struct instantiation_flags {
    bool blocks = false;
    bool datatypes = false;
    bool domains = false;
    bool layouts = false;
    bool storages = false;
};

// The catalogs the kernel has loaded, in the kernel's order, and the class
// lookups by (catalog id, class id) that the collectors and writers need.
class catalog_list {
public:
    // Throws std::runtime_error when the services do not give the catalogs.
    explicit catalog_list(IKernelServices* services);

    std::int32_t size() const { return static_cast<std::int32_t>(m_catalogs.size()); }
    ICatalog* at(std::int32_t index) const { return m_catalogs[static_cast<std::size_t>(index)].get(); }
    IKernelServices* services() const { return m_services; }

    // Null when the catalog or the class is not loaded.
    ICatalog* FindCatalog(const std::string& catalogID) const;
    ISignedObjectClass* FindDatatypeInterface(const std::string& catalogID, const std::string& classID) const;
    ICategoryClass* FindCategory(const std::string& catalogID, const std::string& classID) const;

private:
    IKernelServices* m_services;
    std::vector<counted_ref<ICatalog>> m_catalogs;
};

// A class whose instance could not be made, and why.
struct unmade_class {
    std::string catalogID;
    std::string classID;
    std::string reason;
};
using unmade_list = std::vector<unmade_class>;

// Appends the descriptors of every class of the catalog that passes the
// filter, kind by kind in the order of the kind bits; a class whose
// instance is asked for and cannot be made is not listed but appended to
// `unmade`, and the walk goes on.
void CollectCatalog(const catalog_list& catalogs, ICatalog* catalog, const class_filter& filter,
                    const instantiation_flags& instantiate, descriptor_list& descriptors, unmade_list& unmade);

// A three-way comparison of two descriptors on one key (-1, 0, 1).
using descriptor_comparator = std::function<int(const class_descriptor&, const class_descriptor&)>;

// The comparator of a sort key ("type", "catalog", "catalog_name", "class",
// "class_name"); an empty function for any other word.
descriptor_comparator ComparatorForKey(const std::string& key);

// Stable sort: the first key that tells two descriptors apart decides.
void SortDescriptors(descriptor_list& descriptors, const std::vector<descriptor_comparator>& keys);

}  // namespace Qev::query
