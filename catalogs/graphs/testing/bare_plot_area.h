#pragma once
// A graph block of the kernel library set so that its plot area is the whole
// picture: transparent canvas and plot background, no legend and no tick
// labels, the Y axis over the fixed range [yMin, yMax].
#include <gtest/gtest.h>

#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {

inline void BarePlotArea(IBlock* block, double yMin, double yMax)
{
    ASSERT_TRUE(SetBool(block, "canvas_fill_transparent", true));
    ASSERT_TRUE(SetBool(block, "plot_bgnd_fill_transparent", true));
    ASSERT_TRUE(SetInt(block, "legend_pos", 0));
    ASSERT_TRUE(SetInt(block, "x_axis_tick_labels_pos", 0));
    ASSERT_TRUE(SetInt(block, "y_axis_tick_labels_pos", 0));
    ASSERT_TRUE(SetInt(block, "y_axis_range_mode", 0));
    ASSERT_TRUE(SetDouble(block, "y_axis_range_min", yMin));
    ASSERT_TRUE(SetDouble(block, "y_axis_range_max", yMax));
}

}  // namespace Qev::testing
