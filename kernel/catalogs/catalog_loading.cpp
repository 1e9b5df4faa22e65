#include "kernel/catalogs/catalog_loading.h"

#include <filesystem>

#include "kernel/catalogs/catalog_list.h"
#include "kernel/catalogs/catalog_messages.h"
#include "kernel/objects/sdk_utilities.h"

namespace Qev {

std::string PrepareCatalogsFolder(const std::string& kernelFolder)
{
    const std::filesystem::path folder = std::filesystem::path(kernelFolder) / CATALOGS_FOLDER;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder.string();
}

std::vector<counted_ref<CUserCatalogImpl>> LoadUserCatalogs(const CatalogKernel& kernel,
                                                            const std::string& catalogsFolder,
                                                            const ModuleRefresh& refresh)
{
    CatalogList list;
    LoadCatalogList(catalogsFolder, list);
    // A missing record is noted once for all the catalogs.
    CatalogKernel context = kernel;
    if (!context.notedMissingRecords)
        context.notedMissingRecords = std::make_shared<MissingRecordNotes>();
    std::vector<counted_ref<CUserCatalogImpl>> catalogs;
    for (const CatalogListEntry& entry : list) {
        try {
            counted_ref<CUserCatalogImpl> catalog(new CUserCatalogImpl(context, entry.first, catalogsFolder, entry.second));
            if (refresh && !catalog->GetStaleModules().empty()) {
                const std::vector<std::string> stale = catalog->GetStaleModules();
                catalog = {};
                for (const std::string& module : stale)
                    refresh(module);
                catalog = counted_ref<CUserCatalogImpl>(
                    new CUserCatalogImpl(context, entry.first, catalogsFolder, entry.second));
            }
            catalogs.push_back(catalog);
        } catch (const IException& e) {
            NotifyEventDispatcherError(kernel.dispatcher, kernel.messageSource, MESSAGE_USER_CATALOG_LOAD_FAILED,
                                       entry.first.c_str(), entry.second.c_str(), e.GetDescription());
        }
    }
    return catalogs;
}

}  // namespace Qev
