// The packed SMPTE decoder and encoder made by the kernel by class id and
// driven through their hooks; the frame length of each frame-rate choice
// seen through the decoder (a packed value of one frame decodes as one frame
// length).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "qev/IBlockLayoutOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IScalarDatatypes.h"
#include "qev/types.h"
#include "sdk/testing/catalog_kernel.h"

namespace packed_smpte_test {

using namespace Qev;
using namespace Qev::testing;

constexpr TIME kSecond = 10'000'000;

// Packed fields, bit 31 clear.
constexpr std::uint32_t Packed(std::uint32_t hours, std::uint32_t minutes, std::uint32_t seconds,
                               std::uint32_t frame, std::uint32_t subframe)
{
    return hours | minutes << 5 | seconds << 11 | frame << 17 | subframe << 22;
}

// One of the two blocks, its parameters set by `configure`, started.
template <class In>
class Converter {
public:
    Converter(const char* classID, const char* inputClass, const std::function<void(DrivenBlock&)>& configure)
        : block(classID, "Varlo")
    {
        if (configure)
            configure(block);
        m_input = &dynamic_cast<In&>(*block.Feed("input", inputClass));
        started = block.Start();
    }
    // Executes on the value: Execute's answer; `renewed` whether the output
    // got a value, with the input's creation time.
    template <class V>
    bool Run(V value, bool& renewed)
    {
        m_input->SetValue(value);
        const TIME created = Renew(m_input);
        const bool executed = block.Execute();
        renewed = block.Renewed("output");
        if (renewed) {
            EXPECT_EQ(block.Output("output")->GetCreationTime(), created);
        }
        return executed;
    }

    DrivenBlock block;
    bool started = false;

private:
    In* m_input = nullptr;
};

using Configure = std::function<void(DrivenBlock&)>;

// The decoded time of the packed value, none when the decoder outputs nothing.
std::optional<TIME> Decoded(std::uint32_t packed, const Configure& configure = nullptr)
{
    Converter<IInt> decoder("qualisys_smpte_decoder", "int", configure);
    EXPECT_TRUE(decoder.started);
    bool renewed = false;
    EXPECT_TRUE(decoder.Run(static_cast<std::int32_t>(packed), renewed));
    if (!renewed)
        return std::nullopt;
    return dynamic_cast<ITime&>(*decoder.block.Output("output")).GetValue();
}

std::optional<std::uint32_t> Encoded(TIME time, const Configure& configure = nullptr)
{
    Converter<ITime> encoder("qualisys_smpte_encoder", "time", configure);
    EXPECT_TRUE(encoder.started);
    bool renewed = false;
    EXPECT_TRUE(encoder.Run(time, renewed));
    if (!renewed)
        return std::nullopt;
    return static_cast<std::uint32_t>(dynamic_cast<IInt&>(*encoder.block.Output("output")).GetValue());
}

Configure Rate(std::int32_t choice, double custom = 25.0)
{
    return [choice, custom](DrivenBlock& block) {
        ASSERT_TRUE(block.SetInt("frame_rate", choice));
        ASSERT_TRUE(block.SetDouble("custom_frame_rate", custom));
    };
}

TEST(FrameRate, EachChoiceGivesItsFrameLength)
{
    struct Case {
        std::int32_t choice;
        double custom;
        TIME length;
    };
    const Case cases[] = {
        {1, 25.0, 416666},          {2, 25.0, 333333},           {2, 100.0, 333333},
        {3, 25.0, 400000},          {4, 25.0, 333333},           {0, 100.0, 100000},
        {0, 29.97, 333667},         {0, 0.0, TIME_INFINITE},     {0, 1e-300, TIME_INFINITE},
        {0, 3e7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "choice " << c.choice << ", custom " << c.custom);
        EXPECT_EQ(Decoded(Packed(0, 0, 0, 1, 0), Rate(c.choice, c.custom)), c.length);
    }
}

TEST(FrameRate, TheParametersAreDeclaredWithTheirRanges)
{
    DrivenBlock block("qualisys_smpte_decoder", "Varlo");
    EXPECT_EQ(block.GetInt("frame_rate"), 3);
    EXPECT_EQ(block.GetInt("subframe_sampling_rate"), 100);
    EXPECT_FALSE(block.SetDouble("custom_frame_rate", -1.0));
    EXPECT_TRUE(block.SetDouble("custom_frame_rate", 0.0));
    EXPECT_FALSE(block.SetInt("subframe_sampling_rate", 0));
    EXPECT_TRUE(block.SetInt("subframe_sampling_rate", 1));
    EXPECT_TRUE(block.SetInt("subframe_sampling_rate", 10'000'000));
    EXPECT_FALSE(block.SetInt("subframe_sampling_rate", 20'000'000));
    auto& combo = dynamic_cast<IComboDatatypeLayout&>(
        *dynamic_cast<IBlockLayoutOperations&>(*block.Operations().GetLayout()).GetParameterLayout("frame_rate"));
    std::vector<std::string> items;
    for (std::int32_t i = 0; i < combo.GetItemCount(); ++i)
        items.push_back(combo.GetItem(i));
    EXPECT_EQ(items, (std::vector<std::string>{"Custom", "ATSC24/film (24fps)", "NSTC (29.97fps)", "PAL (25fps)",
                                               "ATSC30 (30fps)"}));
}

TEST(PackedSmpte, DecodesHoursMinutesSecondsFramesAndSubframes)
{
    struct Case {
        const char* name;
        std::uint32_t packed;
        std::optional<TIME> time;
    };
    const Case cases[] = {
        {"1:02:03, valid", 0x80000000u | Packed(1, 2, 3, 0, 0), (3600 + 120 + 3) * kSecond},
        {"the valid bit clear", Packed(1, 2, 3, 0, 0), (3600 + 120 + 3) * kSecond},
        {"frame 10, subframe 50", Packed(0, 0, 0, 10, 50), 10 * 400'000 + 50 * 100'000},
        {"every field at its top", 0xFFFFFFFFu, (31 * 3600 + 63 * 60 + 63) * kSecond + 31 * 400'000 + 511 * 100'000},
        {"zero", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decoded(c.packed), c.time);
    }
}

TEST(PackedSmpte, EncodesWithTheValidBitAndTheLowBitsOfEachField)
{
    const TIME oneTwoThree = (3600 + 120 + 3) * kSecond;
    struct Case {
        const char* name;
        TIME time;
        std::uint32_t packed;
    };
    const Case cases[] = {
        {"1:02:03 + 4 frames + 3 subframes", oneTwoThree + 4 * 400'000 + 3 * 100'000, Packed(1, 2, 3, 4, 3)},
        {"30 subframes: 11 frames and 2", oneTwoThree + 4 * 400'000 + 30 * 100'000, Packed(1, 2, 3, 11, 2)},
        {"33 hours", 33 * 3600 * kSecond, Packed(1, 0, 0, 0, 0)},
        {"zero", 0, 0},
        {"a negative second", -kSecond, Packed(0, 0, 0x3F, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Encoded(c.time), 0x80000000u | c.packed);
    }
    // What the encoder makes the decoder gives back.
    const TIME time = oneTwoThree + 4 * 400'000 + 3 * 100'000;
    const std::optional<std::uint32_t> packed = Encoded(time);
    ASSERT_TRUE(packed);
    EXPECT_EQ(Decoded(*packed), time);
    // At 30 frames a second (choices 2 and 4) and 1000 subframes a second.
    const auto ntsc = [](DrivenBlock& block) {
        ASSERT_TRUE(block.SetInt("frame_rate", 2));
        ASSERT_TRUE(block.SetInt("subframe_sampling_rate", 1000));
    };
    EXPECT_EQ(Encoded(kSecond + 2 * 333'333 + 70'000, ntsc), 0x80000000u | Packed(0, 0, 1, 2, 7));
    // A custom rate whose frame is under a tick counts no frames.
    EXPECT_EQ(Encoded(kSecond + 3 * 100'000, Rate(0, 3e7)), 0x80000000u | Packed(0, 0, 1, 0, 3));
}

// A sampling rate past its bounds, as a patch stored without them holds it:
// the decoder refuses one below 1, the encoder also one whose subframe is no
// tick, which it would divide by.
TEST(PackedSmpte, ASamplingRateOutsideItsBoundsFailsTheExecution)
{
    struct Case {
        const char* classID;
        std::int32_t rate;
        bool executes;
    };
    const Case cases[] = {
        {"qualisys_smpte_decoder", 0, false},        {"qualisys_smpte_decoder", -5, false},
        {"qualisys_smpte_decoder", 20'000'000, true}, {"qualisys_smpte_encoder", 0, false},
        {"qualisys_smpte_encoder", 20'000'000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.classID << " " << c.rate);
        const bool decoder = std::string(c.classID) == "qualisys_smpte_decoder";
        DrivenBlock block(c.classID, "Varlo");
        IDatatype* input = block.Feed("input", decoder ? "int" : "time");
        // Past the domain, as a stored value reaches the block.
        dynamic_cast<IInt&>(*Pins(block.Block()).GetParameters()->GetItem("subframe_sampling_rate")->GetDatatype())
            .SetValue(c.rate);
        ASSERT_TRUE(block.Start());
        if (decoder)
            dynamic_cast<IInt&>(*input).SetValue(static_cast<std::int32_t>(Packed(1, 0, 0, 0, 1)));
        else
            dynamic_cast<ITime&>(*input).SetValue(kSecond);
        Renew(input);
        EXPECT_EQ(block.Execute(), c.executes);
        EXPECT_EQ(block.Renewed("output"), c.executes);
        if (!c.executes) {
            EXPECT_EQ(block.messages.at(0), "3: Invalid sampling rate " + std::to_string(c.rate) +
                                                ": must be greater than or equal to 0\n");
        } else {
            EXPECT_EQ(dynamic_cast<ITime&>(*block.Output("output")).GetValue(), 3600 * kSecond);
        }
    }
}

}  // namespace packed_smpte_test
