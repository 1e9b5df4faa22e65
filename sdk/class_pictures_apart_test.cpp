// Two modules of one catalog whose classes' pictures would read alike (the
// same letters on the same colour), registered into a kernel folder in either
// order and again: the catalog built from the cache shows every class apart,
// the module registered first keeps its pictures, and a class drawn again
// keeps its picture's size and colour.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "common/files/xml_settings.h"
#include "kernel/catalogs/catalog_loading.h"
#include "kernel/engine/testing/patch_fixture.h"
#include "kernel/objects/module_bitmaps.h"
#include "sdk/class_bitmaps.h"

namespace Qev::testing {
namespace {

struct Shown {
    std::string name;
    tqc::draw::CTQBitmap picture;
    std::optional<ClassPictureReading> reading;
};

class ClassPicturesApartTest : public ::testing::Test, protected PatchFixture {
protected:
    static void SetUpTestSuite() { tqc::XmlInitialize(); }

    // The block classes of the catalog "pictures" once the modules are
    // registered in that order, by class id.
    std::map<std::string, Shown> Register(const std::vector<const char*>& modules)
    {
        tqc::testing::TestFolder folder;
        const std::string catalogs = PrepareCatalogsFolder(folder.Path());
        for (const char* module : modules)
            CUserCatalogImpl::RegisterModule(catalogs, module);
        CatalogKernel kernel;
        kernel.services = &services;
        kernel.dispatcher = &services.events;
        std::map<std::string, Shown> shown;
        for (const auto& catalog : LoadUserCatalogs(kernel, catalogs)) {
            if (std::string(catalog->GetID()) != "pictures")
                continue;
            auto* classes = catalog->GetBlockClasses();
            for (std::int32_t i = 0; i < classes->GetCount(); ++i) {
                IBlockClass* blockClass = classes->GetAt(i);
                EXPECT_NE(blockClass->GetBitmap(), nullptr) << blockClass->GetID();
                if (blockClass->GetBitmap() == nullptr)
                    continue;
                const tqc::draw::CTQBitmap& picture = blockClass->GetBitmap()->picture;
                shown[blockClass->GetID()] = {blockClass->GetName(), picture,
                                              ReadClassPicture(picture, blockClass->GetName(), blockClass->GetID())};
            }
        }
        return shown;
    }

    static void ExpectApart(const std::map<std::string, Shown>& shown)
    {
        ASSERT_EQ(shown.size(), 4u);
        std::map<ClassPictureReading, std::string> readings;
        for (const auto& [id, entry] : shown) {
            ASSERT_TRUE(entry.reading) << id << " shows no drawn picture";
            const auto [other, added] = readings.emplace(*entry.reading, id);
            EXPECT_TRUE(added) << id << " reads as " << other->second << ": \"" << entry.reading->letters << "\"";
            EXPECT_EQ(entry.reading->colour, icon_colours::kTeal) << id;
            EXPECT_LE(entry.reading->letters.size(), MostShortNameLetters(entry.picture.width())) << id;
        }
        // The pictures keep their icons' sizes.
        for (const char* id : {"FaceDetection", "FFTDisplay"})
            EXPECT_EQ(shown.at(id).picture.width(), 32) << id;
        for (const char* id : {"direct_sound_output", "face_data"})
            EXPECT_EQ(shown.at(id).picture.width(), 16) << id;
    }
};

TEST_F(ClassPicturesApartTest, TheModuleRegisteredFirstKeepsItsPicturesAndTheOtherIsDrawnApart)
{
    const std::map<std::string, Shown> first = Register({QEV_PICTURES_MODULE, QEV_PICTURES_SECOND_MODULE});
    ExpectApart(first);
    EXPECT_EQ(first.at("FaceDetection").reading->letters, "FD");
    EXPECT_EQ(first.at("direct_sound_output").reading->letters, "DSO");
    EXPECT_NE(first.at("FFTDisplay").reading->letters, "FD");

    // The other order: the other module keeps its own.
    const std::map<std::string, Shown> second = Register({QEV_PICTURES_SECOND_MODULE, QEV_PICTURES_MODULE});
    ExpectApart(second);
    EXPECT_EQ(second.at("FFTDisplay").reading->letters, "FD");
    EXPECT_NE(second.at("FaceDetection").reading->letters, "FD");

    // A module registered again is held apart from what the others show now.
    const std::map<std::string, Shown> again =
        Register({QEV_PICTURES_MODULE, QEV_PICTURES_SECOND_MODULE, QEV_PICTURES_MODULE});
    ExpectApart(again);
    EXPECT_EQ(again.at("FaceDetection").reading->letters, "FD");
}

}  // namespace
}  // namespace Qev::testing
