// The render device's ring sizes and its volume law, as tables of cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

#include "catalogs/system_directx/sound/render_sizing.h"
#include "catalogs/system_directx/sound/render_volume.h"

namespace Qev::directx {

void PrintTo(const RenderSizing& s, std::ostream* out)
{
    *out << "D " << s.blockDuration << " B " << s.blocks << " duration " << s.actualDuration << " Q " << s.ringFrames
         << " bytes " << s.ringBytes << " K " << s.notifications << " spacing " << s.notificationSpacing << " I "
         << s.notificationFrames;
}

}  // namespace Qev::directx

namespace {

using namespace Qev::directx;

// Samples S, rate R and the ring duration asked for, with the sizes they give.
struct RenderRow {
    const char* what;
    std::int32_t samples, rate;
    Qev::TIME duration;
    // D, B, B D, Q, ring bytes, K, notification spacing, I
    RenderSizing sizes;
};

TEST(RenderSizing, RingSizesFollowTheSamplesRateAndDuration)
{
    const RenderRow cases[] = {
        {"the device's defaults", 44100, 44100, 10000000, {10000000, 1, 10000000, 44100, 176400, 4, 44100, 11025}},
        // The ring holds 4 S B bytes: Q is S B = 45 182 frames, not the
        // 45 181 that B D R / 10^7 gives from the truncated block duration.
        {"the block's input of 1102 samples", 1102, 44100, 10000000,
         {249886, 41, 10245326, 45182, 180728, 41, 4408, 1102}},
        {"a duration already a multiple of D", 4410, 44100, 10000000,
         {1000000, 10, 10000000, 44100, 176400, 10, 17640, 4410}},
        {"a duration of one block less a unit", 4410, 44100, 999999, {1000000, 1, 1000000, 4410, 17640, 4, 4410, 1102}},
        {"no duration keeps one block", 1102, 44100, 0, {249886, 1, 249886, 1102, 4408, 4, 1102, 275}},
        {"a negative duration keeps one block", 1102, 44100, -5, {249886, 1, 249886, 1102, 4408, 4, 1102, 275}},
        {"more blocks than notifications", 441, 44100, 10000000, {100000, 100, 10000000, 44100, 176400, 62, 2845, 711}},
    };
    for (const RenderRow& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<RenderSizing> sizing = SizeRender(c.samples, c.rate, c.duration);
        ASSERT_TRUE(sizing);
        EXPECT_EQ(*sizing, c.sizes);
        EXPECT_EQ(sizing->ringBytes, sizing->ringFrames * kRenderFrameBytes);
    }
}

TEST(RenderSizing, SizesThatWouldDivideByZeroOrPassTheRingLimitAreRefused)
{
    EXPECT_FALSE(SizeRender(0, 44100, 10000000));
    EXPECT_FALSE(SizeRender(-1102, 44100, 10000000));
    EXPECT_FALSE(SizeRender(1102, 0, 10000000));
    EXPECT_FALSE(SizeRender(1102, -44100, 10000000));
    EXPECT_FALSE(SizeRender(1, 96000000, 10000000));  // a block under one time unit
    EXPECT_FALSE(SizeRender(44100, 44100, std::numeric_limits<Qev::TIME>::max()));
    EXPECT_FALSE(SizeRender(std::numeric_limits<std::int32_t>::max(), 1, 0));
}

TEST(RenderSizing, AnInputsRateIsTruncatedToWholeHertzAndOneOutOfRangeIsNone)
{
    const struct {
        double rate;
        std::int32_t whole;
    } cases[] = {
        {44100.9, 44100}, {44100.0, 44100}, {1.0, 1}, {0.99, 0}, {0.0, 0}, {-44100.0, 0},
        {2147483647.5, 2147483647}, {2147483648.0, 0}, {1e300, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(WholeSamplingRate(c.rate), c.whole);
    }
}

TEST(RenderVolume, VolumesMapToAttenuationsAndBack)
{
    const struct {
        double volume;
        std::int32_t attenuation;
    } cases[] = {
        {1.0, 0},        {0.5, -904},    {0.25, -3085},  {0.0, -10000},
        {-0.5, -10000},  {-1e300, -10000}, {1.5, 0},     {1e300, 0},
        {std::numeric_limits<double>::quiet_NaN(), -10000},
        {-std::numeric_limits<double>::infinity(), -10000},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(VolumeToAttenuation(c.volume), c.attenuation);
    }
    for (double v = 0.0; v <= 1.0; v += 0.01) {
        SCOPED_TRACE(v);
        EXPECT_NEAR(AttenuationToVolume(VolumeToAttenuation(v)), v, 0.01);
    }
    EXPECT_DOUBLE_EQ(AttenuationToVolume(0), 1.0);
    EXPECT_DOUBLE_EQ(AttenuationToVolume(-10000), 0.0);
}

TEST(RenderVolume, TheAttenuationScalesSamplesByItsGain)
{
    EXPECT_DOUBLE_EQ(AttenuationGain(0), 1.0);
    EXPECT_DOUBLE_EQ(AttenuationGain(-10000), 0.0);
    EXPECT_DOUBLE_EQ(AttenuationGain(-20000), 0.0);
    EXPECT_NEAR(AttenuationGain(-600), 0.501187, 1e-6);  // -6 dB
    EXPECT_NEAR(AttenuationGain(-2000), 0.1, 1e-12);
}

}  // namespace
