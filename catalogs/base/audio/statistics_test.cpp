// The time-series statistics block made by class id and driven through its
// hooks: the worked examples as a table, the correlation pins following
// Type, and the failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "catalogs/base/audio/audio_test_buffers.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"

namespace statistics_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<double> Row(IDatatype* result)
{
    auto& cells = dynamic_cast<IMatrix<double>&>(*result);
    EXPECT_EQ(cells.GetRows(), 1);
    return {cells.GetData(), cells.GetData() + cells.GetCols()};
}

struct Statistics {
    explicit Statistics(std::int32_t type) { EXPECT_TRUE(block.SetInt("Type", type)); }
    bool Start(const Channels& first, const Channels& second = {})
    {
        input = block.Feed("Input Buffer ", "audio_buffer", "base");
        Fill(input, 44100.0, first);
        if (!second.empty()) {
            other = block.Feed("Input Buffer 2", "audio_buffer", "base");
            Fill(other, 44100.0, second);
        }
        return block.Start();
    }
    bool Next()
    {
        input->SetCreationTime(input->GetCreationTime() + 1);
        return block.Execute();
    }
    DrivenBlock block{"statistical_operation"};
    IDatatype* input = nullptr;
    IDatatype* other = nullptr;
};

TEST(TimeSeriesStatistics, TheWorkedExamples)
{
    struct Case {
        const char* name;
        std::int32_t type;
        Channels first, second;
        std::vector<double> result;
    };
    const Case cases[] = {
        {"three channel means", 2, {{1, 2, 3}, {-1, -1, -4}, {0, 0, 0.5}}, {}, {2.0, -2.0, 0.5 / 3}},
        {"maximum", 0, {{1, -7, 3}, {-1, -2, -4}}, {}, {3.0, -1.0}},
        {"minimum", 1, {{1, -7, 3}}, {}, {-7.0}},
        {"standard deviation of 1, 2, 3", 3, {{1, 2, 3}}, {}, {1.0}},
        {"maximum absolute value of -5, 3", 4, {{-5, 3}}, {}, {5.0}},
        {"correlation of 1, 2, 3 with itself", 5, {{1, 2, 3}}, {{1, 2, 3}}, {1.0}},
        {"correlation with its opposite", 5, {{1, 2, 3}}, {{3, 2, 1}}, {-1.0}},
        {"correlation with a constant", 5, {{1, 2, 3}}, {{4, 4, 4}}, {0.0}},
        {"correlation per channel", 5, {{1, 2, 3}, {0, 1, 0}}, {{2, 4, 6}, {1, 0, 1}}, {1.0, -1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Statistics statistics(c.type);
        ASSERT_TRUE(statistics.Start(c.first, c.second));
        ASSERT_TRUE(statistics.Next());
        EXPECT_TRUE(statistics.block.Renewed("Result"));
        const std::vector<double> row = Row(statistics.block.Output("Result"));
        ASSERT_EQ(row.size(), c.result.size());
        for (std::size_t i = 0; i < row.size(); ++i)
            EXPECT_NEAR(row[i], c.result[i], 1e-12) << i;
        EXPECT_THAT(statistics.block.messages, IsEmpty());
    }
}

std::vector<std::string> PinIDs(IBlock* block, bool inputs)
{
    std::vector<std::string> ids;
    IBlockSignatureOperations& pins = Pins(block);
    if (inputs) {
        for (std::int32_t i = 0; i < pins.GetInputs()->GetCount(); ++i)
            ids.push_back(pins.GetInputs()->GetAt(i)->GetID());
    } else {
        for (std::int32_t i = 0; i < pins.GetParameters()->GetCount(); ++i)
            ids.push_back(pins.GetParameters()->GetAt(i)->GetID());
    }
    return ids;
}

TEST(TimeSeriesStatistics, TheCorrelationPinsFollowType)
{
    DrivenBlock block("statistical_operation");
    EXPECT_THAT(PinIDs(block.Block(), true), ElementsAre("Input Buffer "));
    ASSERT_TRUE(block.SetInt("Type", 5));
    EXPECT_THAT(PinIDs(block.Block(), true), ElementsAre("Input Buffer ", "Input Buffer 2"));
    EXPECT_THAT(PinIDs(block.Block(), false), Contains("standard deviation threshold"));
    ASSERT_TRUE(block.SetDouble("standard deviation threshold", 0.5));
    const int changes = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("Type", 2));
    EXPECT_THAT(PinIDs(block.Block(), true), ElementsAre("Input Buffer "));
    EXPECT_THAT(PinIDs(block.Block(), false), ::testing::Not(Contains("standard deviation threshold")));
    EXPECT_GT(block.signatureChanges, changes);
    ASSERT_TRUE(block.SetInt("Type", 5));
    EXPECT_DOUBLE_EQ(dynamic_cast<IDouble&>(*Pins(block.Block())
                                                 .GetParameters()
                                                 ->GetItem("standard deviation threshold")
                                                 ->GetDatatype())
                         .GetValue(),
                     0.0001);
    EXPECT_FALSE(block.SetInt("Type", 6));
}

TEST(TimeSeriesStatistics, Failures)
{
    {
        Statistics statistics(5);
        EXPECT_FALSE(statistics.Start({{1, 2, 3}, {1, 2, 3}}, {{1, 2, 3}}));
        EXPECT_THAT(statistics.block.messages,
                    Contains("3: ComputeStatisticalInfo: input timeseries must have the same number of channels.\n"));
    }
    {
        Statistics statistics(5);
        EXPECT_FALSE(statistics.Start({{1, 2, 3}}, {{1, 2}}));
        EXPECT_THAT(statistics.block.messages,
                    Contains("3: ComputeStatisticalInfo: input timeseries must have the same number of samples.\n"));
    }
    {
        // The second series shortened while running: nothing written.
        Statistics statistics(5);
        ASSERT_TRUE(statistics.Start({{1, 2, 3}}, {{1, 2, 3}}));
        ASSERT_TRUE(statistics.Next());
        statistics.block.Renewed("Result");
        Fill(statistics.other, 44100.0, {{1, 2}});
        EXPECT_TRUE(statistics.Next());
        EXPECT_FALSE(statistics.block.Renewed("Result"));
        EXPECT_THAT(statistics.block.messages,
                    ElementsAre("3: ComputeStatisticalInfo: input timeseries must have the same number of samples.\n"));
    }
    {
        // More channels while running: the result takes their count.
        Statistics statistics(0);
        ASSERT_TRUE(statistics.Start({{1, 2}}));
        ASSERT_TRUE(statistics.Next());
        Fill(statistics.input, 44100.0, {{1, 2}, {5, 4}, {-1, -2}});
        ASSERT_TRUE(statistics.Next());
        EXPECT_THAT(Row(statistics.block.Output("Result")), ElementsAre(2.0, 5.0, -1.0));
    }
}

}  // namespace statistics_test
