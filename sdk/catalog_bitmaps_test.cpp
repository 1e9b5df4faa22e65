// Every block and datatype class of every catalog module of the build, as the
// kernel lists them from the description caches it wrote when it registered
// the modules: each class has a picture, and no two classes of one catalog
// show the same pixels. The kernel's own catalog, whose classes are made in
// the kernel library, is held to the same.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kernel/objects/module_bitmaps.h"
#include "qev/IBlockLayoutOperations.h"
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

// The pictures the kernel's arithmetic blocks switch to with their operation
// read apart from every class's picture of the kernel catalog and from each
// other's.
TEST(CatalogBitmaps, TheKernelsOperationPicturesAreNoOtherClasssPicture)
{
    auto* kernelCatalogs = dynamic_cast<IKernelCatalogs*>(&testing::Services());
    ASSERT_NE(kernelCatalogs, nullptr);
    ICatalog* kernel = kernelCatalogs->GetCatalogs()->GetByID("kernel");
    ASSERT_NE(kernel, nullptr);
    std::map<std::vector<std::uint8_t>, std::string> seen;
    IObjectClassCollection<IBlockClass>* classes = kernel->GetBlockClasses();
    for (std::int32_t i = 0; i < classes->GetSize(); ++i)
        seen.emplace(classes->GetAt(i)->GetBitmap()->picture.toDib(), std::string("class ") + classes->GetAt(i)->GetID());
    const std::pair<const char*, std::int32_t> blocks[] = {{"moving_arith_op", 7}, {"monadic_arith_op", 3}};
    for (const auto& [classID, operations] : blocks)
        for (std::int32_t operation = 0; operation < operations; ++operation) {
            testing::DrivenBlock block(classID, "kernel");
            ASSERT_TRUE(block.SetInt("op_type", operation)) << classID << " " << operation;
            auto* layout = dynamic_cast<IBlockLayoutOperations*>(block.Operations().GetLayout());
            ASSERT_TRUE(layout && layout->GetBitmap()) << classID << " " << operation;
            const std::string label = std::string(classID) + " operation " + std::to_string(operation);
            const auto [entry, added] = seen.emplace(layout->GetBitmap()->picture.toDib(), label);
            EXPECT_TRUE(added) << label << " shows the picture of " << entry->second;
        }
}

}  // namespace
}  // namespace Qev
