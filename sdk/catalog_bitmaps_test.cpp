// Every block and datatype class of every catalog module of the build, as the
// kernel lists them from the description caches it wrote when it registered
// the modules: each class has a picture, and no two classes of one catalog
// show the same pixels. The kernel's own catalog, whose classes are made in
// the kernel library, is held to the same.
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
        SCOPED_TRACE(catalog->GetID());
        std::vector<std::pair<Shown, HBITMAP>> shown;
        Collect("block", catalog->GetBlockClasses(), shown);
        Collect("datatype", catalog->GetDatatypeClasses(), shown);
        classCount += shown.size();
        // The classes by the bytes of their pictures.
        std::map<std::vector<std::uint8_t>, Shown> seen;
        for (const auto& [what, bitmap] : shown) {
            const std::string label = what.kind + " " + what.id + " (" + what.name + ")";
            EXPECT_NE(bitmap, nullptr) << label << " has no picture";
            if (bitmap == nullptr)
                continue;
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

}  // namespace
}  // namespace Qev
