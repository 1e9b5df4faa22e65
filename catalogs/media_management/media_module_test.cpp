// The module QevMediaManagement as the kernel meets it: its exports, its
// signatures in English and Italian with the reader's class record and the
// two categories its classes carry; FFmpeg loads with the first block only.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qev/CatalogModuleExports.h"
#include "qev/ICatalog.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "qev/IObjectClass.h"
#include "sdk/testing/catalog_kernel.h"

namespace media_module_test {

using namespace Qev;
using namespace Qev::testing;

const std::vector<BlockClassRow> kBlocks = {
    {"media_file_reader", "MediafileReader", "This block open audio/video files", "Audio.Input;ImageAndVideo.Input",
     8206},
    {"media_file_writer", "MediafileWriter", "This block writes to file the input audio/video streams",
     "Audio.Output;ImageAndVideo.Output", 8208},
    {"streaming_receiver", "StreamingReceiver", "This block receives video streams from the network",
     "ImageAndVideo.Input", 8210},
};

using Items = std::vector<std::pair<std::string, std::string>>;

Items CategoryItems(IDllSignature* signature, const char* id)
{
    Items items;
    const ICategoryClassInfo* category = signature->GetCategoryClassInfos()->GetByID(id);
    if (!category)
        return items;
    STRING_TRIPLE_ARRAY* triples = category->GetItems();
    for (std::int32_t i = 0; triples && i < triples->count; ++i)
        items.emplace_back(triples->items[i].first, triples->items[i].second);
    category->FreeItems(&triples);
    return items;
}

TEST(MediaManagementModule, ItsSignaturesHoldTheReaderAndTheTwoCategories)
{
    InOwnProcess(QEV_MEDIA_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "qevmediamanagement_FCA1BEFB-4293-400c-B800-06A87BF598AF");
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 2);
        ExpectBlockClassRows(module, 1033, kBlocks, 48);
        IDllSignature* signature = ModuleSignature(module, 1033);
        ASSERT_NE(signature, nullptr);
        EXPECT_STREQ(signature->GetCatalogID(), "base");
        const ILibraryObjectClassInfo* reader = signature->GetBlockClassInfos()->GetByID("media_file_reader");
        ASSERT_NE(reader, nullptr);
        std::vector<std::string> properties;
        const STRING_TRIPLE_ARRAY* categories = reader->GetCategories();
        for (std::int32_t i = 0; categories && i < categories->count; ++i)
            properties.push_back(std::string(categories->items[i].first) + "/" + categories->items[i].second + "=" +
                                 categories->items[i].third);
        EXPECT_EQ(properties, (std::vector<std::string>{"base/development_stage=alpha", "base/final_user=developer"}));
        const ICategoryClassInfo* stage = signature->GetCategoryClassInfos()->GetByID("development_stage");
        ASSERT_NE(stage, nullptr);
        EXPECT_STREQ(stage->GetName(), "Development Stage");
        EXPECT_STREQ(signature->GetCategoryClassInfos()->GetByID("final_user")->GetName(), "Final User Category");
        Items stages = CategoryItems(signature, "development_stage");
        std::sort(stages.begin(), stages.end());
        EXPECT_EQ(stages, (Items{{"alpha", "Alpha"}, {"beta", "Beta"}, {"production", "Production"}, {"stable", "Stable"}}));
        Items users = CategoryItems(signature, "final_user");
        std::sort(users.begin(), users.end());
        EXPECT_EQ(users, (Items{{"artist", "Artist"}, {"developer", "Developer"}, {"phisician", "Phisician"}}));
        EXPECT_EQ(MappedFiles().find("libavcodec"), std::string::npos);
    });
}

// In a process of its own, where no block has loaded the implementation part.
TEST(MediaManagementModule, FFmpegLoadsWithTheFirstReader)
{
    InOwnProcess([] {
        ExpectBlockClassesListed("base", kBlocks);
        EXPECT_EQ(MappedFiles().find("libavcodec"), std::string::npos);
        Held<IBlock> block(Services().CreateBlock("base", "media_file_reader"));
        ASSERT_NE(block.get(), nullptr);
        EXPECT_NE(MappedFiles().find("libavcodec"), std::string::npos);
    });
}

}  // namespace media_module_test
