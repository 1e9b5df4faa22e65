// The module QevAudioTorvicTools as the kernel meets it: its exports and its
// signature (English alone) with the three block classes of
// "Sound.AudioTorvicTools"; the kernel's listing of catalog "base" with them,
// filed there, the implementation part and FFTW mapped only once a block is
// made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "sdk/testing/catalog_kernel.h"

namespace torvic_module_test {

using namespace Qev;
using namespace Qev::testing;

const std::vector<BlockClassRow> kBlocks = {
    {"torvic_rtan", "RTAn", "RealTime sinusoidal Analysis", "Sound.AudioTorvicTools", 119},
    {"torvic_rtansyn", "RTAnSyn", "RealTime sinusoidal Analysis/Synthesis", "Sound.AudioTorvicTools", 116},
    {"torvic_rtsyn", "RTSyn", "RealTime sinusoidal Synthesis", "Sound.AudioTorvicTools", 117},
};

TEST(TorvicModule, ItsSignatureHoldsThreeBlockClassesInEnglishAlone)
{
    InOwnProcess(QEV_TORVIC_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "AudioTorvicTools_42cbdf10-255e-4848-a9e2-8884bd8c15f7");
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        // Asked in Italian: the English texts, the only ones.
        EXPECT_EQ(ModuleSignature(module, 1040)->GetLanguageID(), 1033);
        ExpectBlockClassRows(module, 1040, kBlocks, 67);
    });
}

// In a process of its own, where no block has loaded the implementation part.
TEST(TorvicModule, TheKernelListsTheThreeClassesUnderCatalogBase)
{
    InOwnProcess([] {
        ExpectBlockClassesListed("base", kBlocks);
        EXPECT_EQ(MappedFiles().find("QevAudioTorvicTools_impl"), std::string::npos);
        EXPECT_EQ(MappedFiles().find("libfftw3"), std::string::npos);
        Held<IBlock> block(Services().CreateBlock("base", "torvic_rtsyn"));
        ASSERT_NE(block.get(), nullptr);
        EXPECT_NE(MappedFiles().find("QevAudioTorvicTools_impl"), std::string::npos);
        EXPECT_NE(MappedFiles().find("libfftw3"), std::string::npos);
    });
}

}  // namespace torvic_module_test
