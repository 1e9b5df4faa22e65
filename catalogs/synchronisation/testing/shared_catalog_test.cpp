// The synchronisation module beside another module of catalog "QevGP" (a
// stand-in for the gesture-processing module): the kernel lists the classes
// of both under the one catalog, and the company and licence that the
// synchronisation classes name are the other module's records.
#include <gtest/gtest.h>

#include <string>

#include "qev/IKernelCatalogs.h"
#include "sdk/testing/catalog_kernel.h"

namespace shared_catalog_test {

using namespace Qev;
using namespace Qev::testing;

TEST(SharedCatalog, TheKernelListsTheClassesOfBothModulesUnderQevGP)
{
    auto* catalogs = dynamic_cast<IKernelCatalogs*>(&Services());
    ASSERT_NE(catalogs, nullptr);
    ASSERT_TRUE(catalogs->GetCatalogs()->Contains("QevGP"))
        << ::testing::PrintToString(tqc::testing::ReadLogFiles(KernelFolder().Path() + "/log"));
    ICatalog* catalog = catalogs->GetCatalogs()->GetByID("QevGP");
    ASSERT_NE(catalog, nullptr);
    EXPECT_STREQ(catalog->GetName(), "Gesture Processing");
    ASSERT_TRUE(catalog->GetBlockClasses()->Contains("stand_in_block"));
    for (const char* id : {"RecurrencePlot", "CrossRecurrencePlot", "generalised_auto_correlation",
                           "CorrelationsMatrix"}) {
        IBlockClass* blockClass = catalog->GetBlockClasses()->GetByID(id);
        ASSERT_NE(blockClass, nullptr) << id;
        ASSERT_NE(blockClass->GetCompany(), nullptr) << id;
        EXPECT_STREQ(blockClass->GetCompany()->GetID(), "sorvel");
        ASSERT_NE(blockClass->GetLicence(), nullptr) << id;
        EXPECT_STREQ(blockClass->GetLicence()->GetID(), "dedo_rerover");
        Held<IBlock> block(Services().CreateBlock("QevGP", id));
        EXPECT_NE(block.get(), nullptr) << id;
    }
    Held<IBlock> standIn(Services().CreateBlock("QevGP", "stand_in_block"));
    EXPECT_NE(standIn.get(), nullptr);
}

}  // namespace shared_catalog_test
