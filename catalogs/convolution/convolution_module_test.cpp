// The module QevConvolution as the kernel meets it: its exports and its
// signature (English alone) with the four block classes, their categories,
// bitmaps and the block convolution's description of seven lines; the
// kernel's listing of catalog "base" with the four classes.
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

namespace convolution_module_test {

using namespace Qev;
using namespace Qev::testing;

const std::vector<BlockClassRow> kBlocks = {
    {"block_convolution", "BlockConvolution",
     "Block Convolution\n--- ERROR AND WARNING MESSAGE ---\n- During Initialization phase\n- Mono audio input "
     "required. Channel 0 will be used.\n- IR file opning error:  error while opening the input wave file.\n- Audio "
     "buffer size not allowed. Choose one of the following: 512, 1024, 2048, 4096.\n - Warning: Audio input and IR "
     "sampling frequency don't match.\n",
     "Audio.Processing", 114},
    {"ola_convolution", "OLAConvolution", "OLA Convolution", "Audio.Analysis", 112},
    {"cross_correlation", "CrossCorrelation", "Return an index of similarity between two buffers",
     "Audio.Analysis.Time;TimeSeries.Analysis", 115},
    {"max_cross_correlation", "MaxCrossCorrelation",
     "Return the maximum index of similarity between two buffers, and the offset between them",
     "Audio.Analysis.Time;TimeSeries.Analysis", 116},
};

TEST(ConvolutionModule, ItsSignatureHoldsFourBlockClassesInEnglishAlone)
{
    InOwnProcess(QEV_CONVOLUTION_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "Convolution_21c91371-dd9e-4e44-bfe5-e26a46eb3a82");
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        // Asked in Italian: the English texts, the only ones.
        EXPECT_EQ(ModuleSignature(module, 1040)->GetLanguageID(), 1033);
        ExpectBlockClassRows(module, 1040, kBlocks, 48);
    });
}

// In a process of its own, where no block has loaded the implementation part.
TEST(ConvolutionModule, TheKernelListsTheFourClassesUnderCatalogBase)
{
    InOwnProcess([] {
        ExpectBlockClassesListed("base", kBlocks);
        EXPECT_EQ(MappedFiles().find("libfftw3"), std::string::npos);
        Held<IBlock> block(Services().CreateBlock("base", "block_convolution"));
        ASSERT_NE(block.get(), nullptr);
        EXPECT_NE(MappedFiles().find("libfftw3"), std::string::npos);
    });
}

}  // namespace convolution_module_test
