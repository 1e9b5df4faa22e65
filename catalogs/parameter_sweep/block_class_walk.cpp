#include "catalogs/parameter_sweep/block_class_walk.h"

#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>

#include "hosts/loader/kernel_loader.h"
#include "kernel/core/counted_ref.h"
#include "qev/IBlockOperations.h"
#include "qev/IException.h"
#include "qev/IKernel.h"
#include "tools/query/class_walk.h"

namespace Qev::class_walk_test {

WalkResult WalkBlockClasses(const std::function<void(const WalkedClass&)>& visit)
{
    std::istringstream simulated(QEV_SWEEP_SIMULATED);
    for (std::string entry; std::getline(simulated, entry, '|');) {
        std::istringstream variables(entry.substr(entry.find(':') + 1));
        for (std::string variable; std::getline(variables, variable, ',');)
            ::setenv(variable.substr(0, variable.find('=')).c_str(), variable.substr(variable.find('=') + 1).c_str(), 0);
    }
    const CKernelLoader library(QEV_KERNEL_LIBRARY, false, KernelLoaderPolicy{true});
    counted_ref<IKernel> kernel = library.CreateKernel(true);
    WalkResult result;
    try {
        kernel->Initialize(nullptr, KERNEL_INIT_OLDER_CATALOG_MODULES | KERNEL_INIT_CATALOG_LIST |
                                        KERNEL_INIT_NO_REMOTE_SERVER);
        IKernelServices* services = kernel->GetKernelServices();
        const query::catalog_list catalogs(services);
        query::descriptor_list descriptors;
        query::unmade_list notMade;
        const query::class_filter filter{query::KIND_BLOCK, boost::regex(".*"), boost::regex(".*")};
        for (std::int32_t i = 0; i < catalogs.size(); ++i)
            query::CollectCatalog(catalogs, catalogs.at(i), filter, {}, descriptors, notMade);
        for (const query::unmade_class& c : notMade)
            result.unmade.push_back(c.catalogID + ", " + c.classID + ": " + c.reason);
        for (const query::class_descriptor& descriptor : descriptors) {
            counted_ref<IBlock> block;
            try {
                block = counted_ref<IBlock>(services->CreateBlock(descriptor.catalogID.c_str(), descriptor.classID.c_str()));
            } catch (const IException& e) {
                result.unmade.push_back(descriptor.catalogID + ", " + descriptor.classID + ": " + e.GetDescription());
                continue;
            }
            auto* operations = dynamic_cast<IBlockOperations*>(block.get());
            if (!operations) {
                result.unmade.push_back(descriptor.catalogID + ", " + descriptor.classID + ": no block made");
                continue;
            }
            operations->InitInstance(nullptr, nullptr, nullptr);
            ++result.classes;
            visit({descriptor.catalogID, descriptor.classID, block.get()});
            operations->DoneInstance();
        }
    } catch (const IException& e) {
        ADD_FAILURE() << e.GetDescription();
    }
    kernel->Deinitialize();
    return result;
}

}  // namespace Qev::class_walk_test
