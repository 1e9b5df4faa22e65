// The matrix blocks in patches run by the kernel's engine: a chain of blocks
// from the patch's start, parameters that only design time may change,
// changes that ask for an activation while running, and signatures stored in
// patch files and read back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <regex>
#include <string>
#include <vector>

#include <Eigen/Dense>

#include "qev/IBlockSchedulingInfo.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace matrix_patch_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;

std::vector<double> DoublesOf(IBlock* block, const char* outputID)
{
    auto* matrix = dynamic_cast<IMatrix<double>*>(Pins(block).GetOutputs()->GetItem(outputID)->GetDatatype());
    if (!matrix || !matrix->GetData())
        return {};
    return {matrix->GetData(), matrix->GetData() + static_cast<std::size_t>(matrix->GetRows()) * matrix->GetCols()};
}

TIME CreationOf(IBlock* block, const char* outputID)
{
    IDatatype* datatype = Pins(block).GetOutputs()->GetItem(outputID)->GetDatatype();
    return datatype ? datatype->GetCreationTime() : 0;
}

std::vector<std::string> OutputIdsOf(IBlock* block)
{
    std::vector<std::string> ids;
    auto* outputs = Pins(block).GetOutputs();
    for (std::int32_t i = 0; i < outputs->GetCount(); ++i)
        ids.push_back(outputs->GetAt(i)->GetID());
    return ids;
}

// The 3 x 3 matrix of the distance block: item (i, j) is sqrt(i * i + j * j).
Eigen::Matrix3d DistanceGrid()
{
    Eigen::Matrix3d grid;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            grid(i, j) = std::sqrt(i * i + j * j);
    return grid;
}

// The kernel log written since the mark.
class KernelLog {
public:
    KernelLog() : m_start(Text().size()) {}
    std::string Since() const { return Text().substr(m_start); }

private:
    static std::string Text()
    {
        std::string text;
        const std::filesystem::path folder = std::filesystem::path(KernelFolder().Path()) / "log";
        if (std::filesystem::is_directory(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                text += ReadAll(entry.path().string());
        return text;
    }
    std::size_t m_start;
};

TEST(MatrixPatch, AChainFromTheDistanceMatrixRunsAtThePatchStart)
{
    RunningPatch patch;
    IBlock* distance = patch.Add("base", "MatrixDistance", "distance");
    IBlock* invert = patch.Add("base", "MatrixInvert", "invert");
    IBlock* transpose = patch.Add("base", "matrix_operations", "transpose");
    IBlock* sum = patch.Add("base", "matrix_sum_double", "sum");
    ASSERT_TRUE(SetInt(distance, "ParamDim", 3));
    ASSERT_TRUE(SetInt(transpose, "type", 1));
    ASSERT_TRUE(SetInt(sum, "sum_over", 1));
    ASSERT_TRUE(SetInt(sum, "end", 2));
    patch.Link(distance, "OutputMatrix", invert, "In");
    patch.Link(invert, "Out", transpose, "input");
    patch.Link(transpose, "output", sum, "matrix");
    ASSERT_TRUE(patch.Start());
    // The column sums of the transposed inverse are the row sums of the inverse.
    const Eigen::Vector3d rowSums = DistanceGrid().inverse().rowwise().sum();
    // The sum writes its values before it stamps them, once: read once stamped.
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return CreationOf(sum, "matrix") != 0; }));
    const std::vector<double> sums = DoublesOf(sum, "matrix");
    ASSERT_EQ(sums.size(), 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(sums[static_cast<std::size_t>(k)], rowSums(k), 1e-12) << k;
    // The distance matrix is made once, at the start.
    const TIME made = CreationOf(distance, "OutputMatrix");
    EXPECT_NE(made, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(CreationOf(distance, "OutputMatrix"), made);
}

TEST(MatrixPatch, CountsModesAndTypesAreForDesignTimeOnly)
{
    RunningPatch patch;
    IBlock* distance = patch.Add("base", "MatrixDistance", "distance");
    IBlock* number = patch.Add("kernel", "double_generator", "number");
    ASSERT_TRUE(SetInt(distance, "ParamDim", 2));
    // Every block runs on a double matrix (the composer on a double).
    const struct {
        const char* classID;
        std::vector<const char*> inputs;
        std::vector<std::pair<const char*, std::int32_t>> designTime;
    } blocks[] = {
        {"matrix_deconcatenate", {"input"}, {{"type", 1}, {"mode", 1}, {"num_outputs", 2}, {"parameter_index1", 2}}},
        {"matrix_getdescription", {"input_matrix"}, {{"type", 0}, {"description_output_mode", 1}}},
        {"matrix_operations", {"input"}, {{"type", 0}}},
        {"Matrix Composer", {"input_00"}, {{"mode", 1}, {"Rows", 2}, {"Columns", 2}}},
        {"matrix_concatenate", {"input1", "input2"}, {{"type", 0}, {"mode", 1}, {"num_inputs", 3}}},
        {"matrix_extract", {"input_matrix"}, {{"type", 1}, {"size_row", 1}, {"size_column", 1}}},
        {"matrix_extract_with_index", {"input"}, {{"type", 0}, {"mode", 1}}},
        {"matrix_rescaler", {"input_matrix"}, {{"rescale_mode", 1}, {"num_elements", 2}}},
        {"matrix_stat_op_double", {"matrix"}, {{"evaluate_over", 1}, {"operation_type", 2}}},
        {"matrix_sum_double", {"matrix"}, {{"sum_over", 2}}},
        {"double_vector_to_matrix", {"vector"}, {{"length", 3}, {"mode", 1}}},
    };
    std::vector<IBlock*> added;
    for (const auto& b : blocks) {
        IBlock* block = patch.Add("base", b.classID, b.classID);
        // The double kind is 1 where "type" is 0 for integers.
        if (Pins(block).GetParameters()->Contains("type") && std::string(b.classID) != "matrix_deconcatenate" &&
            std::string(b.classID) != "matrix_extract") {
            ASSERT_TRUE(SetInt(block, "type", 1)) << b.classID;
        }
        for (const char* input : b.inputs) {
            if (std::string(b.classID) == "Matrix Composer")
                patch.Link(number, "output", block, input);
            else
                patch.Link(distance, "OutputMatrix", block, input);
        }
        added.push_back(block);
    }
    ASSERT_TRUE(patch.Start());
    for (std::size_t i = 0; i < added.size(); ++i) {
        ASSERT_NE(dynamic_cast<IBlockOperations&>(*added[i]).GetSchedulingInfo()->GetRunState(), 0)
            << blocks[i].classID << " does not run";
        const std::vector<std::string> outputs = OutputIdsOf(added[i]);
        for (const auto& [id, value] : blocks[i].designTime)
            EXPECT_FALSE(SetInt(added[i], id, value)) << blocks[i].classID << " " << id;
        EXPECT_EQ(OutputIdsOf(added[i]), outputs) << blocks[i].classID;
    }
}

TEST(MatrixPatch, AnOrderChangedWhileRunningPlacesTheInputsAgain)
{
    RunningPatch patch;
    IBlock* upper = patch.Add("base", "MatrixDistance", "upper");
    IBlock* lower = patch.Add("base", "MatrixDistance", "lower");
    IBlock* join = patch.Add("base", "matrix_concatenate", "join");
    ASSERT_TRUE(SetInt(upper, "ParamDim", 1));
    ASSERT_TRUE(SetInt(lower, "ParamDim", 1));
    ASSERT_TRUE(SetInt(join, "type", 1));
    ASSERT_TRUE(SetInt(join, "mode", 1));
    // Two 1 x 1 matrices [0] one above the other, the second through a
    // rescaler that maps 0 to 5.
    IBlock* offset = patch.Add("base", "matrix_rescaler", "offset");
    patch.Link(upper, "OutputMatrix", join, "input1");
    ASSERT_TRUE(SetParameter(offset, "range_00_start_out", "double",
                             [](IDatatype* d) { dynamic_cast<IDouble&>(*d).SetValue(5); }));
    patch.Link(lower, "OutputMatrix", offset, "input_matrix");
    patch.Link(offset, "output_matrix", join, "input2");
    ASSERT_TRUE(patch.Start());
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return DoublesOf(join, "output") == std::vector<double>{0, 5}; }))
        << ::testing::PrintToString(DoublesOf(join, "output"));
    ASSERT_TRUE(SetInt(join, "order", 1));
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return DoublesOf(join, "output") == std::vector<double>{5, 0}; }))
        << ::testing::PrintToString(DoublesOf(join, "output"));
}

TEST(MatrixPatch, AnExtractionWindowMovedWhileRunningRunsAgainOrIsRefused)
{
    RunningPatch patch;
    IBlock* distance = patch.Add("base", "MatrixDistance", "distance");
    IBlock* extract = patch.Add("base", "matrix_extract", "extract");
    ASSERT_TRUE(SetInt(distance, "ParamDim", 3));
    ASSERT_TRUE(SetInt(extract, "size_row", 1));
    ASSERT_TRUE(SetInt(extract, "size_column", 1));
    patch.Link(distance, "OutputMatrix", extract, "input_matrix");
    ASSERT_TRUE(patch.Start());
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return DoublesOf(extract, "output_matrix") == std::vector<double>{0}; }));
    ASSERT_TRUE(SetInt(extract, "start_row", 2));
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return DoublesOf(extract, "output_matrix") == std::vector<double>{2}; }));
    // Beyond the input: kept, but refused without an activation.
    const TIME before = CreationOf(extract, "output_matrix");
    ASSERT_TRUE(SetInt(extract, "start_column", 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(CreationOf(extract, "output_matrix"), before);
    EXPECT_EQ(ParameterInt(extract, "start_column"), 3);
}

// ---- Stored patches ---------------------------------------------------------------------

class StoredMatrixPatch : public ::testing::Test {
protected:
    Held<IPatch> SaveAndLoad(IPatch& patch, const std::function<std::string(std::string)>& edit = nullptr)
    {
        return SavedAndLoaded(patch, m_folder / "stored.qevx", edit);
    }

    TestFolder m_folder;
};

TEST_F(StoredMatrixPatch, BlocksWithPinsOfTheirParametersComeBackAsTheyWere)
{
    RunningPatch patch;
    IBlock* bands = patch.Add("base", "matrix_deconcatenate", "bands");
    ASSERT_TRUE(SetInt(bands, "num_outputs", 3));
    ASSERT_TRUE(SetInt(bands, "parameter_index1", 2));
    ASSERT_TRUE(SetInt(bands, "parameter_index2", 2));
    IBlock* composer = patch.Add("base", "Matrix Composer", "composer");
    ASSERT_TRUE(SetInt(composer, "mode", 2));
    ASSERT_TRUE(SetInt(composer, "Rows", 2));
    ASSERT_TRUE(SetInt(composer, "Columns", 2));
    IBlock* join = patch.Add("base", "matrix_concatenate", "join");
    ASSERT_TRUE(SetInt(join, "num_inputs", 3));
    ASSERT_TRUE(SetInt(join, "mode", 1));
    IBlock* rescaler = patch.Add("base", "matrix_rescaler", "rescaler");
    ASSERT_TRUE(SetInt(rescaler, "num_elements", 3));
    ASSERT_TRUE(SetInt(rescaler, "element_02", 4));
    IBlock* description = patch.Add("base", "matrix_getdescription", "description");
    ASSERT_TRUE(SetInt(description, "description_output_mode", 1));
    ASSERT_TRUE(SetParameter(description, "type_number", "bool",
                             [](IDatatype* d) { dynamic_cast<IBool&>(*d).SetValue(true); }));
    IBlock* vectors = patch.Add("base", "double_vector_to_matrix", "vectors");
    ASSERT_TRUE(SetInt(vectors, "length", 7));
    IBlock* stat = patch.Add("base", "matrix_stat_op_int", "stat");
    ASSERT_TRUE(SetInt(stat, "operation_type", 2));
    IBlock* sum = patch.Add("base", "matrix_sum_int", "sum");
    ASSERT_TRUE(SetInt(sum, "sum_over", 2));

    const KernelLog log;
    const Held<IPatch> loaded = SaveAndLoad(patch.Patch());
    IPatch& copy = *loaded.get();
    IBlock* b = Labelled(copy, "bands");
    ASSERT_NE(b, nullptr);
    EXPECT_THAT(OutputIdsOf(b), ElementsAre("output1", "output2", "output3"));
    EXPECT_EQ(ParameterInt(b, "parameter_index2"), 2);
    EXPECT_EQ(ParameterInt(b, "parameter_index3"), 1);
    EXPECT_EQ(Pins(Labelled(copy, "composer")).GetInputs()->GetCount(), 4);
    EXPECT_EQ(Pins(Labelled(copy, "join")).GetInputs()->GetCount(), 3);
    EXPECT_EQ(ParameterInt(Labelled(copy, "join"), "mode"), 1);
    EXPECT_EQ(ParameterInt(Labelled(copy, "rescaler"), "element_02"), 4);
    EXPECT_THAT(OutputIdsOf(Labelled(copy, "description")),
                ElementsAre("output_num_rows", "output_num_cols", "output_matrix_type"));
    EXPECT_EQ(ParameterInt(Labelled(copy, "vectors"), "length"), 7);
    EXPECT_TRUE(Pins(Labelled(copy, "stat")).GetParameters()->Contains("percent"));
    EXPECT_THAT(OutputIdsOf(Labelled(copy, "sum")), ElementsAre("scalar"));
    // Every stored signature is taken as it is: no block fell back to a new one.
    EXPECT_THAT(log.Since(), Not(HasSubstr("is declared afresh")));
}

TEST_F(StoredMatrixPatch, ADamagedExtractionIsDeclaredAgainWithTheKindOfItsType)
{
    for (const auto& [type, classID, repaired] :
         {std::tuple{0, "int-matrix", 1}, std::tuple{1, "double-matrix", 0}}) {
        RunningPatch patch;
        IBlock* extract = patch.Add("base", "matrix_extract", "extract");
        ASSERT_TRUE(SetInt(extract, "type", type));
        ASSERT_TRUE(SetInt(extract, "size_column", 2));
        const Held<IPatch> loaded =
            SaveAndLoad(patch.Patch(), [](std::string text) { return WithoutParameter(text, "size_column"); });
        IBlock* copy = Labelled(*loaded.get(), "extract");
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(std::string(Pins(copy).GetInputs()->GetItem("input_matrix")->GetDatatypeClass()->GetID()), classID);
        EXPECT_EQ(ParameterInt(copy, "type"), repaired);
        for (const char* id : {"start_row", "start_column", "size_row", "size_column"}) {
            EXPECT_EQ(ParameterInt(copy, id), 0) << id;
            EXPECT_FALSE(Pins(copy).GetParameters()->GetItem(id)->IsRunTime()) << id;
        }
        EXPECT_STREQ(Pins(copy).GetParameters()->GetItem("start_row")->GetDescription(), "Start index of row");
    }
}

// ---- The example patch ----------------------------------------------------------------

// The sums of the rows of [grid | inverse] as the kernel runs the patch file.
std::vector<double> RowSumsOf(const std::string& path)
{
    RunningPatch run;
    run.Patch().LoadPatch(path.c_str(), "base", "qevx");
    IBlock* sums = Labelled(run.Patch(), "sums");
    EXPECT_NE(sums, nullptr);
    if (!sums || !run.Start())
        return {};
    RunningPatch::WaitFor([&] { return CreationOf(sums, "matrix") != 0; });
    return DoublesOf(sums, "matrix");
}

TEST(MathExample, ThePatchWrittenThroughTheKernelSumsTheGridBesideItsInverse)
{
    const TestFolder folder;
    const std::string example = std::string(QEV_EXAMPLES) + "/math_demo.qevx";
    const std::string written = WrittenLikeExample(QEV_MAKE_MATH_DEMO, example, folder);
    const Eigen::Matrix3d grid = DistanceGrid();
    const Eigen::Vector3d expected = grid.rowwise().sum() + grid.inverse().rowwise().sum();
    // The example is run on a copy: it writes its sums beside itself.
    const std::string copy = folder / "example.qevx";
    std::filesystem::copy_file(example, copy);
    for (const std::string& path : {written, copy}) {
        const std::vector<double> sums = RowSumsOf(path);
        ASSERT_EQ(sums.size(), 3u) << path;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(sums[static_cast<std::size_t>(k)], expected(k), 1e-12) << path << " row " << k;
    }
}

// Run on a copy: the patch writes its sums beside itself.
TEST(MathExample, RunsInQevConsole)
{
    const TestFolder folder;
    const std::string patch = folder / "math_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/math_demo.qevx", patch);
    ExpectRunsInConsole(QEV_CONSOLE, patch, folder);
}

}  // namespace matrix_patch_test
