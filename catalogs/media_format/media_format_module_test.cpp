// The module QevMediaFormat as the kernel meets it: its exports, its
// signature with the reader's and the writer's class records; FFmpeg loads
// with the first block only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qev/CatalogModuleExports.h"
#include "qev/IDllSignature.h"
#include "sdk/testing/catalog_kernel.h"

namespace media_format_module_test {

using namespace Qev;
using namespace Qev::testing;

const std::vector<BlockClassRow> kBlocks = {
    {"WMVReader", "WMVFileReader", "Read WMV files", "ImageAndVideo.Input", 104},
    {"WMVWriter", "WMVFileWriter", "Write WMV Files", "ImageAndVideo.Output", 103, "tenquil"},
};

TEST(MediaFormatModule, ItsSignatureHoldsTheReaderAndTheWriter)
{
    InOwnProcess(QEV_MEDIA_FORMAT_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "MediaFormat_36AB3E5D-4A86-450b-BF08-A58D08448EC3");
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(0), 1033);
        ExpectBlockClassRows(module, 1033, kBlocks, 48);
        IDllSignature* signature = ModuleSignature(module, 1033);
        ASSERT_NE(signature, nullptr);
        EXPECT_STREQ(signature->GetCatalogID(), "base");
        EXPECT_EQ(MappedFiles().find("libavcodec"), std::string::npos);
    });
}

// In a process of its own, where no block has loaded the implementation part.
TEST(MediaFormatModule, FFmpegLoadsWithTheFirstReader)
{
    InOwnProcess([] {
        ExpectBlockClassesListed("base", kBlocks);
        EXPECT_EQ(MappedFiles().find("libavcodec"), std::string::npos);
        Held<IBlock> block(Services().CreateBlock("base", "WMVReader"));
        ASSERT_NE(block.get(), nullptr);
        EXPECT_NE(MappedFiles().find("libavcodec"), std::string::npos);
    });
}

}  // namespace media_format_module_test
