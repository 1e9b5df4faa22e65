// The RGB generator: its value from its three parameters, and a run asked
// for by each change while its patch runs.
#include <gtest/gtest.h>

#include <string>

#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace rgb_generator_test {

using namespace Qev;
using namespace Qev::testing;

const RGB_COLOR_VALUE& ValueOf(IDatatype* output) { return *dynamic_cast<IRGBColor&>(*output).GetValue(); }

TEST(RGBGenerator, GivesItsParametersAsTheColourStampedWithTheClock)
{
    DrivenBlock block("rgb_generator", "gpgpu");
    // Before the patch is initialised a change asks for nothing.
    ASSERT_TRUE(block.SetDouble("red", 0.25));
    ASSERT_TRUE(block.SetDouble("blue", 1.0));
    EXPECT_FALSE(block.SetDouble("green", 1.5));
    EXPECT_FALSE(block.SetDouble("green", -0.01));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    IDatatype* output = block.Output("output_rgb");
    EXPECT_EQ(ValueOf(output).red, 0.25);
    EXPECT_EQ(ValueOf(output).green, 0.0);
    EXPECT_EQ(ValueOf(output).blue, 1.0);
    EXPECT_EQ(output->GetCreationTime(), block.Clock().now);
    block.Finish();
}

TEST(RGBGenerator, AChangeWhileRunningGivesOneNewValue)
{
    RunningPatch patch;
    IBlock* generator = patch.Add("gpgpu", "rgb_generator", "rgb");
    ASSERT_TRUE(SetDouble(generator, "red", 0.5));
    ASSERT_TRUE(SetDouble(generator, "blue", 0.75));
    ASSERT_TRUE(patch.Start());
    IDatatype* output = Pins(generator).GetOutputs()->GetItem("output_rgb")->GetDatatype();
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(SetDouble(generator, "green", 0.125));
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return ValueOf(output).green == 0.125; }));
    patch.Halt();
    EXPECT_EQ(ValueOf(output).red, 0.5);
    EXPECT_EQ(ValueOf(output).blue, 0.75);
    patch.Stop();
}

}  // namespace rgb_generator_test
