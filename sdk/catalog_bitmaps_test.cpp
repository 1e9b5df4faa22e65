// Every block and datatype class of every catalog module of the build, as the
// kernel lists them from the description caches it wrote when it registered
// the modules: each class has a picture, and no two classes of one catalog
// (whichever of its modules made them) show the same pixels, nor read alike:
// the same letters on the same colour. The kernel's own catalog, whose classes are made in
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

using OlderClassMap = std::map<std::string, std::pair<std::string, std::vector<std::uint8_t>>>;

template <class C>
void CollectOlder(const std::string& prefix, IObjectClassCollection<C>* collection, OlderClassMap& classes)
{
    for (std::int32_t i = 0; i < collection->GetSize(); ++i) {
        C* objectClass = collection->GetAt(i);
        HBITMAP bitmap = objectClass->GetBitmap();
        classes[prefix + objectClass->GetID()] = {objectClass->GetName(),
                                                  bitmap ? bitmap->picture.toDib() : std::vector<std::uint8_t>()};
    }
}

// The picture and name of every block and datatype class of the older
// catalogs, by catalog and class id.
OlderClassMap OlderClasses()
{
    OlderClassMap classes;
    IObjectClassCollection<ICatalog>* catalogs = dynamic_cast<IKernelCatalogs*>(&testing::Services())->GetCatalogs();
    for (const char* id : {"FreeFrame", "legacy", "Steinberg"}) {
        if (!catalogs->Contains(id))
            continue;
        ICatalog* catalog = catalogs->GetByID(id);
        CollectOlder(std::string(id) + " block ", catalog->GetBlockClasses(), classes);
        CollectOlder(std::string(id) + " datatype ", catalog->GetDatatypeClasses(), classes);
    }
    return classes;
}

// The catalogs of the older modules, made by the modules at the first start
// and served from their caches at the next, show the same classes with the
// same names and pictures.
TEST(CatalogBitmaps, TheOlderCatalogsFromTheirCachesShowTheModulesPictures)
{
    const auto made = OlderClasses();
    ASSERT_GE(made.size(), 4u);
    IKernel& kernel = testing::TestKernel();
    kernel.Deinitialize();
    kernel.Initialize(nullptr, KERNEL_INIT_OLDER_CATALOG_MODULES | KERNEL_INIT_CATALOG_LIST |
                                   KERNEL_INIT_KEEP_DEVICE_MAP | KERNEL_INIT_NO_REMOTE_SERVER);
    const auto cached = OlderClasses();
    ASSERT_EQ(cached.size(), made.size());
    for (const auto& [id, shown] : made) {
        ASSERT_EQ(cached.count(id), 1u) << id;
        EXPECT_EQ(cached.at(id).first, shown.first) << id;
        EXPECT_FALSE(cached.at(id).second.empty()) << id;
        EXPECT_TRUE(cached.at(id).second == shown.second) << id << " shows another picture";
    }
}

}  // namespace
}  // namespace Qev
