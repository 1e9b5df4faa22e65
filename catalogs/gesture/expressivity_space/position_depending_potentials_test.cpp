// The position-depending potentials block made by the kernel and driven
// through its hooks: the worked values of each kind, each kind against an
// independent computation on random grids, the initialization matrix kept
// in step with the grid, the kinds' values kept across kind changes and in
// the private data of saved and loaded patches, and the refusals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/gesture/testing/potentials_testing.h"
#include "common/files/test_folder.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IInitInfos.h"
#include "qev/IList.h"
#include "qev/IMatrix.h"
#include "qev/IPatch.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISerialize.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/kernel_log.h"

namespace position_depending_potentials_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::ElementsAre;

constexpr const char* kCatalog = "QevGP";
constexpr const char* kClass = "PositionDependingPotentials";
constexpr const char* kInput = "InputPositions";
constexpr const char* kOutput = "OutputPotential";
constexpr const char* kNewBlockText = " 1.000000 1.000000;NotAvailable;NotAvailable;NotAvailable;NotAvailable";
constexpr const char* kOutOfGrid = "2: CKR2DPositionDependingPotential::Compute2DPotential -- An input index is out of "
                                   "range.\n";
constexpr double kTwoPi = 6.283185307;

using Cell = std::pair<std::int32_t, std::int32_t>;  // (h, k): row along y, column along x
using Cells = std::vector<Cell>;

// The list holding these cells as int-matrices of the shape, and nothing
// else: a new value on the block's input.
void Refill(IList& list, const Cells& cells, std::int32_t rows = 1, std::int32_t columns = 2)
{
    list.Clear();
    Held<IDatatypeInitInfo> shape = MatrixInitInfo("int-matrix", rows, columns);
    for (const auto& [h, k] : cells) {
        Held<IDatatype> cell(Services().CreateDatatype("kernel", "int-matrix"));
        cell->Init(shape.get());
        std::int32_t* values = dynamic_cast<IMatrix<std::int32_t>&>(*cell.get()).GetData();
        values[0] = h;
        values[1] = k;
        list.PushBack(cell.get());
    }
    Renew(&list);
}

IList& FeedCells(DrivenBlock& block, const Cells& cells, std::int32_t rows = 1, std::int32_t columns = 2)
{
    IDatatype* input = block.Feed(kInput, "list");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("kernel", "list"));
    auto& items = dynamic_cast<IListInitInfo&>(*info.get());
    items.SetCatalogID("kernel");
    items.SetClassID("int-matrix");
    Held<IDatatypeInitInfo> shape = MatrixInitInfo("int-matrix", rows, columns);
    items.SetInitInfo(shape.get());
    input->Init(info.get());
    auto& list = dynamic_cast<IList&>(*input);
    Refill(list, cells, rows, columns);
    return list;
}

std::vector<double> Potential(const DrivenBlock& block)
{
    auto& matrix = dynamic_cast<IMatrix<double>&>(*block.Output(kOutput));
    return {matrix.GetData(), matrix.GetData() + matrix.GetRows() * matrix.GetCols()};
}

bool SetMatrix(DrivenBlock& block, std::int32_t rows, std::int32_t columns,
               const std::function<double(std::int32_t, std::int32_t)>& item)
{
    Held<IDatatypeInitInfo> shape = MatrixInitInfo("double-matrix", rows, columns);
    return block.SetValue("InitializationMatrix", "double-matrix", shape.get(), [&](IDatatype* d) {
        auto& matrix = dynamic_cast<IMatrix<double>&>(*d);
        for (std::int32_t r = 0; r < rows; ++r)
            for (std::int32_t c = 0; c < columns; ++c)
                matrix.SetValue(r, c, item(r, c));
    });
}

IMatrix<double>& InitMatrix(DrivenBlock& block)
{
    return dynamic_cast<IMatrix<double>&>(
        *Pins(block.Block()).GetParameters()->GetItem("InitializationMatrix")->GetDatatype());
}

struct KindCase {
    const char* name;
    std::int32_t kind;
    std::int32_t rows, columns;
    std::function<void(DrivenBlock&)> setup;
    std::vector<Cells> executions;  // one input list per execution
    std::vector<double> potential;  // after the last, row by row
};

void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

const auto kDefaults = [](DrivenBlock&) {};
const double kGaussianPeak = 1.0 / kTwoPi;

const KindCase kKindCases[] = {
    {"IncrDecrOneCellTwice", 0, 3, 3, kDefaults, {{{1, 1}}, {{1, 1}}}, {-2, -2, -2, -2, 2, -2, -2, -2, -2}},
    {"IncrDecrACellListedTwice", 0, 3, 3, kDefaults, {{{0, 0}, {0, 0}}}, {3, -1, -1, -1, -1, -1, -1, -1, -1}},
    {"IncrDecrOtherFactors", 0, 1, 3,
     [](DrivenBlock& b) {
         ASSERT_TRUE(b.SetDouble("IncrementFactor", 0.5));
         ASSERT_TRUE(b.SetDouble("DecrementFactor", 2.0));
     },
     {{{0, 2}}},
     {-2, -2, 0.5}},
    {"PolynomialInverseDistance", 1, 1, 3, kDefaults, {{{0, 0}}}, {1, 1, 0.5}},
    {"PolynomialWithNZero", 1, 1, 3, [](DrivenBlock& b) { ASSERT_TRUE(b.SetDouble("N", 0.0)); }, {{{0, 1}}},
     {0, 1, 0}},
    {"OccRatesShares", 2, 1, 2, kDefaults, {{{0, 0}}, {{0, 1}}, {{0, 0}}}, {2.0 / 3.0, 1.0 / 3.0}},
    {"OccRatesInPercentage", 2, 1, 2, [](DrivenBlock& b) { ASSERT_TRUE(b.SetBool("InPercentage", true)); },
     {{{0, 0}}, {{0, 1}}, {{0, 0}}},
     {200.0 / 3.0, 100.0 / 3.0}},
    {"OccRatesSlidingWindowOfTwo", 2, 1, 2,
     [](DrivenBlock& b) {
         ASSERT_TRUE(b.SetBool("OnWindow", true));
         ASSERT_TRUE(b.SetInt("WindowSize", 2));
     },
     {{{0, 0}}, {{0, 1}}, {{0, 1}}},
     {0, 1}},
    {"OccRatesAListIsOneSamplePerCell", 2, 1, 2, kDefaults, {{{0, 0}, {0, 1}}, {{0, 1}}}, {1.0 / 3.0, 2.0 / 3.0}},
    {"GaussianUnitDeviations", 3, 1, 3, kDefaults, {{{0, 1}}},
     {kGaussianPeak * std::exp(-0.5), kGaussianPeak, kGaussianPeak * std::exp(-0.5)}},
    {"GaussianCustomAmplitude", 3, 1, 2,
     [](DrivenBlock& b) {
         ASSERT_TRUE(b.SetBool("UseCustAmpl", true));
         ASSERT_TRUE(b.SetDouble("CustAmpl", 2.0));
     },
     {{{0, 0}}},
     {2.0, 2.0 * std::exp(-0.5)}},
    {"LogarithmicOnOneByFive", 4, 1, 5, kDefaults, {{{0, 0}}},
     {1, std::log(4.0) / std::log(5.0), std::log(3.0) / std::log(5.0), std::log(2.0) / std::log(5.0), 0}},
};

class PositionPotentialKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(PositionPotentialKinds, GiveTheWorkedValues)
{
    const KindCase& c = GetParam();
    DrivenBlock block(kClass, kCatalog);
    Grid(block, c.rows, c.columns);
    ASSERT_TRUE(block.SetInt("PotentialType", c.kind));
    c.setup(block);
    IList& input = FeedCells(block, {});
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    for (const Cells& cells : c.executions) {
        Refill(input, cells);
        block.Renewed(kOutput);
        EXPECT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed(kOutput));
        EXPECT_EQ(block.Output(kOutput)->GetCreationTime(), block.Clock().GetTime());
    }
    const std::vector<double> potential = Potential(block);
    ASSERT_EQ(potential.size(), c.potential.size());
    for (std::size_t i = 0; i < potential.size(); ++i)
        EXPECT_NEAR(potential[i], c.potential[i], 1e-9) << "cell " << i;
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
}

INSTANTIATE_TEST_SUITE_P(Cases, PositionPotentialKinds, ::testing::ValuesIn(kKindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Independent computations over a 20 x 30 grid: Eigen's bivariate normal
// density, running shares of the samples, counted increments, and the
// distance fields summed cell by cell.
using Field = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
constexpr int kRows = 20, kColumns = 30;

Field GaussianDensity(const Cells& cells, double sx, double sy, double rho)
{
    Eigen::Matrix2d covariance;
    covariance << sx * sx, rho * sx * sy, rho * sx * sy, sy * sy;
    const Eigen::Matrix2d inverse = covariance.inverse();
    const double scale = 1.0 / (kTwoPi * std::sqrt(covariance.determinant()));
    Field field = Field::Zero(kRows, kColumns);
    for (const auto& [h, k] : cells)
        for (int i = 0; i < kRows; ++i)
            for (int j = 0; j < kColumns; ++j) {
                const Eigen::Vector2d d(i - h, j - k);
                field(i, j) += scale * std::exp(-0.5 * d.dot(inverse * d));
            }
    return field;
}

TEST(PositionPotentialKinds, MatchIndependentComputationsOnRandomGrids)
{
    std::mt19937 random(20261229);
    std::uniform_int_distribution<int> row(0, kRows - 1), column(0, kColumns - 1), count(1, 6);
    const auto randomCells = [&] {
        Cells cells(static_cast<std::size_t>(count(random)));
        for (Cell& cell : cells)
            cell = {row(random), column(random)};
        return cells;
    };
    for (std::int32_t kind = 0; kind < 5; ++kind) {
        SCOPED_TRACE(kind);
        DrivenBlock block(kClass, kCatalog);
        Grid(block, kRows, kColumns);
        ASSERT_TRUE(block.SetInt("PotentialType", kind));
        const double sx = 0.5 + std::uniform_real_distribution<double>(0.0, 3.0)(random);
        const double sy = 0.5 + std::uniform_real_distribution<double>(0.0, 3.0)(random);
        const double rho = std::uniform_real_distribution<double>(-0.8, 0.8)(random);
        // The parameters as the block keeps them: at single precision.
        const double fx = static_cast<float>(sx), fy = static_cast<float>(sy), frho = static_cast<float>(rho);
        if (kind == 3) {
            ASSERT_TRUE(block.SetDouble("StdDevX", fx));
            ASSERT_TRUE(block.SetDouble("StdDevY", fy));
            ASSERT_TRUE(block.SetDouble("Rho", frho));
        }
        IList& input = FeedCells(block, {});
        ASSERT_TRUE(block.Start());
        Field expected = Field::Zero(kRows, kColumns);
        Field hits = Field::Zero(kRows, kColumns);
        int samples = 0;
        for (int update = 0; update < 25; ++update) {
            const Cells cells = randomCells();
            Refill(input, cells);
            ASSERT_TRUE(block.Execute());
            if (kind == 0) {
                Field counted = Field::Zero(kRows, kColumns);
                for (const auto& [h, k] : cells)
                    counted(h, k) += 1.0;
                // Every cell loses the decrement, each listing gains both.
                expected = (expected.array() - 1.0 + 2.0 * counted.array()).matrix();
            } else if (kind == 1) {
                expected = Field::Zero(kRows, kColumns);
                for (const auto& [h, k] : cells)
                    for (int i = 0; i < kRows; ++i)
                        for (int j = 0; j < kColumns; ++j)
                            expected(i, j) += (i == h && j == k) ? 1.0 : 1.0 / std::hypot(i - h, j - k);
            } else if (kind == 2) {
                for (const auto& [h, k] : cells) {
                    hits(h, k) += 1.0;
                    ++samples;
                }
                expected = hits / samples;
            } else if (kind == 3) {
                expected = GaussianDensity(cells, fx, fy, frho);
            } else {
                expected = Field::Zero(kRows, kColumns);
                for (const auto& [h, k] : cells) {
                    double far = 0.0;
                    for (const Cell& corner : Cells{{0, 0}, {0, kColumns - 1}, {kRows - 1, kColumns - 1}, {kRows - 1, 0}})
                        far = std::max(far, std::hypot(corner.first - h, corner.second - k));
                    for (int i = 0; i < kRows; ++i)
                        for (int j = 0; j < kColumns; ++j)
                            expected(i, j) += std::log(std::max(1.0, 1.0 + far - std::hypot(i - h, j - k))) /
                                              std::log(far + 1.0);
                }
            }
            const std::vector<double> potential = Potential(block);
            const Eigen::Map<const Field> actual(potential.data(), kRows, kColumns);
            ASSERT_LT((actual - expected).cwiseAbs().maxCoeff(), 1e-9) << "update " << update;
        }
        EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
    }
}

TEST(PositionDependingPotentials, AnEmptyListLeavesTheOutputAsItWas)
{
    DrivenBlock block(kClass, kCatalog);
    Grid(block, 2, 2);
    IList& input = FeedCells(block, {{0, 0}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    const std::vector<double> before = Potential(block);
    block.Renewed(kOutput);
    Refill(input, {});
    EXPECT_TRUE(block.Execute());
    EXPECT_EQ(Potential(block), before);
    EXPECT_FALSE(block.Renewed(kOutput));
}

// A listed cell outside the grid is refused before anything changes: the
// output keeps its values and gets no new time.
TEST(PositionDependingPotentials, ACellOutsideTheGridIsRefusedWithNothingChanged)
{
    for (const Cells& refused : {Cells{{3, 0}}, Cells{{0, 0}, {1, 3}}, Cells{{-1, 0}, {1, 1}}}) {
        SCOPED_TRACE(::testing::PrintToString(refused));
        DrivenBlock block(kClass, kCatalog);
        Grid(block, 3, 3);
        IList& input = FeedCells(block, {{1, 1}});
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        const std::vector<double> before = Potential(block);
        block.Renewed(kOutput);
        Refill(input, refused);
        EXPECT_TRUE(block.Execute());
        EXPECT_EQ(block.messages, (std::vector<std::string>{kOutOfGrid}));
        EXPECT_EQ(Potential(block), before);
        EXPECT_FALSE(block.Renewed(kOutput));
        // The potential itself is untouched too: the next cell starts from it.
        Refill(input, {{1, 1}});
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(Potential(block)[4], 2.0);
    }
}

TEST(PositionDependingPotentials, ItemsOfAnotherShapeAreRefusedAtInitAndTwoByOneIsRead)
{
    {
        DrivenBlock block(kClass, kCatalog);
        FeedCells(block, {{0, 1}}, 1, 3);
        EXPECT_FALSE(block.Start());
        ASSERT_FALSE(block.messages.empty());
        EXPECT_EQ(block.messages.front(), "3: CPositionDependingPotentialsBlock::Init -- The input list should be a "
                                          "list of 1x2 or 2x1 integer matrixes.\n");
    }
    DrivenBlock block(kClass, kCatalog);
    Grid(block, 2, 3);
    FeedCells(block, {{1, 2}}, 2, 1);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(Potential(block), ElementsAre(-1, -1, -1, -1, -1, 1));
}

TEST(PositionDependingPotentials, TheComboListsTheFiveKinds)
{
    DrivenBlock block(kClass, kCatalog);
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(block.Operations().GetLayout());
    ASSERT_NE(layout, nullptr);
    auto* combo = dynamic_cast<IComboDatatypeLayout*>(layout->GetParameterLayout("PotentialType"));
    ASSERT_NE(combo, nullptr);
    std::vector<std::string> items;
    for (std::int32_t i = 0; i < combo->GetItemCount(); ++i)
        items.emplace_back(combo->GetItem(i));
    EXPECT_THAT(items, ElementsAre("Linear increment/decrement", "Polynomial", "Occupation rates", "Gaussian",
                                   "Logarithmic"));
    EXPECT_THAT(ParameterIDs(block.Block()), ElementsAre("CellsAlongX", "CellsAlongY", "PotentialType",
                                                         "UseInitMatrix", "Reset", "IncrementFactor",
                                                         "DecrementFactor"));
}

// The initialization matrix follows the grid: the common top-left values
// kept, new rows and columns of zeros.
TEST(PositionDependingPotentials, TheInitializationMatrixKeepsItsTopLeftAndPadsWithZeros)
{
    DrivenBlock block(kClass, kCatalog);
    const int changesBefore = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("CellsAlongX", 10));
    EXPECT_EQ(block.signatureChanges, changesBefore) << "no matrix, no signature change";
    ASSERT_TRUE(block.SetBool("UseInitMatrix", true));
    EXPECT_EQ(block.signatureChanges, changesBefore + 1);
    EXPECT_EQ(InitMatrix(block).GetRows(), 10);
    EXPECT_EQ(InitMatrix(block).GetCols(), 10);
    const auto value = [](std::int32_t r, std::int32_t c) { return 1.0 + r * 10 + c; };
    ASSERT_TRUE(SetMatrix(block, 10, 10, value));
    ASSERT_TRUE(block.SetInt("CellsAlongX", 5));
    ASSERT_EQ(InitMatrix(block).GetCols(), 5);
    for (std::int32_t r = 0; r < 10; ++r)
        for (std::int32_t c = 0; c < 5; ++c)
            EXPECT_EQ(InitMatrix(block).GetValue(r, c), value(r, c));
    ASSERT_TRUE(block.SetInt("CellsAlongX", 10));
    ASSERT_TRUE(block.SetInt("CellsAlongY", 12));
    ASSERT_EQ(InitMatrix(block).GetRows(), 12);
    ASSERT_EQ(InitMatrix(block).GetCols(), 10);
    for (std::int32_t r = 0; r < 12; ++r)
        for (std::int32_t c = 0; c < 10; ++c)
            EXPECT_EQ(InitMatrix(block).GetValue(r, c), r < 10 && c < 5 ? value(r, c) : 0.0) << r << "," << c;
    // The same size again: values untouched, the signature event still fired.
    const int changes = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("CellsAlongY", 12));
    EXPECT_EQ(InitMatrix(block).GetValue(0, 0), 1.0);
    EXPECT_EQ(block.signatureChanges, changes + 1);
    // The potential starts from the matrix, before any execution.
    FeedCells(block, {});
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    EXPECT_EQ(Potential(block)[1], value(0, 1));
    block.Finish();
    ASSERT_TRUE(block.SetBool("UseInitMatrix", false));
    EXPECT_THAT(ParameterIDs(block.Block()), ::testing::Not(::testing::Contains("InitializationMatrix")));
}

TEST(PositionDependingPotentials, AnInitializationMatrixOfAnotherSizeIsRefusedAtInit)
{
    DrivenBlock block(kClass, kCatalog);
    Grid(block, 2, 2);
    ASSERT_TRUE(block.SetBool("UseInitMatrix", true));
    // The parameter refuses a value of another shape, so the stored matrix
    // itself is given one, as a patch written by hand would give it.
    auto& matrix = dynamic_cast<IDatatype&>(InitMatrix(block));
    Held<IDatatypeInitInfo> other = MatrixInitInfo("double-matrix", 3, 2);
    matrix.Done();
    matrix.Init(other.get());
    FeedCells(block, {});
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages.front(), "3: CPotentialsBaseBlock::Init -- The initialization matrix and the matrix of "
                                      "the potential function should have the same dimensions.\n");
}

TEST(PositionDependingPotentials, AKindChangeSavesTheValuesLeftAndRestoresThoseOfTheKindChosen)
{
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetDouble("IncrementFactor", 0.5));
    ASSERT_TRUE(block.SetDouble("DecrementFactor", 2.0));
    const int changes = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("PotentialType", 3));
    EXPECT_EQ(block.signatureChanges, changes + 1);
    EXPECT_THAT(ParameterIDs(block.Block()),
                ElementsAre("CellsAlongX", "CellsAlongY", "PotentialType", "UseInitMatrix", "Reset", "StdDevX",
                            "StdDevY", "Rho", "UseCustAmpl", "CustAmpl"));
    EXPECT_EQ(DoubleParameter(block.Block(), "StdDevX"), 1.0);
    EXPECT_FALSE(Pins(block.Block()).GetParameters()->GetItem("CustAmpl")->IsEnabled());
    ASSERT_TRUE(block.SetDouble("Rho", 0.25));
    ASSERT_TRUE(block.SetInt("PotentialType", 2));
    EXPECT_EQ(block.GetInt("WindowSize"), 250);
    ASSERT_TRUE(block.SetInt("PotentialType", 0));
    EXPECT_EQ(DoubleParameter(block.Block(), "IncrementFactor"), 0.5);
    EXPECT_EQ(DoubleParameter(block.Block(), "DecrementFactor"), 2.0);
    ASSERT_TRUE(block.SetInt("PotentialType", 3));
    EXPECT_EQ(DoubleParameter(block.Block(), "Rho"), 0.25);
    EXPECT_EQ(PrivateDataText(block.Block()),
              " 0.500000 2.000000;NotAvailable; 0 0 250; 1.000000 1.000000 0.250000 0 1.000000;NotAvailable");
}

// Occupation shares turned into percentages while running: the values so far
// rescaled, the next sample counted on the new scale.
TEST(PositionDependingPotentials, InPercentageChangedWhileRunningRescalesTheShares)
{
    DrivenBlock block(kClass, kCatalog);
    Grid(block, 1, 2);
    ASSERT_TRUE(block.SetInt("PotentialType", 2));
    IList& input = FeedCells(block, {{0, 0}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(Potential(block), ElementsAre(1.0, 0.0));
    ASSERT_TRUE(block.SetBool("InPercentage", true));
    Refill(input, {{0, 1}});
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(Potential(block), ElementsAre(50.0, 50.0));
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
}

// "Reset" starts an accumulating kind again from the initialization matrix:
// with the sample count back at 0 the first sample takes the whole share.
TEST(PositionDependingPotentials, ResetStartsTheAccumulatingKindsAgain)
{
    for (const std::int32_t kind : {0, 2}) {
        SCOPED_TRACE(kind);
        DrivenBlock block(kClass, kCatalog);
        Grid(block, 1, 3);
        ASSERT_TRUE(block.SetInt("PotentialType", kind));
        ASSERT_TRUE(block.SetBool("UseInitMatrix", true));
        ASSERT_TRUE(SetMatrix(block, 1, 3, [](std::int32_t, std::int32_t c) { return 5.0 + c; }));
        IList& input = FeedCells(block, {{0, 0}});
        ASSERT_TRUE(block.Start());
        EXPECT_THAT(Potential(block), ElementsAre(5.0, 6.0, 7.0));
        ASSERT_TRUE(block.Execute());
        Refill(input, {{0, 1}});
        ASSERT_TRUE(block.Execute());
        ASSERT_TRUE(block.FireTrigger("Reset"));
        Refill(input, {{0, 2}});
        ASSERT_TRUE(block.Execute());
        if (kind == 0)
            EXPECT_THAT(Potential(block), ElementsAre(4.0, 5.0, 8.0));
        else
            EXPECT_THAT(Potential(block), ElementsAre(0.0, 0.0, 1.0));
        EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
    }
}

TEST(PositionDependingPotentials, ThePrivateDataOfANewAndOfAChangedBlockComeBackThroughTheKernel)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* fresh = patch.Add(kCatalog, kClass, "fresh");
    IBlock* changed = patch.Add(kCatalog, kClass, "changed");
    EXPECT_EQ(PrivateDataText(fresh), kNewBlockText);
    ASSERT_TRUE(SetDouble(changed, "IncrementFactor", 0.1));
    ASSERT_TRUE(SetInt(changed, "PotentialType", 1));
    ASSERT_TRUE(SetDouble(changed, "N", 3.0));
    ASSERT_TRUE(SetInt(changed, "PotentialType", 2));
    ASSERT_TRUE(SetBool(changed, "OnWindow", true));
    ASSERT_TRUE(SetInt(changed, "WindowSize", 12));
    ASSERT_TRUE(SetInt(changed, "PotentialType", 4));
    ASSERT_TRUE(SetBool(changed, "UseCustDist", true));
    ASSERT_TRUE(SetDouble(changed, "CustDist", 7.5));
    ASSERT_TRUE(SetInt(changed, "PotentialType", 3));
    ASSERT_TRUE(SetDouble(changed, "StdDevY", 2.5));
    const std::string golden = " 0.100000 1.000000; 3.000000 1.000000; 0 1 12; 1.000000 2.500000 0.000000 0 1.000000;"
                               " 1.000000 1.000000 1 7.500000";
    EXPECT_EQ(PrivateDataText(changed), golden);
    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "potentials.qevx");
    IBlock* freshAgain = Labelled(*loaded.get(), "fresh");
    IBlock* changedAgain = Labelled(*loaded.get(), "changed");
    ASSERT_TRUE(freshAgain && changedAgain);
    EXPECT_EQ(PrivateDataText(freshAgain), kNewBlockText);
    EXPECT_EQ(DoubleParameter(freshAgain, "IncrementFactor"), 1.0);
    EXPECT_EQ(PrivateDataText(changedAgain), golden);
    EXPECT_EQ(ParameterInt(changedAgain, "PotentialType"), 3);
    EXPECT_EQ(DoubleParameter(changedAgain, "StdDevY"), 2.5);
    ASSERT_TRUE(SetInt(changedAgain, "PotentialType", 4));
    EXPECT_EQ(DoubleParameter(changedAgain, "CustDist"), 7.5);
    EXPECT_TRUE(Pins(changedAgain).GetParameters()->GetItem("CustDist")->IsEnabled());
}

// A type of no kind: refused when set, with the error (the block was left
// without a kind, and its Init failed without a word).
TEST(PositionDependingPotentials, APotentialTypeOfNoKindIsRefusedWithAnError)
{
    for (const std::int32_t type : {5, 7, -1}) {
        SCOPED_TRACE(type);
        DrivenBlock block(kClass, kCatalog);
        ASSERT_TRUE(block.SetInt("PotentialType", 3));
        const int changes = block.signatureChanges;
        EXPECT_FALSE(block.SetInt("PotentialType", type));
        EXPECT_EQ(block.messages, std::vector<std::string>{"3: CPositionDependingPotentialsBlock::OnChangingParameter "
                                                           "-- The potential type " +
                                                           std::to_string(type) + " names no potential kind.\n"});
        EXPECT_EQ(block.GetInt("PotentialType"), 3);
        EXPECT_EQ(block.signatureChanges, changes);
        EXPECT_THAT(ParameterIDs(block.Block()), ::testing::Contains("StdDevX"));
    }
}

// A patch stored with a type of no kind: the block says so when it is loaded
// and takes the default kind, its other stored values kept; it then runs.
TEST(PositionDependingPotentials, AStoredPotentialTypeOfNoKindFallsBackToTheDefaultKind)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add(kCatalog, kClass, "potentials");
    ASSERT_TRUE(SetInt(block, "CellsAlongX", 3));
    ASSERT_TRUE(SetInt(block, "PotentialType", 3));
    const std::size_t before = Occurrences(KernelLog(), "stored potential type 7");
    const Held<IPatch> loaded = LoadedWithPotentialTypeSeven(patch.Patch(), folder / "seven.qevx", 3);
    IBlock* back = Labelled(*loaded.get(), "potentials");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ParameterInt(back, "PotentialType"), 0);
    EXPECT_EQ(ParameterInt(back, "CellsAlongX"), 3);
    EXPECT_THAT(ParameterIDs(back), ::testing::Contains("IncrementFactor"));
    EXPECT_THAT(ParameterIDs(back), ::testing::Not(::testing::Contains("StdDevX")));
    EXPECT_EQ(Occurrences(KernelLog(), "CPositionDependingPotentialsBlock::CheckSignature -- The stored potential "
                                       "type 7 names no potential kind: the block takes the default kind."),
              before + 1)
        << KernelLog();
}

TEST(PositionDependingPotentials, KindTextsThatDoNotParseGiveTheDefaults)
{
    DrivenBlock block(kClass, kCatalog);
    auto& data = *dynamic_cast<IBlockOperations&>(*block.Block()).GetPrivateData();
    EXPECT_FALSE(data.UnserializeFromText("a;b;c"));
    EXPECT_TRUE(data.UnserializeFromText("abc; 0.5 0.25;NotAvailable; 2.0;NotAvailable"));
    ASSERT_TRUE(block.SetInt("PotentialType", 1));
    EXPECT_EQ(DoubleParameter(block.Block(), "N"), 0.5);
    EXPECT_EQ(DoubleParameter(block.Block(), "K"), 0.25);
    ASSERT_TRUE(block.SetInt("PotentialType", 0));
    EXPECT_EQ(DoubleParameter(block.Block(), "IncrementFactor"), 1.0);
    ASSERT_TRUE(block.SetInt("PotentialType", 3));
    EXPECT_EQ(DoubleParameter(block.Block(), "StdDevX"), 1.0);
}

}  // namespace position_depending_potentials_test
