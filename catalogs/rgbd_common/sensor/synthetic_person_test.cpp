// The synthetic scene's maps through a sensor's view: the person's outline
// (body and head) at its distance before the wall, in depth, user map and
// colour, rows at the step asked for.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "catalogs/rgbd_common/sensor/synthetic_person.h"

namespace synthetic_person_test {

using namespace Qev::rgbd;

constexpr SceneView kView = {64, 48, 40.0f, 32.0f, 24.0f};

// The pixel of a point of the person's plane.
void At(float x, float y, std::int32_t* px, std::int32_t* py)
{
    float fx = 0, fy = 0;
    SceneProject(kView, {x, y, kScenePersonDistance}, &fx, &fy);
    *px = static_cast<std::int32_t>(fx);
    *py = static_cast<std::int32_t>(fy);
}

TEST(SyntheticPerson, TheOutlineCoversTheBodyAndTheHeadAndNothingBeside)
{
    struct Case {
        float x, y;
        bool person;
    };
    for (const Case& c : {Case{0.0f, 0.2f, true}, Case{0.0f, 0.65f, true}, Case{0.2f, -0.8f, true},
                          Case{0.4f, 0.2f, false}, Case{0.0f, -1.0f, false}, Case{0.2f, 0.7f, false}}) {
        EXPECT_EQ(ScenePersonCovers(c.x, c.y), c.person) << c.x << ", " << c.y;
        std::int32_t x = 0, y = 0;
        At(c.x, c.y, &x, &y);
        EXPECT_EQ(ScenePersonAt(kView, x, y), c.person) << c.x << ", " << c.y;
    }
    std::int32_t x = 0, y = 0;
    ScenePersonCentre(kView, &x, &y);
    EXPECT_EQ(x, 32);
    EXPECT_EQ(y, 24 - static_cast<std::int32_t>(40.0f * 0.2f / kScenePersonDistance) - 1);
    EXPECT_TRUE(ScenePersonAt(kView, x, y));
}

TEST(SyntheticPerson, TheMapsAgreePixelForPixelAndKeepTheirRowSteps)
{
    constexpr std::size_t kPadding = 3;  // values past each row, left alone
    std::vector<std::uint16_t> depth(static_cast<std::size_t>(kView.height) * (kView.width + kPadding), 7);
    std::vector<std::uint8_t> labels(static_cast<std::size_t>(kView.height) * (kView.width + kPadding), 7);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kView.height) * (kView.width * 3 + kPadding), 7);
    DrawSceneMap(kView, kScenePersonDepthMm, kSceneWallDepthMm, depth.data(), (kView.width + kPadding) * 2);
    DrawSceneMap(kView, std::uint8_t{1}, std::uint8_t{0}, labels.data(), kView.width + kPadding);
    DrawSceneColour(kView, rgb.data(), kView.width * 3 + kPadding);
    int people = 0;
    for (std::int32_t y = 0; y < kView.height; ++y) {
        for (std::int32_t x = 0; x < kView.width; ++x) {
            const bool person = ScenePersonAt(kView, x, y);
            people += person ? 1 : 0;
            const std::size_t i = static_cast<std::size_t>(y) * (kView.width + kPadding) + static_cast<std::size_t>(x);
            EXPECT_EQ(depth[i], person ? kScenePersonDepthMm : kSceneWallDepthMm);
            EXPECT_EQ(labels[i], person ? 1 : 0);
            const std::uint8_t* pixel = &rgb[static_cast<std::size_t>(y) * (kView.width * 3 + kPadding) +
                                             static_cast<std::size_t>(x) * 3];
            EXPECT_EQ(pixel[0], person ? kScenePersonColour[0] : kSceneWallColour[0]);
        }
        EXPECT_EQ(depth[static_cast<std::size_t>(y) * (kView.width + kPadding) + kView.width], 7);
        EXPECT_EQ(labels[static_cast<std::size_t>(y) * (kView.width + kPadding) + kView.width], 7);
    }
    EXPECT_GT(people, 0);
    EXPECT_LT(people, kView.width * kView.height / 2);
}

}  // namespace synthetic_person_test
