// NewAlphaFilter in the kernel library: the outputs of input sequences in a
// table of alphas and reset modes, the output written in place into the
// input's object, a NaN held until a 0 in reset mode, and the parameters
// restored from a stored patch.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "catalogs/leap/datatypes/leap_interfaces.h"
#include "common/files/test_folder.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace leap_alpha_filter_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kFilter = "NewAlphaFilter";
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct FilterCase {
    const char* name;
    double alpha;
    bool reset;
    std::vector<double> inputs;
    // Inputs before the case's, whose last output is p.
    std::vector<double> before;
    std::vector<double> outputs;
};
void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.name; }

class AlphaFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(AlphaFilter, MovesTheOutputAlphaOfTheWayToEachInput)
{
    const FilterCase& c = GetParam();
    DrivenBlock block(kFilter, leap::kCatalogID);
    auto* input = dynamic_cast<IDouble*>(block.Feed("input", "double"));
    ASSERT_TRUE(block.SetDouble("alpha", c.alpha));
    ASSERT_TRUE(block.SetBool("reset", c.reset));
    ASSERT_TRUE(block.Start());
    // The output carries the input's own object.
    EXPECT_EQ(block.Output("output"), input);
    for (double x : c.before) {
        input->SetValue(x);
        ASSERT_TRUE(block.Execute());
    }
    std::vector<double> outputs;
    for (double x : c.inputs) {
        input->SetValue(x);
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("output"));
        outputs.push_back(dynamic_cast<IDouble&>(*block.Output("output")).GetValue());
    }
    ASSERT_EQ(outputs.size(), c.outputs.size());
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (std::isnan(c.outputs[i]))
            EXPECT_TRUE(std::isnan(outputs[i])) << i;
        else
            EXPECT_EQ(outputs[i], c.outputs[i]) << i;
    }
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Table, AlphaFilter,
    ::testing::Values(FilterCase{"HalfOfTen", 0.5, true, {10, 10, 10}, {}, {5, 7.5, 8.75}},
                      FilterCase{"AlphaOneFollows", 1, true, {3, -2, 7.25}, {}, {3, -2, 7.25}},
                      FilterCase{"AlphaZeroStalls", 0, false, {3, -2, 7.25}, {}, {0, 0, 0}},
                      FilterCase{"AlphaZeroResetByZero", 0, true, {5, 0, 5}, {}, {0, 0, 0}},
                      FilterCase{"ResetInTheMiddle", 0.5, true, {4, 0, 4}, {}, {2, 0, 2}},
                      FilterCase{"MinusZeroResets", 0.5, true, {-0.0, 4}, {16}, {0, 2}},
                      FilterCase{"ResetOffWithPEight", 0.5, false, {0}, {16}, {4}},
                      FilterCase{"NaNSticksUntilAZero", 0.5, true, {kNaN, 4, 0, 4}, {}, {kNaN, kNaN, 0, 2}},
                      FilterCase{"NaNSticksWithoutReset", 0.5, false, {kNaN, 4, 0}, {}, {kNaN, kNaN, kNaN}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(NewAlphaFilter, StartsFromZeroAfterEachInit)
{
    DrivenBlock block(kFilter, leap::kCatalogID);
    auto* input = dynamic_cast<IDouble*>(block.Feed("input", "double"));
    ASSERT_TRUE(block.Start());
    input->SetValue(10);
    ASSERT_TRUE(block.Execute());
    block.Finish();
    ASSERT_TRUE(block.Start());
    input->SetValue(10);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(input->GetValue(), 5);
    block.Finish();
}

TEST(NewAlphaFilter, AlphaOutsideItsRangeIsRefused)
{
    DrivenBlock block(kFilter, leap::kCatalogID);
    EXPECT_FALSE(block.SetDouble("alpha", 1.5));
    EXPECT_FALSE(block.SetDouble("alpha", -0.1));
    EXPECT_FALSE(block.SetDouble("alpha", kNaN));
    EXPECT_TRUE(block.SetDouble("alpha", 1.0));
}

TEST(NewAlphaFilter, AnInputOfAnotherKindFailsInitWithItsReason)
{
    DrivenBlock block(kFilter, leap::kCatalogID);
    block.Feed("input", "int");
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_NE(block.messages.front().find("Invalid type cast."), std::string::npos) << block.messages.front();
    block.Finish();
}

TEST(NewAlphaFilter, AStoredPatchKeepsAlphaAndTheResetMode)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add(leap::kCatalogID, kFilter, "filter");
    ASSERT_TRUE(SetDouble(block, "alpha", 0.2));
    ASSERT_TRUE(SetBool(block, "reset", false));
    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "filter.qevx");
    IBlock* back = Labelled(*loaded.get(), "filter");
    ASSERT_NE(back, nullptr);
    auto* parameters = Pins(back).GetParameters();
    EXPECT_EQ(dynamic_cast<IDouble&>(*parameters->GetItem("alpha")->GetDatatype()).GetValue(), 0.2);
    EXPECT_FALSE(dynamic_cast<IBool&>(*parameters->GetItem("reset")->GetDatatype()).GetValue());
    EXPECT_STREQ(Pins(back).GetOutputs()->GetItem("output")->GetInPlaceId(), "input");
}

// A double generator's 10 on every tick filtered in a patch run by the
// kernel's engine, then the patch saved and run by the console host.
TEST(NewAlphaFilter, FiltersAGeneratorsValuesInAPatchAndInQevConsole)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* generator = patch.Add("kernel", "double_generator", "ten");
    ASSERT_TRUE(SetDouble(generator, "value", 10));
    ASSERT_TRUE(SetBool(generator, "continuous_output", true));
    IBlock* filter = patch.Add(leap::kCatalogID, kFilter, "filter");
    patch.Link(generator, "output", filter, "input");
    ASSERT_TRUE(patch.Start());
    const auto output = [&] {
        return dynamic_cast<IDouble&>(*Pins(filter).GetOutputs()->GetItem("output")->GetDatatype()).GetValue();
    };
    // 5, 7.5, 8.75, ... towards 10, never past it.
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return output() > 9.9; }));
    patch.Halt();
    EXPECT_LE(output(), 10);
    patch.Stop();
    const std::string path = folder / "alpha.qevx";
    patch.Patch().SavePatch(path.c_str(), "base", "qevx");
    ExpectRunsInConsole(QEV_CONSOLE, path, folder);
}

}  // namespace leap_alpha_filter_test
