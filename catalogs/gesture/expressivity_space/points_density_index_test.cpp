// The points density index made by the kernel and driven through its hooks:
// centroids by mean and by the middle of the unsorted list, every distance
// summary by length and per axis, sets without points, items that are not 3D
// double points, and the switch between a length and per-axis output.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "catalogs/gesture/testing/skeletons.h"
#include "qev/IBlockOperations.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace points_density_index_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "QevGP";
constexpr const char* kClass = "PointsDensity3D";
constexpr const char* kInput = "InputGeometricLabelledSet";
constexpr const char* kIndex = "OutputPointsDensityIndex";
constexpr const char* kCentroid = "OutputCentroid";

struct DensityCase {
    const char* name;
    std::int32_t centroid, distance, dim;
    Joints points;
    std::array<double, 3> centre;
    std::array<double, 3> index;  // the length summary in [0] for "Module"
};

TEST(PointsDensity3D, CentroidsAndDistanceSummaries)
{
    // Labels in the set's order a, b, c: x comes out as 0, 10, 1.
    const Joints unsorted{{"a", {0, 0, 0}}, {"b", {10, 0, 0}}, {"c", {1, 0, 0}}};
    const Joints two{{"left", {0, 2, 4}}, {"right", {6, 2, 0}}};
    const Joints four{{"a", {0, 0, 0}}, {"b", {4, 0, 0}}, {"c", {0, 3, 0}}, {"d", {4, 3, 0}}};
    const DensityCase cases[] = {
        {"one point, mean", 1, 1, 1, {{"p", {1, 2, 3}}}, {1, 2, 3}, {0, 0, 0}},
        {"one point, median, components", 0, 0, 0, {{"p", {1, 2, 3}}}, {1, 2, 3}, {0, 0, 0}},
        {"one point, max", 1, 2, 1, {{"p", {-1, 2, 3}}}, {-1, 2, 3}, {0, 0, 0}},
        {"the middle of the unsorted list is 10", 0, 1, 0, unsorted, {10, 0, 0}, {(10 + 0 + 9) / 3.0, 0, 0}},
        {"the mean of the same list", 1, 3, 0, unsorted, {11 / 3.0, 0, 0}, {11 / 3.0 + 19 / 3.0 + 8 / 3.0, 0, 0}},
        {"two points: median gives the midpoint", 0, 1, 1, two, {3, 2, 2}, {std::sqrt(13.0), 0, 0}},
        {"two points: mean gives the midpoint", 1, 1, 1, two, {3, 2, 2}, {std::sqrt(13.0), 0, 0}},
        {"two points per axis, max", 1, 2, 0, two, {3, 2, 2}, {3, 0, 2}},
        {"four points, median distance of the unsorted lengths", 1, 0, 1, four, {2, 1.5, 0}, {2.5, 0, 0}},
        {"four points, sum of lengths", 1, 3, 1, four, {2, 1.5, 0}, {10, 0, 0}},
        {"four points, max per axis", 1, 2, 0, four, {2, 1.5, 0}, {2, 1.5, 0}},
        {"four points at one place, max", 1, 2, 1, {{"a", {1, 1, 1}}, {"b", {1, 1, 1}}}, {1, 1, 1}, {0, 0, 0}},
    };
    for (const DensityCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block(kClass, kCatalog);
        ASSERT_TRUE(block.SetInt("ParameterCentroidType", c.centroid));
        ASSERT_TRUE(block.SetInt("ParameterDistanceType", c.distance));
        ASSERT_TRUE(block.SetInt("ParameterDistanceDim", c.dim));
        FeedSkeleton(block, kInput, c.points);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        ASSERT_TRUE(block.Renewed(kCentroid));
        ASSERT_TRUE(block.Renewed(kIndex));
        const auto centre = PointOf(block.Output(kCentroid));
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(centre[axis], c.centre[axis], 1e-12) << "centroid axis " << axis;
        if (c.dim == 1) {
            EXPECT_NEAR(dynamic_cast<IDouble&>(*block.Output(kIndex)).GetValue(), c.index[0], 1e-12);
        } else {
            const auto index = PointOf(block.Output(kIndex));
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(index[axis], c.index[axis], 1e-12) << "index axis " << axis;
        }
    }
}

TEST(PointsDensity3D, ASetWithoutPointsWritesNothing)
{
    for (bool otherItem : {false, true}) {
        SCOPED_TRACE(otherItem);
        DrivenBlock block(kClass, kCatalog);
        ILabelledSet& set = FeedSkeleton(block, kInput, {});
        if (otherItem) {
            // An item of another class is skipped.
            Held<IDatatype> number(Services().CreateDatatype("kernel", "double"));
            Held<ILabelledSet::iterator_type> at(set.AddItem("weight", number.get()));
            Renew(&set);
        }
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_FALSE(block.Renewed(kCentroid));
        EXPECT_FALSE(block.Renewed(kIndex));
        EXPECT_TRUE(block.messages.empty());
    }
}

TEST(PointsDensity3D, TheDistanceDimensionSwitchesTheIndexOutput)
{
    DrivenBlock block(kClass, kCatalog);
    IBlockSignatureOperations& pins = Pins(block.Block());
    const auto indexClass = [&] { return std::string(pins.GetOutputs()->GetItem(kIndex)->GetDatatypeClass()->GetID()); };
    EXPECT_EQ(indexClass(), "double");
    EXPECT_EQ(block.GetInt("ParameterDistanceDim"), 1);
    EXPECT_EQ(block.GetInt("ParameterCentroidType"), 1);
    EXPECT_EQ(block.GetInt("ParameterDistanceType"), 1);
    int changes = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("ParameterDistanceDim", 0));
    EXPECT_EQ(indexClass(), "base_geometric_point_3d_double");
    EXPECT_EQ(block.signatureChanges, ++changes);
    ASSERT_TRUE(block.SetInt("ParameterDistanceDim", 1));
    EXPECT_EQ(indexClass(), "double");
    EXPECT_EQ(block.signatureChanges, ++changes);
    EXPECT_STREQ(pins.GetOutputs()->GetItem(kCentroid)->GetDatatypeClass()->GetID(), "base_geometric_point_3d_double");
    // The outputs keep their order.
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{kIndex, kCentroid}));
}

}  // namespace points_density_index_test
