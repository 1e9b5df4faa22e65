// The sample counter by energy made by class id and driven through its
// hooks: the worked examples as a table, the multi-channel warning and a
// buffer of another length while running.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "catalogs/base/audio/audio_test_buffers.h"
#include "qev/IScalarDatatypes.h"

namespace energy_counter_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct Counter {
    Counter(double threshold, const Channels& first)
    {
        input = block.Feed("input sound buffer", "audio_buffer", "base");
        Fill(input, 44100.0, first);
        EXPECT_TRUE(block.SetDouble("threshold", threshold));
        EXPECT_TRUE(block.Start());
    }
    int Next(const Channels& buffer)
    {
        Fill(input, 44100.0, buffer);
        input->SetCreationTime(input->GetCreationTime() + 1);
        EXPECT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("output value"));
        return dynamic_cast<IInt&>(*block.Output("output value")).GetValue();
    }
    DrivenBlock block{"Counter Sample by Energy"};
    IDatatype* input = nullptr;
};

TEST(SampleCounterByEnergy, TheWorkedExamples)
{
    const std::vector<double> ones(7, 1.0);
    const std::vector<double> first = {3.0, 0.0, 0.0, 0.0};
    struct Case {
        const char* name;
        double threshold;
        std::vector<double> samples;
        int count;
    };
    const Case cases[] = {
        {"all the energy in the first sample, threshold 1", 1.0, first, 1},
        {"all the energy in the first sample, threshold 0.01", 0.01, first, 1},
        {"seven ones, threshold 0.5: ceil(7/2)", 0.5, ones, 4},
        {"eight ones, threshold 0.5", 0.5, std::vector<double>(8, 1.0), 4},
        {"an all-zero buffer", 0.9, std::vector<double>(5, 0.0), 0},
        {"threshold 0", 0.0, ones, 0},
        {"threshold negative", -0.5, ones, 0},
        {"threshold 1: the index after the last non-zero sample", 1.0, {0.0, -2.0, 1.0, 0.0, 0.0}, 3},
        {"negative samples count by their square", 0.8, {-1.0, 1.0, -1.0, 1.0, -1.0}, 4},
        {"a threshold above 1 stops at the buffer's end", 2.0, ones, 7},
        {"a NaN threshold", std::numeric_limits<double>::quiet_NaN(), ones, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Counter counter(c.threshold, {c.samples});
        EXPECT_EQ(counter.Next({c.samples}), c.count);
        EXPECT_THAT(counter.block.messages, IsEmpty());
    }
}

TEST(SampleCounterByEnergy, OnlyTheFirstChannelCountsAndTheLengthMayChange)
{
    Counter counter(0.5, {{0, 0, 0, 1}, {1, 0, 0, 0}});
    EXPECT_THAT(counter.block.messages,
                ElementsAre("2: SampleCounterByEnergyPerc works only on the first channel of a multi-channel "
                            "stream\n"));
    EXPECT_EQ(counter.Next({{0, 0, 0, 1}, {1, 0, 0, 0}}), 4);
    // A longer buffer than the first, then a shorter one.
    EXPECT_EQ(counter.Next({std::vector<double>(100, 1.0)}), 50);
    EXPECT_EQ(counter.Next({{1.0, 1.0}}), 1);
    EXPECT_EQ(counter.block.messages.size(), 1u);
}

}  // namespace energy_counter_test
