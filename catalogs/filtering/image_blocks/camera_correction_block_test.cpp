// The camera correction block made by the kernel and driven through its
// hooks: the principal point in its two forms, the identity of zero
// coefficients, the formats it refuses and a block stored before the
// principal point had a type.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "catalogs/filtering/testing/image_blocks.h"
#include "common/files/test_folder.h"
#include "qev/IPatch.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"

namespace camera_correction_block_test {

using namespace Qev;
using namespace Qev::filtering::testing;
using Qev::testing::Pins;

constexpr const char* kInput = "input_video_stream";

struct Correction : LinkedBlock {
    Correction() : LinkedBlock("camera_correction", {{"output_remapped", "camera_correction", kInput}}) {}
    bool SetPoint(std::int32_t x, std::int32_t y)
    {
        return block.SetValue("PRINC_POINT", "point_2d_int", nullptr,
                              [&](IDatatype* d) { dynamic_cast<IPoint2DInt&>(*d).SetPoint(x, y); }, "base");
    }
};

// The corrected pattern of a camera with a strong radial distortion, the
// principal point given by the function.
std::vector<double> Corrected(const Format& format, const std::function<void(Correction&)>& principalPoint)
{
    Correction c;
    EXPECT_TRUE(c.block.SetDouble("X_FOCAL", 200));
    EXPECT_TRUE(c.block.SetDouble("Y_FOCAL", 200));
    EXPECT_TRUE(c.block.SetDouble("R_F_C", -0.3));
    EXPECT_TRUE(c.block.SetInt("interpolation_algorithm", 0));
    principalPoint(c);
    Pattern(c.Feed(kInput, format));
    EXPECT_TRUE(c.block.Start());
    EXPECT_TRUE(c.block.Execute());
    return Samples(c.OutputImage("output_remapped"));
}

TEST(CameraCorrectionBlock, AFloatingPointPrincipalPointOfHalfAndHalfOn641By481IsThePixel320And240)
{
    const Format format{COLOR_MODEL_BW, PIXEL_MODEL_8U, 641, 481};
    const std::vector<double> relative = Corrected(format, [](Correction&) {});
    const auto integer = [](std::int32_t x, std::int32_t y) {
        return [x, y](Correction& c) {
            ASSERT_TRUE(c.block.SetInt("principal_point_type", 1));
            ASSERT_TRUE(c.SetPoint(x, y));
        };
    };
    EXPECT_EQ(relative, Corrected(format, integer(320, 240)));
    EXPECT_NE(relative, Corrected(format, integer(321, 240)));
    EXPECT_NE(relative, Corrected(format, integer(320, 241)));
}

TEST(CameraCorrectionBlock, WithZeroCoefficientsTheImageComesOutUnchanged)
{
    for (const Format& format : {Format{COLOR_MODEL_BW, PIXEL_MODEL_8U, 64, 48},
                                 Format{COLOR_MODEL_RGB, PIXEL_MODEL_8U, 33, 17},
                                 Format{COLOR_MODEL_BW, PIXEL_MODEL_32F, 20, 10}}) {
        SCOPED_TRACE(format.colorModel);
        Correction c;
        ASSERT_TRUE(c.block.SetDouble("X_FOCAL", 300));
        ASSERT_TRUE(c.block.SetDouble("Y_FOCAL", 250));
        IImage& input = c.Feed(kInput, format);
        Pattern(input);
        ASSERT_TRUE(c.block.Start());
        ASSERT_TRUE(c.block.Execute());
        IImage& output = c.OutputImage("output_remapped");
        ASSERT_EQ(output.GetColorModel(), format.colorModel);
        for (int k = 0; k < input.GetChannelCount(); ++k)
            for (int r = 0; r < format.height; ++r)
                for (int x = 0; x < format.width; ++x)
                    ASSERT_NEAR(Sample(output, r, x, k), Sample(input, r, x, k), 1e-3) << r << ", " << x;
        EXPECT_EQ(output.GetCreationTime(), input.GetCreationTime());
    }
}

TEST(CameraCorrectionBlock, ASixteenBitImageIsRefusedAndAFocalLengthOfZeroFailsTheMaps)
{
    {
        Correction c;
        c.Feed(kInput, {COLOR_MODEL_BW, PIXEL_MODEL_16U, 8, 8});
        EXPECT_FALSE(c.block.Start());
        EXPECT_TRUE(c.Has("3: Pixel model not supported.\n"));
    }
    Correction c;
    ASSERT_TRUE(c.block.SetDouble("X_FOCAL", 0));
    c.Feed(kInput, {COLOR_MODEL_BW, PIXEL_MODEL_8U, 8, 8});
    EXPECT_FALSE(c.block.Start());
    EXPECT_TRUE(c.Has("0: Create Map Failed")) << ::testing::PrintToString(c.block.messages);
}

TEST(CameraCorrectionBlock, ItsPrincipalPointChangesItsDatatypeWithItsType)
{
    DrivenBlock block("camera_correction");
    const auto pointClass = [&] {
        return std::string(Pins(block.Block()).GetParameters()->GetItem("PRINC_POINT")->GetDatatype()->GetClass()->GetID());
    };
    EXPECT_EQ(pointClass(), "point_2d_double");
    auto* point = dynamic_cast<IPoint2DDouble*>(Pins(block.Block()).GetParameters()->GetItem("PRINC_POINT")->GetDatatype());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetX(), 0.5);
    EXPECT_EQ(point->GetY(), 0.5);
    const int changes = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("principal_point_type", 1));
    EXPECT_EQ(pointClass(), "point_2d_int");
    EXPECT_GT(block.signatureChanges, changes);
    ASSERT_TRUE(block.SetInt("principal_point_type", 0));
    EXPECT_EQ(pointClass(), "point_2d_double");
}

TEST(CameraCorrectionBlock, ABlockStoredBeforeThePrincipalPointHadATypeReopensWithAnIntegerPoint)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add("base", "camera_correction", "correction");
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(Qev::testing::SetParameter(block, "R_F_C", "double",
                                           [](IDatatype* d) { dynamic_cast<IDouble&>(*d).SetValue(-0.25); }));
    Held<IPatch> old = Qev::testing::SavedAndLoaded(patch.Patch(), folder / "old.qevx", [](const std::string& text) {
        return Qev::testing::WithoutParameter(text, "principal_point_type");
    });
    IBlock* copy = Qev::testing::Labelled(*old.get(), "correction");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Qev::testing::ParameterInt(copy, "principal_point_type"), 1);
    EXPECT_STREQ(Pins(copy).GetParameters()->GetItem("PRINC_POINT")->GetDatatype()->GetClass()->GetID(),
                 "point_2d_int");
    EXPECT_EQ(dynamic_cast<IDouble&>(*Pins(copy).GetParameters()->GetItem("R_F_C")->GetDatatype()).GetValue(), -0.25);
}

}  // namespace camera_correction_block_test
