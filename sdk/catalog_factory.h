#pragma once
// The catalog factory of a catalog module of the older kind: the module makes
// its catalogs itself, one per catalog registrant, and the kernel asks the
// factory for them (QevUserDll_GetCatalogFactory). A module declares each
// catalog with a static registrant:
//
//   Qev::catalog_factory_registrant g_legacy("legacy", &CreateLegacyCatalog);
//
// Registrants keep the order of their construction; the factory lives as long
// as the module.
#include <cstdint>
#include <string>
#include <vector>

#include "qev/ICatalog.h"

namespace Qev {

// Makes the catalog of the id; the argument is the kernel loader's own and is
// passed through unchanged.
using catalog_create_function = ICatalog* (*)(IKernelServices* argument, const std::string& catalogID);

class catalog_factory_registrant {
public:
    catalog_factory_registrant(std::string catalogID, catalog_create_function create);
    catalog_factory_registrant(const catalog_factory_registrant&) = delete;
    catalog_factory_registrant& operator=(const catalog_factory_registrant&) = delete;
    ~catalog_factory_registrant();

    const std::string& get_catalog_id() const { return m_catalogID; }
    catalog_create_function get_create_function() const { return m_create; }

private:
    std::string m_catalogID;
    catalog_create_function m_create;
};

class CCatalogFactoryImpl final : public ICatalogFactory {
public:
    // Has no effect: the factory is the module's.
    void Destroy() override {}
    std::int32_t GetCatalogCount() override;
    // An index outside 0 ... count - 1 throws "Invalid catalog index spcified.\n".
    const char* GetCatalogID(std::int32_t index) override;
    // The first registrant whose id is exactly the text (case-sensitive); none
    // throws "Invalid catalog Id spcified.\n".
    std::int32_t GetCatalogIndex(const char* catalogID) override;
    // A bad index throws as GetCatalogID; a registrant without a create
    // function throws "Catalog factory: null pointer (CreateFnPtr).\n".
    ICatalog* CreateCatalog(std::int32_t index, IKernelServices* services) override;

private:
    const catalog_factory_registrant& At(std::int32_t index) const;
};

// The module's one factory over its catalog registrants.
CCatalogFactoryImpl& GetModuleCatalogFactory();

namespace sdk_detail {
std::vector<const catalog_factory_registrant*>& CatalogRegistrants();
}  // namespace sdk_detail

}  // namespace Qev
