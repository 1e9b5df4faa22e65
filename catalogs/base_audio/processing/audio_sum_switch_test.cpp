// AudioBufferArithmeticOperations and AudioSwitch driven through their hooks:
// the five operations, division by either zero, the pictures each block
// shows, the switch's range with its bounds, and a stored arithmetic block
// without its parameter declared afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base/audio/audio_test_buffers.h"
#include "catalogs/base_audio/base_audio_classes.h"
#include "catalogs/base_audio/testing/combo_items.h"
#include "common/files/test_folder.h"
#include "kernel/objects/module_bitmaps.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/own_pictures.h"

namespace audio_sum_switch_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kSumInput = "input sound buffer";
constexpr const char* kSumValue = "input value";
constexpr const char* kSumOutput = "output sound buffer";
constexpr const char* kOperation = "Type of operation";

constexpr const char* kSwitchInput = "Input Sound Bbuffer";
constexpr const char* kSwitch = "Switch";
constexpr const char* kSwitchOutput = "Output Sound Buffer";

enum Operation : std::int32_t { kSum = 0, kSubtract = 1, kReverseSubtract = 2, kMultiply = 3, kDivide = 4 };

// The id of the picture the block shows (told by its colour): 0 without a
// picture, 1 for one of another colour than the pictures 8216 to 8221.
std::uint32_t ShownPicture(DrivenBlock& block)
{
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(block.Operations().GetLayout());
    if (!layout || !layout->GetBitmap())
        return 0;
    const auto own = layout->GetBitmap()->picture.pixel(1, 1);
    for (std::uint32_t id = 8216; id <= 8221; ++id) {
        const auto colour = base_audio::IconColour(id);
        if (own.b == colour[0] && own.g == colour[1] && own.r == colour[2])
            return id;
    }
    return 1;
}

// The picture the block's layout shows (empty without one).
tqc::draw::CTQBitmap ShownBitmap(DrivenBlock& block)
{
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(block.Operations().GetLayout());
    return layout && layout->GetBitmap() ? layout->GetBitmap()->picture : tqc::draw::CTQBitmap();
}

void SetDouble(IDatatype* datatype, double value)
{
    dynamic_cast<IDouble&>(*datatype).SetValue(value);
    Renew(datatype);
}

// ---- AudioBufferArithmeticOperations -------------------------------------------------------

class Arithmetic {
public:
    Arithmetic(std::int32_t operation, double c, const Channels& input, double rate = 44100.0)
    {
        EXPECT_TRUE(block.SetInt(kOperation, operation));
        Fill(block.Feed(kSumInput, "audio_buffer", "base"), rate, input);
        value = block.Feed(kSumValue, "double");
        SetDouble(value, c);
        EXPECT_TRUE(block.Start());
    }
    ~Arithmetic() { block.Finish(); }

    DrivenBlock block{"AudioSummer"};
    IDatatype* value = nullptr;
};

struct OperationCase {
    const char* name;
    std::int32_t operation;
    double c;
    Channels output;
};

void PrintTo(const OperationCase& c, std::ostream* out) { *out << c.name; }

class AudioSumOperations : public ::testing::TestWithParam<OperationCase> {};

const Channels kStereo = {{0.25, -0.5, 0.0}, {1.0, 2.0, -4.0}};

TEST_P(AudioSumOperations, EachSampleWithTheConstant)
{
    const OperationCase& c = GetParam();
    Arithmetic sum(c.operation, c.c, kStereo, 48000.0);
    ASSERT_TRUE(sum.block.Execute());
    EXPECT_EQ(Read(sum.block.Output(kSumOutput)), c.output);
    auto& output = dynamic_cast<ITimeSeries&>(*sum.block.Output(kSumOutput));
    EXPECT_EQ(output.GetSamplingRate(), 48000.0);
    EXPECT_TRUE(sum.block.messages.empty()) << ::testing::PrintToString(sum.block.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, AudioSumOperations,
    ::testing::Values(OperationCase{"sum", kSum, 1.0, {{1.25, 0.5, 1.0}, {2.0, 3.0, -3.0}}},
                      // 0.25 - 1.0 and 1.0 - 0.25.
                      OperationCase{"bufferSubConst", kSubtract, 1.0, {{-0.75, -1.5, -1.0}, {0.0, 1.0, -5.0}}},
                      OperationCase{"constSubBuffer", kReverseSubtract, 1.0, {{0.75, 1.5, 1.0}, {0.0, -1.0, 5.0}}},
                      OperationCase{"mul", kMultiply, -2.0, {{-0.5, 1.0, -0.0}, {-2.0, -4.0, 8.0}}},
                      OperationCase{"div", kDivide, 4.0, {{0.0625, -0.125, 0.0}, {0.25, 0.5, -1.0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Division by 0.0 or -0.0: every channel silenced with its warning, and
// Execute succeeds. The block warns for each channel; the block base shows a
// text once per execution (its repeat rule), so the stereo buffer's two
// warnings show as one.
TEST(AudioSum, DivisionByEitherZeroSilencesEachChannelWithAWarning)
{
    for (const double zero : {0.0, -0.0}) {
        SCOPED_TRACE(zero);
        Arithmetic sum(kDivide, zero, kStereo);
        ASSERT_TRUE(sum.block.Execute());
        EXPECT_EQ(Read(sum.block.Output(kSumOutput)), Channels(2, std::vector<double>(3, 0.0)));
        EXPECT_EQ(sum.block.messages, (std::vector<std::string>{"2: Division by zero"}));
        // A constant that is no zero divides again.
        SetDouble(sum.value, 0.5);
        ASSERT_TRUE(sum.block.Execute());
        EXPECT_EQ(Read(sum.block.Output(kSumOutput)), (Channels{{0.5, -1.0, 0.0}, {2.0, 4.0, -8.0}}));
    }
}

TEST(AudioSum, EachOperationShowsItsPictureBothSubtractionsOne)
{
    DrivenBlock block("AudioSummer");
    const std::pair<std::int32_t, std::uint32_t> pictures[] = {
        {kDivide, 8216}, {kMultiply, 8217}, {kSubtract, 8218}, {kSum, 8219}, {kReverseSubtract, 8218}};
    int changes = block.bitmapChanges;
    for (const auto& [operation, picture] : pictures) {
        SCOPED_TRACE(operation);
        ASSERT_TRUE(block.SetInt(kOperation, operation));
        EXPECT_EQ(ShownPicture(block), picture);
        EXPECT_EQ(block.bitmapChanges, ++changes);
        // Every state the class's picture in the state's colour.
        EXPECT_TRUE(ShowsTheLettersOfItsClass(ShownBitmap(block), block.Block()->GetClass()->GetBitmap()->picture));
    }
}

TEST(AudioSum, BothInputsActivateIt)
{
    DrivenBlock block("AudioSummer");
    const auto* activation = block.Operations().GetSchedulingInfo()->GetEventBasedActivationInfo();
    EXPECT_TRUE(activation->IsInputActivation(kSumInput));
    EXPECT_TRUE(activation->IsInputActivation(kSumValue));
}

TEST(AudioSum, ItsPinsAndItemsKeepTheirTexts)
{
    DrivenBlock block("AudioSummer");
    auto& pins = Pins(block.Block());
    EXPECT_STREQ(pins.GetInputs()->GetItem(kSumInput)->GetName(), "Input Audio Buffer");
    EXPECT_STREQ(pins.GetInputs()->GetItem(kSumValue)->GetName(), "Const");
    EXPECT_STREQ(pins.GetOutputs()->GetItem(kSumOutput)->GetDescription(), "Audio buffer after math operation");
    EXPECT_STREQ(pins.GetParameters()->GetItem(kOperation)->GetName(), "Type");
    EXPECT_EQ(ComboItems(block, kOperation),
              (std::vector<std::string>{"Sum", "Buffer sub const", "Const sub Buffer", "Mul", "Div"}));
    EXPECT_EQ(block.GetInt(kOperation), kSum);
}

// A stored block whose "Type of operation" is missing: the block declares its
// signature afresh and keeps the stored pins' values.
TEST(AudioSum, AStoredSignatureWithoutItsParameterIsDeclaredAfresh)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* sum = patch.Add("base", "AudioSummer", "sum");
    ASSERT_TRUE(SetInt(sum, kOperation, kDivide));
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "sum.qevx", [](std::string text) {
        return WithoutParameter(text, kOperation);
    });
    IBlock* again = Labelled(*loaded.get(), "sum");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ParameterInt(again, kOperation), kSum);
    EXPECT_TRUE(Pins(again).GetInputs()->Contains(kSumValue));
    EXPECT_TRUE(Pins(again).GetOutputs()->Contains(kSumOutput));
}

// ---- AudioSwitch ------------------------------------------------------------------------------

class Switch {
public:
    // The range given, or the defaults.
    Switch() { Begin(); }
    Switch(double minimum, double maximum)
    {
        EXPECT_TRUE(block.SetDouble("minimum switching value", minimum));
        EXPECT_TRUE(block.SetDouble("maximum switching value", maximum));
        Begin();
    }
    void Begin()
    {
        input = block.Feed(kSwitchInput, "audio_buffer", "base");
        Fill(input, 44100.0, kStereo);
        value = block.Feed(kSwitch, "double");
        EXPECT_TRUE(block.Start());
    }
    ~Switch() { block.Finish(); }
    // Whether the buffer came through unchanged (else it must be silent).
    bool Passes(double switchValue)
    {
        Fill(input, 44100.0, kStereo);
        SetDouble(value, switchValue);
        EXPECT_TRUE(block.Execute());
        const Channels output = Read(block.Output(kSwitchOutput));
        if (output == kStereo)
            return true;
        EXPECT_EQ(output, Channels(2, std::vector<double>(3, 0.0)));
        return false;
    }

    DrivenBlock block{"audioswitch"};
    IDatatype* input = nullptr;
    IDatatype* value = nullptr;
};

struct SwitchCase {
    double value;
    bool passes;
};

TEST(AudioSwitch, InsideTheRangeBoundsIncludedTheBufferIsSilenced)
{
    Switch unit(0.0, 1.0);
    const SwitchCase cases[] = {{0.0, false}, {1.0, false}, {0.5, false}, {1.0000001, true}, {-0.5, true}};
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(unit.Passes(c.value), c.passes);
        EXPECT_EQ(ShownPicture(unit.block), c.passes ? 8221u : 8220u);
    }
    EXPECT_TRUE(unit.block.messages.empty()) << ::testing::PrintToString(unit.block.messages);
}

TEST(AudioSwitch, WithItsDefaultsOnlyZeroSilences)
{
    Switch unit;
    for (const char* bound : {"minimum switching value", "maximum switching value"}) {
        auto* parameter = Pins(unit.block.Block()).GetParameters()->GetItem(bound);
        EXPECT_EQ(dynamic_cast<IDouble&>(*parameter->GetDatatype()).GetValue(), 0.0) << bound;
    }
    const SwitchCase cases[] = {{0.0, false}, {-0.0, false}, {1e-300, true}, {-1e-300, true}, {1.0, true}};
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(unit.Passes(c.value), c.passes);
    }
}

// The output is the input's buffer; a new switch value alone activates the
// block, which silences the last buffer it got.
TEST(AudioSwitch, ANewSwitchValueAloneActsOnTheLastBuffer)
{
    Switch unit(0.0, 1.0);
    EXPECT_EQ(unit.block.Output(kSwitchOutput), unit.input);
    const auto* activation = unit.block.Operations().GetSchedulingInfo()->GetEventBasedActivationInfo();
    EXPECT_TRUE(activation->IsInputActivation(kSwitch));
    EXPECT_TRUE(activation->IsInputActivation(kSwitchInput));
    EXPECT_TRUE(unit.Passes(2.0));
    SetDouble(unit.value, 0.5);
    ASSERT_TRUE(unit.block.Execute());
    EXPECT_EQ(Read(unit.input), Channels(2, std::vector<double>(3, 0.0)));
}

TEST(AudioSwitch, ItsPinsKeepTheirIdsAndTexts)
{
    DrivenBlock block("audioswitch");
    auto& pins = Pins(block.Block());
    EXPECT_STREQ(pins.GetInputs()->GetItem(kSwitchInput)->GetName(), "Input Audio Buffer");
    EXPECT_STREQ(pins.GetOutputs()->GetItem(kSwitchOutput)->GetInPlaceId(), kSwitchInput);
    EXPECT_STREQ(pins.GetParameters()->GetItem("minimum switching value")->GetName(), "Minimum Value");
    EXPECT_STREQ(pins.GetParameters()->GetItem("maximum switching value")->GetDescription(),
                 "Maximum Value of the input switch to allow the copy of the input buffer on the output");
}

}  // namespace audio_sum_switch_test
