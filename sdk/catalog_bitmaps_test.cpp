// Every block and datatype class of every catalog module of the build, as the
// kernel lists them from the description caches it wrote when it registered
// the modules: each class has a picture, and no two classes of one catalog
// show the same pixels. The kernel's own catalog, whose classes are made in
// the kernel library, is held to the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qev/ICatalog.h"
#include "qev/IKernelCatalogs.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/own_pictures.h"

namespace Qev {
namespace {

TEST(CatalogBitmaps, EveryClassOfEveryCatalogHasAPictureOfItsOwn)
{
    auto* kernelCatalogs = dynamic_cast<IKernelCatalogs*>(&testing::Services());
    ASSERT_NE(kernelCatalogs, nullptr);
    IObjectClassCollection<ICatalog>* catalogs = kernelCatalogs->GetCatalogs();
    ASSERT_GE(catalogs->GetSize(), 15);
    std::size_t classCount = 0;
    bool kernelRead = false;
    for (std::int32_t c = 0; c < catalogs->GetSize(); ++c) {
        ICatalog* catalog = catalogs->GetAt(c);
        SCOPED_TRACE(catalog->GetID());
        kernelRead = kernelRead || std::string(catalog->GetID()) == "kernel";
        std::size_t count = 0;
        for (const std::string& fault : testing::ClassesWithoutAPictureOfTheirOwn(catalog, &count))
            ADD_FAILURE() << fault;
        classCount += count;
    }
    EXPECT_TRUE(kernelRead);
    EXPECT_GE(classCount, 440u);
}

}  // namespace
}  // namespace Qev
