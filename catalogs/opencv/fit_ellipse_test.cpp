// FitEllipse made by the kernel from the module: ellipses through points
// computed by the test, the fixed-point truncation, the angle's convention,
// and matrices it cannot fit.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/opencv/testing/opencv_images.h"
#include "qev/IGeometric2D.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IShapes2D.h"

namespace fit_ellipse_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kClass = "FitEllipse";
constexpr const char* kPoints = "FitEllipse_PointMatrix";
constexpr const char* kEllipse = "FitEllipse_EllipseOutput";
constexpr const char* kArea = "FitEllipse_EllipseArea";
constexpr double kPi = 3.1415926;

// n points of the ellipse about (cx, cy) with semi-axes a (along x before the
// turn) and b, turned by `turn` radians; extra rows of `rows` - 2 filled
// with 99.
IDatatype* FeedEllipse(DrivenBlock& block, std::int32_t n, double cx, double cy, double a, double b, double turn,
                       std::int32_t rows = 2)
{
    IDatatype* matrix = block.FeedMatrix(kPoints, "double-matrix", rows, n);
    auto& values = dynamic_cast<IMatrix<double>&>(*matrix);
    for (std::int32_t i = 0; i < n; ++i) {
        const double t = 2.0 * M_PI * i / n;
        const double x = a * std::cos(t);
        const double y = b * std::sin(t);
        if (rows > 0)
            values.SetValue(0, i, cx + x * std::cos(turn) - y * std::sin(turn));
        if (rows > 1)
            values.SetValue(1, i, cy + x * std::sin(turn) + y * std::cos(turn));
        for (std::int32_t r = 2; r < rows; ++r)
            values.SetValue(r, i, 99.0);
    }
    return matrix;
}

double TurnOf(IDatatype* ellipse)
{
    double m[6] = {};
    dynamic_cast<ITransformations2D&>(*ellipse).GetTransformationMatrix(m);
    return std::atan2(m[1], m[0]);
}

// The turn the block gave the ellipse (SetAngle), read from its
// transformation in the sense that SetAngle gives a new ellipse.
double AngleOf(DrivenBlock& block)
{
    Held<IDatatype> reference(Services().CreateDatatype("base", "ellipse_2d_double"));
    dynamic_cast<IEllipse2DDouble&>(*reference.get()).SetAngle(0.5);
    const double sense = TurnOf(reference.get()) > 0 ? 1.0 : -1.0;
    return sense * TurnOf(block.Output(kEllipse));
}

IEllipse2DDouble& EllipseOf(DrivenBlock& block) { return dynamic_cast<IEllipse2DDouble&>(*block.Output(kEllipse)); }
double AreaOf(DrivenBlock& block) { return dynamic_cast<IDouble&>(*block.Output(kArea)).GetValue(); }

TEST(FitEllipse, ThePins)
{
    DrivenBlock block(kClass);
    EXPECT_EQ(InputIDs(block.Block()), std::vector<std::string>{kPoints});
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{kEllipse, kArea}));
}

TEST(FitEllipse, ACircleOfRadiusOne)
{
    for (const std::int32_t rows : {2, 3}) {
        SCOPED_TRACE(rows);
        DrivenBlock block(kClass);
        FeedEllipse(block, 36, 2.0, 3.0, 1.0, 1.0, 0.0, rows);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        IEllipse2DDouble& e = EllipseOf(block);
        EXPECT_NEAR(e.GetCenterX(), 2.0, 1e-4);
        EXPECT_NEAR(e.GetCenterY(), 3.0, 1e-4);
        for (const double radius : {e.GetRadiusX(), e.GetRadiusY()}) {
            EXPECT_GT(radius, 0.9999);
            EXPECT_LE(radius, 1.0);
        }
        EXPECT_LE(AreaOf(block), kPi);
        EXPECT_GT(AreaOf(block), kPi * 0.9998);
        EXPECT_TRUE(block.Renewed(kEllipse));
        EXPECT_TRUE(block.Renewed(kArea));
    }
}

TEST(FitEllipse, TheAreaOfAnAxisAlignedEllipse)
{
    DrivenBlock block(kClass);
    FeedEllipse(block, 40, 0.0, 0.0, 0.5, 0.25, 0.0);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    // 5000 x 2500 ten-thousandths, each at most one short.
    EXPECT_NEAR(AreaOf(block), 0.39269907, 2e-4);
    EXPECT_LE(AreaOf(block), 5000.0 * 2500.0 * kPi / 1e8);
    EXPECT_GE(AreaOf(block), 4999.0 * 2499.0 * kPi / 1e8);
    // OpenCV 4.6 boxes this ellipse with a width along y: an angle of 90
    // degrees, output as -1.5707963.
    EXPECT_NEAR(AngleOf(block), -1.5707963, 1e-6);
    std::vector<double> axes = {EllipseOf(block).GetRadiusX(), EllipseOf(block).GetRadiusY()};
    std::sort(axes.begin(), axes.end());
    EXPECT_NEAR(axes[0], 0.25, 1e-4);
    EXPECT_NEAR(axes[1], 0.5, 1e-4);
}

// OpenCV 4.6's box for an ellipse turned by 30 degrees: the semi-axes as a
// set, and the box angle the turn modulo 180 degrees (the block gives it
// with the opposite sign, in radians).
TEST(FitEllipse, ATurnedEllipseAndTheAngleConvention)
{
    DrivenBlock block(kClass);
    IDatatype* matrix = FeedEllipse(block, 50, 1.0, -2.0, 0.8, 0.3, M_PI / 6);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    std::vector<double> axes = {EllipseOf(block).GetRadiusX(), EllipseOf(block).GetRadiusY()};
    std::sort(axes.begin(), axes.end());
    EXPECT_NEAR(axes[0], 0.3, 1e-3);
    EXPECT_NEAR(axes[1], 0.8, 1e-3);
    // The library's angle, from the same points in ten-thousandths.
    auto& values = dynamic_cast<IMatrix<double>&>(*matrix);
    std::vector<cv::Point2f> points;
    for (std::int32_t i = 0; i < values.GetCols(); ++i)
        points.emplace_back(static_cast<float>(values.GetValue(0, i) * 1e4), static_cast<float>(values.GetValue(1, i) * 1e4));
    const cv::RotatedRect box = cv::fitEllipse(points);
    const double degrees = std::fmod(box.angle + 180.0, 180.0);
    const double turn = box.size.width > box.size.height ? 30.0 : 120.0;
    EXPECT_NEAR(degrees, turn, 0.1) << box.angle << " " << box.size;
    // The block's turn is the box angle with the opposite sign.
    const double expected = -box.angle / 360.0 * kPi * 2.0;
    EXPECT_NEAR(std::remainder(AngleOf(block) - expected, 2 * M_PI), 0.0, 1e-6);
}

TEST(FitEllipse, AMatrixOfOneRowIsAnErrorAndTheOutputsStay)
{
    DrivenBlock block(kClass);
    IDatatype* matrix = FeedEllipse(block, 36, 2.0, 3.0, 1.0, 1.0, 0.0);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    ASSERT_TRUE(block.Renewed(kArea));
    ASSERT_TRUE(block.Renewed(kEllipse));
    const double area = AreaOf(block);
    matrix->Init(MatrixInitInfo("double-matrix", 1, 36).get());
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed(kArea));
    EXPECT_FALSE(block.Renewed(kEllipse));
    EXPECT_EQ(AreaOf(block), area);
    EXPECT_TRUE(Posted(block, 3, "FitEllipse: the point matrix must have 2 rows\n"))
        << ::testing::PrintToString(block.messages);
}

TEST(FitEllipse, FourPointsAreOpenCVsErrorAndTheOutputsStay)
{
    DrivenBlock block(kClass);
    FeedEllipse(block, 4, 2.0, 3.0, 1.0, 1.0, 0.0);
    ASSERT_TRUE(block.Start());
    EXPECT_FALSE(block.Execute());
    EXPECT_FALSE(block.Renewed(kArea));
    EXPECT_FALSE(block.Renewed(kEllipse));
    EXPECT_FALSE(block.messages.empty());
}

}  // namespace fit_ellipse_test
