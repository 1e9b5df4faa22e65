// CreateSkeleton3D in the kernel library: motion-capture vectors of both
// layouts as 3D skeletons and name lists, a vector shorter than its layout
// refused with the outputs as they were, and each activation replacing what
// the last one made.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "qev/IGeometric3D.h"
#include "qev/ILabelledSet.h"
#include "qev/IMatrix.h"
#include "qev/IShapes3D.h"
#include "catalogs/rgbd_common/testing/skeleton_layouts.h"
#include "sdk/testing/catalog_kernel.h"

namespace create_skeleton_3d_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "RGB-D_Common";
constexpr const char* kClass = "CreateSkeleton3D-Double";

struct Skeleton {
    DrivenBlock block{kClass, kCatalog};
    IDatatype* input = nullptr;

    explicit Skeleton(std::int32_t layout)
    {
        EXPECT_TRUE(block.SetInt("skeletontypeeration", layout));
        input = block.FeedMatrix("inputmatrix", "double-matrix", 1, 189);
        EXPECT_TRUE(block.Start());
    }
    ~Skeleton() { block.Finish(); }

    // A vector of `count` values 0, 1, 2, ... (of `rows` rows) on the input.
    void Feed(std::int32_t count, std::int32_t rows = 1)
    {
        auto& matrix = dynamic_cast<IMatrix<double>&>(*input);
        Held<IDatatypeInitInfo> info = MatrixInitInfo("double-matrix", rows, count);
        input->Done();
        input->Init(info.get());
        for (std::int32_t r = 0; r < rows; ++r)
            for (std::int32_t c = 0; c < count; ++c)
                matrix.SetValue(r, c, r * 1000 + c);
        Renew(input);
    }
    ILabelledSet& Joints() const { return dynamic_cast<ILabelledSet&>(*block.Output("output_labelled_set_3d")); }
    // x, y, z and the three angles of the joint.
    std::array<double, 6> Joint(const char* name) const
    {
        IDatatype* item = Joints().GetItem(name);
        auto& point = dynamic_cast<IGeometricPoint3DDouble&>(*item);
        std::array<double, 6> values{point.GetX(), point.GetY(), point.GetZ()};
        dynamic_cast<I3DRotate&>(*item).GetAngles(&values[3]);
        return values;
    }
};

TEST(CreateSkeleton3D, AnXsensVectorGivesItsTwentySevenSegmentsWithTheirAngles)
{
    Skeleton skeleton(0);
    skeleton.Feed(189);
    ASSERT_TRUE(skeleton.block.Execute());
    EXPECT_EQ(skeleton.Joints().GetCount(), 27);
    EXPECT_EQ(skeleton.Joint("PELVIS"), (std::array<double, 6>{0, 1, 2, 4, 5, 6}));
    EXPECT_EQ(skeleton.Joint("PROP4"), (std::array<double, 6>{182, 183, 184, 186, 187, 188}));
    EXPECT_EQ(skeleton.Joint("HEAD"), (std::array<double, 6>{42, 43, 44, 46, 47, 48}));
    EXPECT_EQ(skeleton.block.OutputList("output_label_list"), kXsensJointNames);
    EXPECT_STREQ(skeleton.Joints().GetItem("PELVIS")->GetClass()->GetID(), "base_geometric_point_3d_double");
}

TEST(CreateSkeleton3D, AnAnimazooVectorGivesAllXThenAllYThenAllZ)
{
    Skeleton skeleton(1);
    skeleton.Feed(78);
    ASSERT_TRUE(skeleton.block.Execute());
    EXPECT_EQ(skeleton.Joint("Hip"), (std::array<double, 6>{0, 26, 52, 0, 0, 0}));
    EXPECT_EQ(skeleton.Joint("Crown"), (std::array<double, 6>{25, 51, 77, 0, 0, 0}));
    // "Right_Ankle" names joints 8 and 9: the skeleton keeps the first.
    EXPECT_EQ(skeleton.Joint("Right_Ankle"), (std::array<double, 6>{8, 34, 60, 0, 0, 0}));
    EXPECT_EQ(skeleton.Joints().GetCount(), 25);
    EXPECT_EQ(skeleton.block.OutputList("output_label_list"), kAnimazooJointNames);
}

TEST(CreateSkeleton3D, FurtherColumnsAndRowsAreNotReadAndNothingAccumulates)
{
    Skeleton skeleton(1);
    skeleton.Feed(100, 3);
    ASSERT_TRUE(skeleton.block.Execute());
    skeleton.Feed(78);
    ASSERT_TRUE(skeleton.block.Execute());
    EXPECT_EQ(skeleton.Joint("Crown"), (std::array<double, 6>{25, 51, 77, 0, 0, 0}));
    EXPECT_EQ(skeleton.block.OutputList("output_label_list").size(), 26u);
    EXPECT_EQ(skeleton.Joints().GetCount(), 25);
}

struct ShortCase {
    std::int32_t layout;
    std::int32_t values;
    std::int32_t rows;
    const char* message;
};
void PrintTo(const ShortCase& c, std::ostream* out) { *out << c.layout << ": " << c.rows << " x " << c.values; }

class CreateSkeleton3DShort : public ::testing::TestWithParam<ShortCase> {};

TEST_P(CreateSkeleton3DShort, IsReportedAndLeavesTheOutputsAsTheyWere)
{
    const ShortCase& c = GetParam();
    Skeleton skeleton(c.layout);
    skeleton.Feed(c.layout == 0 ? 189 : 78);
    ASSERT_TRUE(skeleton.block.Execute());
    skeleton.block.Renewed("output_labelled_set_3d");
    skeleton.Feed(c.values, c.rows);
    skeleton.block.messages.clear();
    ASSERT_TRUE(skeleton.block.Execute());
    EXPECT_EQ(skeleton.block.messages, std::vector<std::string>{c.message});
    EXPECT_FALSE(skeleton.block.Renewed("output_labelled_set_3d"));
    EXPECT_EQ(skeleton.Joints().GetCount(), c.layout == 0 ? 27 : 25);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, CreateSkeleton3DShort,
    ::testing::Values(ShortCase{0, 188, 1,
                                "3: CreateSkeleton3D: the Xsens layout needs 189 values in the first row of the input "
                                "matrix, which has 188: no skeleton is made.\n"},
                      ShortCase{1, 77, 1,
                                "3: CreateSkeleton3D: the Animazoo layout needs 78 values in the first row of the "
                                "input matrix, which has 77: no skeleton is made.\n"},
                      ShortCase{1, 78, 0,
                                "3: CreateSkeleton3D: the Animazoo layout needs 78 values in the first row of the "
                                "input matrix, which has 0: no skeleton is made.\n"}));

TEST(CreateSkeleton3D, TheLayoutIsChosenAtDesignTimeOnly)
{
    DrivenBlock block(kClass, kCatalog);
    EXPECT_FALSE(block.SetInt("skeletontypeeration", 2));
    EXPECT_TRUE(block.SetInt("skeletontypeeration", 1));
    auto* parameter = Pins(block.Block()).GetParameters()->GetItem("skeletontypeeration");
    EXPECT_FALSE(parameter->IsRunTime());
    EXPECT_EQ(InputIDs(block.Block()), std::vector<std::string>{"inputmatrix"});
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"output_labelled_set_3d", "output_label_list"}));
}

}  // namespace create_skeleton_3d_test
