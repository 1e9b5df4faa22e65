// The interpolation-algorithm parameter of the image blocks: its description
// and the code of each value.
#include "catalogs/filtering/interpolation_parameter.h"

#include <gtest/gtest.h>

#include <string>

namespace interpolation_parameter_test {

using namespace Qev;

TEST(InterpolationParameter, IsAnIntComboOfTheFourCodesWithTheirDomain)
{
    const pin_info info = CreateInterpolationAlgorithmInfo(kInterpolationAlgorithmID);
    EXPECT_STREQ(info.get_id(), "interpolation_algorithm");
    EXPECT_STREQ(info.get_name(), "Interpolation Algorithm");
    EXPECT_EQ(std::string(info.get_description()),
              "Specifies the algorithm used to interpolate the image when resize is needed.\nA rough interpolation "
              "(e.g., nearest neighbour) may cause visible artifacts, however, the CPU usage to perform such "
              "interpolation is quite limited. A good quality interpolation (e.g., cubic) provides better results "
              "but may cause an high CPU load.");
    EXPECT_STREQ(info.get_type_catalog_id(), "kernel");
    EXPECT_STREQ(info.get_type_class_id(), "int");
    const combo_layout* combo = info.get_combo_layout();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->get_item_count(), 4);
    const char* items[] = {"Nearest neighbour", "Linear", "Cubic", "Super Sample"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(combo->get_item(i), items[i]) << i;
    const int_domain* domain = info.get_int_domain();
    ASSERT_NE(domain, nullptr);
    EXPECT_STREQ(info.get_domain_catalog_id(), "kernel");
    EXPECT_STREQ(info.get_domain_class_id(), "int-domain");
    EXPECT_EQ(domain->get_lower_bound(), 0);
    EXPECT_TRUE(domain->is_lower_bound_inclusive());
    EXPECT_EQ(domain->get_upper_bound(), 4);
    EXPECT_TRUE(domain->has_upper_bound());
    EXPECT_FALSE(domain->is_upper_bound_inclusive());
    // The pin_info defaults: editable at design time and at run time.
    EXPECT_TRUE(info.is_design_time());
    EXPECT_TRUE(info.is_run_time());
}

TEST(InterpolationParameter, ValuesOutsideNearestCubicAndSuperSampleMeanLinear)
{
    const struct {
        std::int32_t value;
        EInterpolation mode;
    } cases[] = {{0, INTERPOLATION_NEAREST},  {1, INTERPOLATION_LINEAR},         {2, INTERPOLATION_CUBIC},
                 {3, INTERPOLATION_SUPER_SAMPLING}, {-1, INTERPOLATION_LINEAR}, {4, INTERPOLATION_LINEAR},
                 {100, INTERPOLATION_LINEAR}};
    for (const auto& c : cases)
        EXPECT_EQ(GetInterpolationMode(c.value), c.mode) << c.value;
}

}  // namespace interpolation_parameter_test
