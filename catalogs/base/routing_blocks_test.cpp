// The demultiplexer, the duplicate removal, the reliability, the
// presentation time stabilizer, the unserialize block and the type cast made
// by class id and driven through their hooks, one table of worked examples
// per block.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "qev/ICatalog.h"
#include "qev/IDateDatatypes.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace routing_blocks_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr std::nullopt_t none = std::nullopt;

std::int32_t IntOf(IDatatype* datatype) { return dynamic_cast<IInt&>(*datatype).GetValue(); }
double DoubleOf(IDatatype* datatype) { return dynamic_cast<IDouble&>(*datatype).GetValue(); }

// ---- Demultiplexer -------------------------------------------------------------------

constexpr std::int32_t kMaxDemuxOutputs = 1024;

std::string DemuxOutput(std::int32_t index)
{
    char id[32];
    std::snprintf(id, sizeof id, "Output%03d", index);
    return id;
}

// Before an input value: a tick, or a static index set while running.
struct DemuxStep {
    std::optional<std::int32_t> statically;
    int ticks;
    std::optional<std::int32_t> receiver;  // the output that gets the value, or none
};

struct DemuxCase {
    const char* name;
    std::int32_t outputs;
    std::int32_t mode;
    std::vector<DemuxStep> steps;
};

TEST(Demux, TheWorkedExamples)
{
    const DemuxCase cases[] = {
        {"in turn over three", 3, 0, {{none, 0, 0}, {none, 0, 1}, {none, 0, 2}, {none, 0, 0}, {none, 0, 1}}},
        {"a tick skips one output", 3, 0, {{none, 0, 0}, {none, 1, 2}, {none, 0, 0}}},
        {"static index while running", 3, 2, {{none, 0, 0}, {1, 0, 1}, {none, 0, 1}, {5, 0, none}, {-2, 0, none},
                                               {2, 0, 2}}},
        {"a tick after an invalid index selects the first", 3, 2, {{5, 0, none}, {none, 1, 0}}},
        {"ticks move the target and wrap", 3, 3, {{none, 0, 0}, {none, 1, 1}, {none, 1, 2}, {none, 1, 0}}},
        {"mode 1 forwards nothing", 2, 1, {{none, 0, none}, {none, 1, none}}},
    };
    for (const DemuxCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("Demux");
        IDatatype* input = block.Feed("Input", "int");
        ASSERT_TRUE(block.SetInt("NOutput", c.outputs));
        ASSERT_TRUE(block.SetInt("TypeDemux", c.mode));
        // A static index chosen before the start does not survive it.
        ASSERT_TRUE(block.SetInt("StatiDemux", 1));
        ASSERT_TRUE(block.Start());
        SetRunning(block, true);
        for (std::int32_t i = 0; i < c.outputs; ++i) {
            IDatatype* output = block.Output(DemuxOutput(i).c_str());
            ASSERT_NE(output, nullptr);
            EXPECT_STREQ(output->GetClass()->GetID(), "int");
            block.Renewed(DemuxOutput(i).c_str());
        }
        std::int32_t value = 100;
        for (const DemuxStep& step : c.steps) {
            if (step.statically) {
                EXPECT_TRUE(block.SetInt("StatiDemux", *step.statically));
            }
            for (int k = 0; k < step.ticks; ++k)
                EXPECT_TRUE(block.FireTrigger("TickDemux"));
            dynamic_cast<IInt&>(*input).SetValue(++value);
            Renew(input);
            EXPECT_TRUE(block.Execute());
            std::optional<std::int32_t> receiver;
            for (std::int32_t i = 0; i < c.outputs; ++i)
                if (block.Renewed(DemuxOutput(i).c_str())) {
                    EXPECT_FALSE(receiver) << "two outputs received one value";
                    receiver = i;
                    EXPECT_EQ(IntOf(block.Output(DemuxOutput(i).c_str())), value);
                }
            EXPECT_EQ(receiver, step.receiver) << "value " << value;
            // The upstream value is copied, not taken.
            EXPECT_EQ(IntOf(input), value);
        }
        if (c.mode == 1) {
            EXPECT_THAT(block.messages, ElementsAre(HasSubstr("forwards nothing")));
        } else {
            EXPECT_THAT(block.messages, IsEmpty());
        }
        block.Finish();
    }
}

TEST(Demux, TheOutputCountFollowsItsParameterWithinItsBound)
{
    DrivenBlock block("Demux");
    EXPECT_THAT(OutputIDs(block.Block()), ElementsAre("Output000", "Output001"));
    ASSERT_TRUE(block.SetInt("NOutput", 5));
    EXPECT_THAT(OutputIDs(block.Block()),
                ElementsAre("Output000", "Output001", "Output002", "Output003", "Output004"));
    EXPECT_EQ(block.signatureChanges, 1);
    ASSERT_TRUE(block.SetInt("NOutput", 3));
    EXPECT_THAT(OutputIDs(block.Block()), ElementsAre("Output000", "Output001", "Output002"));
    EXPECT_EQ(block.signatureChanges, 2);
    ASSERT_TRUE(block.SetInt("NOutput", 3));
    EXPECT_EQ(block.signatureChanges, 2);
    EXPECT_FALSE(block.SetInt("NOutput", 1));
    EXPECT_FALSE(block.SetInt("NOutput", kMaxDemuxOutputs + 1));
    EXPECT_FALSE(block.SetInt("TypeDemux", 4));
    ASSERT_TRUE(block.SetInt("NOutput", kMaxDemuxOutputs));
    auto ids = OutputIDs(block.Block());
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(kMaxDemuxOutputs));
    EXPECT_EQ(ids[7], "Output007");
    EXPECT_EQ(ids[1000], "Output1000");
    EXPECT_THAT(block.messages, IsEmpty());
}

// ---- RemoveDuplicates and GetReliability ---------------------------------------------

TEST(RemoveDuplicates, RunsOfEqualValuesCollapseToTheirFirst)
{
    DrivenBlock block("remove_duplicates");
    IDatatype* input = block.Feed("Input", "int");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "after a restart the first value passes again");
        ASSERT_TRUE(block.Start());
        ASSERT_NE(block.Output("Output"), nullptr);
        EXPECT_STREQ(block.Output("Output")->GetClass()->GetID(), "int");
        block.Renewed("Output");
        std::vector<std::int32_t> forwarded;
        const std::vector<std::int32_t> values = run == 0 ? std::vector{1, 1, 2, 2, 2, 1} : std::vector{1, 1, 3};
        for (std::int32_t value : values) {
            dynamic_cast<IInt&>(*input).SetValue(value);
            const TIME presented = Renew(input) * 2;
            input->SetPresentationTime(presented);
            input->SetReliability(0.25);
            EXPECT_TRUE(block.Execute());
            if (block.Renewed("Output")) {
                IDatatype* output = block.Output("Output");
                forwarded.push_back(IntOf(output));
                // Its times but for the creation time, which is the time of forwarding.
                EXPECT_EQ(output->GetPresentationTime(), presented);
                EXPECT_EQ(output->GetReliability(), 0.25);
                EXPECT_NE(output->GetCreationTime(), input->GetCreationTime());
            }
        }
        EXPECT_EQ(forwarded, run == 0 ? (std::vector{1, 2, 1}) : (std::vector{1, 3}));
        block.Finish();
    }
    EXPECT_THAT(block.messages, IsEmpty());
}

TEST(GetReliability, EachValueGivesItsReliabilityUnchanged)
{
    DrivenBlock block("get_reliability");
    IDatatype* input = block.Feed("input", "string");
    ASSERT_TRUE(block.Start());
    block.Renewed("output_reliability");
    std::vector<double> read;
    for (std::optional<double> reliability : {std::optional<double>{}, std::optional(0.5), std::optional(1.75),
                                              std::optional(-0.5), std::optional(-0.5)}) {
        if (reliability) {
            input->SetReliability(*reliability);
        }
        Renew(input);
        EXPECT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("output_reliability"));
        read.push_back(DoubleOf(block.Output("output_reliability")));
    }
    EXPECT_THAT(read, ElementsAre(1.0, 0.5, 1.75, -0.5, -0.5));
    block.Finish();
}

// ---- PresentationTimeStabilizer ------------------------------------------------------

constexpr TIME kUnknown = static_cast<TIME>(0x8000000000000000ULL);

struct StabilizerCase {
    const char* name;
    std::int32_t frequency;
    TIME firstPresentation, firstCreation, duration;
    std::vector<TIME> stamped;  // the presentation times of the values in turn
};

TEST(RePresentation, TheWorkedExamples)
{
    const StabilizerCase cases[] = {
        {"one per second", 1, 50, 0, 0, {50, 10'000'050, 20'000'050, 30'000'050}},
        {"25 per second restarts each second on the grid", 25, 0, 0, 0,
         {0, 400'000, 800'000, 1'200'000, 1'600'000, 2'000'000, 2'400'000, 2'800'000, 3'200'000, 3'600'000,
          4'000'000, 4'400'000, 4'800'000, 5'200'000, 5'600'000, 6'000'000, 6'400'000, 6'800'000, 7'200'000,
          7'600'000, 8'000'000, 8'400'000, 8'800'000, 9'200'000, 9'600'000, 10'000'000, 10'400'000}},
        {"three per second: offsets truncated", 3, 0, 0, 0, {0, 3'333'333, 6'666'666, 10'000'000, 13'333'333}},
        {"no presentation time: the creation time rounded to the duration", 1, kUnknown, 1'234'567, 1'000,
         {1'235'000, 11'235'000}},
        {"an exact half rounds up", 1, kUnknown, 1'234'500, 1'000, {1'235'000}},
        {"below the half rounds down", 1, kUnknown, 1'234'499, 1'000, {1'234'000}},
        {"a duration of 1 leaves the creation time", 1, kUnknown, 1'234'567, 1, {1'234'567}},
        {"a negative frequency never advances the base", -2, 0, 0, 0, {0, -5'000'000, -10'000'000, -15'000'000}},
    };
    for (const StabilizerCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("RePresentation");
        IDatatype* input = block.Feed("input", "int");
        ASSERT_TRUE(block.SetInt("frequency", c.frequency));
        ASSERT_TRUE(block.Start());
        std::vector<TIME> stamped;
        for (std::size_t k = 0; k < c.stamped.size(); ++k) {
            dynamic_cast<IInt&>(*input).SetValue(static_cast<std::int32_t>(k));
            input->SetPresentationTime(k == 0 ? c.firstPresentation : 777);
            input->SetCreationTime(k == 0 ? c.firstCreation : 999);
            input->SetDuration(c.duration);
            EXPECT_TRUE(block.Execute());
            IDatatype* output = block.Output("output");
            EXPECT_EQ(IntOf(output), static_cast<std::int32_t>(k));
            EXPECT_EQ(output->GetCreationTime(), k == 0 ? c.firstCreation : 999);
            stamped.push_back(output->GetPresentationTime());
        }
        EXPECT_EQ(stamped, c.stamped);
        EXPECT_THAT(block.messages, IsEmpty());
        block.Finish();
    }
}

TEST(RePresentation, FrequencyZeroGivesTheFixedTimeAndARestartReanchors)
{
    DrivenBlock block("RePresentation");
    IDatatype* input = block.Feed("input", "double");
    ASSERT_TRUE(block.SetInt("frequency", 0));
    ASSERT_TRUE(block.SetValue("time", "time", nullptr, [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(42); }));
    ASSERT_TRUE(block.Start());
    EXPECT_STREQ(block.Output("output")->GetClass()->GetID(), "double");
    input->SetPresentationTime(5);
    EXPECT_TRUE(block.Execute());
    EXPECT_EQ(block.Output("output")->GetPresentationTime(), 42);
    ASSERT_TRUE(block.SetValue("time", "time", nullptr, [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(7); }));
    input->SetPresentationTime(5);
    EXPECT_TRUE(block.Execute());
    EXPECT_EQ(block.Output("output")->GetPresentationTime(), 7);
    block.Finish();
    // Frequency 1 after a restart: the grid starts on the next value.
    ASSERT_TRUE(block.SetInt("frequency", 1));
    for (TIME anchor : {TIME{300}, TIME{900}}) {
        ASSERT_TRUE(block.Start());
        input->SetPresentationTime(anchor);
        EXPECT_TRUE(block.Execute());
        EXPECT_EQ(block.Output("output")->GetPresentationTime(), anchor);
        input->SetPresentationTime(1);
        EXPECT_TRUE(block.Execute());
        EXPECT_EQ(block.Output("output")->GetPresentationTime(), anchor + 10'000'000);
        block.Finish();
    }
    EXPECT_FALSE(Pins(block.Block()).GetParameters()->GetItem("frequency")->IsRunTime());
}

// ---- UnserializeFromText -------------------------------------------------------------

TEST(UnserializeFromText, TheWorkedExamples)
{
    DrivenBlock block("UnserializeFromText");
    block.FeedString("Input", "");
    IDatatype* prototype = block.Feed("InputInitInfo", "int");
    ASSERT_TRUE(block.Start());
    ASSERT_NE(block.Output("Output"), nullptr);
    EXPECT_STREQ(block.Output("Output")->GetClass()->GetID(), "int");
    block.Renewed("Output");
    struct Step {
        const char* text;
        std::int32_t value;  // the output's value afterwards
        bool refused;
    };
    // (A message repeated in the next pass is not posted again: parsed texts lie between.)
    const Step steps[] = {{"42", 42, false}, {"not a number", 42, true}, {"-7", -7, false}, {"", -7, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        block.messages.clear();
        block.FeedString("Input", step.text);
        EXPECT_TRUE(block.Execute());
        // Stamped whether the text parsed or not.
        EXPECT_TRUE(block.Renewed("Output"));
        EXPECT_EQ(IntOf(block.Output("Output")), step.value);
        if (step.refused) {
            EXPECT_THAT(block.messages, ElementsAre(HasSubstr("does not encode")));
        } else {
            EXPECT_THAT(block.messages, IsEmpty());
        }
    }
    // The class is fixed at Init.
    EXPECT_STREQ(prototype->GetClass()->GetID(), "int");
    block.Finish();
}

TEST(UnserializeFromText, TheOutputHasThePrototypesShapeBeforeAnyStringAndInitFailsWithoutOne)
{
    {
        DrivenBlock block("UnserializeFromText");
        block.FeedString("Input", "");
        block.FeedMatrix("InputInitInfo", "double-matrix", 2, 3);
        ASSERT_TRUE(block.Start());
        auto& matrix = dynamic_cast<IMatrix<double>&>(*block.Output("Output"));
        EXPECT_EQ(matrix.GetRows(), 2);
        EXPECT_EQ(matrix.GetCols(), 3);
        block.Finish();
    }
    DrivenBlock block("UnserializeFromText");
    block.FeedString("Input", "");
    EXPECT_FALSE(block.Start());
    EXPECT_THAT(block.messages, ::testing::Contains(HasSubstr("Invalid type cast.")));
}

// ---- TypeCast ------------------------------------------------------------------------

TEST(TypeCast, TheTypeChoosesThePinsAndAChangeDeclaresTheInputNotReadWrite)
{
    struct Case {
        std::int32_t type;
        const char* catalogID;
        const char* classID;
    };
    const Case cases[] = {{0, "kernel", "bool"},       {1, "kernel", "byte"},          {2, "kernel", "int"},
                          {3, "kernel", "double"},     {4, "kernel", "int-matrix"},    {5, "kernel", "double-matrix"},
                          {6, "base", "audio_buffer"}};
    {
        DrivenBlock block("ConversionLegacy");
        IBlockSignatureOperations& pins = Pins(block.Block());
        EXPECT_EQ(block.GetInt("Type"), 2);
        EXPECT_STREQ(pins.GetInputs()->GetItem("Input")->GetDatatypeClass()->GetID(), "int");
        EXPECT_TRUE(pins.GetInputs()->GetItem("Input")->IsReadWrite());
        EXPECT_FALSE(pins.GetParameters()->GetItem("Type")->IsRunTime());
        EXPECT_FALSE(block.SetInt("Type", 7));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classID);
        DrivenBlock block("ConversionLegacy");
        ASSERT_TRUE(block.SetInt("Type", c.type));
        EXPECT_EQ(block.signatureChanges, 1);
        IBlockSignatureOperations& pins = Pins(block.Block());
        for (IPinSignature* pin : {static_cast<IPinSignature*>(pins.GetInputs()->GetItem("Input")),
                                         static_cast<IPinSignature*>(pins.GetOutputs()->GetItem("Output"))}) {
            EXPECT_STREQ(pin->GetDatatypeClass()->GetID(), c.classID);
            EXPECT_STREQ(pin->GetDatatypeClass()->GetCatalog()->GetID(), c.catalogID);
        }
        EXPECT_FALSE(pins.GetInputs()->GetItem("Input")->IsReadWrite());
        EXPECT_THAT(block.messages, IsEmpty());
    }
}

TEST(TypeCast, TheValuePassesWithItsTimesSwappedWhileReadWriteAndCopiedAfterAChange)
{
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "after a change of Type (copied)" : "a new block (swapped)");
        DrivenBlock block("ConversionLegacy");
        if (changed) {
            ASSERT_TRUE(block.SetInt("Type", 3));
            ASSERT_TRUE(block.SetInt("Type", 2));
        }
        IDatatype* input = block.Feed("Input", "int");
        ASSERT_TRUE(block.Start());
        dynamic_cast<IInt&>(*block.Output("Output")).SetValue(-1);
        dynamic_cast<IInt&>(*input).SetValue(5);
        input->SetCreationTime(11);
        input->SetPresentationTime(12);
        input->SetMediaTime(13);
        input->SetDuration(14);
        input->SetMediaDuration(15);
        input->SetReliability(0.5);
        EXPECT_TRUE(block.Execute());
        IDatatype* output = block.Output("Output");
        EXPECT_EQ(IntOf(output), 5);
        EXPECT_EQ(output->GetCreationTime(), 11);
        EXPECT_EQ(output->GetPresentationTime(), 12);
        EXPECT_EQ(output->GetMediaTime(), 13);
        EXPECT_EQ(output->GetDuration(), 14);
        EXPECT_EQ(output->GetMediaDuration(), 15);
        EXPECT_EQ(output->GetReliability(), 0.5);
        // The upstream value is the block's to take only while its input is read-write.
        EXPECT_EQ(IntOf(input), changed ? 5 : -1);
        EXPECT_THAT(block.messages, IsEmpty());
        block.Finish();
    }
}

}  // namespace routing_blocks_test
