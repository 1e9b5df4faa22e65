#include "sdk/catalog_factory.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "kernel/objects/exception_impl.h"
#include "sdk/catalog_inputs.h"
#include "sdk/catalog_module.h"

namespace Qev {

// Made on first use, so that it exists before the first static registrant of
// the module and outlives the last.
std::vector<const catalog_factory_registrant*>& sdk_detail::CatalogRegistrants()
{
    static std::vector<const catalog_factory_registrant*> registrants;
    return registrants;
}

namespace {

// What the factory offers: nothing in a module whose start-up was refused.
const std::vector<const catalog_factory_registrant*>& Offered()
{
    static const std::vector<const catalog_factory_registrant*> none;
    return sdk_detail::IsModuleRefused() ? none : sdk_detail::CatalogRegistrants();
}

}  // namespace

catalog_factory_registrant::catalog_factory_registrant(std::string catalogID, catalog_create_function create)
    : m_catalogID(std::move(catalogID)), m_create(create)
{
    sdk_detail::CatalogRegistrants().push_back(this);
}

catalog_factory_registrant::~catalog_factory_registrant()
{
    auto& registrants = sdk_detail::CatalogRegistrants();
    registrants.erase(std::remove(registrants.begin(), registrants.end(), this), registrants.end());
}

std::int32_t CCatalogFactoryImpl::GetCatalogCount() { return static_cast<std::int32_t>(Offered().size()); }

const catalog_factory_registrant& CCatalogFactoryImpl::At(std::int32_t index) const
{
    const auto& registrants = Offered();
    if (index < 0 || static_cast<std::size_t>(index) >= registrants.size())
        throw CLogicExceptionImpl("Invalid catalog index spcified.\n");
    return *registrants[static_cast<std::size_t>(index)];
}

const char* CCatalogFactoryImpl::GetCatalogID(std::int32_t index) { return At(index).get_catalog_id().c_str(); }

std::int32_t CCatalogFactoryImpl::GetCatalogIndex(const char* catalogID)
{
    const auto& registrants = Offered();
    if (catalogID)
        for (std::size_t i = 0; i < registrants.size(); ++i)
            if (registrants[i]->get_catalog_id() == catalogID)
                return static_cast<std::int32_t>(i);
    throw CLogicExceptionImpl("Invalid catalog Id spcified.\n");
}

ICatalog* CCatalogFactoryImpl::CreateCatalog(std::int32_t index, IKernelServices* services)
{
    const catalog_factory_registrant& registrant = At(index);
    if (!registrant.get_create_function())
        throw CLogicExceptionImpl("Catalog factory: null pointer (CreateFnPtr).\n");
    // What the catalog reads while it is made is told to the kernel.
    const sdk_detail::CatalogInputScope inputs(services);
    return registrant.get_create_function()(services, registrant.get_catalog_id());
}

CCatalogFactoryImpl& GetModuleCatalogFactory()
{
    static CCatalogFactoryImpl factory;
    return factory;
}

}  // namespace Qev
