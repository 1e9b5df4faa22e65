// The matrix blocks of the numeric catalog in the kernel library: their worked
// examples as tables, each block made by class id and driven through its
// hooks, their pins as their parameters change them, and the sizes they check
// on every activation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <Eigen/Dense>

#include "qev/IInitInfos.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace matrix_blocks_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* kIntMatrix = "int-matrix";
constexpr const char* kDoubleMatrix = "double-matrix";

// A matrix's size and items, row after row.
template <class T>
struct Items {
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::vector<T> values;
    bool operator==(const Items&) const = default;
};
template <class T>
void PrintTo(const Items<T>& m, std::ostream* os)
{
    *os << m.rows << "x" << m.columns << " " << ::testing::PrintToString(m.values);
}

template <class T>
const char* ClassOf()
{
    return std::is_same_v<T, int> ? kIntMatrix : kDoubleMatrix;
}

template <class T>
IMatrix<T>& View(IDatatype* datatype)
{
    return dynamic_cast<IMatrix<T>&>(*datatype);
}

template <class T>
Items<T> Read(IDatatype* datatype)
{
    IMatrix<T>& m = View<T>(datatype);
    const T* data = m.GetData();
    return {m.GetRows(), m.GetCols(), std::vector<T>(data, data + static_cast<std::size_t>(m.GetRows()) * m.GetCols())};
}

template <class T>
void Write(IDatatype* datatype, const std::vector<T>& values)
{
    ASSERT_EQ(values.size(), static_cast<std::size_t>(View<T>(datatype).GetRows()) * View<T>(datatype).GetCols());
    if (!values.empty())
        View<T>(datatype).SetData(values.data());
}

// A matrix of T on the input.
template <class T>
IDatatype* FeedItems(DrivenBlock& block, const char* input, const Items<T>& items)
{
    IDatatype* matrix = block.FeedMatrix(input, ClassOf<T>(), items.rows, items.columns);
    Write(matrix, items.values);
    return matrix;
}

template <class T>
Items<T> Output(const DrivenBlock& block, const char* id)
{
    return Read<T>(block.Output(id));
}

std::int32_t IntOutput(const DrivenBlock& block, const char* id)
{
    return dynamic_cast<IInt&>(*block.Output(id)).GetValue();
}

std::vector<std::string> Ids(IPinSignatureCollection<IInputPinSignature>* pins)
{
    std::vector<std::string> ids;
    for (std::int32_t i = 0; i < pins->GetCount(); ++i)
        ids.push_back(pins->GetAt(i)->GetID());
    return ids;
}
std::vector<std::string> Ids(IPinSignatureCollection<IOutputPinSignature>* pins)
{
    std::vector<std::string> ids;
    for (std::int32_t i = 0; i < pins->GetCount(); ++i)
        ids.push_back(pins->GetAt(i)->GetID());
    return ids;
}
std::vector<std::string> Ids(IPinSignatureCollection<IParameterPinSignature>* pins)
{
    std::vector<std::string> ids;
    for (std::int32_t i = 0; i < pins->GetCount(); ++i)
        ids.push_back(pins->GetAt(i)->GetID());
    return ids;
}
std::vector<std::string> InputIds(const DrivenBlock& block) { return Ids(Pins(block.Block()).GetInputs()); }
std::vector<std::string> OutputIds(const DrivenBlock& block) { return Ids(Pins(block.Block()).GetOutputs()); }
std::vector<std::string> ParameterIds(const DrivenBlock& block) { return Ids(Pins(block.Block()).GetParameters()); }

std::string InputClass(const DrivenBlock& block, const char* id)
{
    return Pins(block.Block()).GetInputs()->GetItem(id)->GetDatatypeClass()->GetID();
}
std::string OutputClass(const DrivenBlock& block, const char* id)
{
    return Pins(block.Block()).GetOutputs()->GetItem(id)->GetDatatypeClass()->GetID();
}

bool SetTime(DrivenBlock& block, const char* id, TIME value)
{
    return block.SetValue(id, "time", nullptr, [&](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(value); });
}

constexpr TIME kSecond = 10000000;

// ---- Matrix inversion -------------------------------------------------------------------

TEST(MatrixInvert, TheWorkedExamplesWithTheirMessages)
{
    const std::string singular = "3: Close to Singularity...\n";
    const struct {
        Items<double> input;
        bool flagged;
        std::vector<double> output;  // empty: not compared
    } cases[] = {
        {{1, 1, {4}}, false, {0.25}},
        {{2, 2, {0, 1, 1, 0}}, false, {0, 1, 1, 0}},
        {{2, 2, {1, 2, 0, 0}}, true, {1, 2, 0, 0}},
        // Singular without a zero row: also reported, the output still written.
        {{2, 2, {1, 2, 2, 4}}, true, {}},
        {{2, 2, {1, 1, 1, 1}}, true, {}},
        {{1, 1, {1e-16}}, true, {1e16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.input.values));
        DrivenBlock block("MatrixInvert");
        FeedItems(block, "In", c.input);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("Out"));
        EXPECT_EQ(std::count(block.messages.begin(), block.messages.end(), singular), c.flagged ? 1 : 0)
            << ::testing::PrintToString(block.messages);
        const Items<double> output = Output<double>(block, "Out");
        EXPECT_EQ(output.rows, c.input.rows);
        if (!c.output.empty()) {
            EXPECT_EQ(output.values, c.output);
        }
        for (double value : output.values)
            EXPECT_TRUE(std::isfinite(value));
    }
}

TEST(MatrixInvert, ASmallIdentityIsInvertedExactlyAndReportedForItsDeterminant)
{
    DrivenBlock block("MatrixInvert");
    Items<double> small{6, 6, std::vector<double>(36, 0.0)};
    Items<double> expected{6, 6, std::vector<double>(36, 0.0)};
    for (std::size_t i = 0; i < 6; ++i) {
        small.values[i * 7] = 0.001;
        expected.values[i * 7] = 1000;
    }
    FeedItems(block, "In", small);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Output<double>(block, "Out"), expected);
    EXPECT_THAT(block.messages, Contains("3: Close to Singularity...\n"));
}

TEST(MatrixInvert, RandomMatricesAgreeWithEigen)
{
    using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> item(-1.0, 1.0);
    for (std::int32_t n : {2, 3, 5, 8, 13}) {
        RowMajor a = RowMajor::Identity(n, n) * n;  // diagonally dominant: well conditioned
        for (Eigen::Index k = 0; k < a.size(); ++k)
            a.data()[k] += item(random);
        DrivenBlock block("MatrixInvert");
        FeedItems(block, "In", Items<double>{n, n, {a.data(), a.data() + a.size()}});
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        const Items<double> output = Output<double>(block, "Out");
        const RowMajor expected = a.inverse();
        for (Eigen::Index k = 0; k < expected.size(); ++k)
            EXPECT_NEAR(output.values[static_cast<std::size_t>(k)], expected.data()[k], 1e-13) << n;
        EXPECT_THAT(block.messages, IsEmpty());
    }
}

TEST(MatrixInvert, ANonSquareInputFailsInit)
{
    DrivenBlock block("MatrixInvert");
    FeedItems(block, "In", Items<double>{2, 3, {1, 2, 3, 4, 5, 6}});
    EXPECT_FALSE(block.Start());
    EXPECT_THAT(block.messages, Contains("3: MatrixInvert: input matrix is not a square matrix.\n"));
}

TEST(MatrixInvert, AnInputThatChangesItsSizeIsRefused)
{
    DrivenBlock block("MatrixInvert");
    IDatatype* input = FeedItems(block, "In", Items<double>{2, 2, {2, 0, 0, 2}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    block.Renewed("Out");
    input->Init(MatrixInitInfo(kDoubleMatrix, 3, 3).get());
    EXPECT_FALSE(block.Execute());
    EXPECT_FALSE(block.Renewed("Out"));
    EXPECT_EQ(Output<double>(block, "Out"), (Items<double>{2, 2, {0.5, 0, 0, 0.5}}));
    EXPECT_THAT(block.messages,
                Contains("3: MatrixInvert: the input matrix is 3x3, but it was 2x2 when the block was initialised.\n"));
}

// ---- Matrix progress ---------------------------------------------------------------------

// A progress block of the element type with a size x size input of 7s.
struct Progress {
    explicit Progress(const char* classID, std::int32_t size = 4)
        : block(classID), isInt(std::string(classID) == "MatrixProgressInt"), size(size)
    {
        input = block.FeedMatrix("input_matrix", isInt ? kIntMatrix : kDoubleMatrix, size, size);
        const auto count = static_cast<std::size_t>(size * size);
        if (isInt)
            Write(input, std::vector<int>(count, 7));
        else
            Write(input, std::vector<double>(count, 7.0));
    }
    // The output matrix as doubles.
    std::vector<double> Cells() const
    {
        if (!isInt)
            return Read<double>(block.Output("output_matrix")).values;
        const std::vector<int> ints = Read<int>(block.Output("output_matrix")).values;
        return {ints.begin(), ints.end()};
    }
    bool Flag() const { return dynamic_cast<IBool&>(*block.Output("output_bool")).GetValue(); }
    std::int32_t Type() const { return IntOutput(block, "output_type"); }
    // Whether any output got a new value since the last look.
    bool AnyRenewed()
    {
        const bool matrix = block.Renewed("output_matrix");
        const bool flag = block.Renewed("output_bool");
        const bool type = block.Renewed("output_type");
        return matrix || flag || type;
    }

    DrivenBlock block;
    bool isInt;
    std::int32_t size;
    IDatatype* input = nullptr;
};

// The cells of a size x size matrix of 7s with some (1-based) cells changed.
std::vector<double> Sevens(std::initializer_list<std::tuple<int, int, double>> changes, int size = 4)
{
    std::vector<double> cells(static_cast<std::size_t>(size * size), 7);
    for (const auto& [row, column, value] : changes)
        cells[static_cast<std::size_t>((row - 1) * size + column - 1)] = value;
    return cells;
}

class MatrixProgress : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(BothTypes, MatrixProgress, ::testing::Values("MatrixProgressDouble", "MatrixProgressInt"));

TEST_P(MatrixProgress, AnEmptyStringIsIdleAndOutputsTheInput)
{
    Progress p(GetParam());
    ASSERT_TRUE(p.block.Start());
    ASSERT_TRUE(p.block.Execute());
    EXPECT_TRUE(p.AnyRenewed());
    EXPECT_EQ(p.Cells(), Sevens({}));
    EXPECT_FALSE(p.Flag());
    EXPECT_EQ(p.Type(), 0);
}

TEST_P(MatrixProgress, OneFieldRunsTheSingleSpikeTimerOnce)
{
    Progress p(GetParam());
    ASSERT_TRUE(p.block.SetString("parameter_string", "5"));
    ASSERT_TRUE(SetTime(p.block, "time_single", 3 * kSecond));
    ASSERT_TRUE(p.block.Start());
    // The first execution starts the timer.
    ASSERT_TRUE(p.block.Execute());
    EXPECT_FALSE(p.Flag());
    EXPECT_EQ(p.Type(), 0);
    EXPECT_EQ(p.Cells(), Sevens({}));
    // A fresh block's last instant is still unset: the time has passed.
    ASSERT_TRUE(p.block.Execute());
    EXPECT_TRUE(p.Flag());
    // From then on the time from the start to the previous execution counts: not 3 s yet.
    ASSERT_TRUE(p.block.Execute());
    EXPECT_FALSE(p.Flag());
    EXPECT_EQ(p.Cells(), Sevens({}));
}

TEST_P(MatrixProgress, TwoFieldsWriteNothing)
{
    for (const char* text : {"5;", "1; 2; 3"}) {
        Progress p(GetParam());
        ASSERT_TRUE(p.block.SetString("parameter_string", text));
        ASSERT_TRUE(p.block.Start());
        p.AnyRenewed();
        ASSERT_TRUE(p.block.Execute());
        EXPECT_FALSE(p.AnyRenewed()) << text;
    }
}

TEST_P(MatrixProgress, MultipleSpikesMoveTheMarkerOneStepAtATime)
{
    Progress p(GetParam());
    ASSERT_TRUE(p.block.SetString("parameter_string", "2;1;3;4"));
    // A negative interval: every execution takes a step.
    ASSERT_TRUE(SetTime(p.block, "time_multiple", -10 * kSecond));
    ASSERT_TRUE(p.block.Start());
    ASSERT_TRUE(p.block.Execute());
    // Column 2 cleared; (3, 3) cleared, (2, 3) set, (2, 1) cleared.
    EXPECT_EQ(p.Cells(), Sevens({{1, 2, 0}, {2, 2, 0}, {3, 2, 0}, {4, 2, 0}, {3, 3, 0}, {2, 3, 1}, {2, 1, 0}}));
    EXPECT_FALSE(p.Flag());
    EXPECT_EQ(p.Type(), 1);
    ASSERT_TRUE(p.block.Execute());
    // (4, 4) cleared, (2, 4) set, (2, 3) cleared.
    EXPECT_EQ(p.Cells(),
              Sevens({{1, 2, 0}, {2, 2, 0}, {3, 2, 0}, {4, 2, 0}, {3, 3, 0}, {2, 3, 0}, {2, 1, 0}, {4, 4, 0}, {2, 4, 1}}));
    EXPECT_FALSE(p.Flag());
    ASSERT_TRUE(p.block.Execute());
    // The end: (2, 4) cleared and the flag up, at every later execution too.
    const std::vector<double> ended =
        Sevens({{1, 2, 0}, {2, 2, 0}, {3, 2, 0}, {4, 2, 0}, {3, 3, 0}, {2, 3, 0}, {2, 1, 0}, {4, 4, 0}, {2, 4, 0}});
    EXPECT_EQ(p.Cells(), ended);
    EXPECT_TRUE(p.Flag());
    EXPECT_EQ(p.Type(), 1);
    ASSERT_TRUE(p.block.Execute());
    EXPECT_EQ(p.Cells(), ended);
    EXPECT_TRUE(p.Flag());
    // A new string restarts the sequence from its first step, on the cells as they are.
    ASSERT_TRUE(p.block.SetString("parameter_string", "1;2;3"));
    ASSERT_TRUE(p.block.Execute());
    EXPECT_FALSE(p.Flag());
}

TEST_P(MatrixProgress, NoStepFollowsAStepWithAPositiveInterval)
{
    Progress p(GetParam());
    ASSERT_TRUE(p.block.SetString("parameter_string", "2;1;3;4"));
    ASSERT_TRUE(SetTime(p.block, "time_multiple", 5 * kSecond));
    ASSERT_TRUE(p.block.Start());
    // A fresh block takes its first step at once.
    ASSERT_TRUE(p.block.Execute());
    const std::vector<double> first = p.Cells();
    EXPECT_NE(first, Sevens({}));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(p.block.Execute());
        EXPECT_EQ(p.Cells(), first) << i;
    }
}

TEST_P(MatrixProgress, TheStepsFollowTheIntervalOnAMonotonicClock)
{
    Progress p(GetParam());
    ASSERT_TRUE(p.block.SetString("parameter_string", "2;1;3;4"));
    ASSERT_TRUE(SetTime(p.block, "time_multiple", kSecond / 20));
    ASSERT_TRUE(p.block.Start());
    ASSERT_TRUE(p.block.Execute());  // the first step
    const std::vector<double> first = p.Cells();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // The interval is measured up to the previous execution: this one takes no step ...
    ASSERT_TRUE(p.block.Execute());
    EXPECT_EQ(p.Cells(), first);
    // ... the next one does.
    ASSERT_TRUE(p.block.Execute());
    EXPECT_NE(p.Cells(), first);
}

TEST_P(MatrixProgress, AColumnBeyond8ClearsTwoRowsAbove)
{
    Progress p(GetParam(), 10);
    ASSERT_TRUE(p.block.SetString("parameter_string", "1;8;9"));
    ASSERT_TRUE(SetTime(p.block, "time_multiple", -10 * kSecond));
    ASSERT_TRUE(p.block.Start());
    ASSERT_TRUE(p.block.Execute());
    std::vector<double> expected = Sevens({}, 10);
    for (int row = 1; row <= 10; ++row)
        expected[static_cast<std::size_t>((row - 1) * 10)] = 0;  // column 1 cleared
    expected[static_cast<std::size_t>(6 * 10 + 8)] = 0;             // (7, 9) cleared, not (9, 9)
    expected[8] = 1;                                                // (1, 9) set
    expected[7] = 0;                                                // (1, 8) cleared
    EXPECT_EQ(p.Cells(), expected);
}

TEST_P(MatrixProgress, CellsOutsideTheMatrixAreNotWritten)
{
    Progress p(GetParam());
    ASSERT_TRUE(p.block.SetString("parameter_string", "9;x;-3;99;5"));
    ASSERT_TRUE(SetTime(p.block, "time_multiple", -10 * kSecond));
    ASSERT_TRUE(p.block.Start());
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(p.block.Execute());
    EXPECT_EQ(p.Cells(), Sevens({}));
    EXPECT_TRUE(p.Flag());
}

TEST_P(MatrixProgress, AnInputThatChangesItsSizeIsRefused)
{
    Progress p(GetParam());
    ASSERT_TRUE(p.block.Start());
    p.input->Init(MatrixInitInfo(p.isInt ? kIntMatrix : kDoubleMatrix, 2, 2).get());
    EXPECT_FALSE(p.block.Execute());
    EXPECT_THAT(p.block.messages, Contains(HasSubstr("the input matrix is 2x2, but it was 4x4")));
}

// ---- Points distance ---------------------------------------------------------------------

TEST(PointsDistance, DistancesToTheUnitCubeUnderEachNorm)
{
    const double r2 = std::sqrt(2.0);
    const double r3 = std::sqrt(3.0);
    const double p2 = std::cbrt(2.0);
    const double p3 = std::cbrt(3.0);
    const struct {
        std::int32_t norm;
        std::vector<double> expected;
    } cases[] = {
        {0, {0, 1, 1, 2, 1, 2, 2, 3}},
        {1, {0, 1, 1, r2, 1, r2, r2, r3}},
        {2, {0, 1, 1, 1, 1, 1, 1, 1}},
        {3, {0, 1, 1, p2, 1, p2, p2, p3}},
    };
    for (const auto& c : cases) {
        DrivenBlock block("points_distance");
        ASSERT_TRUE(block.SetInt("norm_type", c.norm));
        FeedItems(block, "input_points", Items<double>{1, 3, {0, 0, 0}});
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("output_distances"));
        const Items<double> output = Output<double>(block, "output_distances");
        EXPECT_EQ(output.rows, 8);
        EXPECT_EQ(output.columns, 1);
        for (std::size_t j = 0; j < 8; ++j)
            EXPECT_NEAR(output.values[j], c.expected[j], 1e-12) << c.norm << " " << j;
    }
}

TEST(PointsDistance, EachColumnBelongsToOneInputPoint)
{
    DrivenBlock block("points_distance");
    FeedItems(block, "input_points", Items<double>{3, 3, {0.5, 0.5, 0.5, 0, 0, 0, 1, 1, 1}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    const Items<double> output = Output<double>(block, "output_distances");
    ASSERT_EQ(output.rows, 8);
    ASSERT_EQ(output.columns, 3);
    for (std::size_t j = 0; j < 8; ++j)
        EXPECT_NEAR(output.values[j * 3], std::sqrt(0.75), 1e-12);
    EXPECT_NEAR(output.values[7 * 3 + 1], std::sqrt(3.0), 1e-12);  // (0,0,0) to (1,1,1)
    EXPECT_NEAR(output.values[0 * 3 + 2], std::sqrt(3.0), 1e-12);  // (1,1,1) to (0,0,0)
    EXPECT_EQ(output.values[7 * 3 + 2], 0);
    // The centre under the 1-norm and the infinity norm.
    for (const auto& [norm, distance] : {std::pair{0, 1.5}, std::pair{2, 0.5}}) {
        DrivenBlock other("points_distance");
        ASSERT_TRUE(other.SetInt("norm_type", norm));
        FeedItems(other, "input_points", Items<double>{1, 3, {0.5, 0.5, 0.5}});
        ASSERT_TRUE(other.Start());
        ASSERT_TRUE(other.Execute());
        EXPECT_EQ(Output<double>(other, "output_distances").values, std::vector<double>(8, distance)) << norm;
    }
}

TEST(PointsDistance, PointsOfAnotherDimensionFailInit)
{
    DrivenBlock block("points_distance");
    FeedItems(block, "input_points", Items<double>{5, 2, std::vector<double>(10, 0.0)});
    EXPECT_FALSE(block.Start());
    EXPECT_THAT(block.messages,
                Contains("3: The number of columns of the input matrix is 2, whereas it should be equal to 3, i.e., "
                         "the number of columns of the matrix of the reference points\n"));
}

TEST(PointsDistance, ItsParametersAndTheirDomains)
{
    DrivenBlock block("points_distance");
    EXPECT_THAT(ParameterIds(block), ::testing::IsSupersetOf({"reference_points", "norm_type", "p_norm_exponent"}));
    EXPECT_EQ(block.GetInt("norm_type"), 1);
    EXPECT_FALSE(block.SetInt("norm_type", 4));
    EXPECT_FALSE(block.SetDouble("p_norm_exponent", 0.5));
    EXPECT_TRUE(block.SetDouble("p_norm_exponent", 1.0));
    // Other reference points, of another dimension.
    Held<IDatatypeInitInfo> info = MatrixInitInfo(kDoubleMatrix, 2, 2);
    ASSERT_TRUE(block.SetValue("reference_points", kDoubleMatrix, info.get(),
                               [](IDatatype* d) { Write<double>(d, {0, 0, 3, 4}); }));
    FeedItems(block, "input_points", Items<double>{1, 2, {0, 0}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Output<double>(block, "output_distances"), (Items<double>{2, 1, {0, 5}}));
}

TEST(PointsDistance, AnInputThatChangesItsSizeIsRefused)
{
    DrivenBlock block("points_distance");
    IDatatype* input = FeedItems(block, "input_points", Items<double>{1, 3, {0, 0, 0}});
    ASSERT_TRUE(block.Start());
    input->Init(MatrixInitInfo(kDoubleMatrix, 4, 3).get());
    EXPECT_FALSE(block.Execute());
    EXPECT_THAT(block.messages, Contains(HasSubstr("the input matrix is 4x3, but it was 1x3")));
}

// ---- Vector to matrix ---------------------------------------------------------------------

// Feeds vectors 1, 2, 3, ... (each vector's items all equal to its number)
// and returns the column (or row) where each one landed.
std::vector<std::int32_t> Landings(DrivenBlock& block, IDatatype* input, int count, bool vertical)
{
    std::vector<std::int32_t> landed;
    for (int k = 1; k <= count; ++k) {
        const Items<double> shape = Read<double>(input);
        Write(input, std::vector<double>(shape.values.size(), k));
        EXPECT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("matrix"));
        const Items<double> m = Output<double>(block, "matrix");
        std::int32_t found = -1;
        for (std::int32_t r = 0; r < m.rows; ++r)
            for (std::int32_t c = 0; c < m.columns; ++c)
                if (m.values[static_cast<std::size_t>(r * m.columns + c)] == k)
                    found = vertical ? r : c;
        landed.push_back(found);
    }
    return landed;
}

TEST(DoubleVectorToMatrix, WithItsDefaultsTheVectorsFillAMatrixOf500Columns)
{
    DrivenBlock block("double_vector_to_matrix");
    IDatatype* input = FeedItems(block, "vector", Items<double>{1, 3, {0, 0, 0}});
    ASSERT_TRUE(block.Start());
    const Items<double> first = Output<double>(block, "matrix");
    EXPECT_EQ(first.rows, 3);
    EXPECT_EQ(first.columns, 500);
    const std::vector<std::int32_t> landed = Landings(block, input, 501, false);
    EXPECT_EQ(landed[0], 1);
    EXPECT_EQ(landed[498], 499);
    EXPECT_EQ(landed[499], 0);
    EXPECT_EQ(landed[500], 1);
}

TEST(DoubleVectorToMatrix, RightToLeftAndVertically)
{
    DrivenBlock block("double_vector_to_matrix");
    ASSERT_TRUE(block.SetInt("length", 4));
    ASSERT_TRUE(block.SetInt("direction", 1));
    IDatatype* input = FeedItems(block, "vector", Items<double>{1, 2, {0, 0}});
    ASSERT_TRUE(block.Start());
    EXPECT_THAT(Landings(block, input, 5, false), ElementsAre(3, 2, 1, 0, 3));

    DrivenBlock vertical("double_vector_to_matrix");
    ASSERT_TRUE(vertical.SetInt("length", 4));
    ASSERT_TRUE(vertical.SetInt("mode", 1));
    IDatatype* column = FeedItems(vertical, "vector", Items<double>{5, 1, {0, 0, 0, 0, 0}});
    ASSERT_TRUE(vertical.Start());
    EXPECT_EQ(Output<double>(vertical, "matrix").rows, 4);
    EXPECT_EQ(Output<double>(vertical, "matrix").columns, 5);
    EXPECT_THAT(Landings(vertical, column, 5, true), ElementsAre(1, 2, 3, 0, 1));
}

TEST(DoubleVectorToMatrix, AMatrixGivesItsFirstItemsAndTheDirectionTurnsAtOnce)
{
    DrivenBlock block("double_vector_to_matrix");
    ASSERT_TRUE(block.SetInt("length", 4));
    FeedItems(block, "vector", Items<double>{2, 3, {1, 2, 3, 4, 5, 6}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    const Items<double> m = Output<double>(block, "matrix");
    ASSERT_EQ(m.rows, 3);
    EXPECT_EQ(m.values[1], 1);  // column 1: the first row of the input
    EXPECT_EQ(m.values[5], 2);
    EXPECT_EQ(m.values[9], 3);
    ASSERT_TRUE(block.Execute());  // position 2
    ASSERT_TRUE(block.SetInt("direction", 1));
    IDatatype* input = Pins(block.Block()).GetInputs()->GetItem("vector")->GetDatatype();
    Write<double>(input, {9, 9, 9, 0, 0, 0});
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Output<double>(block, "matrix").values[1], 9);  // back at position 1
}

TEST(DoubleVectorToMatrix, ALengthBelow1AndAResizedVectorAreRefused)
{
    DrivenBlock none("double_vector_to_matrix");
    ASSERT_TRUE(none.SetInt("length", 0));
    FeedItems(none, "vector", Items<double>{1, 3, {0, 0, 0}});
    EXPECT_FALSE(none.Start());
    EXPECT_THAT(none.messages, Contains("3: DoubleVectorToMatrix: the length must be at least 1, it is 0.\n"));

    DrivenBlock block("double_vector_to_matrix");
    IDatatype* input = FeedItems(block, "vector", Items<double>{1, 3, {0, 0, 0}});
    ASSERT_TRUE(block.Start());
    input->Init(MatrixInitInfo(kDoubleMatrix, 1, 2).get());
    EXPECT_FALSE(block.Execute());
    EXPECT_THAT(block.messages, Contains(HasSubstr("the input matrix is 1x2, but it was 1x3")));
}

// ---- Deconcatenation -------------------------------------------------------------------

TEST(DeconcatenateMatrix, ANewBlockHasOneOutputOfOneColumn)
{
    DrivenBlock block("matrix_deconcatenate");
    EXPECT_THAT(InputIds(block), ElementsAre("input"));
    EXPECT_THAT(OutputIds(block), ElementsAre("output1"));
    EXPECT_THAT(ParameterIds(block), ::testing::IsSupersetOf({"type", "mode", "num_outputs", "parameter_index1"}));
    EXPECT_EQ(InputClass(block, "input"), kDoubleMatrix);
    EXPECT_EQ(block.GetInt("parameter_index1"), 1);
}

TEST(DeconcatenateMatrix, CutsBandsOfColumnsOrRows)
{
    const Items<double> input{3, 5, {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24}};
    const struct {
        std::int32_t mode;
        std::vector<std::int32_t> sizes;
        std::vector<Items<double>> outputs;
    } cases[] = {
        {0, {2, 3}, {{3, 2, {0, 1, 10, 11, 20, 21}}, {3, 3, {2, 3, 4, 12, 13, 14, 22, 23, 24}}}},
        {1, {1, 2}, {{1, 5, {0, 1, 2, 3, 4}}, {2, 5, {10, 11, 12, 13, 14, 20, 21, 22, 23, 24}}}},
        // What the bands leave over is ignored.
        {0, {1, 1}, {{3, 1, {0, 10, 20}}, {3, 1, {1, 11, 21}}}},
    };
    for (const auto& c : cases) {
        DrivenBlock block("matrix_deconcatenate");
        ASSERT_TRUE(block.SetInt("mode", c.mode));
        ASSERT_TRUE(block.SetInt("num_outputs", static_cast<std::int32_t>(c.sizes.size())));
        for (std::size_t k = 0; k < c.sizes.size(); ++k)
            ASSERT_TRUE(block.SetInt(("parameter_index" + std::to_string(k + 1)).c_str(), c.sizes[k]));
        FeedItems(block, "input", input);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        for (std::size_t k = 0; k < c.outputs.size(); ++k) {
            const std::string id = "output" + std::to_string(k + 1);
            EXPECT_EQ(Output<double>(block, id.c_str()), c.outputs[k]) << c.mode << " " << id;
            EXPECT_TRUE(block.Renewed(id.c_str()));
        }
    }
}

TEST(DeconcatenateMatrix, ABandThatDoesNotFitFailsAfterTheBandsBeforeIt)
{
    DrivenBlock block("matrix_deconcatenate");
    ASSERT_TRUE(block.SetInt("num_outputs", 2));
    ASSERT_TRUE(block.SetInt("parameter_index1", 2));
    ASSERT_TRUE(block.SetInt("parameter_index2", 4));
    FeedItems(block, "input", Items<double>{1, 5, {1, 2, 3, 4, 5}});
    ASSERT_TRUE(block.Start());
    block.Renewed("output1");
    block.Renewed("output2");
    EXPECT_FALSE(block.Execute());
    EXPECT_TRUE(block.Renewed("output1"));
    EXPECT_FALSE(block.Renewed("output2"));
    EXPECT_EQ(Output<double>(block, "output1"), (Items<double>{1, 2, {1, 2}}));
    EXPECT_THAT(block.messages, Contains("2: Column size out of bound\n"));
}

TEST(DeconcatenateMatrix, TheCountAddsAndRemovesOutputsAndTheTypeRetypesThem)
{
    DrivenBlock block("matrix_deconcatenate");
    ASSERT_TRUE(block.SetInt("num_outputs", 3));
    EXPECT_THAT(OutputIds(block), ElementsAre("output1", "output2", "output3"));
    EXPECT_THAT(ParameterIds(block), ::testing::IsSupersetOf({"parameter_index2", "parameter_index3"}));
    EXPECT_EQ(block.GetInt("parameter_index3"), 1);
    EXPECT_EQ(block.signatureChanges, 1);
    ASSERT_TRUE(block.SetInt("type", 1));
    EXPECT_THAT(OutputIds(block), ElementsAre("output1", "output2", "output3"));
    EXPECT_EQ(InputClass(block, "input"), kIntMatrix);
    for (const char* id : {"output1", "output2", "output3"})
        EXPECT_EQ(OutputClass(block, id), kIntMatrix);
    ASSERT_TRUE(block.SetInt("num_outputs", 1));
    EXPECT_THAT(OutputIds(block), ElementsAre("output1"));
    EXPECT_FALSE(Pins(block.Block()).GetParameters()->Contains("parameter_index2"));
    EXPECT_EQ(block.signatureChanges, 3);
    // Int bands.
    ASSERT_TRUE(block.SetInt("parameter_index1", 2));
    FeedItems(block, "input", Items<int>{2, 2, {1, 2, 3, 4}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Output<int>(block, "output1"), (Items<int>{2, 2, {1, 2, 3, 4}}));
}

// ---- Description -----------------------------------------------------------------------

TEST(MatrixGetDescription, SingleAndMultipleOutputs)
{
    DrivenBlock block("matrix_getdescription");
    EXPECT_THAT(OutputIds(block), ElementsAre("output_single_information"));
    EXPECT_EQ(InputClass(block, "input_matrix"), kIntMatrix);
    IDatatype* input = FeedItems(block, "input_matrix", Items<int>{4, 7, std::vector<int>(28, 0)});
    for (const auto& [item, value] : {std::pair{0, 4}, std::pair{1, 7}, std::pair{2, 0}}) {
        ASSERT_TRUE(block.SetInt("single_information", item));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(IntOutput(block, "output_single_information"), value) << item;
        block.Finish();
    }
    // A size that changes between activations gives the new size.
    ASSERT_TRUE(block.SetInt("single_information", 0));
    ASSERT_TRUE(block.Start());
    input->Init(MatrixInitInfo(kIntMatrix, 9, 2).get());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(IntOutput(block, "output_single_information"), 9);
    block.Finish();

    const int changes = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("description_output_mode", 1));
    EXPECT_EQ(block.signatureChanges, changes + 1);
    EXPECT_THAT(OutputIds(block), ElementsAre("output_num_rows", "output_num_cols"));
    EXPECT_FALSE(Pins(block.Block()).GetParameters()->Contains("single_information"));
    ASSERT_TRUE(block.SetBool("type_number", true));
    EXPECT_THAT(OutputIds(block), ElementsAre("output_num_rows", "output_num_cols", "output_matrix_type"));
    ASSERT_TRUE(block.SetBool("rows_number", false));
    EXPECT_THAT(OutputIds(block), ElementsAre("output_num_cols", "output_matrix_type"));
    ASSERT_TRUE(block.SetBool("rows_number", true));
    input->Init(MatrixInitInfo(kIntMatrix, 4, 7).get());
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(IntOutput(block, "output_num_rows"), 4);
    EXPECT_EQ(IntOutput(block, "output_num_cols"), 7);
    EXPECT_EQ(IntOutput(block, "output_matrix_type"), 0);
}

TEST(MatrixGetDescription, TheDoubleTypeRetypesTheInputAndIsItsTypeValue)
{
    DrivenBlock block("matrix_getdescription");
    ASSERT_TRUE(block.SetInt("type", 1));
    EXPECT_EQ(InputClass(block, "input_matrix"), kDoubleMatrix);
    ASSERT_TRUE(block.SetInt("single_information", 2));
    FeedItems(block, "input_matrix", Items<double>{1, 1, {0}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(IntOutput(block, "output_single_information"), 1);
}

TEST(MatrixGetDescription, AnUnlinkedInputFailsInitWithADebugMessage)
{
    DrivenBlock block("matrix_getdescription");
    EXPECT_FALSE(block.Start());
    EXPECT_THAT(block.messages, Contains("0: Invalid type cast.\n"));
}

// ---- Transposition ---------------------------------------------------------------------

TEST(MatrixArithmeticOperations, TransposesIntAndDoubleMatrices)
{
    DrivenBlock block("matrix_operations");
    EXPECT_THAT(InputIds(block), ElementsAre("input"));
    EXPECT_THAT(OutputIds(block), ElementsAre("output"));
    EXPECT_EQ(InputClass(block, "input"), kIntMatrix);
    FeedItems(block, "input", Items<int>{2, 3, {1, 2, 3, 4, 5, 6}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Output<int>(block, "output"), (Items<int>{3, 2, {1, 4, 2, 5, 3, 6}}));
    EXPECT_TRUE(block.Renewed("output"));

    DrivenBlock doubles("matrix_operations");
    ASSERT_TRUE(doubles.SetInt("type", 1));
    EXPECT_EQ(InputClass(doubles, "input"), kDoubleMatrix);
    EXPECT_EQ(OutputClass(doubles, "output"), kDoubleMatrix);
    FeedItems(doubles, "input", Items<double>{1, 3, {0.1, 1e300, -0.0}});
    ASSERT_TRUE(doubles.Start());
    ASSERT_TRUE(doubles.Execute());
    EXPECT_EQ(Output<double>(doubles, "output"), (Items<double>{3, 1, {0.1, 1e300, -0.0}}));
}

// ---- Composer ------------------------------------------------------------------------

// Sets the composer's inputs to the values, then one activation.
bool Compose(DrivenBlock& block, const std::vector<double>& values)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        char id[32];
        std::snprintf(id, sizeof id, "input_%02zu", i);
        dynamic_cast<IDouble&>(*Pins(block.Block()).GetInputs()->GetItem(id)->GetDatatype()).SetValue(values[i]);
    }
    return block.Execute();
}

void FeedDoubles(DrivenBlock& block)
{
    for (const std::string& id : InputIds(block))
        block.Feed(id.c_str(), "double");
}

TEST(MatrixComposer, ByRowDeliversWhenTheLastRowIsWritten)
{
    DrivenBlock block("Matrix Composer");
    EXPECT_THAT(InputIds(block), ElementsAre("input_00"));
    ASSERT_TRUE(block.SetInt("Rows", 3));
    EXPECT_THAT(InputIds(block), ElementsAre("input_00"));  // Rows changes no pin by row
    ASSERT_TRUE(block.SetInt("Columns", 2));
    EXPECT_THAT(InputIds(block), ElementsAre("input_00", "input_01"));
    FeedDoubles(block);
    ASSERT_TRUE(block.Start());
    block.Renewed("output");
    ASSERT_TRUE(Compose(block, {1, 2}));
    EXPECT_FALSE(block.Renewed("output"));
    ASSERT_TRUE(Compose(block, {3, 4}));
    ASSERT_TRUE(Compose(block, {5, 6}));
    EXPECT_TRUE(block.Renewed("output"));
    EXPECT_EQ(Output<double>(block, "output"), (Items<double>{3, 2, {1, 2, 3, 4, 5, 6}}));
    ASSERT_TRUE(Compose(block, {7, 8}));
    EXPECT_FALSE(block.Renewed("output"));
    EXPECT_EQ(Output<double>(block, "output"), (Items<double>{3, 2, {7, 8, 3, 4, 5, 6}}));
}

TEST(MatrixComposer, ByColumnAndAllItemsAtOnce)
{
    DrivenBlock block("Matrix Composer");
    ASSERT_TRUE(block.SetInt("Rows", 3));
    ASSERT_TRUE(block.SetInt("Columns", 2));
    ASSERT_TRUE(block.SetInt("mode", 1));
    EXPECT_THAT(InputIds(block), ElementsAre("input_00", "input_01", "input_02"));
    FeedDoubles(block);
    ASSERT_TRUE(block.Start());
    block.Renewed("output");
    ASSERT_TRUE(Compose(block, {1, 2, 3}));
    EXPECT_FALSE(block.Renewed("output"));
    ASSERT_TRUE(Compose(block, {4, 5, 6}));
    EXPECT_TRUE(block.Renewed("output"));
    EXPECT_EQ(Output<double>(block, "output"), (Items<double>{3, 2, {1, 4, 2, 5, 3, 6}}));

    DrivenBlock all("Matrix Composer");
    ASSERT_TRUE(all.SetInt("mode", 2));
    ASSERT_TRUE(all.SetInt("Rows", 2));
    ASSERT_TRUE(all.SetInt("Columns", 3));
    EXPECT_THAT(InputIds(all), ElementsAre("input_00", "input_01", "input_02", "input_03", "input_04", "input_05"));
    FeedDoubles(all);
    ASSERT_TRUE(all.Start());
    for (int i = 0; i < 2; ++i) {
        all.Renewed("output");
        ASSERT_TRUE(Compose(all, {0, 1, 2, 3, 4, 5}));
        EXPECT_TRUE(all.Renewed("output"));
    }
    EXPECT_EQ(Output<double>(all, "output").values[4], 4);  // input_04 at row 1, column 1
}

TEST(MatrixComposer, TheInputsFollowTheColumnsWithOneEventPerChange)
{
    DrivenBlock block("Matrix Composer");
    ASSERT_TRUE(block.SetInt("Columns", 2));
    const int changes = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("Columns", 4));
    EXPECT_THAT(InputIds(block), ElementsAre("input_00", "input_01", "input_02", "input_03"));
    EXPECT_EQ(block.signatureChanges, changes + 1);
    ASSERT_TRUE(block.SetInt("Columns", 3));
    EXPECT_THAT(InputIds(block), ElementsAre("input_00", "input_01", "input_02"));
    // Beyond 99 the index has three digits.
    ASSERT_TRUE(block.SetInt("Columns", 101));
    EXPECT_EQ(InputIds(block).back(), "input_100");
    EXPECT_FALSE(block.SetInt("Rows", 0));
}

// ---- Concatenation ---------------------------------------------------------------------

// New values on the inputs: their items, and a new creation time.
template <class T>
void Renew(IDatatype* input, const std::vector<T>& values, TIME& clock)
{
    Write(input, values);
    input->SetCreationTime(++clock);
}

TEST(MatrixConcatenate, ANewBlockJoinsTwoIntMatrices)
{
    DrivenBlock block("matrix_concatenate");
    EXPECT_THAT(InputIds(block), ElementsAre("input1", "input2"));
    EXPECT_THAT(OutputIds(block), ElementsAre("output"));
    EXPECT_THAT(ParameterIds(block), ::testing::IsSupersetOf({"type", "mode", "num_inputs", "order"}));
    EXPECT_EQ(InputClass(block, "input1"), kIntMatrix);
    EXPECT_EQ(OutputClass(block, "output"), kIntMatrix);
}

TEST(MatrixConcatenate, SideBySideAndOneAboveTheOtherInBothOrders)
{
    const struct {
        std::int32_t mode, order;
        Items<int> first, second, output;
    } cases[] = {
        {0, 0, {2, 3, {1, 2, 3, 4, 5, 6}}, {2, 1, {7, 8}}, {2, 4, {1, 2, 3, 7, 4, 5, 6, 8}}},
        {0, 1, {2, 3, {1, 2, 3, 4, 5, 6}}, {2, 1, {7, 8}}, {2, 4, {7, 1, 2, 3, 8, 4, 5, 6}}},
        {1, 0, {1, 3, {1, 2, 3}}, {2, 3, {4, 5, 6, 7, 8, 9}}, {3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}}},
        {1, 1, {1, 3, {1, 2, 3}}, {2, 3, {4, 5, 6, 7, 8, 9}}, {3, 3, {4, 5, 6, 7, 8, 9, 1, 2, 3}}},
    };
    for (const auto& c : cases) {
        DrivenBlock block("matrix_concatenate");
        ASSERT_TRUE(block.SetInt("mode", c.mode));
        ASSERT_TRUE(block.SetInt("order", c.order));
        TIME clock = 0;
        IDatatype* first = block.FeedMatrix("input1", kIntMatrix, c.first.rows, c.first.columns);
        IDatatype* second = block.FeedMatrix("input2", kIntMatrix, c.second.rows, c.second.columns);
        ASSERT_TRUE(block.Start());
        Renew(first, c.first.values, clock);
        Renew(second, c.second.values, clock);
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("output"));
        EXPECT_EQ(Output<int>(block, "output"), c.output) << c.mode << " " << c.order;
        // The inputs are the upstream blocks' own: they keep their values.
        EXPECT_EQ(Read<int>(first), c.first);
        EXPECT_EQ(Read<int>(second), c.second);
    }
}

TEST(MatrixConcatenate, AnInputWithoutANewValueKeepsItsLastOne)
{
    DrivenBlock block("matrix_concatenate");
    ASSERT_TRUE(block.SetInt("type", 1));
    EXPECT_EQ(InputClass(block, "input1"), kDoubleMatrix);
    TIME clock = 0;
    IDatatype* first = block.FeedMatrix("input1", kDoubleMatrix, 1, 2);
    IDatatype* second = block.FeedMatrix("input2", kDoubleMatrix, 1, 1);
    ASSERT_TRUE(block.Start());
    // Before its first value an input contributes what its copy started with.
    Renew<double>(second, {9}, clock);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Output<double>(block, "output"), (Items<double>{1, 3, {0, 0, 9}}));
    Renew<double>(first, {1, 2}, clock);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Output<double>(block, "output"), (Items<double>{1, 3, {1, 2, 9}}));
    // Items written without a new creation time are not taken.
    Write<double>(first, {5, 5});
    Renew<double>(second, {8}, clock);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Output<double>(block, "output"), (Items<double>{1, 3, {1, 2, 8}}));
    // The order changes the placement at the next activation.
    ASSERT_TRUE(block.SetInt("order", 1));
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Output<double>(block, "output"), (Items<double>{1, 3, {8, 1, 2}}));
}

TEST(MatrixConcatenate, SizesThatDoNotAgreeFailInit)
{
    DrivenBlock rows("matrix_concatenate");
    rows.FeedMatrix("input1", kIntMatrix, 2, 1);
    rows.FeedMatrix("input2", kIntMatrix, 3, 1);
    EXPECT_FALSE(rows.Start());
    EXPECT_THAT(rows.messages,
                Contains("3: \nThe matrices must have the same number of rows. Current values are 3, 2\n"));
    DrivenBlock columns("matrix_concatenate");
    ASSERT_TRUE(columns.SetInt("mode", 1));
    columns.FeedMatrix("input1", kIntMatrix, 1, 2);
    columns.FeedMatrix("input2", kIntMatrix, 1, 4);
    EXPECT_FALSE(columns.Start());
    EXPECT_THAT(columns.messages,
                Contains("3: \nThe matrices must have the same number of columns. Current values are 4, 2\n"));
}

TEST(MatrixConcatenate, TheModeRenamesTheOrdersAndTheCountRenewsTheInputs)
{
    DrivenBlock block("matrix_concatenate");
    ASSERT_TRUE(block.SetInt("order", 1));
    ASSERT_TRUE(block.SetInt("mode", 1));
    EXPECT_EQ(block.GetInt("order"), 1);
    auto* order = Pins(block.Block()).GetParameters()->GetItem("order");
    EXPECT_THAT(std::string(order->GetDescription()), HasSubstr("'top to bottom'"));
    ASSERT_TRUE(block.SetInt("num_inputs", 3));
    EXPECT_THAT(InputIds(block), ElementsAre("input1", "input2", "input3"));
    ASSERT_TRUE(block.SetInt("num_inputs", 1));
    EXPECT_THAT(InputIds(block), ElementsAre("input1"));
}

// ---- Distance matrix ---------------------------------------------------------------------

TEST(MatrixDistance, TheGridDistancesFromTheOrigin)
{
    const struct {
        std::int32_t n;
        std::vector<double> values;
    } cases[] = {
        {3, {0, 1, 2, 1, 1.4142135623730951, 2.23606797749979, 2, 2.23606797749979, 2.8284271247461903}},
        {1, {0}},
        {0, {}},
    };
    for (const auto& c : cases) {
        DrivenBlock block("MatrixDistance");
        ASSERT_TRUE(block.SetInt("ParamDim", c.n));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("OutputMatrix"));
        EXPECT_EQ(Output<double>(block, "OutputMatrix"), (Items<double>{c.n, c.n, c.values}));
    }
    DrivenBlock negative("MatrixDistance");
    ASSERT_TRUE(negative.SetInt("ParamDim", -1));
    EXPECT_FALSE(negative.Start());
    EXPECT_THAT(negative.messages, Contains("3: Distance: the dimension of the matrix must not be negative, it is -1.\n"));
}

// ---- Extraction -------------------------------------------------------------------------

const Items<double> kThreeByFour{3, 4, {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23}};

TEST(MatrixExtract, CopiesTheWindowAndRefusesOneBeyondTheInput)
{
    const struct {
        std::int32_t startRow, startColumn, rows, columns;
        bool fits;
        Items<double> output;
    } cases[] = {
        {1, 1, 2, 2, true, {2, 2, {11, 12, 21, 22}}},
        {0, 0, 0, 0, true, {0, 0, {}}},
        {1, 0, 2, 4, true, {2, 4, {10, 11, 12, 13, 20, 21, 22, 23}}},  // start + size = rows: inside
        {2, 0, 2, 1, false, {}},
        {0, 3, 1, 2, false, {}},
    };
    for (const auto& c : cases) {
        DrivenBlock block("matrix_extract");
        ASSERT_TRUE(block.SetInt("start_row", c.startRow));
        ASSERT_TRUE(block.SetInt("start_column", c.startColumn));
        ASSERT_TRUE(block.SetInt("size_row", c.rows));
        ASSERT_TRUE(block.SetInt("size_column", c.columns));
        FeedItems(block, "input_matrix", kThreeByFour);
        ASSERT_EQ(block.Start(), c.fits) << c.startRow << "," << c.startColumn;
        if (!c.fits) {
            EXPECT_THAT(block.messages, Contains("3: Row or column size is larger then matrix dimensions"));
            continue;
        }
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("output_matrix"));
        EXPECT_EQ(Output<double>(block, "output_matrix"), c.output);
    }
    for (const auto& [rows, columns, message] :
         {std::tuple{4, 1, "3: Row size is larger then number of rows of input matrix"},
          std::tuple{1, 5, "3: Column size is larger then number of colums of input matrix"}}) {
        DrivenBlock block("matrix_extract");
        ASSERT_TRUE(block.SetInt("size_row", rows));
        ASSERT_TRUE(block.SetInt("size_column", columns));
        FeedItems(block, "input_matrix", kThreeByFour);
        EXPECT_FALSE(block.Start());
        EXPECT_THAT(block.messages, Contains(message));
    }
}

TEST(MatrixExtract, AStartMovedBeyondTheInputIsRefusedAtTheNextActivation)
{
    DrivenBlock block("matrix_extract");
    ASSERT_TRUE(block.SetInt("size_row", 2));
    ASSERT_TRUE(block.SetInt("size_column", 2));
    FeedItems(block, "input_matrix", kThreeByFour);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    block.Renewed("output_matrix");
    ASSERT_TRUE(block.SetInt("start_row", 2));
    EXPECT_FALSE(block.Execute());
    EXPECT_FALSE(block.Renewed("output_matrix"));
    EXPECT_THAT(block.messages, Contains("3: Row or column size is larger then matrix dimensions"));
}

TEST(MatrixExtract, TheIntegerTypeTakesIntMatrices)
{
    DrivenBlock block("matrix_extract");
    ASSERT_TRUE(block.SetInt("type", 1));
    EXPECT_EQ(InputClass(block, "input_matrix"), kIntMatrix);
    EXPECT_EQ(OutputClass(block, "output_matrix"), kIntMatrix);
    ASSERT_TRUE(block.SetInt("size_row", 1));
    ASSERT_TRUE(block.SetInt("size_column", 1));
    ASSERT_TRUE(block.SetInt("start_column", 1));
    FeedItems(block, "input_matrix", Items<int>{1, 2, {5, 6}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Output<int>(block, "output_matrix"), (Items<int>{1, 1, {6}}));
    // A double matrix on the integer block: the cast fails.
    DrivenBlock wrong("matrix_extract");
    ASSERT_TRUE(wrong.SetInt("type", 1));
    wrong.FeedMatrix("input_matrix", kDoubleMatrix, 1, 1);
    EXPECT_FALSE(wrong.Start());
    EXPECT_THAT(wrong.messages, Contains(HasSubstr("Invalid type cast.")));
}

TEST(MatrixExtractWithIndex, ARowOrAColumnByIndex)
{
    const struct {
        std::int32_t type, mode, index;
        bool inside;
        Items<double> output;
    } cases[] = {
        {1, 0, 2, true, {1, 4, {20, 21, 22, 23}}},
        {1, 1, 3, true, {3, 1, {3, 13, 23}}},
        {1, 1, 4, false, {3, 1, {0, 0, 0}}},
        {1, 0, 3, false, {1, 4, {0, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        DrivenBlock block("matrix_extract_with_index");
        ASSERT_TRUE(block.SetInt("type", c.type));
        ASSERT_TRUE(block.SetInt("mode", c.mode));
        ASSERT_TRUE(block.SetInt("index", c.index));
        FeedItems(block, "input", kThreeByFour);
        ASSERT_TRUE(block.Start());
        block.Renewed("output");
        EXPECT_EQ(block.Execute(), c.inside);
        EXPECT_EQ(block.Renewed("output"), c.inside);
        EXPECT_EQ(Output<double>(block, "output"), c.output);
        if (!c.inside) {
            EXPECT_THAT(block.messages,
                        Contains(c.mode == 0 ? "2: Row index out of bound\n" : "2: Column index out of bound\n"));
        }
    }
    DrivenBlock ints("matrix_extract_with_index");
    EXPECT_EQ(InputClass(ints, "input"), kIntMatrix);
    FeedItems(ints, "input", Items<int>{2, 2, {1, 2, 3, 4}});
    ASSERT_TRUE(ints.Start());
    ASSERT_TRUE(ints.Execute());
    EXPECT_EQ(Output<int>(ints, "output"), (Items<int>{1, 2, {1, 2}}));
}

// ---- Rescaler ------------------------------------------------------------------------

TEST(RescaleMatrix, RescalesTheChosenColumnOnly)
{
    DrivenBlock block("matrix_rescaler");
    ASSERT_TRUE(block.SetInt("element_00", 1));
    ASSERT_TRUE(block.SetDouble("range_00_end", 10));
    FeedItems(block, "input_matrix", Items<double>{3, 2, {7, 0, 8, 10, 9, 5}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("output_matrix"));
    EXPECT_EQ(Output<double>(block, "output_matrix"), (Items<double>{3, 2, {7, 0, 8, 1, 9, 0.5}}));
}

TEST(RescaleMatrix, ElementsBeyondTheMatrixAreNotProcessedAndTheLaterOfTwoWins)
{
    DrivenBlock block("matrix_rescaler");
    ASSERT_TRUE(block.SetInt("num_elements", 3));
    EXPECT_THAT(ParameterIds(block),
                ::testing::IsSupersetOf({"range_01_start", "range_01_end", "range_01_start_out", "range_01_end_out",
                                         "element_01", "range_02_start", "element_02"}));
    // Element 0 and 1 both on column 0; element 2 (on column 1) is beyond the two columns.
    ASSERT_TRUE(block.SetDouble("range_00_end_out", 10));
    ASSERT_TRUE(block.SetDouble("range_01_end_out", 100));
    ASSERT_TRUE(block.SetInt("element_02", 1));
    FeedItems(block, "input_matrix", Items<double>{1, 2, {0.5, 0.5}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Output<double>(block, "output_matrix"), (Items<double>{1, 2, {50, 0.5}}));
    block.Finish();
    ASSERT_TRUE(block.SetInt("num_elements", 1));
    EXPECT_FALSE(Pins(block.Block()).GetParameters()->Contains("element_01"));
    EXPECT_FALSE(Pins(block.Block()).GetParameters()->Contains("range_02_start"));
}

TEST(RescaleMatrix, RowsAndTheirIdsBeyond99)
{
    DrivenBlock block("matrix_rescaler");
    ASSERT_TRUE(block.SetInt("rescale_mode", 1));
    ASSERT_TRUE(block.SetInt("num_elements", 101));
    EXPECT_TRUE(Pins(block.Block()).GetParameters()->Contains("range_100_start"));
    EXPECT_TRUE(Pins(block.Block()).GetParameters()->Contains("element_100"));
    EXPECT_STREQ(Pins(block.Block()).GetParameters()->GetItem("range_07_start")->GetDescription(),
                 "Begin of th input range of the 07 element (column/row)  start");
    ASSERT_TRUE(block.SetDouble("range_00_start", 10));
    ASSERT_TRUE(block.SetDouble("range_00_end", 0));
    // The other elements name rows beyond the two of the input.
    for (int n = 1; n <= 100; ++n) {
        char id[32];
        std::snprintf(id, sizeof id, "element_%02d", n);
        ASSERT_TRUE(block.SetInt(id, 2));
    }
    FeedItems(block, "input_matrix", Items<double>{2, 4, {10, 0, 12, -1, 10, 0, 12, -1}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Output<double>(block, "output_matrix"), (Items<double>{2, 4, {0, 1, 0, 1, 10, 0, 12, -1}}));
}

TEST(RescaleMatrix, ARangeOfZeroWidthGivesTheStartOfTheOutputRange)
{
    DrivenBlock block("matrix_rescaler");
    ASSERT_TRUE(block.SetDouble("range_00_start", 5));
    ASSERT_TRUE(block.SetDouble("range_00_end", 5));
    ASSERT_TRUE(block.SetDouble("range_00_start_out", 2));
    ASSERT_TRUE(block.SetDouble("range_00_end_out", 3));
    FeedItems(block, "input_matrix", Items<double>{3, 1, {6, 5, 5}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Output<double>(block, "output_matrix"), (Items<double>{3, 1, {3, 2, 2}}));
}

// ---- Statistics ------------------------------------------------------------------------

template <class T>
struct Statistics {
    Items<T> values;
    Items<int> rows, columns;
};

template <class T>
Statistics<T> Evaluate(std::int32_t over, std::int32_t operation, const Items<T>& input, double percent = 0.5)
{
    DrivenBlock block(std::is_same_v<T, int> ? "matrix_stat_op_int" : "matrix_stat_op_double");
    EXPECT_TRUE(block.SetInt("evaluate_over", over));
    EXPECT_TRUE(block.SetInt("operation_type", operation));
    if (operation == 2) {
        EXPECT_TRUE(block.SetDouble("percent", percent));
    }
    FeedItems(block, "matrix", input);
    EXPECT_TRUE(block.Start());
    EXPECT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("matrix") && block.Renewed("row") && block.Renewed("column"));
    return {Output<T>(block, "matrix"), Output<int>(block, "row"), Output<int>(block, "column")};
}

TEST(MatrixStat, MaximaMinimaAndTheirPositions)
{
    const Items<int> m{2, 3, {1, 5, 5, 7, 2, 7}};
    const Statistics<int> rowsMax = Evaluate<int>(0, 0, m);
    EXPECT_EQ(rowsMax.values, (Items<int>{2, 1, {5, 7}}));
    EXPECT_EQ(rowsMax.rows, (Items<int>{2, 1, {0, 1}}));
    EXPECT_EQ(rowsMax.columns, (Items<int>{2, 1, {1, 0}}));  // the first of equal maxima
    const Statistics<int> columnsMin = Evaluate<int>(1, 1, m);
    EXPECT_EQ(columnsMin.values, (Items<int>{1, 3, {1, 2, 5}}));
    EXPECT_EQ(columnsMin.rows, (Items<int>{1, 3, {0, 1, 0}}));
    EXPECT_EQ(columnsMin.columns, (Items<int>{1, 3, {0, 1, 2}}));
    const Items<double> all{2, 2, {5, 9, 1, 7}};
    const Statistics<double> allMin = Evaluate<double>(2, 1, all);
    EXPECT_EQ(allMin.values.values, std::vector<double>{1});
    EXPECT_EQ(allMin.rows.values, std::vector<int>{1});
    EXPECT_EQ(allMin.columns.values, std::vector<int>{0});
    const Statistics<double> allMax = Evaluate<double>(2, 0, all);
    EXPECT_EQ(allMax.values.values, std::vector<double>{9});
    EXPECT_EQ(allMax.rows.values, std::vector<int>{0});
    EXPECT_EQ(allMax.columns.values, std::vector<int>{1});
}

TEST(MatrixStat, PercentThresholdsAndWhereTheyAreReached)
{
    const Statistics<int> all = Evaluate<int>(2, 2, Items<int>{2, 2, {1, 2, 3, 4}});
    EXPECT_EQ(all.values.values, std::vector<int>{5});
    EXPECT_EQ(all.rows.values, std::vector<int>{1});
    EXPECT_EQ(all.columns.values, std::vector<int>{0});
    // The int threshold is cut: 3 of 7, the double one stays 3.5.
    EXPECT_EQ(Evaluate<int>(0, 2, Items<int>{1, 3, {1, 2, 4}}).values.values, std::vector<int>{3});
    const Statistics<double> half = Evaluate<double>(0, 2, Items<double>{1, 3, {1, 2, 4}});
    EXPECT_EQ(half.values.values, std::vector<double>{3.5});
    EXPECT_EQ(half.columns.values, std::vector<int>{2});
    // No threshold above 0, or one never reached: the unit's first item, not
    // the position found for the unit before.
    const Statistics<double> unreached = Evaluate<double>(0, 2, Items<double>{2, 3, {1, 2, 4, 1, 1, 1}}, 1.5);
    EXPECT_EQ(unreached.columns.values, (std::vector<int>{0, 0}));
    EXPECT_EQ(unreached.rows.values, (std::vector<int>{0, 1}));
    const Statistics<int> nothing = Evaluate<int>(1, 2, Items<int>{2, 2, {1, -5, 2, 1}}, 0.5);
    EXPECT_EQ(nothing.values.values, (std::vector<int>{1, -2}));
    EXPECT_EQ(nothing.rows.values, (std::vector<int>{0, 0}));
    EXPECT_EQ(nothing.columns.values, (std::vector<int>{0, 1}));
}

TEST(MatrixStat, RowsWithoutItemsReadNoItem)
{
    const Statistics<double> rows = Evaluate<double>(0, 0, Items<double>{2, 0, {}});
    EXPECT_EQ(rows.values, (Items<double>{2, 1, {0, 0}}));
    EXPECT_EQ(rows.rows.values, (std::vector<int>{0, 1}));
    EXPECT_EQ(rows.columns.values, (std::vector<int>{-1, -1}));
    const Statistics<int> columns = Evaluate<int>(1, 1, Items<int>{0, 2, {}});
    EXPECT_EQ(columns.rows.values, (std::vector<int>{-1, -1}));
    EXPECT_EQ(columns.columns.values, (std::vector<int>{0, 1}));
    const Statistics<int> all = Evaluate<int>(2, 0, Items<int>{0, 0, {}});
    EXPECT_EQ(all.rows.values, std::vector<int>{-1});
}

TEST(MatrixStat, RandomMatricesAgreeWithEigen)
{
    using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    std::mt19937 random(11);
    for (const auto& [rows, columns] : {std::pair{5, 7}, std::pair{1, 9}, std::pair{8, 1}, std::pair{16, 16}}) {
        // Distinct items: no ties.
        std::vector<double> items(static_cast<std::size_t>(rows * columns));
        std::iota(items.begin(), items.end(), -20.0);
        std::shuffle(items.begin(), items.end(), random);
        const Eigen::Map<const RowMajor> m(items.data(), rows, columns);
        const Items<double> input{rows, columns, items};
        for (std::int32_t operation : {0, 1}) {
            const Statistics<double> byRow = Evaluate<double>(0, operation, input);
            for (Eigen::Index r = 0; r < rows; ++r) {
                Eigen::Index c = 0;
                const double value = operation == 0 ? m.row(r).maxCoeff(&c) : m.row(r).minCoeff(&c);
                EXPECT_EQ(byRow.values.values[static_cast<std::size_t>(r)], value);
                EXPECT_EQ(byRow.columns.values[static_cast<std::size_t>(r)], c);
            }
            const Statistics<double> byColumn = Evaluate<double>(1, operation, input);
            for (Eigen::Index c = 0; c < columns; ++c) {
                Eigen::Index r = 0;
                const double value = operation == 0 ? m.col(c).maxCoeff(&r) : m.col(c).minCoeff(&r);
                EXPECT_EQ(byColumn.values.values[static_cast<std::size_t>(c)], value);
                EXPECT_EQ(byColumn.rows.values[static_cast<std::size_t>(c)], r);
            }
            const Statistics<double> all = Evaluate<double>(2, operation, input);
            Eigen::Index r = 0, c = 0;
            const double value = operation == 0 ? m.maxCoeff(&r, &c) : m.minCoeff(&r, &c);
            EXPECT_EQ(all.values.values[0], value);
            EXPECT_EQ(all.rows.values[0], r);
            EXPECT_EQ(all.columns.values[0], c);
        }
        // Sums against Eigen's, through the sum blocks over the whole range.
        for (const auto& [over, count] : {std::pair{0, rows}, std::pair{1, columns}}) {
            DrivenBlock sum("matrix_sum_double");
            ASSERT_TRUE(sum.SetInt("sum_over", over));
            ASSERT_TRUE(sum.SetInt("end", (over == 0 ? columns : rows) - 1));
            FeedItems(sum, "matrix", input);
            ASSERT_TRUE(sum.Start());
            ASSERT_TRUE(sum.Execute());
            const Items<double> sums = Output<double>(sum, "matrix");
            ASSERT_EQ(sums.values.size(), static_cast<std::size_t>(count));
            for (std::int32_t k = 0; k < count; ++k)
                EXPECT_NEAR(sums.values[static_cast<std::size_t>(k)], over == 0 ? m.row(k).sum() : m.col(k).sum(), 1e-9);
        }
    }
}

TEST(MatrixStat, PercentComesAndGoesWithItsOperation)
{
    DrivenBlock block("matrix_stat_op_double");
    EXPECT_FALSE(Pins(block.Block()).GetParameters()->Contains("percent"));
    ASSERT_TRUE(block.SetInt("operation_type", 2));
    EXPECT_EQ(dynamic_cast<IDouble&>(*Pins(block.Block()).GetParameters()->GetItem("percent")->GetDatatype()).GetValue(),
              0.5);
    ASSERT_TRUE(block.SetInt("operation_type", 0));
    EXPECT_FALSE(Pins(block.Block()).GetParameters()->Contains("percent"));
    ASSERT_TRUE(block.SetInt("evaluate_over", 1));
    EXPECT_EQ(block.signatureChanges, 3);
}

// ---- Sums ---------------------------------------------------------------------------

TEST(MatrixSum, RowsColumnsAndAllWithTheirRanges)
{
    const Items<int> m{2, 3, {1, 2, 3, 4, 5, 6}};
    const struct {
        std::int32_t over, begin, end;
        bool valid;
        std::vector<int> sums;
    } cases[] = {
        {0, 0, 2, true, {6, 15}}, {0, 1, 1, true, {2, 5}}, {1, 0, 1, true, {5, 7, 9}}, {1, 0, 2, false, {}},
        {2, 0, 0, true, {21}},    {2, 1, 1, true, {21}},   {2, 2, 2, false, {}},       {0, 2, 1, false, {}},
        {1, -1, 0, false, {}},    {2, 1, 0, false, {}},    {0, 0, 3, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.over << " [" << c.begin << ", " << c.end << "]");
        DrivenBlock block("matrix_sum_int");
        ASSERT_TRUE(block.SetInt("sum_over", c.over));
        ASSERT_TRUE(block.SetInt("begin", c.begin));
        ASSERT_TRUE(block.SetInt("end", c.end));
        FeedItems(block, "matrix", m);
        ASSERT_TRUE(block.Start());
        const char* output = c.over == 2 ? "scalar" : "matrix";
        block.Renewed(output);
        EXPECT_EQ(block.Execute(), c.valid);
        EXPECT_EQ(block.Renewed(output), c.valid);
        if (!c.valid) {
            EXPECT_THAT(block.messages, Contains("3: \nMatrixSum: Start or Final parameter out of bound.\n"));
        } else if (c.over == 2) {
            EXPECT_EQ(IntOutput(block, "scalar"), c.sums[0]);
        } else {
            EXPECT_EQ(Output<int>(block, "matrix").values, c.sums);
        }
    }
}

TEST(MatrixSum, TheModeReplacesTheOutputAndIntSumsWrapAround)
{
    DrivenBlock block("matrix_sum_int");
    EXPECT_THAT(OutputIds(block), ElementsAre("matrix"));
    ASSERT_TRUE(block.SetInt("sum_over", 2));
    EXPECT_THAT(OutputIds(block), ElementsAre("scalar"));
    EXPECT_EQ(block.signatureChanges, 1);
    ASSERT_TRUE(block.SetInt("begin", 0));
    EXPECT_EQ(block.signatureChanges, 1);
    FeedItems(block, "matrix", Items<int>{1, 2, {std::numeric_limits<int>::max(), 1}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(IntOutput(block, "scalar"), std::numeric_limits<int>::min());

    DrivenBlock doubles("matrix_sum_double");
    ASSERT_TRUE(doubles.SetInt("sum_over", 2));
    EXPECT_EQ(OutputClass(doubles, "scalar"), "double");
    // Added in row-major order: 1e16 + 1 + 1 stays 1e16, -1e16 then leaves 0.
    FeedItems(doubles, "matrix", Items<double>{2, 2, {1e16, 1, 1, -1e16}});
    ASSERT_TRUE(doubles.Start());
    ASSERT_TRUE(doubles.Execute());
    EXPECT_EQ(dynamic_cast<IDouble&>(*doubles.Output("scalar")).GetValue(), 0.0);
}

}  // namespace matrix_blocks_test
