// The region-depending potentials block made by the kernel and driven
// through its hooks: the worked values of each kind on lists of region
// indexes and of cells, each kind against a plain per-region computation on
// random masks, the output switches, the two sources of initial values, the
// kinds' values in the private data of saved and loaded patches, and the
// refusals of masks, matrices and potential types that do not fit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

namespace region_depending_potentials_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr const char* kCatalog = "QevGP";
constexpr const char* kClass = "RegionDependingPotentials";
constexpr const char* kInput = "InputPositions";
constexpr const char* kNewBlockText = " 1.000000 1.000000;NotAvailable;NotAvailable";
constexpr const char* kMaskValues = "3: CRegionDependingPotentialsBlock::Init -- Every item of the mask should be a "
                                    "region index from 0 to the number of regions minus one.\n";
constexpr const char* kInitMatrixSize = "3: CPotentialsBaseBlock::Init -- The initialization matrix and the matrix of "
                                        "the potential function should have the same dimensions.\n";
const auto kInitFailed = ::testing::HasSubstr("error in method Init");
constexpr const char* kOneOutput = "3: The block must have at least one output.\n";

using Cell = std::pair<std::int32_t, std::int32_t>;  // (h, k): row along y, column along x
using Cells = std::vector<Cell>;
using Regions = std::vector<std::int32_t>;
using Values = std::vector<double>;

Held<IDatatypeInitInfo> ListOf(const char* classID, IDatatypeInitInfo* itemInfo = nullptr)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("kernel", "list"));
    auto& items = dynamic_cast<IListInitInfo&>(*info.get());
    items.SetCatalogID("kernel");
    items.SetClassID(classID);
    if (itemInfo)
        items.SetInitInfo(itemInfo);
    return info;
}

// The input holding these cells (1 x 2 int-matrices), or these region
// indexes (ints), and nothing else: a new value on the block's input.
void Refill(IList& list, const Cells& cells)
{
    list.Clear();
    Held<IDatatypeInitInfo> shape = MatrixInitInfo("int-matrix", 1, 2);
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

void Refill(IList& list, const Regions& regions)
{
    list.Clear();
    for (const std::int32_t r : regions) {
        Held<IDatatype> item(Services().CreateDatatype("kernel", "int"));
        dynamic_cast<IInt&>(*item.get()).SetValue(r);
        list.PushBack(item.get());
    }
    Renew(&list);
}

IList& FeedList(DrivenBlock& block, IDatatypeInitInfo* info)
{
    IDatatype* input = block.Feed(kInput, "list");
    input->Init(info);
    return dynamic_cast<IList&>(*input);
}

IList& FeedCells(DrivenBlock& block)
{
    Held<IDatatypeInitInfo> shape = MatrixInitInfo("int-matrix", 1, 2);
    Held<IDatatypeInitInfo> info = ListOf("int-matrix", shape.get());
    return FeedList(block, info.get());
}

IList& FeedRegions(DrivenBlock& block)
{
    Held<IDatatypeInitInfo> info = ListOf("int");
    return FeedList(block, info.get());
}

template <class T>
std::vector<T> MatrixValues(IDatatype* datatype)
{
    auto& matrix = dynamic_cast<IMatrix<T>&>(*datatype);
    return {matrix.GetData(), matrix.GetData() + matrix.GetRows() * matrix.GetCols()};
}

std::vector<std::int32_t> ListValues(IDatatype* datatype)
{
    std::vector<std::int32_t> values;
    auto& list = dynamic_cast<IList&>(*datatype);
    const Held<IList::iterator> end(list.End());
    for (const Held<IList::iterator> at(list.Begin()); !at->IsEqual(end.get()); at->Next())
        values.push_back(dynamic_cast<IInt&>(*at->Get()).GetValue());
    return values;
}

IDatatype* Parameter(DrivenBlock& block, const char* id)
{
    return Pins(block.Block()).GetParameters()->GetItem(id)->GetDatatype();
}

bool SetMask(DrivenBlock& block, std::int32_t rows, std::int32_t columns, const std::vector<std::int32_t>& mask)
{
    Held<IDatatypeInitInfo> shape = MatrixInitInfo("int-matrix", rows, columns);
    return block.SetValue("Mask", "int-matrix", shape.get(), [&](IDatatype* d) {
        auto& matrix = dynamic_cast<IMatrix<std::int32_t>&>(*d);
        for (std::int32_t i = 0; i < rows * columns; ++i)
            matrix.GetData()[i] = mask[static_cast<std::size_t>(i)];
    });
}

bool SetDoubles(DrivenBlock& block, const char* id, std::int32_t rows, std::int32_t columns, const Values& values)
{
    Held<IDatatypeInitInfo> shape = MatrixInitInfo("double-matrix", rows, columns);
    return block.SetValue(id, "double-matrix", shape.get(), [&](IDatatype* d) {
        auto& matrix = dynamic_cast<IMatrix<double>&>(*d);
        for (std::int32_t i = 0; i < rows * columns; ++i)
            matrix.GetData()[i] = values[static_cast<std::size_t>(i)];
    });
}

// A block of the kind over a grid of one row, the mask given, with the
// region values output on.
void OneRow(DrivenBlock& block, std::int32_t kind, const std::vector<std::int32_t>& mask, std::int32_t regions)
{
    Grid(block, 1, static_cast<std::int32_t>(mask.size()));
    ASSERT_TRUE(block.SetInt("NumOfRegions", regions));
    ASSERT_TRUE(SetMask(block, 1, static_cast<std::int32_t>(mask.size()), mask));
    ASSERT_TRUE(block.SetInt("PotentialType", kind));
    ASSERT_TRUE(block.SetBool("OutputRegionValues", true));
}

const double kE1 = std::exp(-1.0);

struct KindCase {
    const char* name;
    std::int32_t kind;
    std::vector<std::int32_t> mask;  // a grid of one row
    std::int32_t regions;
    std::function<void(DrivenBlock&)> setup;
    // One input list per execution (region indexes, or cells when a case
    // lists cells) and the region values after it.
    std::vector<Regions> regionLists;
    std::vector<Cells> cellLists;
    std::vector<Values> after;
};

void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

const auto kDefaults = [](DrivenBlock&) {};
// A stored text for the exponential kind with the time constant 0, which
// the parameter's domain refuses when set by hand.
const auto kTimeConstantZero = [](DrivenBlock& b) {
    ASSERT_TRUE(b.SetInt("PotentialType", 0));
    auto& data = *dynamic_cast<IBlockOperations&>(*b.Block()).GetPrivateData();
    ASSERT_TRUE(data.UnserializeFromText("NotAvailable;NotAvailable; 1.000000 0.000000"));
    ASSERT_TRUE(b.SetInt("PotentialType", 2));
    ASSERT_EQ(DoubleParameter(b.Block(), "TimeConstant"), 0.0);
};
const std::vector<Values> kExpRiseAndFall = {{0, 0}, {1 - kE1, 0}, {1 - kE1, 0}, {(1 - kE1) * kE1, 1 - kE1}};

const KindCase kKindCases[] = {
    {"IncrDecrThreeRegions", 0, {0, 1, 2}, 3, kDefaults, {{0}, {}}, {}, {{1, -1, -1}, {1, -1, -1}}},
    {"IncrDecrAListIsOneUpdate", 0, {0, 1, 2}, 3, kDefaults, {{0, 2, 2}}, {}, {{1, -1, 1}}},
    {"IncrDecrOtherFactors", 0, {0, 1}, 2,
     [](DrivenBlock& b) {
         ASSERT_TRUE(b.SetDouble("IncrementFactor", 0.5));
         ASSERT_TRUE(b.SetDouble("DecrementFactor", 2.0));
     },
     {{1}, {1}},
     {},
     {{-2, 0.5}, {-4, 1}}},
    {"IncrDecrARegionNoCellCarriesKeepsItsValue", 0, {0, 0, 1}, 3, kDefaults, {{0}, {2}}, {}, {{1, -1, 0}, {0, -2, 0}}},
    {"IncrDecrCellsOfOneRegion", 0, {0, 0, 1}, 2, kDefaults, {}, {{{0, 0}, {0, 1}}, {{0, 2}}}, {{1, -1}, {0, 0}}},
    {"OccRatesEightyAndTwenty", 1, {0, 1}, 2, kDefaults, {{0}, {0}, {0}, {0}, {1}}, {},
     {{100, 0}, {100, 0}, {100, 0}, {100, 0}, {80, 20}}},
    {"OccRatesNormalised", 1, {0, 1}, 2, [](DrivenBlock& b) { ASSERT_TRUE(b.SetBool("InPercentage", false)); },
     {{0}, {1}, {1}, {1}},
     {},
     {{1, 0}, {0.5, 0.5}, {1.0 / 3, 2.0 / 3}, {0.25, 0.75}}},
    {"OccRatesTwoCellsOfOneRegionAreTwoUpdates", 1, {0, 0, 1}, 2, kDefaults, {}, {{{0, 2}}, {{0, 0}, {0, 1}}},
     {{0, 100}, {200.0 / 3, 100.0 / 3}}},
    {"OccRatesAListOfRegionsIsOneUpdateAnItem", 1, {0, 1}, 2, kDefaults, {{1, 0, 0}}, {}, {{200.0 / 3, 100.0 / 3}}},
    {"ExpRiseAndFall", 2, {0, 1}, 2, kDefaults, {{0}, {0}, {1}, {1}}, {}, kExpRiseAndFall},
    {"ExpTimeConstantZeroIsOne", 2, {0, 1}, 2, kTimeConstantZero, {{0}, {0}, {1}, {1}}, {}, kExpRiseAndFall},
    {"ExpTimeConstantTwo", 2, {0, 1}, 2, [](DrivenBlock& b) { ASSERT_TRUE(b.SetDouble("TimeConstant", 2.0)); },
     {{0}, {0}, {0}},
     {},
     {{0, 0}, {1 - std::exp(-0.5), 0}, {1 - std::exp(-1.0), 0}}},
    {"ExpMaxValue", 2, {0, 1}, 2, [](DrivenBlock& b) { ASSERT_TRUE(b.SetDouble("MaxValue", 4.0)); }, {{1}, {1}}, {},
     {{0, 0}, {0, 4 * (1 - kE1)}}},
    {"ExpUnknownIndexesIgnored", 2, {0, 1, 2}, 3, kDefaults, {{0, 7, -1}, {-3, 0, 3}}, {},
     {{0, 0, 0}, {1 - kE1, 0, 0}}},
    {"ExpInitialValuesNeverReachAnOutput", 2, {0, 1}, 2,
     [](DrivenBlock& b) {
         ASSERT_TRUE(b.SetBool("UseInitMatrix", true));
         ASSERT_TRUE(SetDoubles(b, "InitializationMatrix", 1, 2, {3, 4}));
     },
     {{0}},
     {},
     {{0, 0}}},
    {"ExpCells", 2, {0, 1, 1}, 2, kDefaults, {}, {{{0, 1}, {0, 2}}, {{0, 2}}}, {{0, 0}, {0, 1 - kE1}}},
};

class RegionPotentialKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(RegionPotentialKinds, GiveTheWorkedValues)
{
    const KindCase& c = GetParam();
    DrivenBlock block(kClass, kCatalog);
    OneRow(block, c.kind, c.mask, c.regions);
    c.setup(block);
    const bool cells = !c.cellLists.empty();
    IList& input = cells ? FeedCells(block) : FeedRegions(block);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    const std::size_t executions = cells ? c.cellLists.size() : c.regionLists.size();
    ASSERT_EQ(executions, c.after.size());
    for (std::size_t e = 0; e < executions; ++e) {
        if (cells)
            Refill(input, c.cellLists[e]);
        else
            Refill(input, c.regionLists[e]);
        const bool empty = cells ? c.cellLists[e].empty() : c.regionLists[e].empty();
        block.Renewed("RegionValues");
        EXPECT_TRUE(block.Execute());
        EXPECT_EQ(block.Renewed("RegionValues"), !empty) << "execution " << e;
        if (!empty) {
            EXPECT_EQ(block.Output("RegionValues")->GetCreationTime(), block.Clock().GetTime());
        }
        const Values values = MatrixValues<double>(block.Output("RegionValues"));
        ASSERT_EQ(values.size(), c.after[e].size());
        for (std::size_t r = 0; r < values.size(); ++r)
            EXPECT_NEAR(values[r], c.after[e][r], 1e-9) << "execution " << e << ", region " << r;
    }
    // Every cell holds its region's value.
    const Values potential = MatrixValues<double>(block.Output("Potential"));
    const Values values = MatrixValues<double>(block.Output("RegionValues"));
    ASSERT_EQ(potential.size(), c.mask.size());
    for (std::size_t i = 0; i < c.mask.size(); ++i)
        EXPECT_EQ(potential[i], values[static_cast<std::size_t>(c.mask[i])]);
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegionPotentialKinds, ::testing::ValuesIn(kKindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each kind over random masks of a 6 x 7 grid, fed random cells, against the
// rules computed region by region: the region values, the potential, the
// hit flags and the regions of the cells.
TEST(RegionPotentialKinds, MatchAPlainPerRegionComputationOnRandomMasks)
{
    constexpr int kRows = 6, kColumns = 7;
    std::mt19937 random(20261229);
    for (std::int32_t kind = 0; kind < 3; ++kind) {
        for (int trial = 0; trial < 3; ++trial) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << ", trial " << trial);
            const int regions = std::uniform_int_distribution<int>(2, 7)(random);
            std::vector<std::int32_t> mask(kRows * kColumns);
            // Region 0 never stands in the mask, so one region at least is
            // absent and keeps its value.
            for (auto& r : mask)
                r = std::uniform_int_distribution<int>(1, regions - 1)(random);
            DrivenBlock block(kClass, kCatalog);
            Grid(block, kRows, kColumns);
            ASSERT_TRUE(block.SetInt("NumOfRegions", regions));
            ASSERT_TRUE(SetMask(block, kRows, kColumns, mask));
            ASSERT_TRUE(block.SetInt("PotentialType", kind));
            for (const char* on : {"OutputRegionValues", "OutputHitRegions", "OutputHitRegionIndexes"})
                ASSERT_TRUE(block.SetBool(on, true));
            const double increment = 0.25 * std::uniform_int_distribution<int>(0, 8)(random);
            const double decrement = 0.25 * std::uniform_int_distribution<int>(0, 8)(random);
            const double maxValue = 0.5 * std::uniform_int_distribution<int>(1, 6)(random);
            const double tau = 0.5 * std::uniform_int_distribution<int>(1, 8)(random);
            if (kind == 0) {
                ASSERT_TRUE(block.SetDouble("IncrementFactor", increment));
                ASSERT_TRUE(block.SetDouble("DecrementFactor", decrement));
            } else if (kind == 2) {
                ASSERT_TRUE(block.SetDouble("MaxValue", maxValue));
                ASSERT_TRUE(block.SetDouble("TimeConstant", tau));
            }
            IList& input = FeedCells(block);
            ASSERT_TRUE(block.Start());

            std::vector<bool> present(static_cast<std::size_t>(regions), false);
            for (const auto r : mask)
                present[static_cast<std::size_t>(r)] = true;
            Values expected(static_cast<std::size_t>(regions), 0.0);
            int updates = 0;
            // The exponential rule's state per region: hit, steps since the
            // state changed, the value it changed from.
            std::vector<bool> rising(static_cast<std::size_t>(regions), false);
            std::vector<int> steps(static_cast<std::size_t>(regions), 0);
            Values from(static_cast<std::size_t>(regions), 0.0);
            for (int e = 0; e < 20; ++e) {
                Cells cells(static_cast<std::size_t>(std::uniform_int_distribution<int>(1, 4)(random)));
                for (Cell& cell : cells)
                    cell = {std::uniform_int_distribution<int>(0, kRows - 1)(random),
                            std::uniform_int_distribution<int>(0, kColumns - 1)(random)};
                Refill(input, cells);
                ASSERT_TRUE(block.Execute());
                std::vector<std::int32_t> cellRegions;
                std::vector<std::int32_t> hit(static_cast<std::size_t>(regions), 0);
                for (const auto& [h, k] : cells) {
                    cellRegions.push_back(mask[static_cast<std::size_t>(h * kColumns + k)]);
                    hit[static_cast<std::size_t>(cellRegions.back())] = 1;
                }
                for (std::size_t j = 0; j < expected.size(); ++j) {
                    if (!present[j] || kind == 1)
                        continue;
                    if (kind == 0) {
                        expected[j] += hit[j] ? increment : -decrement;
                        continue;
                    }
                    if (rising[j] != (hit[j] != 0)) {
                        rising[j] = hit[j] != 0;
                        steps[j] = 0;
                        from[j] = expected[j];
                    }
                    const double decay = std::exp(-steps[j] / tau);
                    expected[j] = rising[j] ? from[j] + (maxValue - from[j]) * (1 - decay) : from[j] * decay;
                    ++steps[j];
                }
                if (kind == 1)
                    for (const std::int32_t s : cellRegions) {
                        for (std::size_t j = 0; j < expected.size(); ++j)
                            if (present[j])
                                expected[j] =
                                    (updates * expected[j] + (static_cast<int>(j) == s ? 100.0 : 0.0)) / (updates + 1);
                        ++updates;
                    }
                const Values values = MatrixValues<double>(block.Output("RegionValues"));
                ASSERT_EQ(values.size(), expected.size());
                for (std::size_t j = 0; j < values.size(); ++j)
                    ASSERT_NEAR(values[j], expected[j], 1e-9) << "execution " << e << ", region " << j;
                const Values potential = MatrixValues<double>(block.Output("Potential"));
                for (std::size_t i = 0; i < mask.size(); ++i)
                    ASSERT_EQ(potential[i], values[static_cast<std::size_t>(mask[i])]);
                EXPECT_EQ(MatrixValues<std::int32_t>(block.Output("HitRegions")), hit);
                EXPECT_EQ(ListValues(block.Output("HitRegionIndexes")), cellRegions);
            }
            EXPECT_EQ(expected[0], 0.0);
            EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
        }
    }
}

TEST(RegionDependingPotentials, ARegionIndexListIsCopiedAndFlaggedUnknownIndexesIncluded)
{
    DrivenBlock block(kClass, kCatalog);
    OneRow(block, 2, {0, 1, 2}, 3);
    ASSERT_TRUE(block.SetBool("OutputHitRegions", true));
    ASSERT_TRUE(block.SetBool("OutputHitRegionIndexes", true));
    IList& input = FeedRegions(block);
    ASSERT_TRUE(block.Start());
    Refill(input, Regions{2, 9, 0});
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(ListValues(block.Output("HitRegionIndexes")), ElementsAre(2, 9, 0));
    EXPECT_THAT(MatrixValues<std::int32_t>(block.Output("HitRegions")), ElementsAre(1, 0, 1));
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
}

// A refused index: the warning of the lab potential, the values and the
// potential not written, the index list and the flags written before.
TEST(RegionDependingPotentials, AnIndexOutsideTheRegionsIsAWarningAndNoUpdate)
{
    DrivenBlock block(kClass, kCatalog);
    OneRow(block, 0, {0, 1, 2}, 3);
    ASSERT_TRUE(block.SetBool("OutputHitRegionIndexes", true));
    IList& input = FeedRegions(block);
    ASSERT_TRUE(block.Start());
    Refill(input, Regions{1});
    ASSERT_TRUE(block.Execute());
    block.Renewed("RegionValues");
    block.Renewed("Potential");
    Refill(input, Regions{3});
    EXPECT_TRUE(block.Execute());
    EXPECT_EQ(block.messages, (std::vector<std::string>{"2: CKR2DRegionDependingPotential::Compute2DPotential -- The "
                                                        "provided hit region identifier is out of range.\n"}));
    EXPECT_FALSE(block.Renewed("RegionValues"));
    EXPECT_FALSE(block.Renewed("Potential"));
    EXPECT_THAT(MatrixValues<double>(block.Output("RegionValues")), ElementsAre(-1, 1, -1));
    EXPECT_THAT(ListValues(block.Output("HitRegionIndexes")), ElementsAre(3));
}

TEST(RegionDependingPotentials, InPercentageTurnedOffDividesTheValuesByAHundred)
{
    DrivenBlock block(kClass, kCatalog);
    OneRow(block, 1, {0, 1}, 2);
    IList& input = FeedRegions(block);
    ASSERT_TRUE(block.Start());
    for (const Regions& r : {Regions{0}, Regions{1}, Regions{1}, Regions{1}}) {
        Refill(input, r);
        ASSERT_TRUE(block.Execute());
    }
    EXPECT_THAT(MatrixValues<double>(block.Output("RegionValues")), ElementsAre(25, 75));
    ASSERT_TRUE(block.SetBool("InPercentage", false));
    Refill(input, Regions{0});
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(MatrixValues<double>(block.Output("RegionValues")), ElementsAre(0.4, 0.6));
}

// "Reset" while the initialization values for regions are in use gives
// zeros; the occupation count goes on, so the next update weighs them by
// m / (m + 1). With the initialization matrix the values come back from it.
TEST(RegionDependingPotentials, ResetGivesZerosOrTheValuesOfTheInitializationMatrix)
{
    {
        DrivenBlock block(kClass, kCatalog);
        OneRow(block, 1, {0, 1}, 2);
        ASSERT_TRUE(block.SetBool("UseInitValForReg", true));
        ASSERT_TRUE(SetDoubles(block, "RegInitValues", 1, 2, {30, 70}));
        IList& input = FeedRegions(block);
        ASSERT_TRUE(block.Start());
        Refill(input, Regions{0});
        ASSERT_TRUE(block.Execute());
        EXPECT_THAT(MatrixValues<double>(block.Output("RegionValues")), ElementsAre(100, 0));
        ASSERT_TRUE(block.FireTrigger("Reset"));
        Refill(input, Regions{1});
        ASSERT_TRUE(block.Execute());
        EXPECT_THAT(MatrixValues<double>(block.Output("RegionValues")), ElementsAre(0, 50));
    }
    DrivenBlock block(kClass, kCatalog);
    OneRow(block, 0, {0, 1, 1}, 2);
    ASSERT_TRUE(block.SetBool("UseInitMatrix", true));
    ASSERT_TRUE(SetDoubles(block, "InitializationMatrix", 1, 3, {5, 6, 7}));
    IList& input = FeedRegions(block);
    ASSERT_TRUE(block.Start());
    // The last cell of a region gives its value.
    EXPECT_THAT(MatrixValues<double>(block.Output("Potential")), ElementsAre(5, 6, 7));
    Refill(input, Regions{0});
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(MatrixValues<double>(block.Output("RegionValues")), ElementsAre(6, 6));
    ASSERT_TRUE(block.FireTrigger("Reset"));
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(MatrixValues<double>(block.Output("RegionValues")), ElementsAre(6, 6));
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
}

// The exponential kind starts again at "Reset": every region falling from
// 0, so the next hit starts its rise at 0.
TEST(RegionDependingPotentials, ResetStartsTheExponentialKindAgain)
{
    DrivenBlock block(kClass, kCatalog);
    OneRow(block, 2, {0, 1}, 2);
    IList& input = FeedRegions(block);
    ASSERT_TRUE(block.Start());
    Refill(input, Regions{0});
    ASSERT_TRUE(block.Execute());
    ASSERT_TRUE(block.Execute());
    ASSERT_NEAR(MatrixValues<double>(block.Output("RegionValues"))[0], 1 - kE1, 1e-12);
    ASSERT_TRUE(block.FireTrigger("Reset"));
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(MatrixValues<double>(block.Output("RegionValues")), ElementsAre(0, 0));
}

struct SwitchCase {
    const char* id;
    const char* output;
};

class OutputSwitches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(OutputSwitches, AddAndRemoveTheirOutputWithOneSignatureEvent)
{
    DrivenBlock block(kClass, kCatalog);
    EXPECT_THAT(OutputIDs(block.Block()), ElementsAre("Potential"));
    const SwitchCase& c = GetParam();
    const bool potential = std::string(c.output) == "Potential";
    int changes = block.signatureChanges;
    if (potential) {
        // The only output: another one first.
        ASSERT_TRUE(block.SetBool("OutputRegionValues", true));
        changes = block.signatureChanges;
        ASSERT_TRUE(block.SetBool(c.id, false));
        EXPECT_THAT(OutputIDs(block.Block()), ElementsAre("RegionValues"));
        EXPECT_EQ(block.signatureChanges, changes + 1);
        ASSERT_TRUE(block.SetBool(c.id, true));
        EXPECT_THAT(OutputIDs(block.Block()), ElementsAre("RegionValues", "Potential"));
        EXPECT_EQ(block.signatureChanges, changes + 2);
        return;
    }
    ASSERT_TRUE(block.SetBool(c.id, true));
    EXPECT_THAT(OutputIDs(block.Block()), ElementsAre("Potential", c.output));
    EXPECT_EQ(block.signatureChanges, changes + 1);
    ASSERT_TRUE(block.SetBool(c.id, false));
    EXPECT_THAT(OutputIDs(block.Block()), ElementsAre("Potential"));
    EXPECT_EQ(block.signatureChanges, changes + 2);
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
}

INSTANTIATE_TEST_SUITE_P(Switches, OutputSwitches,
                         ::testing::Values(SwitchCase{"OutputPotentialMatrix", "Potential"},
                                           SwitchCase{"OutputHitRegions", "HitRegions"},
                                           SwitchCase{"OutputHitRegionIndexes", "HitRegionIndexes"},
                                           SwitchCase{"OutputRegionValues", "RegionValues"}),
                         [](const auto& info) { return std::string(info.param.id); });

TEST(RegionDependingPotentials, TheLastOutputCannotBeSwitchedOff)
{
    DrivenBlock block(kClass, kCatalog);
    const int changes = block.signatureChanges;
    EXPECT_FALSE(block.SetBool("OutputPotentialMatrix", false));
    EXPECT_EQ(block.messages, (std::vector<std::string>{kOneOutput}));
    EXPECT_TRUE(BoolParameter(block.Block(), "OutputPotentialMatrix"));
    EXPECT_EQ(block.signatureChanges, changes);
    ASSERT_TRUE(block.SetBool("OutputHitRegionIndexes", true));
    EXPECT_TRUE(block.SetBool("OutputPotentialMatrix", false));
    EXPECT_FALSE(block.SetBool("OutputHitRegionIndexes", false));
    EXPECT_THAT(OutputIDs(block.Block()), ElementsAre("HitRegionIndexes"));
}

TEST(RegionDependingPotentials, ANewBlockDeclaresTheTableAndTheThreeKinds)
{
    DrivenBlock block(kClass, kCatalog);
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(block.Operations().GetLayout());
    ASSERT_NE(layout, nullptr);
    auto* combo = dynamic_cast<IComboDatatypeLayout*>(layout->GetParameterLayout("PotentialType"));
    ASSERT_NE(combo, nullptr);
    std::vector<std::string> items;
    for (std::int32_t i = 0; i < combo->GetItemCount(); ++i)
        items.emplace_back(combo->GetItem(i));
    EXPECT_THAT(items,
                ElementsAre("Linear increment/decrement", "Linear occupation rates", "Exponential occupation rates"));
    EXPECT_THAT(ParameterIDs(block.Block()),
                ElementsAre("CellsAlongX", "CellsAlongY", "PotentialType", "UseInitMatrix", "Reset", "Mask",
                            "NumOfRegions", "UseInitValForReg", "OutputPotentialMatrix", "OutputHitRegions",
                            "OutputHitRegionIndexes", "OutputRegionValues", "IncrementFactor", "DecrementFactor"));
    EXPECT_EQ(MatrixValues<std::int32_t>(Parameter(block, "Mask")), std::vector<std::int32_t>(100, 0));
    EXPECT_EQ(block.GetInt("NumOfRegions"), 10);
    ASSERT_TRUE(block.SetInt("PotentialType", 1));
    EXPECT_TRUE(BoolParameter(block.Block(), "InPercentage"));
    ASSERT_TRUE(block.SetInt("PotentialType", 2));
    EXPECT_EQ(DoubleParameter(block.Block(), "MaxValue"), 1.0);
    EXPECT_EQ(DoubleParameter(block.Block(), "TimeConstant"), 1.0);
    EXPECT_FALSE(block.SetDouble("TimeConstant", 0.0));
}

// Only one source of initial values at a time; the region values follow the
// number of regions, the mask the grid.
TEST(RegionDependingPotentials, TheTwoInitialisationOptionsExcludeEachOther)
{
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetBool("UseInitMatrix", true));
    EXPECT_THAT(ParameterIDs(block.Block()), ::testing::Contains("InitializationMatrix"));
    const int changes = block.signatureChanges;
    ASSERT_TRUE(block.SetBool("UseInitValForReg", true));
    EXPECT_FALSE(BoolParameter(block.Block(), "UseInitMatrix"));
    EXPECT_THAT(ParameterIDs(block.Block()), ::testing::Not(::testing::Contains("InitializationMatrix")));
    EXPECT_EQ(MatrixValues<double>(Parameter(block, "RegInitValues")), Values(10, 0.0));
    EXPECT_EQ(block.signatureChanges, changes + 1);
    Values ten(10);
    for (std::size_t i = 0; i < ten.size(); ++i)
        ten[i] = 1.0 + static_cast<double>(i);
    ASSERT_TRUE(SetDoubles(block, "RegInitValues", 1, 10, ten));
    ASSERT_TRUE(block.SetInt("NumOfRegions", 12));
    Values twelve = ten;
    twelve.resize(12, 0.0);
    EXPECT_EQ(MatrixValues<double>(Parameter(block, "RegInitValues")), twelve);
    ASSERT_TRUE(block.SetInt("NumOfRegions", 8));
    EXPECT_EQ(MatrixValues<double>(Parameter(block, "RegInitValues")), Values(ten.begin(), ten.begin() + 8));
    ASSERT_TRUE(block.SetBool("UseInitMatrix", true));
    EXPECT_FALSE(BoolParameter(block.Block(), "UseInitValForReg"));
    EXPECT_THAT(ParameterIDs(block.Block()), ::testing::Contains("InitializationMatrix"));
    EXPECT_THAT(ParameterIDs(block.Block()), ::testing::Not(::testing::Contains("RegInitValues")));
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
}

TEST(RegionDependingPotentials, TheMaskFollowsTheGrid)
{
    DrivenBlock block(kClass, kCatalog);
    std::vector<std::int32_t> mask(100);
    for (std::size_t i = 0; i < mask.size(); ++i)
        mask[i] = static_cast<std::int32_t>(i % 10);  // the column
    ASSERT_TRUE(SetMask(block, 10, 10, mask));
    ASSERT_TRUE(block.SetInt("CellsAlongX", 5));
    auto& shrunk = dynamic_cast<IMatrix<std::int32_t>&>(*Parameter(block, "Mask"));
    ASSERT_EQ(shrunk.GetCols(), 5);
    for (std::int32_t r = 0; r < 10; ++r)
        for (std::int32_t c = 0; c < 5; ++c)
            EXPECT_EQ(shrunk.GetValue(r, c), c);
    ASSERT_TRUE(block.SetInt("CellsAlongX", 10));
    auto& grown = dynamic_cast<IMatrix<std::int32_t>&>(*Parameter(block, "Mask"));
    for (std::int32_t r = 0; r < 10; ++r)
        for (std::int32_t c = 0; c < 10; ++c)
            EXPECT_EQ(grown.GetValue(r, c), c < 5 ? c : 0);
}

TEST(RegionDependingPotentials, TheItemsOfTheInputAreCheckedAtInit)
{
    {
        DrivenBlock block(kClass, kCatalog);
        Held<IDatatypeInitInfo> shape = MatrixInitInfo("int-matrix", 1, 3);
        Held<IDatatypeInitInfo> info = ListOf("int-matrix", shape.get());
        FeedList(block, info.get());
        EXPECT_FALSE(block.Start());
        EXPECT_THAT(block.messages, ElementsAre("3: CRegionDependingPotentialsBlock::Init -- The input list should "
                                                "be a list of 1x2 or 2x1 matrixes.\n",
                                                kInitFailed));
    }
    {
        DrivenBlock block(kClass, kCatalog);
        Held<IDatatypeInitInfo> info = ListOf("double");
        FeedList(block, info.get());
        EXPECT_FALSE(block.Start());
        EXPECT_THAT(block.messages,
                    ElementsAre("3: CRegionDependingPotentialsBlock::Init -- The input list should be either a list "
                                "of 1x2 or 2x1 matrixes or a list of integer numbers.\n",
                                kInitFailed));
    }
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetBool("OutputHitRegions", true));
    ASSERT_TRUE(block.SetBool("OutputRegionValues", true));
    Held<IDatatypeInitInfo> shape = MatrixInitInfo("int-matrix", 2, 1);
    Held<IDatatypeInitInfo> info = ListOf("int-matrix", shape.get());
    FeedList(block, info.get());
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    EXPECT_EQ(MatrixValues<std::int32_t>(block.Output("HitRegions")), std::vector<std::int32_t>(10, 0));
    EXPECT_EQ(MatrixValues<double>(block.Output("RegionValues")), Values(10, 0.0));
}

// What the kind reads at Init must fit the grid and the regions: a mask
// holding region 5 of 3 (also when the number of regions shrank under it),
// and an initialization matrix of another size whether or not the potential
// matrix is an output, are refused with a message before any is read.
TEST(RegionDependingPotentials, AMaskOrAMatrixThatDoesNotFitIsRefusedAtInit)
{
    for (const bool viaShrink : {false, true}) {
        SCOPED_TRACE(viaShrink);
        DrivenBlock block(kClass, kCatalog);
        Grid(block, 3, 3);
        ASSERT_TRUE(block.SetInt("NumOfRegions", viaShrink ? 6 : 3));
        ASSERT_TRUE(block.SetBool("UseInitMatrix", true));
        ASSERT_TRUE(SetMask(block, 3, 3, {0, 1, 2, 0, 5, 2, 0, 1, 2}));
        if (viaShrink) {
            ASSERT_TRUE(block.SetInt("NumOfRegions", 3));
        }
        FeedRegions(block);
        EXPECT_FALSE(block.Start());
        EXPECT_THAT(block.messages, ElementsAre(kMaskValues, kInitFailed));
    }
    for (const bool potential : {true, false}) {
        SCOPED_TRACE(potential);
        DrivenBlock block(kClass, kCatalog);
        Grid(block, 3, 3);
        ASSERT_TRUE(block.SetInt("NumOfRegions", 3));
        ASSERT_TRUE(SetMask(block, 3, 3, {0, 1, 2, 0, 1, 2, 0, 1, 2}));
        ASSERT_TRUE(block.SetBool("UseInitMatrix", true));
        if (!potential) {
            ASSERT_TRUE(block.SetBool("OutputRegionValues", true));
            ASSERT_TRUE(block.SetBool("OutputPotentialMatrix", false));
        }
        // The parameter refuses a value of another shape, so the stored
        // matrix itself is given one, as a patch written by hand would.
        IDatatype* matrix = Parameter(block, "InitializationMatrix");
        Held<IDatatypeInitInfo> other = MatrixInitInfo("double-matrix", 2, 2);
        matrix->Done();
        matrix->Init(other.get());
        FeedRegions(block);
        EXPECT_FALSE(block.Start());
        EXPECT_THAT(block.messages, ElementsAre(kInitMatrixSize, kInitFailed));
    }
}

// More regions than the most a potential keeps: refused when set, and at
// Init (a stored count, as a file written before the bound holds it) with a
// message before anything is made of it (2^31-1 regions asked 17 GB of the
// potential).
TEST(RegionDependingPotentials, MoreRegionsThanTheMostAreRefusedBeforeAnythingIsMade)
{
    constexpr std::int32_t kMostRegions = 65536;  // the shared limit of bins
    DrivenBlock block(kClass, kCatalog);
    EXPECT_TRUE(block.SetInt("NumOfRegions", kMostRegions));
    EXPECT_FALSE(block.SetInt("NumOfRegions", kMostRegions + 1));
    for (const std::int32_t regions : {kMostRegions + 1, 2147483647}) {
        SCOPED_TRACE(regions);
        DrivenBlock stored(kClass, kCatalog);
        dynamic_cast<IInt&>(*Parameter(stored, "NumOfRegions")).SetValue(regions);
        FeedRegions(stored);
        EXPECT_FALSE(stored.Start());
        EXPECT_THAT(stored.messages,
                    ElementsAre("3: CRegionDependingPotentialsBlock::Init -- The number of regions (" +
                                    std::to_string(regions) + ") lies past 65536, the most regions a potential keeps.\n",
                                kInitFailed));
    }
}

// A mask given a region the block does not have while it runs: the lab
// potential keeps its mask, and "Reset", which reads the initialization
// matrix through the mask, refuses rather than read it.
TEST(RegionDependingPotentials, AMaskChangedWhileRunningIsCheckedBeforeAResetReadsIt)
{
    DrivenBlock block(kClass, kCatalog);
    OneRow(block, 0, {0, 1, 2}, 3);
    ASSERT_TRUE(block.SetBool("UseInitMatrix", true));
    ASSERT_TRUE(SetDoubles(block, "InitializationMatrix", 1, 3, {4, 5, 6}));
    IList& input = FeedRegions(block);
    ASSERT_TRUE(block.Start());
    Refill(input, Regions{0});
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(MatrixValues<double>(block.Output("RegionValues")), ElementsAre(5, 4, 5));
    ASSERT_TRUE(SetMask(block, 1, 3, {0, 9, 2}));
    ASSERT_TRUE(block.FireTrigger("Reset"));
    EXPECT_THAT(block.messages, ElementsAre("0: CKR2DRegionDependingPotential::SetMask -- A mask value is not the "
                                            "identifier of a region.\n",
                                            std::string("0") + std::string(kMaskValues).substr(1)));
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(MatrixValues<double>(block.Output("RegionValues")), ElementsAre(6, 3, 4));
}

TEST(RegionDependingPotentials, AKindChangeSavesTheValuesLeftAndRestoresThoseOfTheKindChosen)
{
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetDouble("IncrementFactor", 0.5));
    ASSERT_TRUE(block.SetDouble("DecrementFactor", 2.0));
    ASSERT_TRUE(block.SetInt("PotentialType", 1));
    ASSERT_TRUE(block.SetBool("InPercentage", false));
    ASSERT_TRUE(block.SetInt("PotentialType", 0));
    EXPECT_EQ(DoubleParameter(block.Block(), "IncrementFactor"), 0.5);
    EXPECT_EQ(DoubleParameter(block.Block(), "DecrementFactor"), 2.0);
    ASSERT_TRUE(block.SetInt("PotentialType", 1));
    EXPECT_FALSE(BoolParameter(block.Block(), "InPercentage"));
    const int changes = block.signatureChanges;
    EXPECT_FALSE(block.SetInt("PotentialType", 7));
    EXPECT_EQ(block.messages, (std::vector<std::string>{"3: CRegionDependingPotentialsBlock::OnChangingParameter -- "
                                                        "The potential type 7 names no potential kind.\n"}));
    EXPECT_EQ(block.GetInt("PotentialType"), 1);
    EXPECT_EQ(block.signatureChanges, changes);
}

TEST(RegionDependingPotentials, ThePrivateDataOfANewAndOfAChangedBlockComeBackThroughTheKernel)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* fresh = patch.Add(kCatalog, kClass, "fresh");
    IBlock* changed = patch.Add(kCatalog, kClass, "changed");
    EXPECT_EQ(PrivateDataText(fresh), kNewBlockText);
    ASSERT_TRUE(SetDouble(changed, "DecrementFactor", 0.1));
    ASSERT_TRUE(SetInt(changed, "PotentialType", 2));
    ASSERT_TRUE(SetDouble(changed, "MaxValue", 2.5));
    ASSERT_TRUE(SetDouble(changed, "TimeConstant", 3.0));
    ASSERT_TRUE(SetInt(changed, "PotentialType", 1));
    ASSERT_TRUE(SetBool(changed, "InPercentage", false));
    ASSERT_TRUE(SetBool(changed, "OutputHitRegionIndexes", true));
    const std::string golden = " 1.000000 0.100000; 0; 2.500000 3.000000";
    EXPECT_EQ(PrivateDataText(changed), golden);
    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "regions.qevx");
    IBlock* freshAgain = Labelled(*loaded.get(), "fresh");
    IBlock* changedAgain = Labelled(*loaded.get(), "changed");
    ASSERT_TRUE(freshAgain && changedAgain);
    EXPECT_EQ(PrivateDataText(freshAgain), kNewBlockText);
    EXPECT_EQ(DoubleParameter(freshAgain, "IncrementFactor"), 1.0);
    EXPECT_EQ(PrivateDataText(changedAgain), golden);
    EXPECT_EQ(ParameterInt(changedAgain, "PotentialType"), 1);
    EXPECT_FALSE(BoolParameter(changedAgain, "InPercentage"));
    EXPECT_THAT(OutputIDs(changedAgain), ElementsAre("Potential", "HitRegionIndexes"));
    ASSERT_TRUE(SetInt(changedAgain, "PotentialType", 2));
    EXPECT_EQ(DoubleParameter(changedAgain, "MaxValue"), 2.5);
    EXPECT_EQ(DoubleParameter(changedAgain, "TimeConstant"), 3.0);
    ASSERT_TRUE(SetInt(changedAgain, "PotentialType", 0));
    EXPECT_EQ(DoubleParameter(changedAgain, "DecrementFactor"), static_cast<double>(0.1f));
}

// A stored patch whose block holds a potential type that names no kind: the
// block says so and declares itself afresh with the default kind, the other
// stored values kept.
TEST(RegionDependingPotentials, AStoredPotentialTypeOfNoKindFallsBackToTheDefaultKind)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add(kCatalog, kClass, "regions");
    ASSERT_TRUE(SetInt(block, "NumOfRegions", 4));
    ASSERT_TRUE(SetInt(block, "PotentialType", 2));
    const std::size_t before = Occurrences(KernelLog(), "stored potential type 7");
    const Held<IPatch> loaded = LoadedWithPotentialTypeSeven(patch.Patch(), folder / "seven.qevx", 2);
    IBlock* back = Labelled(*loaded.get(), "regions");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ParameterInt(back, "PotentialType"), 0);
    EXPECT_EQ(ParameterInt(back, "NumOfRegions"), 4);
    EXPECT_THAT(ParameterIDs(back), ::testing::Contains("IncrementFactor"));
    EXPECT_THAT(ParameterIDs(back), ::testing::Not(::testing::Contains("MaxValue")));
    EXPECT_EQ(Occurrences(KernelLog(), "stored potential type 7"), before + 1) << KernelLog();
}

}  // namespace region_depending_potentials_test
