// What the recorded-file player computes on its own: the pacing interval
// and the recorded depth values times four.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "catalogs/rgbd_openni/oni_playback.h"

namespace oni_playback_test {

struct PacingCase {
    std::int32_t frequency;
    std::int32_t milliseconds;
};

class Pacing : public ::testing::TestWithParam<PacingCase> {};

TEST_P(Pacing, ReadsTwicePerNominalFrame)
{
    EXPECT_EQ(Qev::openni::PacingIntervalMilliseconds(GetParam().frequency), GetParam().milliseconds);
}

INSTANTIATE_TEST_SUITE_P(Frequencies, Pacing,
                         ::testing::Values(PacingCase{30, 16}, PacingCase{1, 500}, PacingCase{500, 1},
                                           PacingCase{501, 0}, PacingCase{2147483647, 0}, PacingCase{0, 500}));

TEST(OniPlayerDepth, RecordedDepthIsTimesFour)
{
    const std::vector<std::uint16_t> depth = {0, 1, 1000, 16383, 16384};
    std::vector<std::uint16_t> shifted(depth.size());
    Qev::openni::ShiftRecordedDepth(depth.data(), shifted.data(), depth.size());
    EXPECT_EQ(shifted, (std::vector<std::uint16_t>{0, 4, 4000, 65532, 0}));
}

}  // namespace oni_playback_test
