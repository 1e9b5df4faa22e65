// Every block and datatype class of every catalog module of the build, as the
// kernel lists them from the description caches it wrote when it registered
// the modules: each class has a picture, and no two classes of one catalog
// show the same pixels. The kernel's own catalog, whose pictures are drawn
// by hand beside the kernel library, is not one of the modules.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/drawing/bitmap.h"
#include "kernel/objects/module_bitmaps.h"
#include "qev/ICatalog.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IObjectClass.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev {
namespace {

constexpr const char* kKernelCatalog = "kernel";

struct Shown {
    std::string kind;
    std::string id;
    std::string name;
};

template <class C>
void Collect(const char* kind, IObjectClassCollection<C>* classes, std::vector<std::pair<Shown, HBITMAP>>& into)
{
    for (std::int32_t i = 0; i < classes->GetSize(); ++i) {
        C* objectClass = classes->GetAt(i);
        into.push_back({{kind, objectClass->GetID(), objectClass->GetName()}, objectClass->GetBitmap()});
    }
}

TEST(CatalogBitmaps, EveryClassOfEveryCatalogHasAPictureOfItsOwn)
{
    auto* kernelCatalogs = dynamic_cast<IKernelCatalogs*>(&testing::Services());
    ASSERT_NE(kernelCatalogs, nullptr);
    IObjectClassCollection<ICatalog>* catalogs = kernelCatalogs->GetCatalogs();
    ASSERT_GE(catalogs->GetSize(), 15);
    std::size_t classCount = 0;
    for (std::int32_t c = 0; c < catalogs->GetSize(); ++c) {
        ICatalog* catalog = catalogs->GetAt(c);
        if (std::string(catalog->GetID()) == kKernelCatalog)
            continue;
        SCOPED_TRACE(catalog->GetID());
        std::vector<std::pair<Shown, HBITMAP>> shown;
        Collect("block", catalog->GetBlockClasses(), shown);
        Collect("datatype", catalog->GetDatatypeClasses(), shown);
        classCount += shown.size();
        // The classes by the bytes of their pictures.
        std::map<std::vector<std::uint8_t>, Shown> seen;
        for (const auto& [what, bitmap] : shown) {
            const std::string label = what.kind + " " + what.id + " (" + what.name + ")";
            ASSERT_NE(bitmap, nullptr) << label << " has no picture";
            const tqc::draw::CTQBitmap& picture = bitmap->picture;
            EXPECT_FALSE(picture.empty()) << label;
            std::vector<std::uint8_t> key = picture.toDib();
            const auto [entry, added] = seen.emplace(std::move(key), what);
            EXPECT_TRUE(added) << label << " shows the picture of " << entry->second.kind << " "
                               << entry->second.id << " (" << entry->second.name << ")";
        }
    }
    EXPECT_GE(classCount, 400u);
}

// The picture and name of every block and datatype class of the older
// catalogs, by catalog and class id.
std::map<std::string, std::pair<std::string, std::vector<std::uint8_t>>> OlderClasses()
{
    std::map<std::string, std::pair<std::string, std::vector<std::uint8_t>>> classes;
    IObjectClassCollection<ICatalog>* catalogs = dynamic_cast<IKernelCatalogs*>(&testing::Services())->GetCatalogs();
    for (const char* id : {"FreeFrame", "legacy", "Steinberg"}) {
        if (!catalogs->Contains(id))
            continue;
        ICatalog* catalog = catalogs->GetByID(id);
        std::vector<std::pair<Shown, HBITMAP>> shown;
        Collect("block", catalog->GetBlockClasses(), shown);
        Collect("datatype", catalog->GetDatatypeClasses(), shown);
        for (const auto& [what, bitmap] : shown)
            classes[std::string(id) + " " + what.kind + " " + what.id] = {
                what.name, bitmap ? bitmap->picture.toDib() : std::vector<std::uint8_t>()};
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
