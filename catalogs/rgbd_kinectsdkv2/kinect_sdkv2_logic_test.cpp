// What the Kinect SDK 2 extractor computes apart from the kernel: YUY2 into
// RGB in studio range on a table of pixel pairs (clipped at both ends), the body-index
// silhouettes (255 is no body; a single pixel is a box of 0 x 0), and the
// simulated sensor's frames and bodies.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "catalogs/rgbd_common/label_blobs.h"
#include "catalogs/rgbd_kinectsdkv2/beam_audio.h"
#include "catalogs/rgbd_kinectsdkv2/sensor/kinect2_runtime.h"
#include "catalogs/rgbd_kinectsdkv2/sensor/simulated_kinect2.h"
#include "catalogs/rgbd_kinectsdkv2/yuy2_rgb.h"

namespace kinect_sdkv2_logic_test {

using namespace Qev;
using namespace Qev::kinect2;

TEST(Yuy2ToRgb, ConvertsEachPairWithItsSharedChromaInStudioRange)
{
    // Y0 U Y1 V: studio black and white (U = V = 128); U +50, V -40; U = V = 0
    // (clipped at 0); U = V = 255 (clipped at 255). L = 1.164383 (Y - 16).
    const std::vector<std::uint8_t> yuy2 = {16, 128, 235, 128, 100, 178, 200, 88, 10, 0, 20, 0, 200, 255, 250, 255};
    std::vector<std::uint8_t> rgb(8 * 3 + 6, 7);  // a row longer than the picture: the rest stays
    Yuy2ToRgb(yuy2.data(), 16, rgb.data(), 8 * 3 + 6, 8, 1);
    const std::vector<std::uint8_t> expected = {
        0, 0, 0, 255, 255, 255,        // 16 is black, 235 white
        34, 111, 199, 150, 227, 255,   // 97.81 - 63.84, 97.81 - 19.59 + 32.52, 97.81 + 100.86; 214.25 ..., blue clipped
        0, 147, 0, 0, 159, 0,          // red and blue clipped at 0, green -6.99 + 154.21, 4.66 + 154.21
        255, 61, 255, 255, 119, 255,   // 214.25 + 202.70, 214.25 - 153.00, 214.25 + 256.19; 272.46 - 153.00
        7, 7, 7, 7, 7, 7};
    EXPECT_EQ(rgb, expected);
    // An odd last column is left as it was.
    std::vector<std::uint8_t> odd(3 * 3, 7);
    Yuy2ToRgb(yuy2.data(), 16, odd.data(), 9, 3, 1);
    EXPECT_EQ(odd, (std::vector<std::uint8_t>{0, 0, 0, 255, 255, 255, 7, 7, 7}));
}

TEST(Yuy2ToRgb, RowsOfSixteenPixelsAndMoreGiveWhatEachPairGives)
{
    // 37 pairs of every kind of chroma: the vector blocks and the pairs left
    // over; each pair must come out as it does alone.
    std::vector<std::uint8_t> yuy2(37 * 4);
    for (std::size_t i = 0; i < yuy2.size(); ++i)
        yuy2[i] = static_cast<std::uint8_t>((i * 97 + 13) % 256);
    std::vector<std::uint8_t> row(37 * 6);
    Yuy2ToRgb(yuy2.data(), 37 * 4, row.data(), 37 * 6, 74, 1);
    for (std::size_t p = 0; p < 37; ++p) {
        std::uint8_t alone[6];
        Yuy2ToRgb(yuy2.data() + 4 * p, 4, alone, 6, 2, 1);
        EXPECT_EQ(std::vector<std::uint8_t>(row.begin() + 6 * p, row.begin() + 6 * p + 6),
                  std::vector<std::uint8_t>(alone, alone + 6))
            << "pair " << p;
    }
}

TEST(BodyIndexBlobs, NoBodyIs255AndASinglePixelIsABoxOfNoSize)
{
    // 5 x 3: body 0 a 2 x 2 square, body 3 one pixel, 255 nobody.
    const std::vector<std::uint8_t> labels = {0, 0, 255, 255, 255,  //
                                              0, 0, 255, 3, 255,    //
                                              255, 255, 255, 255, 255};
    const auto bounds = rgbd::FindLabelBounds(labels.data(), 5, 5, 3, 0, kBodyCount);
    ASSERT_EQ(bounds.size(), 6u);
    EXPECT_EQ(bounds[0].count, 4);
    EXPECT_EQ(bounds[0].maxX - bounds[0].minX, 1);
    EXPECT_EQ(bounds[3].count, 1);
    EXPECT_EQ(bounds[3].minX, 3);
    EXPECT_EQ(bounds[3].minY, 1);
    EXPECT_EQ(bounds[3].maxX - bounds[3].minX, 0);
    EXPECT_EQ(bounds[3].maxY - bounds[3].minY, 0);
    EXPECT_EQ(bounds[1].count, 0);
}

TEST(SimulatedKinect2, SignalsFramesOfThePersonAndItsBody)
{
    std::shared_ptr<IKinect2Runtime> runtime = MakeSimulatedKinect2Runtime();
    std::int32_t count = 0;
    ASSERT_EQ(runtime->GetSensorCount(&count), kK2Ok);
    EXPECT_EQ(count, 1);
    std::shared_ptr<IKinect2Sensor> sensor;
    ASSERT_EQ(runtime->GetSensor(0, &sensor), kK2Ok);
    ASSERT_EQ(sensor->Open(), kK2Ok);
    K2FrameDescription depth;
    ASSERT_EQ(sensor->GetFrameDescription(K2Stream::kDepth, &depth), kK2Ok);
    EXPECT_EQ(depth.width, 512);
    EXPECT_EQ(depth.height, 424);
    CWaitEvent index(true), bodies(true);
    ASSERT_EQ(sensor->OpenReader(K2Stream::kBodyIndex, &index), kK2Ok);
    ASSERT_EQ(sensor->OpenReader(K2Stream::kBody, &bodies), kK2Ok);
    EXPECT_EQ(CWaitEvent::WaitAny({&index}), 0u);
    K2Frame frame;
    ASSERT_EQ(sensor->AcquireFrame(K2Stream::kBodyIndex, &frame), kK2Ok);
    EXPECT_FALSE(index.IsSet());
    EXPECT_EQ(CWaitEvent::WaitAny({&bodies}), 0u);
    std::array<K2Body, kBodyCount> people;
    ASSERT_EQ(sensor->AcquireBodies(&people), kK2Ok);
    ASSERT_TRUE(people[0].tracked);
    EXPECT_FALSE(people[1].tracked);
    // The head maps into the person's silhouette (body 0).
    const K2Joint& head = people[0].joints[3];
    float x = 0, y = 0;
    sensor->MapCameraPointToDepthSpace(head.x, head.y, head.z, &x, &y);
    EXPECT_EQ(frame.data[static_cast<int>(y) * 512 + static_cast<int>(x)], 0);
    EXPECT_EQ(frame.data[0], kNoBody);
    EXPECT_EQ(people[0].joints[21].state, kJointInferred);
    sensor->Close();
}

TEST(BeamAudio, SubFramesOf256MakeBuffersOf640OnTheThirdAndTheFifth)
{
    CBeamStaging staging(640);
    std::vector<double> output(640, -1);
    std::vector<float> frame(256);
    std::vector<std::int32_t> fills, completions;
    float next = 0;
    std::vector<std::int32_t> lost;
    for (int event = 1; event <= 5; ++event) {
        for (float& sample : frame)
            sample = next++;
        bool completed = false;
        staging.Append(frame.data(), 256, completed, output.data(), [&](std::int32_t n) { lost.push_back(n); });
        fills.push_back(staging.Fill());
        if (completed) {
            completions.push_back(event);
            // Each buffer holds the samples in order: 0 .. 639, then 640 .. 1279.
            EXPECT_EQ(output.front(), completions.size() == 1 ? 0.0 : 640.0);
            EXPECT_EQ(output.back(), completions.size() == 1 ? 639.0 : 1279.0);
        }
    }
    EXPECT_EQ(fills, (std::vector<std::int32_t>{256, 512, 128, 384, 0}));
    EXPECT_EQ(completions, (std::vector<std::int32_t>{3, 5}));
    EXPECT_TRUE(lost.empty());
}

TEST(BeamAudio, OneBufferAnEventTheRestStagedAndWhatPasses2nLost)
{
    CBeamStaging staging(640);
    std::vector<double> output(640);
    std::vector<float> frame(512, 1.0f);
    std::vector<std::int32_t> lost;
    bool completed = false;
    const auto loss = [&](std::int32_t n) { lost.push_back(n); };
    for (int sub = 0; sub < 6; ++sub)  // 3072 samples in one event
        staging.Append(frame.data(), 512, completed, output.data(), loss);
    EXPECT_TRUE(completed);
    EXPECT_EQ(staging.Fill(), 1280);  // 2n
    // 3072 = 640 out + 1280 staged + 1152 lost, over the last sub-frames.
    std::int32_t total = 0;
    for (std::int32_t n : lost)
        total += n;
    EXPECT_EQ(total, 3072 - 640 - 1280);
}

TEST(BeamAudio, HalfARadianIsItsSinglePrecisionDegrees)
{
    EXPECT_EQ(BeamDegrees(0.5f), 28.64788818359375);
    EXPECT_EQ(BeamDegrees(0.0f), 0.0);
}

}  // namespace kinect_sdkv2_logic_test
