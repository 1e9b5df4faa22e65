// The hit cell detector made by the kernel and driven through its hooks: the
// cells of points of each class on the default and other grids, clipping and
// its absence, the input list emptied or kept, range changes accepted and
// refused while the patch runs, and the quantizer replaced by "QuantAlg".
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "qev/IBlockLayoutOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IInitInfos.h"
#include "qev/IList.h"
#include "qev/IMatrix.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace hit_cell_detector_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "QevGP";
constexpr const char* kClass = "HitCellDetector";
constexpr const char* kInput = "InputPositions";
constexpr const char* kOutput = "HitCells";
constexpr const char* kOutOfRange = "2: CKR2DQuantizer::Quantize -- The current input is out of range.\n";

using Point = std::pair<double, double>;
using Cell = std::pair<std::int32_t, std::int32_t>;  // (row along y, column along x)

// The list holding these points of the base class, and nothing else: a new
// value on the block's input.
void Refill(IList& list, const std::vector<Point>& points, const char* pointClass = "point_2d_double")
{
    list.Clear();
    for (const auto& [x, y] : points) {
        Held<IDatatype> point(Services().CreateDatatype("base", pointClass));
        point->Init(nullptr);
        if (auto* real = dynamic_cast<IPoint2DDouble*>(point.get()))
            real->SetPointFromDoubles(x, y);
        else if (auto* graphic = dynamic_cast<IGraphicPoint2DDouble*>(point.get()))
            graphic->SetPointFromDoubles(x, y);
        else if (auto* integer = dynamic_cast<IPoint2DInt*>(point.get()))
            integer->SetPointFromDoubles(x, y);
        else
            dynamic_cast<IGraphicPoint2DInt&>(*point.get()).SetPointFromDoubles(x, y);
        list.PushBack(point.get());
    }
    Renew(&list);
}

// A new list of points of the base class on the block's input.
IList& FeedPoints(DrivenBlock& block, const std::vector<Point>& points, const char* pointClass = "point_2d_double")
{
    IDatatype* input = block.Feed(kInput, "list");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("kernel", "list"));
    auto& items = dynamic_cast<IListInitInfo&>(*info.get());
    items.SetCatalogID("base");
    items.SetClassID(pointClass);
    input->Init(info.get());
    auto& list = dynamic_cast<IList&>(*input);
    Refill(list, points, pointClass);
    return list;
}

std::vector<Cell> Cells(const DrivenBlock& block)
{
    auto& list = dynamic_cast<IList&>(*block.Output(kOutput));
    std::vector<Cell> cells;
    Held<IList::iterator> end(list.End());
    for (Held<IList::iterator> at(list.Begin()); !at->IsEqual(end.get()); at->Next()) {
        auto& cell = dynamic_cast<IMatrix<std::int32_t>&>(*at->Get());
        EXPECT_EQ(cell.GetRows(), 1);
        EXPECT_EQ(cell.GetCols(), 2);
        cells.emplace_back(cell.GetValue(0, 0), cell.GetValue(0, 1));
    }
    return cells;
}

double DoubleParameter(DrivenBlock& block, const char* id)
{
    return dynamic_cast<IDouble&>(*Pins(block.Block()).GetParameters()->GetItem(id)->GetDatatype()).GetValue();
}

struct QuantizingCase {
    const char* name;
    std::function<void(DrivenBlock&)> setup;
    const char* pointClass;
    std::vector<Point> points;
    std::vector<Cell> cells;
    std::vector<std::string> messages;
    std::size_t inputLeft;  // the input list's count after the execution
};

void PrintTo(const QuantizingCase& c, std::ostream* out) { *out << c.name; }

const auto kDefaults = [](DrivenBlock&) {};

const QuantizingCase kQuantizingCases[] = {
    {"RowAlongYColumnAlongX", kDefaults, "point_2d_double", {{0.25, 0.75}}, {{7, 2}}, {}, 0},
    {"TheFarCornerIsTheLastCell", kDefaults, "point_2d_double", {{1.0, 1.0}}, {{9, 9}}, {}, 0},
    {"ClippedIntoTheNearestBorderCell", kDefaults, "point_2d_double", {{-3.0, 2.0}}, {{9, 0}}, {}, 0},
    {"WithoutClippingTheListEndsBeforeTheOutsidePoint",
     [](DrivenBlock& b) { ASSERT_TRUE(b.SetBool("ClipValues", false)); },
     "point_2d_double",
     {{0.5, 0.5}, {2.0, 0.5}, {0.1, 0.1}},
     {{5, 5}},
     {kOutOfRange},
     3},
    {"AnEmptyListGivesAnEmptyList", kDefaults, "point_2d_double", {}, {}, {}, 0},
    {"IntegerPointsOnATenByTenGrid",
     [](DrivenBlock& b) {
         ASSERT_TRUE(b.SetDouble("XMax", 10.0));
         ASSERT_TRUE(b.SetDouble("YMax", 10.0));
     },
     "point_2d_int",
     {{3, 4}},
     {{4, 3}},
     {},
     0},
    {"GraphicPointsOfBothKinds",
     [](DrivenBlock& b) {
         ASSERT_TRUE(b.SetInt("CellsX", 4));
         ASSERT_TRUE(b.SetInt("CellsY", 2));
     },
     "graphic_point_2d_double",
     {{0.3, 0.6}, {0.99, 0.1}},
     {{1, 1}, {0, 3}},
     {},
     0},
    {"GraphicIntegerPointsKeptWithoutClearList",
     [](DrivenBlock& b) {
         ASSERT_TRUE(b.SetDouble("XMin", -4.0));
         ASSERT_TRUE(b.SetBool("ClearList", false));
     },
     "graphic_point_2d_int",
     {{-2, 0}, {0, 1}},
     {{0, 4}, {9, 8}},
     {},
     2},
};

class HitCellQuantizing : public ::testing::TestWithParam<QuantizingCase> {};

TEST_P(HitCellQuantizing, GivesTheCellsOfThePointsInOrder)
{
    const QuantizingCase& c = GetParam();
    DrivenBlock block(kClass, kCatalog);
    c.setup(block);
    IList& input = FeedPoints(block, c.points, c.pointClass);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    block.Renewed(kOutput);
    EXPECT_TRUE(block.Execute());
    EXPECT_EQ(Cells(block), c.cells);
    EXPECT_EQ(block.messages, c.messages);
    EXPECT_EQ(static_cast<std::size_t>(input.GetCount()), c.inputLeft);
    // Stamped with the clock's time of this execution, unless it failed.
    EXPECT_EQ(block.Renewed(kOutput), c.messages.empty());
    if (c.messages.empty()) {
        EXPECT_EQ(block.Output(kOutput)->GetCreationTime(), block.Clock().GetTime());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HitCellQuantizing, ::testing::ValuesIn(kQuantizingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The lab quantizer follows the range while the patch runs: ten columns
// over [0, 2].
TEST(HitCellDetector, AWiderRangeWhileRunningSpreadsTheColumns)
{
    DrivenBlock block(kClass, kCatalog);
    IList& input = FeedPoints(block, {{1.5, 0.5}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Cells(block), (std::vector<Cell>{{5, 9}}));
    ASSERT_TRUE(block.SetDouble("XMax", 2.0));
    Refill(input, {{1.5, 0.5}});
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Cells(block), (std::vector<Cell>{{5, 7}}));
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
}

struct RefusedRange {
    const char* id;
    double value;
    const char* message;
};

void PrintTo(const RefusedRange& r, std::ostream* out) { *out << r.id; }

class HitCellRefusedRange : public ::testing::TestWithParam<RefusedRange> {};

// A bound that would leave its range empty is refused with the lab's text
// and kept; the grid goes on as before.
TEST_P(HitCellRefusedRange, IsRefusedWithTheLabTextAndTheValueKept)
{
    const RefusedRange& r = GetParam();
    DrivenBlock block(kClass, kCatalog);
    const double before = DoubleParameter(block, r.id);
    EXPECT_FALSE(block.SetDouble(r.id, r.value));
    EXPECT_EQ(DoubleParameter(block, r.id), before);
    EXPECT_EQ(block.messages, (std::vector<std::string>{std::string("2: ") + r.message}));
    FeedPoints(block, {{0.25, 0.75}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Cells(block), (std::vector<Cell>{{7, 2}}));
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, HitCellRefusedRange,
    ::testing::Values(
        RefusedRange{"XMin", 1.0, "CKR2DQuantizer::SetMinAlongX -- The provided minimum is higher than the current maximum.\n"},
        RefusedRange{"XMax", -0.5, "CKR2DQuantizer::SetMaxAlongX -- The provided maximum is lower than the current minimum.\n"},
        RefusedRange{"YMin", 2.0, "CKR2DQuantizer::SetMinAlongY -- The provided minimum is higher than the current maximum.\n"},
        RefusedRange{"YMax", 0.0, "CKR2DQuantizer::SetMaxAlongY -- The provided maximum is lower than the current minimum.\n"}),
    [](const auto& info) { return std::string(info.param.id); });

TEST(HitCellDetector, AListOfAnotherItemClassIsRefusedAtInit)
{
    DrivenBlock block(kClass, kCatalog);
    IDatatype* input = block.Feed(kInput, "list");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("kernel", "list"));
    auto& items = dynamic_cast<IListInitInfo&>(*info.get());
    items.SetCatalogID("kernel");
    items.SetClassID("int-matrix");
    input->Init(info.get());
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages.front(),
              "3: CHitCellDetectorImpl::Init -- The input list should be a list of geometric or graphic 2D points.\n");
}

// The combo lists the table's one row; a change while running makes a new
// quantizer over the values of that moment, and a key that no row has is
// refused by the combo's domain.
TEST(HitCellDetector, QuantAlgChangedWhileRunningReplacesTheQuantizer)
{
    DrivenBlock block(kClass, kCatalog);
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(block.Operations().GetLayout());
    ASSERT_NE(layout, nullptr);
    auto* combo = dynamic_cast<IComboDatatypeLayout*>(layout->GetParameterLayout("QuantAlg"));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetItemCount(), 1);
    EXPECT_STREQ(combo->GetItem(0), "Linear uniform");

    IList& input = FeedPoints(block, {{1.5, 0.5}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.SetDouble("XMax", 2.0));
    ASSERT_TRUE(block.SetBool("ClipValues", false));
    ASSERT_TRUE(block.SetInt("QuantAlg", 0));
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Cells(block), (std::vector<Cell>{{5, 7}}));
    Refill(input, {{2.5, 0.5}});
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(block.messages, (std::vector<std::string>{kOutOfRange})) << "the new quantizer does not clip";
    EXPECT_FALSE(block.SetInt("QuantAlg", 1));
    EXPECT_EQ(block.GetInt("QuantAlg"), 0);
}

}  // namespace hit_cell_detector_test
