// Kohonen Map made by class id in the kernel library and driven through its
// hooks: its parameters as a new block has them, Rows and Columns kept in
// 1..100, the training schedule that ends in the running state, the layouts
// of the map and class matrices, labels outside the classes, the refused
// input shapes and the Nimbra preset.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/machine_learning/testing/ml_test_files.h"
#include "qev/ILabelledSet.h"
#include "qev/IMatrix.h"
#include "qev/IPoint2D.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace kohonen_map_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::ml::testing;

IMatrix<double>& Parameter(DrivenBlock& block, const char* id)
{
    auto& pins = dynamic_cast<IBlockSignatureOperations&>(*block.Operations().GetSignature());
    IDatatype* datatype = pins.GetParameters()->GetItem(id)->GetDatatype();
    return dynamic_cast<IMatrix<double>&>(*datatype);
}

IMatrix<double>& OutputMatrix(DrivenBlock& block, const char* id)
{
    return dynamic_cast<IMatrix<double>&>(*block.Output(id));
}

bool HasMessage(DrivenBlock& block, const std::string& part)
{
    for (const std::string& message : block.Messages())
        if (message.find(part) != std::string::npos)
            return true;
    return false;
}

int CountMessages(DrivenBlock& block, const std::string& part)
{
    int count = 0;
    for (const std::string& message : block.Messages())
        count += message.find(part) != std::string::npos;
    return count;
}

// A Kohonen Map on a small grid, fed 1 x columns patterns.
class Map {
public:
    Map(std::int32_t rows, std::int32_t cols, std::int32_t length, std::int32_t columns)
    {
        EXPECT_TRUE(block.SetInt("KohonenMapParameterRows", rows));
        EXPECT_TRUE(block.SetInt("KohonenMapParameterCols", cols));
        EXPECT_TRUE(block.SetInt("KohonenMapParameterInputPatternLength", length));
        m_input = block.FeedMatrix("KohonenMapInput", "double-matrix", 1, columns);
    }
    bool Start()
    {
        if (!block.Start())
            return false;
        SetRunning(block, true);
        return true;
    }
    bool Feed(const std::vector<double>& values)
    {
        auto& matrix = dynamic_cast<IMatrix<double>&>(*m_input);
        for (std::size_t c = 0; c < values.size(); ++c)
            matrix.SetValue(0, static_cast<std::int32_t>(c), values[c]);
        Renew(m_input);
        return block.Execute();
    }

    // The input matrix made another size, as an upstream block can make it.
    void ResizeInput(std::int32_t rows, std::int32_t columns)
    {
        m_input->Init(MatrixInitInfo("double-matrix", rows, columns).get());
        Renew(m_input);
    }
    DrivenBlock block{"kohonenmap", "QevML"};

private:
    IDatatype* m_input = nullptr;
};

TEST(KohonenMap, NewBlockHasARandomMapAndAnEmptyClassMatrixOfTheDefaultShape)
{
    DrivenBlock block("kohonenmap", "QevML");
    const IMatrix<double>& map = Parameter(block, "KohonenMapParameterMatrix");
    ASSERT_EQ(map.GetRows(), 160);
    ASSERT_EQ(map.GetCols(), 40);
    for (std::int32_t r = 0; r < 160; ++r)
        for (std::int32_t c = 0; c < 40; ++c) {
            ASSERT_GE(map.GetValue(r, c), 0.0);
            ASSERT_LT(map.GetValue(r, c), 1.0);
        }
    const IMatrix<double>& classes = Parameter(block, "KohonenMapParameterClassMatrix");
    EXPECT_EQ(classes.GetRows(), 200);
    EXPECT_EQ(classes.GetCols(), 40);
    EXPECT_EQ(block.GetInt("KohonenMapParameterStatus"), 0);
    EXPECT_EQ(block.GetInt("KohonenMapParameterIterations"), 1000);
}

struct SideCase {
    std::int32_t value;
    std::int32_t kept;
};

class KohonenMapSides : public ::testing::TestWithParam<SideCase> {};

TEST_P(KohonenMapSides, RowsAndColumnsAreKeptWithinOneToAHundred)
{
    const SideCase& c = GetParam();
    DrivenBlock block("kohonenmap", "QevML");
    block.SetInt("KohonenMapParameterRows", c.value);
    EXPECT_EQ(block.GetInt("KohonenMapParameterRows"), c.kept);
    block.SetInt("KohonenMapParameterCols", c.value);
    EXPECT_EQ(block.GetInt("KohonenMapParameterCols"), c.kept);
    // The matrices follow: R * L x C and R * K x C.
    EXPECT_EQ(Parameter(block, "KohonenMapParameterMatrix").GetRows(), c.kept * 4);
    EXPECT_EQ(Parameter(block, "KohonenMapParameterMatrix").GetCols(), c.kept);
    EXPECT_EQ(Parameter(block, "KohonenMapParameterClassMatrix").GetRows(), c.kept * 5);
    EXPECT_EQ(Parameter(block, "KohonenMapParameterClassMatrix").GetCols(), c.kept);
}

INSTANTIATE_TEST_SUITE_P(Values, KohonenMapSides,
                         // Past the largest side, which the sides declare, a
                         // value is refused and the default of 40 stays.
                         ::testing::Values(SideCase{0, 1}, SideCase{-5, 1}, SideCase{1, 1}, SideCase{37, 37},
                                           SideCase{100, 100}, SideCase{101, 40}, SideCase{250, 40}));

TEST(KohonenMap, AThousandIterationsTrainNineHundredNinetyNineTimesThenRun)
{
    Map map(5, 5, 2, 2);
    ASSERT_TRUE(map.Start());
    for (int i = 1; i <= 999; ++i) {
        ASSERT_TRUE(map.Feed({0.01 * (i % 100), 0.5}));
        ASSERT_EQ(map.block.GetInt("KohonenMapParameterStatus"), 0) << "pattern " << i;
    }
    ASSERT_TRUE(map.block.FireTrigger("KohonenMapParameterProvideMap"));
    ASSERT_TRUE(map.Feed({0.3, 0.5}));
    EXPECT_EQ(map.block.GetInt("KohonenMapParameterStatus"), 1);
    // The 1000th pattern did not train: a further pattern leaves the map as it was.
    const IMatrix<double>& provided = OutputMatrix(map.block, "KohonenMapOutputMapMatrix");
    std::vector<double> before;
    for (std::int32_t r = 0; r < provided.GetRows(); ++r)
        for (std::int32_t c = 0; c < provided.GetCols(); ++c)
            before.push_back(provided.GetValue(r, c));
    ASSERT_TRUE(map.block.FireTrigger("KohonenMapParameterProvideMap"));
    ASSERT_TRUE(map.Feed({0.9, 0.9}));
    std::vector<double> after;
    for (std::int32_t r = 0; r < provided.GetRows(); ++r)
        for (std::int32_t c = 0; c < provided.GetCols(); ++c)
            after.push_back(provided.GetValue(r, c));
    EXPECT_EQ(before, after);
    // Train restarts the schedule.
    ASSERT_TRUE(map.block.FireTrigger("KohonenMapParameterTrain"));
    EXPECT_EQ(map.block.GetInt("KohonenMapParameterStatus"), 0);
}

TEST(KohonenMap, MapAndClassMatricesHaveTheirLayoutsAfterTraining)
{
    constexpr std::int32_t R = 3, C = 4, L = 2, K = 5;
    Map map(R, C, L, L + 1);
    ASSERT_TRUE(map.block.SetBool("KohonenMapParameterUseClasses", true));
    ASSERT_TRUE(map.Start());
    std::vector<std::int32_t> hits(static_cast<std::size_t>(K * R * C));
    for (int i = 0; i < 60; ++i) {
        const std::int32_t label = i % 3 + 1;
        ASSERT_TRUE(map.Feed({0.3 * label, 1.0 - 0.3 * label, double(label)}));
        const auto& point = dynamic_cast<IPoint2DInt&>(*map.block.Output("KohonenMapOutputPoint"));
        // Counted at the node that was best before the step trained.
        ++hits[static_cast<std::size_t>(((label - 1) * R + point.GetY()) * C + point.GetX())];
    }
    ASSERT_TRUE(map.block.FireTrigger("KohonenMapParameterProvideMap"));
    ASSERT_TRUE(map.block.FireTrigger("KohonenMapParameterProvideClasses"));
    ASSERT_TRUE(map.Feed({0.6, 0.4, 2.0}));
    ++hits[static_cast<std::size_t>(
        (R + dynamic_cast<IPoint2DInt&>(*map.block.Output("KohonenMapOutputPoint")).GetY()) * C +
        dynamic_cast<IPoint2DInt&>(*map.block.Output("KohonenMapOutputPoint")).GetX())];

    const IMatrix<double>& classes = OutputMatrix(map.block, "KohonenMapOutputClassMatrix");
    ASSERT_EQ(classes.GetRows(), R * K);
    ASSERT_EQ(classes.GetCols(), C);
    for (std::int32_t row = 0; row < R * K; ++row)
        for (std::int32_t c = 0; c < C; ++c)
            EXPECT_EQ(classes.GetValue(row, c), hits[static_cast<std::size_t>(row * C + c)]) << row << "," << c;

    // Map matrix: block i of R rows is weight component i, as the labelled
    // set's matrix "i" holds it.
    const IMatrix<double>& weights = OutputMatrix(map.block, "KohonenMapOutputMapMatrix");
    ASSERT_EQ(weights.GetRows(), R * L);
    ASSERT_EQ(weights.GetCols(), C);
    auto& set = dynamic_cast<ILabelledSet&>(*map.block.Output("KohonenMapOutputMap"));
    for (std::int32_t i = 0; i < L; ++i) {
        auto* component = dynamic_cast<IMatrix<double>*>(set.GetItem(std::to_string(i).c_str()));
        ASSERT_NE(component, nullptr);
        ASSERT_EQ(component->GetRows(), R);
        ASSERT_EQ(component->GetCols(), C);
        for (std::int32_t r = 0; r < R; ++r)
            for (std::int32_t c = 0; c < C; ++c)
                EXPECT_EQ(weights.GetValue(i * R + r, c), component->GetValue(r, c));
    }
    EXPECT_FALSE(set.Contains("2"));
    // The best node's class is the class its patterns bring.
    const auto& point = dynamic_cast<IPoint2DInt&>(*map.block.Output("KohonenMapOutputPoint"));
    std::int32_t best = 0, most = 0, ties = 0;
    for (std::int32_t k = 0; k < K; ++k) {
        const std::int32_t n = hits[static_cast<std::size_t>((k * R + point.GetY()) * C + point.GetX())];
        if (n > most) {
            most = n;
            best = k;
        }
    }
    for (std::int32_t k = 0; k < K; ++k)
        ties += hits[static_cast<std::size_t>((k * R + point.GetY()) * C + point.GetX())] == most;
    EXPECT_EQ(dynamic_cast<IInt&>(*map.block.Output("KohonenMapOutputClass")).GetValue(), ties == 1 ? best + 1 : -1);
}

TEST(KohonenMap, LabelsOutsideTheClassesAreNotCountedAndReportedOnce)
{
    constexpr std::int32_t R = 2, C = 2, K = 5;
    Map map(R, C, 1, 2);
    ASSERT_TRUE(map.block.SetBool("KohonenMapParameterUseClasses", true));
    ASSERT_TRUE(map.Start());
    for (double label : {0.0, double(K + 1), -3.0, 1000.0, 0.0})
        ASSERT_TRUE(map.Feed({0.5, label}));
    ASSERT_TRUE(map.block.FireTrigger("KohonenMapParameterProvideClasses"));
    ASSERT_TRUE(map.Feed({0.5, double(K)}));
    const IMatrix<double>& classes = OutputMatrix(map.block, "KohonenMapOutputClassMatrix");
    ASSERT_EQ(classes.GetRows(), R * K);
    double total = 0.0;
    for (std::int32_t r = 0; r < R * K; ++r)
        for (std::int32_t c = 0; c < C; ++c)
            total += classes.GetValue(r, c);
    EXPECT_EQ(total, 1.0);  // only the pattern of class K
    EXPECT_EQ(CountMessages(map.block, "outside 1 to 5"), 1);
}

// A pattern holding a value that is no number (or an infinite one, in the
// pattern or its class column) trains nothing, uses up no iteration, is not
// counted, and the first of the run is told.
TEST(KohonenMap, APatternHoldingNaNOrInfinityIsNotUsedAndToldOnce)
{
    Map map(2, 2, 2, 3);
    ASSERT_TRUE(map.block.SetInt("KohonenMapParameterIterations", 4));
    ASSERT_TRUE(map.block.SetBool("KohonenMapParameterUseClasses", true));
    ASSERT_TRUE(map.Start());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<double>> spoilt = {
        {nan, 0.5, 1}, {0.5, -infinity, 1}, {0.5, 0.5, nan}, {infinity, nan, nan}};
    for (int round = 0; round < 3; ++round) {
        for (const auto& pattern : spoilt) {
            ASSERT_TRUE(map.Feed(pattern));
            EXPECT_FALSE(map.block.Renewed("KohonenMapOutputPoint"));
        }
        ASSERT_TRUE(map.Feed({0.1 * round, 0.2, 1}));  // a whole pattern trains
        EXPECT_TRUE(map.block.Renewed("KohonenMapOutputPoint"));
        EXPECT_EQ(map.block.GetInt("KohonenMapParameterStatus"), 0) << round;
    }
    ASSERT_TRUE(map.Feed({0.4, 0.2, 1}));  // the fourth iteration ends the training
    EXPECT_EQ(map.block.GetInt("KohonenMapParameterStatus"), 1);
    EXPECT_EQ(CountMessages(map.block, "KohonenMap: the input pattern holds nan in column 1: it is not used"), 1);
    EXPECT_EQ(CountMessages(map.block, "the input pattern holds"), 1);
    // Only the whole patterns were counted in class 1.
    ASSERT_TRUE(map.block.FireTrigger("KohonenMapParameterProvideClasses"));
    ASSERT_TRUE(map.Feed({0.5, 0.5, 2}));
    const IMatrix<double>& classes = OutputMatrix(map.block, "KohonenMapOutputClassMatrix");
    double total = 0.0;
    for (std::int32_t r = 0; r < classes.GetRows(); ++r)
        for (std::int32_t c = 0; c < classes.GetCols(); ++c)
            total += classes.GetValue(r, c);
    EXPECT_EQ(total, 5.0);
}

// A pattern that changed its size since Init is refused: no node is matched
// (the best-node output gets no new value) until one of its size comes again.
TEST(KohonenMap, APatternThatChangedItsSizeSinceInitIsNotUsed)
{
    Map map(2, 2, 4, 4);
    ASSERT_TRUE(map.Start());
    ASSERT_TRUE(map.Feed({0.1, 0.2, 0.3, 0.4}));
    EXPECT_TRUE(map.block.Renewed("KohonenMapOutputPoint"));
    map.ResizeInput(1, 2);
    EXPECT_TRUE(map.block.Execute());
    EXPECT_EQ(CountMessages(map.block, "the input pattern is 1 x 2 instead of 1 x 4: it is not used."), 1);
    EXPECT_FALSE(map.block.Renewed("KohonenMapOutputPoint"));
    map.ResizeInput(1, 4);
    ASSERT_TRUE(map.Feed({0.9, 0.9, 0.9, 0.9}));
    EXPECT_TRUE(map.block.Renewed("KohonenMapOutputPoint"));
}

struct ShapeCase {
    std::int32_t rows;
    std::int32_t columns;
    const char* message;
};

class KohonenMapInputs : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(KohonenMapInputs, InitTellsTheShapeOfThePattern)
{
    const ShapeCase& c = GetParam();
    DrivenBlock block("kohonenmap", "QevML");
    ASSERT_TRUE(block.SetInt("KohonenMapParameterRows", 3));
    block.FeedMatrix("KohonenMapInput", "double-matrix", c.rows, c.columns);
    const bool started = block.Start();
    EXPECT_EQ(started, c.rows == 1 && (c.columns == 4 || c.columns == 5)) << c.message;
    EXPECT_TRUE(HasMessage(block, c.message)) << c.message;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, KohonenMapInputs,
    ::testing::Values(ShapeCase{2, 4, "KohonenMap: input pattern must be a single row matrix.\n"},
                      ShapeCase{1, 6,
                                "KohonenMap: input pattern length (6) must match the corresponding parameter value "
                                "(4) or that value +1 (5).\n"},
                      ShapeCase{1, 3, "KohonenMap: input pattern length (3)"},
                      ShapeCase{1, 4, "KohonenMap: input vector does not include class information.\n"},
                      ShapeCase{1, 5, "KohonenMap: input vector includes class information.\n"}));

// Sizes held past their bounds (as a patch file edited, or written without
// the parameters' domains, holds them): Init refuses them, naming the
// parameter and the bounds, before any matrix or node is made of them; a set
// past the domain is refused.
struct SizeCase {
    const char* id;
    std::int32_t value;
    const char* message;
};

class KohonenMapSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(KohonenMapSizes, PastTheirBoundsAreRefusedBeforeAnythingIsMadeOfThem)
{
    const SizeCase& c = GetParam();
    DrivenBlock block("kohonenmap", "QevML");
    EXPECT_FALSE(block.SetInt(c.id, c.value)) << "the domain takes " << c.value;
    auto& pins = dynamic_cast<IBlockSignatureOperations&>(*block.Operations().GetSignature());
    dynamic_cast<IInt&>(*pins.GetParameters()->GetItem(c.id)->GetDatatype()).SetValue(c.value);
    block.FeedMatrix("KohonenMapInput", "double-matrix", 1, 4);
    EXPECT_FALSE(block.Start());
    EXPECT_TRUE(HasMessage(block, c.message)) << ::testing::PrintToString(block.Messages());
}

INSTANTIATE_TEST_SUITE_P(
    Values, KohonenMapSizes,
    ::testing::Values(
        SizeCase{"KohonenMapParameterInputPatternLength", 2147483647,
                 "KohonenMap: the input pattern length (\"KohonenMapParameterInputPatternLength\") is 2147483647: it "
                 "must lie between 1 and 1048576.\n"},
        SizeCase{"KohonenMapParameterInputPatternLength", 0, "must lie between 1 and 1048576"},
        SizeCase{"KohonenMapParameterClasses", 2147483647,
                 "KohonenMap: the number of classes (\"KohonenMapParameterClasses\") is 2147483647: it must lie "
                 "between 0 and 256.\n"},
        SizeCase{"KohonenMapParameterClasses", -2147483647 - 1, "is -2147483648: it must lie between 0 and 256"}),
    [](const auto& info) { return std::to_string(info.index); });

// Rows and columns are kept within 1..100 when set; held outside them they
// are refused at Init.
TEST(KohonenMap, SidesHeldOutsideOneToAHundredAreRefusedAtInit)
{
    for (const auto& [id, value] : {std::pair{"KohonenMapParameterRows", -2147483647 - 1},
                                    std::pair{"KohonenMapParameterCols", 2147483647}}) {
        DrivenBlock block("kohonenmap", "QevML");
        auto& pins = dynamic_cast<IBlockSignatureOperations&>(*block.Operations().GetSignature());
        dynamic_cast<IInt&>(*pins.GetParameters()->GetItem(id)->GetDatatype()).SetValue(value);
        block.FeedMatrix("KohonenMapInput", "double-matrix", 1, 4);
        EXPECT_FALSE(block.Start()) << id;
        EXPECT_TRUE(HasMessage(block, std::string("KohonenMap: \"") + id + "\" is " + std::to_string(value) +
                                          ": it must lie between 1 and 100.\n"))
            << ::testing::PrintToString(block.Messages());
    }
}

TEST(KohonenMap, NimbraPresetFillsTheCornersOfAFourComponentMap)
{
    DrivenBlock block("kohonenmap", "QevML");
    SetRunning(block, true);  // a run-time trigger
    ASSERT_TRUE(block.FireTrigger("KohonenMapParameterResetNimbra"));
    const IMatrix<double>& map = Parameter(block, "KohonenMapParameterMatrix");
    constexpr std::int32_t R = 40;
    auto weights = [&](std::int32_t r, std::int32_t c) {
        std::vector<double> w;
        for (std::int32_t i = 0; i < 4; ++i)
            w.push_back(map.GetValue(i * R + r, c));
        return w;
    };
    EXPECT_EQ(weights(0, 39), (std::vector<double>{1.0, 1.0, 1.0, 0.58}));
    EXPECT_EQ(weights(5, 35), (std::vector<double>{1.0, 1.0, 1.0, 0.58}));  // distance 7.07
    EXPECT_EQ(weights(0, 0), (std::vector<double>{0.59, 0.65, 0.75, 1.0}));
    EXPECT_EQ(weights(39, 0), (std::vector<double>{0.0, 0.0, 0.25, 0.0}));
    EXPECT_EQ(weights(39, 39), (std::vector<double>{0.04, 0.2, 0.0, 0.37}));
    EXPECT_EQ(weights(20, 20), (std::vector<double>(4, 0.0)));
    EXPECT_EQ(weights(0, 30), (std::vector<double>(4, 0.0)));  // distance 10 from (0, 40)
    EXPECT_EQ(weights(0, 31), (std::vector<double>{1.0, 1.0, 1.0, 0.58}));

    SetRunning(block, false);
    ASSERT_TRUE(block.SetInt("KohonenMapParameterInputPatternLength", 3));
    SetRunning(block, true);
    block.FireTrigger("KohonenMapParameterResetNimbra");
    EXPECT_TRUE(HasMessage(block, "KohonenMap: this operation is possible only if the input vector size is 4.\n"));
}

}  // namespace kohonen_map_test
