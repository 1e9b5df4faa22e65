// The module QevAuditory as the kernel meets it: its exports and its
// signature (English alone, Italian asked falls back to it) with its two
// block classes; the kernel's listing of catalog "base", under which the
// catalog list files the module, with both classes in "Audio.AuditoryModel";
// the blocks' code loaded only once a block is made.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qev/CatalogModuleExports.h"
#include "qev/ICatalog.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IObjectClass.h"
#include "sdk/testing/catalog_kernel.h"

namespace auditory_module_test {

using namespace Qev;
using namespace Qev::testing;

const std::vector<BlockClassRow> kBlocks = {
    {"cochleogram", "Cochleogram", "Computes the cochleogram of the input audio buffer.", "Audio.AuditoryModel", 113},
    {"filter_bank", "FilterBank", "Filter bank", "Audio.AuditoryModel", 109},
};

TEST(AuditoryModule, ItsSignatureHoldsTwoBlockClassesInEnglishAlone)
{
    InOwnProcess(QEV_AUDITORY_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "Auditory_319872a8-db49-431b-901b-656870327ee7");
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        // Asked in Italian: the English texts, the only ones.
        EXPECT_EQ(ModuleSignature(module, 1040)->GetLanguageID(), 1033);
        ExpectBlockClassRows(module, 1040, kBlocks, 48);
    });
}

// In a process of its own: the kernel started on the test's folder, where the
// module is registered beside the base datatypes module.
TEST(AuditoryModule, TheKernelListsBothClassesUnderCatalogBase)
{
    InOwnProcess([] {
        ExpectBlockClassesListed("base", kBlocks);
        EXPECT_EQ(MappedFiles().find("QevAuditory_impl"), std::string::npos);
        Held<IBlock> block(Services().CreateBlock("base", "filter_bank"));
        ASSERT_NE(block.get(), nullptr);
        EXPECT_NE(MappedFiles().find("QevAuditory_impl"), std::string::npos);
    });
}

}  // namespace auditory_module_test
