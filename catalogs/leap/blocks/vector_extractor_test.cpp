// VectorExtractor in the kernel library: the components and length of
// vectors in a table, and an input of another kind failing Init.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "catalogs/leap/datatypes/leap_interfaces.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IShapes3D.h"
#include "sdk/testing/catalog_kernel.h"

namespace leap_vector_extractor_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kExtractor = "VectorExtractor";

struct VectorCase {
    const char* name;
    double x, y, z;
    double module;
};
void PrintTo(const VectorCase& c, std::ostream* out) { *out << c.name; }

class VectorExtractor : public ::testing::TestWithParam<VectorCase> {};

TEST_P(VectorExtractor, GivesTheComponentsAndTheModule)
{
    const VectorCase& c = GetParam();
    DrivenBlock block(kExtractor, leap::kCatalogID);
    auto* vector = dynamic_cast<IVector3DDouble*>(block.Feed("InputVector3D", "vector_3d_double", "base"));
    ASSERT_NE(vector, nullptr);
    ASSERT_TRUE(block.Start());
    vector->Set(c.x, c.y, c.z);
    ASSERT_TRUE(block.Execute());
    const auto value = [&](const char* id) {
        EXPECT_TRUE(block.Renewed(id)) << id;
        return dynamic_cast<IDouble&>(*block.Output(id)).GetValue();
    };
    EXPECT_EQ(value("XComponent"), c.x);
    EXPECT_EQ(value("YComponent"), c.y);
    EXPECT_EQ(value("ZComponent"), c.z);
    EXPECT_EQ(value("Module"), c.module);
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(Table, VectorExtractor,
                         ::testing::Values(VectorCase{"ThreeFourTwelve", 3, 4, 12, 13},
                                           VectorCase{"Zero", 0, 0, 0, 0},
                                           VectorCase{"NegativeComponents", -3, 4, -12, 13},
                                           VectorCase{"OneAxis", 0, -2.5, 0, 2.5}),
                         [](const ::testing::TestParamInfo<VectorCase>& info) { return std::string(info.param.name); });

TEST(VectorExtractorPins, DeclaresItsInputAndFourOutputs)
{
    DrivenBlock block(kExtractor, leap::kCatalogID);
    EXPECT_EQ(InputIDs(block.Block()), std::vector<std::string>{"InputVector3D"});
    EXPECT_EQ(OutputIDs(block.Block()),
              (std::vector<std::string>{"XComponent", "YComponent", "ZComponent", "Module"}));
}

TEST(VectorExtractorPins, AnInputOfAnotherKindFailsInit)
{
    DrivenBlock block(kExtractor, leap::kCatalogID);
    block.Feed("InputVector3D", "base_geometric_point_3d_double", "base");
    EXPECT_FALSE(block.Start());
    EXPECT_FALSE(block.messages.empty());
    block.Finish();
}

}  // namespace leap_vector_extractor_test
