// The rarity index block made by the kernel and driven through its hooks:
// contrast across three inputs and rarity against a history of two, the pins
// rebuilt with their number, and the settings that Init refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace rarity_index_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::Contains;

double OutputValue(const DrivenBlock& block, const char* id)
{
    return dynamic_cast<IDouble&>(*block.Output(id)).GetValue();
}

void FeedDouble(DrivenBlock& block, const char* id, double value)
{
    dynamic_cast<IDouble&>(*block.Feed(id, "double")).SetValue(value);
}

TEST(RarityIndexBlock, ContrastOfThreeInputs)
{
    DrivenBlock block("rarityindex", "QevGP");
    ASSERT_TRUE(block.SetInt("raritynumberinputid", 3));
    ASSERT_TRUE(block.SetInt("raritytypeid", 1));
    FeedDouble(block, "rarityinput_i", 0.1);
    FeedDouble(block, "rarityinput_ii", 0.2);
    FeedDouble(block, "rarityinput_iii", 0.9);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("rarityoutput_iii"));
    EXPECT_NEAR(OutputValue(block, "rarityoutput_i"), 0.81093, 5e-6);
    EXPECT_NEAR(OutputValue(block, "rarityoutput_ii"), 0.81093, 5e-6);
    EXPECT_NEAR(OutputValue(block, "rarityoutput_iii"), 2.19722, 5e-6);
}

TEST(RarityIndexBlock, RarityAgainstAHistoryOfTwo)
{
    DrivenBlock block("rarityindex", "QevGP");
    ASSERT_TRUE(block.SetInt("raritynumberinputid", 1));
    ASSERT_TRUE(block.SetInt("datamemoryid", 2));
    IDatatype* input = block.Feed("rarityinput_i", "double");
    dynamic_cast<IDouble&>(*input).SetValue(0.1);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    EXPECT_NEAR(OutputValue(block, "rarityoutput_i"), std::log(3.0), 1e-12);
    // Above the total width: the bin stays 1, the history (1, 1).
    dynamic_cast<IDouble&>(*input).SetValue(7.0);
    ASSERT_TRUE(block.Execute());
    EXPECT_NEAR(OutputValue(block, "rarityoutput_i"), 0.0, 1e-12);
}

TEST(RarityIndexBlock, TheNumberOfInputsRebuildsThePins)
{
    DrivenBlock block("rarityindex", "QevGP");
    auto& pins = Pins(block.Block());
    EXPECT_EQ(pins.GetInputs()->GetCount(), 2);
    ASSERT_TRUE(block.SetInt("raritynumberinputid", 4));
    EXPECT_EQ(pins.GetInputs()->GetCount(), 4);
    EXPECT_EQ(pins.GetOutputs()->GetCount(), 4);
    for (const char* id : {"rarityinput_i", "rarityinput_ii", "rarityinput_iii", "rarityinput_iiii"})
        EXPECT_TRUE(pins.GetInputs()->Contains(id)) << id;
    EXPECT_TRUE(pins.GetOutputs()->Contains("rarityoutput_iiii"));
    ASSERT_TRUE(block.SetInt("raritynumberinputid", 1));
    EXPECT_EQ(pins.GetInputs()->GetCount(), 1);
    EXPECT_FALSE(pins.GetOutputs()->Contains("rarityoutput_ii"));
}

// A patch file keeps the pins of a rarity index of three inputs but not which
// of them activate the block: loaded again, each does, so the block runs.
TEST(RarityIndexBlock, LoadedFromAPatchFileEachOfItsInputsActivatesIt)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    ASSERT_TRUE(SetInt(patch.Add("QevGP", "rarityindex", "rarity"), "raritynumberinputid", 3));
    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "rarity.qevx");
    IBlock* rarity = Labelled(*loaded.get(), "rarity");
    ASSERT_NE(rarity, nullptr);
    IEventBasedActivationInfo* activation =
        dynamic_cast<IBlockOperations&>(*rarity).GetSchedulingInfo()->GetEventBasedActivationInfo();
    for (const char* id : {"rarityinput_i", "rarityinput_ii", "rarityinput_iii"})
        EXPECT_TRUE(activation->IsInputActivation(id)) << id;
}

struct MemoryCase {
    std::int32_t memory;
    bool starts;
};

class RarityIndexMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(RarityIndexMemory, AMemoryBelowTwoIsRefused)
{
    DrivenBlock block("rarityindex", "QevGP");
    ASSERT_TRUE(block.SetInt("raritynumberinputid", 1));
    ASSERT_TRUE(block.SetInt("datamemoryid", GetParam().memory));
    FeedDouble(block, "rarityinput_i", 0.5);
    EXPECT_EQ(block.Start(), GetParam().starts) << ::testing::PrintToString(block.messages);
    if (!GetParam().starts) {
        EXPECT_THAT(block.messages, Contains("3: Rarity Index: the memory length must be at least 2.\n"));
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, RarityIndexMemory,
                         ::testing::Values(MemoryCase{1, false}, MemoryCase{0, false}, MemoryCase{-4, false},
                                           MemoryCase{2, true}));

TEST(RarityIndexBlock, BinsOfTwoRowsAreRefused)
{
    DrivenBlock block("rarityindex", "QevGP");
    const Held<IDatatypeInitInfo> shape = MatrixInitInfo("double-matrix", 2, 3);
    ASSERT_TRUE(block.SetValue("bnlevelsid", "double-matrix", shape.get(), [](IDatatype*) {}));
    FeedDouble(block, "rarityinput_i", 0.5);
    FeedDouble(block, "rarityinput_ii", 0.5);
    EXPECT_FALSE(block.Start());
    EXPECT_THAT(block.messages, Contains("3: Rarity Index: bins matrix must have only 1 row.\n"));
    EXPECT_THAT(block.messages, Contains("3: ILogicException"));
}

}  // namespace rarity_index_test
