// The blob ellipse and the ellipsoid sphericity blocks made by the kernel and
// driven through their hooks: the normalised equivalent ellipse of small
// masks in frames of both shapes, its turn, the red centre point whatever it
// held before, a blob without pixels, and the sphericity of spheres, of a
// longer ellipsoid and of ellipsoids without volume.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "qev/IBlob2D.h"
#include "qev/IGeometric2D.h"
#include "qev/IGeometric3D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IShapes2D.h"
#include "catalogs/gesture/testing/blob_masks.h"
#include "sdk/testing/catalog_kernel.h"

namespace shape_blocks_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "QevGP";

IBlob2D& FeedBlob(DrivenBlock& block, const std::vector<std::string>& rows, std::int32_t x, std::int32_t y,
                  std::int32_t frameWidth, std::int32_t frameHeight)
{
    return FeedBlobMask(block, "InputImage", rows, x, y, frameWidth, frameHeight);
}

// The transformation matrix of an ellipse turned by the angle alone.
std::vector<double> TurnMatrix(double angle)
{
    Held<IDatatype> ellipse(Services().CreateDatatype("base", "ellipse_2d_double"));
    dynamic_cast<IEllipse2DDouble&>(*ellipse.get()).SetAngle(angle);
    double matrix[6] = {};
    dynamic_cast<ITransformations2D&>(*ellipse.get()).GetTransformationMatrix(matrix);
    return {matrix, matrix + 6};
}

std::vector<double> MatrixOf(IDatatype* ellipse)
{
    double matrix[6] = {};
    dynamic_cast<ITransformations2D&>(*ellipse).GetTransformationMatrix(matrix);
    return {matrix, matrix + 6};
}

struct EllipseCase {
    const char* name;
    std::vector<std::string> rows;
    std::int32_t x, y, frameWidth, frameHeight;
    double cx, cy, first, second, orientation;
};

TEST(BlobEllipseBlock, NormalisesTheEquivalentEllipseByTheFrame)
{
    const double square = std::sqrt(10.0);  // sqrt(8 x 1.25) for both axes of a 4 x 4 square
    const double diagonal = std::sqrt(32.0 / 3.0);  // sqrt(8 x 4/3) along the diagonal, 0 across it
    const double plus = std::sqrt(8.0 * 0.4);       // the plus of 5 pixels: 2/5 along each axis
    const std::vector<std::string> full = {"####", "####", "####", "####"};
    const EllipseCase cases[] = {
        // A circular blob: equal axes, equal normalised axes only when W = H.
        {"square in a square frame", full, 2, 3, 16, 16, 3.5 / 16, 4.5 / 16, square / 16, square / 16, 0.0},
        {"square in a wide frame", full, 2, 3, 16, 8, 3.5 / 16, 4.5 / 8, square / 16, square / 8, 0.0},
        {"plus", {".#.", "###", ".#."}, 0, 0, 10, 10, 0.1, 0.1, plus / 10, plus / 10, 0.0},
        // A diagonal line: the orientation is pi/4 and the minor axis 0.
        {"diagonal", {"#..", ".#.", "..#"}, 4, 0, 8, 4, 5.0 / 8, 1.0 / 4, diagonal / 8, 0.0, std::numbers::pi / 4},
        {"anti-diagonal", {"..#", ".#.", "#.."}, 0, 0, 6, 6, 1.0 / 6, 1.0 / 6, diagonal / 6, 0.0,
         -std::numbers::pi / 4},
        // Wider than high: orientation 0, the first axis along x.
        {"bar", {"######", "######"}, 0, 0, 12, 12, 2.5 / 12, 0.5 / 12, std::sqrt(8 * 35.0 / 12) / 12,
         std::sqrt(2.0) / 12, 0.0},
        // A blob without pixels: a zero ellipse at (0, 0), not turned.
        {"no pixels", {"...", "..."}, 3, 3, 10, 10, 0, 0, 0, 0, 0.0},
        {"empty mask", {}, 0, 0, 10, 10, 0, 0, 0, 0, 0.0},
    };
    for (const EllipseCase& c : cases) {
        DrivenBlock block("BlobEllipse", kCatalog);
        FeedBlob(block, c.rows, c.x, c.y, c.frameWidth, c.frameHeight);
        ASSERT_TRUE(block.Start()) << c.name << ::testing::PrintToString(block.messages);
        // Whatever the outputs held before.
        IDatatype* ellipseOutput = block.Output("OutputEllipse");
        dynamic_cast<ITransformations2D&>(*ellipseOutput).Translate(3, 4);
        dynamic_cast<ITransformations2D&>(*ellipseOutput).Scale(2, 2);
        IDatatype* centreOutput = block.Output("OutputCenter");
        auto& stroke = dynamic_cast<IStrokeProperties&>(*centreOutput);
        stroke.SetRed(0.0);
        stroke.SetGreen(0.5);
        stroke.SetBlue(1.0);
        stroke.SetThickness(1.0);
        ASSERT_TRUE(block.Execute()) << c.name;
        EXPECT_TRUE(block.Renewed("OutputEllipse")) << c.name;
        EXPECT_TRUE(block.Renewed("OutputCenter")) << c.name;

        const auto& ellipse = dynamic_cast<IEllipse2DDouble&>(*block.Output("OutputEllipse"));
        EXPECT_NEAR(ellipse.GetCenterX(), c.cx, 1e-12) << c.name;
        EXPECT_NEAR(ellipse.GetCenterY(), c.cy, 1e-12) << c.name;
        EXPECT_NEAR(ellipse.GetRadiusX(), c.first, 1e-12) << c.name;
        EXPECT_NEAR(ellipse.GetRadiusY(), c.second, 1e-12) << c.name;
        const std::vector<double> turned = MatrixOf(block.Output("OutputEllipse"));
        const std::vector<double> expected = TurnMatrix(-c.orientation);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(turned[i], expected[i], 1e-12) << c.name << " matrix " << i;

        const auto& centre = dynamic_cast<IGraphicPoint2DDouble&>(*block.Output("OutputCenter"));
        EXPECT_DOUBLE_EQ(centre.GetX(), ellipse.GetCenterX()) << c.name;
        EXPECT_DOUBLE_EQ(centre.GetY(), ellipse.GetCenterY()) << c.name;
        const auto& drawn = dynamic_cast<const IStrokeProperties&>(*block.Output("OutputCenter"));
        EXPECT_EQ(drawn.GetRed(), 1.0) << c.name;
        EXPECT_EQ(drawn.GetGreen(), 0.0) << c.name;
        EXPECT_EQ(drawn.GetBlue(), 0.0) << c.name;
        EXPECT_EQ(drawn.GetThickness(), 5.0) << c.name;
        EXPECT_TRUE(block.messages.empty()) << c.name << ::testing::PrintToString(block.messages);
    }
}

TEST(BlobEllipseBlock, FollowsTheBlobFromOneExecutionToTheNext)
{
    DrivenBlock block("BlobEllipse", kCatalog);
    IBlob2D& blob = FeedBlob(block, {"#..", ".#.", "..#"}, 0, 0, 6, 6);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    blob.GetData()[0] = 0;
    blob.GetData()[2 * blob.GetStep() + 2] = 0;
    blob.GetData()[blob.GetStep()] = 255;
    blob.GetData()[blob.GetStep() + 2] = 255;  // the middle row "###"
    blob.MarkChanged();
    ASSERT_TRUE(block.Execute());
    const auto& ellipse = dynamic_cast<IEllipse2DDouble&>(*block.Output("OutputEllipse"));
    EXPECT_NEAR(ellipse.GetRadiusX(), std::sqrt(8 * 2.0 / 3) / 6, 1e-12);
    EXPECT_NEAR(ellipse.GetRadiusY(), 0.0, 1e-12);
    const std::vector<double> turned = MatrixOf(block.Output("OutputEllipse"));
    const std::vector<double> identity = TurnMatrix(0.0);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(turned[i], identity[i], 1e-12) << i;
}

TEST(ShapeBlocks, PinsKeepTheirStoredIdsAndTheEllipseOutputsShareOneName)
{
    DrivenBlock ellipse("BlobEllipse", kCatalog);
    auto& pins = Pins(ellipse.Block());
    EXPECT_STREQ(pins.GetInputs()->GetItem("InputImage")->GetName(), "Input_Blob");
    EXPECT_STREQ(pins.GetInputs()->GetItem("InputImage")->GetDescription(),
                 "The input image containing the blob to be approximated by an ellipse. It must be a black & white "
                 "image.");
    for (const char* output : {"OutputEllipse", "OutputCenter"}) {
        EXPECT_STREQ(pins.GetOutputs()->GetItem(output)->GetName(), "Output_Ellipse") << output;
        EXPECT_STREQ(pins.GetOutputs()->GetItem(output)->GetDescription(),
                     "The ellipse approximating the input block.")
            << output;
    }
    EXPECT_STREQ(pins.GetOutputs()->GetItem("OutputEllipse")->GetDatatypeClass()->GetID(), "ellipse_2d_double");
    EXPECT_STREQ(pins.GetOutputs()->GetItem("OutputCenter")->GetDatatypeClass()->GetID(), "graphic_point_2d_double");

    DrivenBlock sphericity("EllipsoidSphericity", kCatalog);
    auto& sphericityPins = Pins(sphericity.Block());
    EXPECT_STREQ(sphericityPins.GetInputs()->GetItem("InputEllispoid")->GetName(), "Ellipsoid");
    EXPECT_STREQ(sphericityPins.GetInputs()->GetItem("InputEllispoid")->GetDatatypeClass()->GetID(),
                 "base_geometric_ellipse_3d_double");
    EXPECT_STREQ(sphericityPins.GetOutputs()->GetItem("Sphericity")->GetName(), "Sphericity");
}

TEST(BlobEllipseBlock, ABlobWithoutAnImageSizeLeavesTheOutputsAsTheyWere)
{
    DrivenBlock block("BlobEllipse", kCatalog);
    block.Feed("InputImage", "blob2d", "base");
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    block.Renewed("OutputEllipse");
    block.Renewed("OutputCenter");
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("OutputEllipse"));
    EXPECT_FALSE(block.Renewed("OutputCenter"));
    EXPECT_EQ(block.messages, (std::vector<std::string>{
                                  "0: CBlobEllipseImpl::Execute -- The input blob has no image size: the ellipse "
                                  "cannot be normalised.\n"}));
}

TEST(BlobEllipseBlock, AnotherDatatypeOnTheInputIsToldAtDebugLevel)
{
    DrivenBlock block("BlobEllipse", kCatalog);
    block.Feed("InputImage", "image", "base");
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages.front().substr(0, 3), "0: ");
}

double Sphericity(DrivenBlock& block, IGeometricEllipse3DDouble& ellipsoid, double a, double b, double c)
{
    ellipsoid.SetEllipse(1, 2, 3, a, b, c);
    EXPECT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("Sphericity"));
    return dynamic_cast<IDouble&>(*block.Output("Sphericity")).GetValue();
}

TEST(EllipsoidSphericityBlock, SpheresLongerEllipsoidsAndEllipsoidsWithoutVolume)
{
    DrivenBlock block("EllipsoidSphericity", kCatalog);
    auto& ellipsoid = dynamic_cast<IGeometricEllipse3DDouble&>(
        *block.Feed("InputEllispoid", "base_geometric_ellipse_3d_double", "base"));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    // The four-decimal constants leave the unit sphere one rounding short of 1.
    EXPECT_EQ(Sphericity(block, ellipsoid, 1, 1, 1), 0.9999999999999999);
    for (double radius : {0.3, 2.0, 17.5, 1e4})
        EXPECT_NEAR(Sphericity(block, ellipsoid, radius, radius, radius), 1.0, 1e-15) << radius;
    // (1, 1, 4): S = 4 pi ((1 + 2 x 4^p) / 3)^(1/p), V = 16 pi / 3.
    const double p = 1.6075;
    const double surface = 12.5664 * std::pow((1 + 2 * std::pow(4.0, p)) / 3, 1 / p);
    const double expected = std::pow(3.1416, 1.0 / 3) * std::pow(6 * 4.1888 * 4, 2.0 / 3) / surface;
    const double longer = Sphericity(block, ellipsoid, 1, 1, 4);
    EXPECT_NEAR(longer, expected, 1e-15);
    EXPECT_NEAR(longer, 0.7847, 5e-5);
    EXPECT_EQ(Sphericity(block, ellipsoid, 4, 1, 1), longer);
    EXPECT_LT(Sphericity(block, ellipsoid, 1, 2, 3), 1.0);
    // One zero axis: no volume, some surface.
    EXPECT_EQ(Sphericity(block, ellipsoid, 0, 2, 3), 0.0);
    EXPECT_EQ(Sphericity(block, ellipsoid, 2, 3, 0), 0.0);
    // Two or three: neither, 0 / 0.
    EXPECT_TRUE(std::isnan(Sphericity(block, ellipsoid, 0, 0, 3)));
    EXPECT_TRUE(std::isnan(Sphericity(block, ellipsoid, 0, 0, 0)));
    EXPECT_TRUE(std::isnan(Sphericity(block, ellipsoid, std::nan(""), 1, 1)));
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
}

}  // namespace shape_blocks_test
