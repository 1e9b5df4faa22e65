// The random number generator made by class id and driven through its hooks:
// its distributions and their parameters, its output types and its private
// data, also through a saved and loaded patch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <cstdint>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "qev/IPatch.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISerialize.h"
#include "sdk/testing/catalog_kernel.h"

namespace random_generator_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

bool LoadPrivateDataText(IBlock* block, const std::string& text)
{
    return dynamic_cast<IBlockOperations&>(*block).GetPrivateData()->UnserializeFromText(text.c_str());
}

std::vector<std::string> ParameterIDs(IBlock* block)
{
    std::vector<std::string> ids;
    auto* parameters = Pins(block).GetParameters();
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i)
        ids.emplace_back(parameters->GetAt(i)->GetID());
    return ids;
}

double DoubleParameter(IBlock* block, const char* id)
{
    return dynamic_cast<IDouble&>(*Pins(block).GetParameters()->GetItem(id)->GetDatatype()).GetValue();
}

constexpr const char* kNewBlockText =
    "NotAvailable;NotAvailable;NotAvailable;NotAvailable;NotAvailable;NotAvailable;NotAvailable;NotAvailable;"
    "0.000000 1.000000;NotAvailable";

TEST(RandomGenerator, ANewBlockDrawsUniformRealsInZeroToOne)
{
    DrivenBlock block("RandomGenerator");
    EXPECT_EQ(block.GetInt("OutputType"), 0);
    EXPECT_EQ(block.GetInt("Distribution"), 8);
    EXPECT_THAT(ParameterIDs(block.Block()), ElementsAre("OutputType", "Distribution", "MinOutput", "MaxOutput"));
    EXPECT_EQ(PrivateDataText(block.Block()), kNewBlockText);
    IDatatype* sync = block.Feed("SyncIn", "trigger");
    ASSERT_TRUE(block.Start());
    block.Renewed("RandomOutput");
    std::vector<double> drawn;
    for (int k = 0; k < 200; ++k) {
        Renew(sync);
        EXPECT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("RandomOutput"));
        drawn.push_back(dynamic_cast<IDouble&>(*block.Output("RandomOutput")).GetValue());
        EXPECT_GE(drawn.back(), 0.0);
        EXPECT_LE(drawn.back(), 1.0);
    }
    // Not one value over and over.
    std::sort(drawn.begin(), drawn.end());
    EXPECT_GT(std::unique(drawn.begin(), drawn.end()) - drawn.begin(), 150);
    EXPECT_THAT(block.messages, IsEmpty());
    block.Finish();
}

TEST(RandomGenerator, TwoBlocksStartedTogetherDrawDifferentSequences)
{
    DrivenBlock first("RandomGenerator");
    DrivenBlock second("RandomGenerator");
    IDatatype* a = first.Feed("SyncIn", "trigger");
    IDatatype* b = second.Feed("SyncIn", "trigger");
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    std::vector<double> x, y;
    for (int k = 0; k < 8; ++k) {
        Renew(a);
        Renew(b);
        first.Execute();
        second.Execute();
        x.push_back(dynamic_cast<IDouble&>(*first.Output("RandomOutput")).GetValue());
        y.push_back(dynamic_cast<IDouble&>(*second.Output("RandomOutput")).GetValue());
    }
    EXPECT_NE(x, y);
    first.Finish();
    second.Finish();
}

TEST(RandomGenerator, AnIntegerOutputTruncatesTowardZero)
{
    DrivenBlock block("RandomGenerator");
    ASSERT_TRUE(block.SetInt("OutputType", 1));
    EXPECT_STREQ(Pins(block.Block()).GetOutputs()->GetItem("RandomOutput")->GetDatatypeClass()->GetID(), "int");
    EXPECT_EQ(block.signatureChanges, 1);
    // A range of [-0.7, 2.9]: every value truncates into -0 .. 2.
    ASSERT_TRUE(block.SetDouble("MinOutput", -0.7));
    ASSERT_TRUE(block.SetDouble("MaxOutput", 2.9));
    IDatatype* sync = block.Feed("SyncIn", "trigger");
    ASSERT_TRUE(block.Start());
    std::set<std::int32_t> seen;
    for (int k = 0; k < 400; ++k) {
        Renew(sync);
        EXPECT_TRUE(block.Execute());
        seen.insert(dynamic_cast<IInt&>(*block.Output("RandomOutput")).GetValue());
    }
    EXPECT_THAT(seen, ElementsAre(0, 1, 2));
    block.Finish();
}

TEST(RandomGenerator, EachDistributionBringsItsParametersAndSwitchingBackRestoresThem)
{
    struct Case {
        std::int32_t index;
        std::vector<std::string> parameters;
    };
    const Case cases[] = {
        {0, {"MinOutput", "MaxOutput", "A", "B"}}, {1, {"Lambda"}},
        {2, {"Alpha"}},                             {3, {"Lambda"}},
        {4, {"Mean", "StdDev", "Precision"}},       {5, {"MinOutput", "MaxOutput"}},
        {6, {"Lambda"}},                            {7, {"MinOutput", "MaxOutput"}},
        {8, {"MinOutput", "MaxOutput"}},            {9, {"S", "T"}},
    };
    DrivenBlock block("RandomGenerator");
    ASSERT_TRUE(block.SetDouble("MaxOutput", 5));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_TRUE(block.SetInt("Distribution", c.index));
        std::vector<std::string> expected = {"OutputType", "Distribution"};
        expected.insert(expected.end(), c.parameters.begin(), c.parameters.end());
        EXPECT_EQ(ParameterIDs(block.Block()), expected);
    }
    EXPECT_EQ(DoubleParameter(block.Block(), "T"), 0.5);
    ASSERT_TRUE(block.SetInt("Distribution", 6));
    EXPECT_EQ(DoubleParameter(block.Block(), "Lambda"), 2.0);
    ASSERT_TRUE(block.SetInt("Distribution", 3));
    EXPECT_EQ(DoubleParameter(block.Block(), "Lambda"), 1.0);
    ASSERT_TRUE(block.SetInt("Distribution", 8));
    EXPECT_EQ(DoubleParameter(block.Block(), "MaxOutput"), 5.0);
    // Out of the table: refused, the distribution stays.
    EXPECT_FALSE(block.SetInt("Distribution", 12));
    EXPECT_FALSE(block.SetInt("Distribution", -1));
    EXPECT_THAT(block.messages, IsEmpty());
    EXPECT_THAT(ParameterIDs(block.Block()), ElementsAre("OutputType", "Distribution", "MinOutput", "MaxOutput"));
}

TEST(RandomGenerator, ParameterTextsComeBackInSinglePrecisionOrAsTheDefaults)
{
    struct Case {
        std::int32_t index;
        const char* text;
        std::vector<std::pair<const char*, double>> values;
    };
    const Case cases[] = {
        {4, "0.500000 2.000000 24", {{"Mean", 0.5}, {"StdDev", 2}}},
        {4, "0.5 2", {{"Mean", 0}, {"StdDev", 1}}},
        // A precision the sampler refuses gives the defaults.
        {4, "0.500000 2.000000 6", {{"Mean", 0}, {"StdDev", 1}}},
        {0, "1.000000 3.000000 0.400000 0.600000",
         {{"MinOutput", 1}, {"MaxOutput", 3}, {"A", static_cast<float>(0.4)}, {"B", static_cast<float>(0.6)}}},
        {8, "5.000000 2.000000", {{"MinOutput", 2}, {"MaxOutput", 5}}},
        {8, "0.1 0.2", {{"MinOutput", static_cast<float>(0.1)}, {"MaxOutput", static_cast<float>(0.2)}}},
        {9, "garbage", {{"S", 2}, {"T", 0.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DrivenBlock block("RandomGenerator");
        // The texts are read when a distribution is selected (the current one's is written then).
        ASSERT_TRUE(block.SetInt("Distribution", (c.index + 1) % 10));
        std::vector<std::string> parts(10, "NotAvailable");
        parts[static_cast<std::size_t>(c.index)] = c.text;
        std::string text;
        for (std::size_t i = 0; i < parts.size(); ++i)
            text += (i ? ";" : "") + parts[i];
        ASSERT_TRUE(LoadPrivateDataText(block.Block(), text));
        ASSERT_TRUE(block.SetInt("Distribution", c.index));
        for (auto [id, value] : c.values)
            EXPECT_EQ(DoubleParameter(block.Block(), id), value) << id;
        if (c.index == 4) {
            EXPECT_EQ(block.GetInt("Precision"), std::string(c.text) == "0.500000 2.000000 24" ? 24 : 12);
        }
        EXPECT_THAT(block.messages, IsEmpty());
    }
}

TEST(RandomGenerator, APrivateTextOfAnotherNumberOfPartsChangesNothing)
{
    DrivenBlock block("RandomGenerator");
    ASSERT_TRUE(block.SetDouble("MaxOutput", 4));
    const std::string before = PrivateDataText(block.Block());
    EXPECT_FALSE(LoadPrivateDataText(block.Block(), "a;b;c;d;e;f;g;h;i"));
    EXPECT_FALSE(LoadPrivateDataText(block.Block(), "a;b;c;d;e;f;g;h;i;j;k"));
    EXPECT_FALSE(LoadPrivateDataText(block.Block(), ""));
    EXPECT_EQ(PrivateDataText(block.Block()), before);
    EXPECT_THAT(before, HasSubstr("0.000000 4.000000"));
}

TEST(RandomGenerator, ASavedPatchComesBackWithItsDistributionsAndIsSavedAgainTheSame)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add("base", "RandomGenerator", "random");
    const auto setDouble = [](IBlock* b, const char* id, double value) {
        return SetParameter(b, id, "double", [&](IDatatype* d) { dynamic_cast<IDouble&>(*d).SetValue(value); });
    };
    ASSERT_TRUE(setDouble(block, "MinOutput", 5));
    ASSERT_TRUE(setDouble(block, "MaxOutput", 2));
    ASSERT_TRUE(SetInt(block, "Distribution", 4));
    ASSERT_TRUE(setDouble(block, "StdDev", 3));
    const std::string saved = PrivateDataText(block);
    EXPECT_EQ(saved, "NotAvailable;NotAvailable;NotAvailable;NotAvailable;0.000000 3.000000 12;NotAvailable;"
                     "NotAvailable;NotAvailable;5.000000 2.000000;NotAvailable");
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder.Path() + "/random.qevx");
    IBlock* again = Labelled(*loaded.get(), "random");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(PrivateDataText(again), saved);
    EXPECT_EQ(DoubleParameter(again, "StdDev"), 3);
    // Back to the uniform distribution: the range in order.
    ASSERT_TRUE(SetInt(again, "Distribution", 8));
    EXPECT_EQ(DoubleParameter(again, "MinOutput"), 2);
    EXPECT_EQ(DoubleParameter(again, "MaxOutput"), 5);
    // A stored distribution outside the table gives a fresh signature.
    Held<IPatch> broken = SavedAndLoaded(*loaded.get(), folder.Path() + "/broken.qevx", [](std::string text) {
        const std::string from = "<Value>8</Value>";
        const auto at = text.find(from, text.find("\"Distribution\""));
        EXPECT_NE(at, std::string::npos) << text;
        return at == std::string::npos ? text : text.replace(at, from.size(), "<Value>12</Value>");
    });
    IBlock* fresh = Labelled(*broken.get(), "random");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(ParameterInt(fresh, "Distribution"), 8);
}

}  // namespace random_generator_test
