// The simulated sensor's context as the extractor and the player's tests
// drive it: a generator made without asking for its modes, and the modes
// when asked.
#include <gtest/gtest.h>

#include <vector>

#include "catalogs/rgbd_openni/openni_context.h"

namespace openni_context_test {

using namespace Qev::openni;

TEST(SimulatedSensorContext, AGeneratorMadeWithoutAListOfModesIsMadeAndRuns)
{
    std::unique_ptr<ISensorContext> context = SimulatedSensorContext(1, 1);
    ASSERT_EQ(context->CreateDevice(0, "Kinect_1"), kStatusOK);
    EXPECT_EQ(context->CreateMapGenerator(NodeType::kDepth, nullptr), kStatusOK);
    ASSERT_EQ(context->SetMapMode(NodeType::kDepth, {640, 480, 30}), kStatusOK);
    ASSERT_EQ(context->Update(), kStatusOK);
    MapView depth;
    ASSERT_TRUE(context->ReadMap(NodeType::kDepth, &depth));
    EXPECT_EQ(depth.xRes, 640);
    std::vector<MapMode> modes;
    EXPECT_EQ(context->CreateMapGenerator(NodeType::kImage, &modes), kStatusOK);
    EXPECT_EQ(modes, (std::vector<MapMode>{{640, 480, 30}, {1280, 1024, 15}}));
}

TEST(SimulatedSensorContext, WithoutADeviceNoGeneratorIsMade)
{
    std::unique_ptr<ISensorContext> context = SimulatedSensorContext(1, 1);
    EXPECT_NE(context->CreateMapGenerator(NodeType::kDepth, nullptr), kStatusOK);
    std::vector<MapMode> modes{{1, 1, 1}};
    EXPECT_NE(context->CreateMapGenerator(NodeType::kDepth, &modes), kStatusOK);
    EXPECT_TRUE(modes.empty());
}

}  // namespace openni_context_test
