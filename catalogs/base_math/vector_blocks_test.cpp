// The vector blocks in the kernel library: generator (with its private data
// through a saved and loaded patch), decomposer, remapper, vectors from file
// and the two searches, with the worked examples as tables and the inputs
// that no longer fit.
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/files/files.h"
#include "catalogs/base_math/math_test_matrices.h"
#include "common/files/test_folder.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IPatch.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace vector_blocks_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using tqc::testing::TestFolder;

template <class T>
T& As(IDatatype* datatype)
{
    return dynamic_cast<T&>(*datatype);
}
std::string ClassOf(IBlock* block, bool input, const char* id)
{
    auto& pins = Pins(block);
    return input ? pins.GetInputs()->GetItem(id)->GetDatatypeClass()->GetID()
                 : pins.GetOutputs()->GetItem(id)->GetDatatypeClass()->GetID();
}
std::string ParameterClass(IBlock* block, const char* id)
{
    return Pins(block).GetParameters()->GetItem(id)->GetDatatypeClass()->GetID();
}
double DoubleParameter(IBlock* block, const char* id)
{
    return As<IDouble>(Pins(block).GetParameters()->GetItem(id)->GetDatatype()).GetValue();
}
std::pair<int, int> SizeOf(IDatatype* matrix)
{
    auto& m = As<IMatrix<double>>(matrix);
    return {m.GetRows(), m.GetCols()};
}

// ---- Vector generator -----------------------------------------------------------------------

TEST(VectorGenerator, TheWorkedExamples)
{
    {
        DrivenBlock block("VectorGenerator");
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_THAT(Items<double>(block.Output("VectorOutput")), ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9));
        EXPECT_EQ(SizeOf(block.Output("VectorOutput")), std::make_pair(10, 1));
        EXPECT_TRUE(block.Renewed("VectorOutput"));
        // Step changed while running: the next activation has the new vector.
        ASSERT_TRUE(block.SetDouble("Step", 0.5));
        ASSERT_TRUE(block.Execute());
        EXPECT_THAT(Items<double>(block.Output("VectorOutput")), ElementsAre(0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5));
    }
    {
        DrivenBlock block("VectorGenerator");
        ASSERT_TRUE(block.SetInt("Size", 4));
        ASSERT_TRUE(block.SetBool("RowVector", true));
        ASSERT_TRUE(block.SetDouble("Start", 0.5));
        ASSERT_TRUE(block.SetDouble("Step", 0.25));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(SizeOf(block.Output("VectorOutput")), std::make_pair(1, 4));
        EXPECT_THAT(Items<double>(block.Output("VectorOutput")), ElementsAre(0.5, 0.75, 1.0, 1.25));
    }
    DrivenBlock block("VectorGenerator");
    ASSERT_TRUE(block.SetInt("OutputType", 1));
    EXPECT_EQ(ClassOf(block.Block(), false, "VectorOutput"), "int-matrix");
    EXPECT_EQ(ParameterClass(block.Block(), "Start"), "int");
    EXPECT_EQ(ParameterInt(block.Block(), "Step"), 1);
    EXPECT_EQ(block.signatureChanges, 1);
    ASSERT_TRUE(block.SetInt("Start", -2));
    ASSERT_TRUE(block.SetInt("Step", 3));
    ASSERT_TRUE(block.SetInt("Size", 3));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(Items<int>(block.Output("VectorOutput")), ElementsAre(-2, 1, 4));
}

TEST(VectorGenerator, ASizeOfZeroFailsInitWithTheLabLibraryText)
{
    DrivenBlock block("VectorGenerator");
    ASSERT_TRUE(block.SetInt("Size", 0));
    EXPECT_FALSE(block.Start());
    EXPECT_THAT(block.messages, Contains("0: CKRVectorGeneratorBaseImpl::SetVectorSize - Zero has been specified as "
                                         "size for the generated vector.\n"));
    DrivenBlock negative("VectorGenerator");
    ASSERT_TRUE(negative.SetInt("Size", -3));
    EXPECT_FALSE(negative.Start());
}

TEST(VectorGenerator, ThePrivateTextKeepsEachTypesValuesAcrossASwitch)
{
    DrivenBlock block("VectorGenerator");
    EXPECT_EQ(PrivateDataText(block.Block()), " 0.000000 1.000000");
    ASSERT_TRUE(block.SetDouble("Start", 0.1));
    ASSERT_TRUE(block.SetDouble("Step", 0.2));
    EXPECT_EQ(PrivateDataText(block.Block()), " 0.100000 0.200000");
    // A switch of type does not keep the text; one taken before does.
    ASSERT_TRUE(block.SetInt("OutputType", 1));
    EXPECT_EQ(ParameterInt(block.Block(), "Start"), 0);
    EXPECT_EQ(ParameterInt(block.Block(), "Step"), 0);  // 0.2 truncated toward zero
    ASSERT_TRUE(block.SetInt("Start", 7));
    ASSERT_TRUE(block.SetInt("OutputType", 0));
    EXPECT_DOUBLE_EQ(DoubleParameter(block.Block(), "Start"), static_cast<float>(0.1));
}

// A patch with two vector generators saved and loaded back: what the patch
// keeps of them, and a private text that does not read.
TEST(VectorGeneratorPatch, SavedAndLoadedBack)
{
    const TestFolder folder;
    RunningPatch patch;
    IBlock* real = patch.Add("base", "VectorGenerator", "real");
    ASSERT_TRUE(SetInt(real, "Size", 4));
    ASSERT_TRUE(SetParameter(real, "RowVector", "bool", [](IDatatype* d) { As<IBool>(d).SetValue(true); }));
    ASSERT_TRUE(SetParameter(real, "Start", "double", [](IDatatype* d) { As<IDouble>(d).SetValue(0.1); }));
    ASSERT_TRUE(SetParameter(real, "Step", "double", [](IDatatype* d) { As<IDouble>(d).SetValue(0.2); }));
    IBlock* integer = patch.Add("base", "VectorGenerator", "integer");
    ASSERT_TRUE(SetInt(integer, "OutputType", 1));
    ASSERT_TRUE(SetInt(integer, "Start", 16777217));  // 2^24 + 1: no float holds it
    ASSERT_TRUE(SetInt(integer, "Step", -3));

    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "generators.qevx");
    IBlock* realBack = Labelled(*loaded.get(), "real");
    IBlock* integerBack = Labelled(*loaded.get(), "integer");
    ASSERT_NE(realBack, nullptr);
    ASSERT_NE(integerBack, nullptr);
    // Kept as they were: the type, the size, the orientation, the function.
    EXPECT_EQ(ParameterInt(realBack, "Size"), 4);
    EXPECT_TRUE(As<IBool>(Pins(realBack).GetParameters()->GetItem("RowVector")->GetDatatype()).GetValue());
    EXPECT_EQ(ParameterInt(integerBack, "OutputType"), 1);
    EXPECT_EQ(ClassOf(integerBack, false, "VectorOutput"), "int-matrix");
    EXPECT_EQ(ParameterInt(integerBack, "OutputFunction"), 0);
    // Start and Step come from the private text, rounded to floats.
    EXPECT_EQ(DoubleParameter(realBack, "Start"), static_cast<double>(0.1f));
    EXPECT_EQ(DoubleParameter(realBack, "Step"), static_cast<double>(0.2f));
    EXPECT_EQ(PrivateDataText(realBack), " 0.100000 0.200000");
    EXPECT_EQ(ParameterInt(integerBack, "Start"), 16777216);
    EXPECT_EQ(ParameterInt(integerBack, "Step"), -3);
    EXPECT_EQ(PrivateDataText(integerBack), " 16777216.000000 -3.000000");

    // A private text that does not read gives 0 and 1 whatever the stored values.
    Held<IPatch> broken = SavedAndLoaded(patch.Patch(), folder / "broken.qevx", [](std::string document) {
        const std::string text = " 0.100000 0.200000";
        const std::size_t at = document.find(text);
        EXPECT_NE(at, std::string::npos) << document;
        return at == std::string::npos ? document : document.replace(at, text.size(), "abc");
    });
    IBlock* brokenReal = Labelled(*broken.get(), "real");
    ASSERT_NE(brokenReal, nullptr);
    EXPECT_EQ(DoubleParameter(brokenReal, "Start"), 0);
    EXPECT_EQ(DoubleParameter(brokenReal, "Step"), 1);
    EXPECT_EQ(ParameterInt(brokenReal, "Size"), 4);
}

// The engine runs a generator with a decomposer and a search behind it.
TEST(VectorGeneratorPatch, RunsWithTheBlocksThatReadItsVector)
{
    RunningPatch patch;
    IBlock* generator = patch.Add("base", "VectorGenerator", "generator");
    ASSERT_TRUE(SetInt(generator, "Size", 3));
    ASSERT_TRUE(SetParameter(generator, "Start", "double", [](IDatatype* d) { As<IDouble>(d).SetValue(-1); }));
    ASSERT_TRUE(SetParameter(generator, "Step", "double", [](IDatatype* d) { As<IDouble>(d).SetValue(1.5); }));
    IBlock* decomposer = patch.Add("base", "VectorDecomposer", "decomposer");
    ASSERT_TRUE(SetInt(decomposer, "type", 1));
    ASSERT_TRUE(SetInt(decomposer, "number_of_output_scalars", 3));
    IBlock* index = patch.Add("base", "IndexCompareInVector", "index");
    ASSERT_TRUE(SetParameter(index, "CompareValue", "double", [](IDatatype* d) { As<IDouble>(d).SetValue(1); }));
    patch.Link(generator, "VectorOutput", decomposer, "input_vector");
    patch.Link(generator, "VectorOutput", index, "InputMatrix");
    ASSERT_TRUE(patch.Start());
    const auto output = [](IBlock* block, const char* id) { return Pins(block).GetOutputs()->GetItem(id)->GetDatatype(); };
    const auto item = [&](int i) {
        return As<IDouble>(output(decomposer, ("output_scalar00" + std::to_string(i)).c_str())).GetValue();
    };
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return item(2) == 2; }));
    EXPECT_EQ(item(1), 0.5);
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return As<IInt>(output(index, "OutputIndex")).GetValue() == 2; }));
    // A new step while the patch runs reaches the blocks behind.
    ASSERT_TRUE(SetParameter(generator, "Step", "double", [](IDatatype* d) { As<IDouble>(d).SetValue(3); }));
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return item(2) == 5; }));
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return As<IInt>(output(index, "OutputIndex")).GetValue() == 1; }));
    patch.Stop();
}

// A chain of the vector blocks saved and run by the console host: a
// generator's items split, one of them choosing a row of a vectors file whose
// maximum is searched.
TEST(VectorGeneratorPatch, AChainOfVectorBlocksRunsInQevConsole)
{
    const TestFolder folder;
    const std::string rows = folder.Write("rows.txt", "1 2 3\n4 9 6\n7 8 5\n");
    RunningPatch patch;
    IBlock* generator = patch.Add("base", "VectorGenerator", "generator");
    ASSERT_TRUE(SetInt(generator, "OutputType", 1));
    ASSERT_TRUE(SetInt(generator, "Size", 3));
    IBlock* decomposer = patch.Add("base", "VectorDecomposer", "decomposer");
    ASSERT_TRUE(SetInt(decomposer, "number_of_output_scalars", 3));
    IBlock* reader = patch.Add("base", "vector_from_file_double", "reader");
    ASSERT_TRUE(SetString(reader, "filename", rows));
    IBlock* maximum = patch.Add("base", "MaxInVector", "maximum");
    patch.Link(generator, "VectorOutput", decomposer, "input_vector");
    patch.Link(decomposer, "output_scalar001", reader, "input");
    patch.Link(reader, "output", maximum, "InputMatrix");
    ASSERT_TRUE(patch.Start());
    const auto output = [](IBlock* block, const char* id) { return Pins(block).GetOutputs()->GetItem(id)->GetDatatype(); };
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return As<IInt>(output(maximum, "OutputMax")).GetValue() == 1; }));
    EXPECT_EQ(As<IDouble>(output(maximum, "OutputIndex")).GetValue(), 9);
    patch.Stop();
    const std::string path = folder / "vectors.qevx";
    patch.Patch().SavePatch(path.c_str(), "base", "qevx");
    ExpectRunsInConsole(QEV_CONSOLE, path, folder);
}

// ---- Vector decomposer ---------------------------------------------------------------------

std::vector<double> DoubleOutputs(DrivenBlock& block, int count)
{
    std::vector<double> values;
    for (int i = 0; i < count; ++i)
        values.push_back(As<IDouble>(block.Output(("output_scalar" + std::string(i < 10 ? "00" : "0") +
                                                   std::to_string(i))
                                                      .c_str()))
                             .GetValue());
    return values;
}

TEST(VectorDecomposer, RowsAndColumnsGoToTheOutputsInOrder)
{
    for (const auto& [rows, columns] : {std::pair{1, 5}, std::pair{5, 1}}) {
        DrivenBlock block("VectorDecomposer");
        ASSERT_TRUE(block.SetInt("type", 1));
        ASSERT_TRUE(block.SetInt("number_of_output_scalars", 5));
        FeedItems<double>(block, "input_vector", rows, columns, {1.5, -2, 3, 4, 5.25});
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_THAT(DoubleOutputs(block, 5), ElementsAre(1.5, -2, 3, 4, 5.25));
    }
    DrivenBlock block("VectorDecomposer");
    FeedItems<int>(block, "input_vector", 1, 1, {42});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(As<IInt>(block.Output("output_scalar000")).GetValue(), 42);
    EXPECT_TRUE(block.Renewed("output_scalar000"));
    EXPECT_FALSE(block.Renewed("output_scalar001"));
}

TEST(VectorDecomposer, ShapesThatDoNotFitFailInitWithTheirTexts)
{
    struct Case {
        int rows, columns;
        const char* message;
    };
    const Case cases[] = {
        {3, 1, "2: VectorDecomposer::Init -> The number of rows of the input matrix (3) is different from the number "
               "of output pins (5).\n"},
        {1, 4, "2: VectorDecomposer::Init -> The number of columns of the input matrix (4) is different from the "
               "number of output pins (5).\n"},
        {2, 3, "2: Vector::Decomposer::Init -> The input matrix (2X3) is not a 1-Dimension vector.\n"}};
    for (const Case& c : cases) {
        DrivenBlock block("VectorDecomposer");
        ASSERT_TRUE(block.SetInt("number_of_output_scalars", 5));
        FeedItems<int>(block, "input_vector", c.rows, c.columns, {});
        EXPECT_FALSE(block.Start());
        EXPECT_EQ(block.messages.at(0), c.message);
    }
    DrivenBlock block("VectorDecomposer");
    ASSERT_TRUE(block.SetInt("type", 1));
    FeedItems<int>(block, "input_vector", 1, 2, {1, 2});
    EXPECT_FALSE(block.Start());
    EXPECT_THAT(block.messages, Contains("0: Invalid type cast.\n"));
}

TEST(VectorDecomposer, TheCountAddsAndRemovesOutputsAlsoAfterARun)
{
    DrivenBlock block("VectorDecomposer");
    EXPECT_FALSE(block.SetInt("number_of_output_scalars", 1));
    ASSERT_TRUE(block.SetInt("number_of_output_scalars", 5));
    ASSERT_TRUE(block.SetInt("number_of_output_scalars", 7));
    EXPECT_EQ(Pins(block.Block()).GetOutputs()->GetCount(), 7);
    EXPECT_EQ(ClassOf(block.Block(), false, "output_scalar006"), "int");
    FeedItems<int>(block, "input_vector", 7, 1, {1, 2, 3, 4, 5, 6, 7});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    block.Finish();
    ASSERT_TRUE(block.SetInt("number_of_output_scalars", 3));
    EXPECT_EQ(Pins(block.Block()).GetOutputs()->GetCount(), 3);
    EXPECT_FALSE(Pins(block.Block()).GetOutputs()->Contains("output_scalar003"));
    ASSERT_TRUE(block.SetInt("type", 1));
    EXPECT_EQ(ClassOf(block.Block(), true, "input_vector"), "double-matrix");
    EXPECT_EQ(ClassOf(block.Block(), false, "output_scalar002"), "double");
    EXPECT_TRUE(block.Operations().GetSchedulingInfo()->GetEventBasedActivationInfo()->IsInputActivation(
        "input_vector"));
    EXPECT_THAT(block.messages, IsEmpty());
}

TEST(VectorDecomposer, AnInputResizedWhileRunningIsSkippedWithAWarning)
{
    DrivenBlock block("VectorDecomposer");
    IDatatype* input = FeedItems<int>(block, "input_vector", 1, 2, {1, 2});
    ASSERT_TRUE(block.Start());
    input->Done();
    input->Init(MatrixInitInfo("int-matrix", 1, 1).get());
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("output_scalar001"));
    EXPECT_THAT(block.messages, ElementsAre("2: VectorDecomposer::Execute -> The input matrix is 1x1, no longer 1x2 as "
                                            "at Init.\n"));
}

// ---- Vector remapper ----------------------------------------------------------------------

TEST(VectorRemapper, TheWorkedExamples)
{
    struct Case {
        const char* what;
        int items;
        double low, high;
        std::vector<double> input;  // x, y pairs
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"grid of 11", 11, 0, 1, {0.0, 1, 0.1, 2, 0.11, 4, 1.0, 8},
         {0, 1, 0.1, 3, 0.2, 0, 0.30000000000000004, 0, 0.4, 0, 0.5, 0, 0.6000000000000001, 0, 0.7000000000000001, 0,
          0.8, 0, 0.9, 0, 1, 8}},
        {"halfway goes down", 3, 0, 0.2, {0.05, 5, 0.0500001, 7, 0.2, 9, 0.2000001, 100, -0.1, 100},
         {0, 5, 0.1, 7, 0.2, 9}},
        {"one item: the low bound", 1, 2, 5, {3, 4, 5, 8, 9, 100}, {2, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrivenBlock block("VectorRemapper");
        ASSERT_TRUE(block.SetInt("NumberOfItems", c.items));
        ASSERT_TRUE(block.SetDouble("HighBound", c.high));
        ASSERT_TRUE(block.SetDouble("LowBound", c.low));
        FeedItems<double>(block, "InputVector", static_cast<int>(c.input.size() / 2), 2, c.input);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_THAT(Items<double>(block.Output("OutputVector")), ElementsAreArray(c.expected));
        EXPECT_THAT(block.messages, IsEmpty());
    }
}

TEST(VectorRemapper, WarningsBoundsAndInputsThatDoNotFit)
{
    DrivenBlock block("VectorRemapper");
    EXPECT_FALSE(block.SetDouble("LowBound", 1));
    EXPECT_FALSE(block.SetDouble("HighBound", 0));
    EXPECT_THAT(block.messages,
                ElementsAre("3: The lower bound is greater than the upper bound. The old values will be kept.\n",
                            "3: The upper bound is lower than the lower bound. The old values will be kept.\n"));
    block.messages.clear();
    EXPECT_FALSE(block.SetInt("NumberOfItems", 0));
    ASSERT_TRUE(block.SetBool("ShowWarnings", true));
    IDatatype* input = FeedItems<double>(block, "InputVector", 2, 2, {1.5, 2, 0.5, 3});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(block.messages, ElementsAre("2: CVectorRemapper::Execute -- Skipped out of range item: x = 1.5, y = "
                                            "2.\n"));
    input->Done();
    input->Init(MatrixInitInfo("double-matrix", 2, 1).get());
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(block.messages.back(), ::testing::HasSubstr("no longer a Nx2 matrix"));
    block.Finish();

    DrivenBlock wide("VectorRemapper");
    FeedItems<double>(wide, "InputVector", 2, 3, {});
    EXPECT_FALSE(wide.Start());
    EXPECT_EQ(wide.messages.at(0), "3: CVectorRemapper::Init -- A Nx2 matrix should be provided as input.\n");
}

// A bound that is no finite number is refused when set; stored in a patch
// file, Init refuses it (the parameter sweep's stored cases). A low bound of
// -inf crashed Execute: the row of an item was NaN.
TEST(VectorRemapper, BoundsThatAreNoFiniteNumbersAreRefused)
{
    DrivenBlock block("VectorRemapper");
    EXPECT_FALSE(block.SetDouble("LowBound", -std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(block.SetDouble("HighBound", std::numeric_limits<double>::quiet_NaN()));
    EXPECT_THAT(block.messages, ElementsAre("3: The bound -inf is not a finite number. The old values will be kept.\n",
                                            "3: The bound nan is not a finite number. The old values will be kept.\n"));
}

// ---- Vectors from file ---------------------------------------------------------------------

TEST(VectorsFromFile, RowsOutOfTheFileLoopSaturateOrGiveNothing)
{
    const TestFolder folder;
    for (const char* content : {"1 2 3\n4 5 6\n", "1 2 3\n4 5 6"}) {
        const std::string path = folder.Write("rows.txt", content);
        struct Case {
            int mode, row;
            std::vector<int> expected;
        };
        const Case cases[] = {{0, 1, {4, 5, 6}}, {0, 2, {1, 2, 3}}, {0, -1, {4, 5, 6}}, {0, -2, {1, 2, 3}},
                              {1, 7, {4, 5, 6}}, {1, -3, {1, 2, 3}}, {2, 2, {9, 9, 9}}, {2, -1, {9, 9, 9}}};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.row));
            DrivenBlock block("vector_from_file_int");
            ASSERT_TRUE(block.SetString("filename", path));
            ASSERT_TRUE(block.SetInt("out_of_bounds_mode", c.mode));
            ASSERT_TRUE(block.SetBool("enable_num_rows_output", true));
            auto& row = As<IInt>(block.Feed("input", "int"));
            ASSERT_TRUE(block.Start());
            Fill<int>(block.Output("output"), {9, 9, 9});
            row.SetValue(c.row);
            ASSERT_TRUE(block.Execute());
            EXPECT_THAT(Items<int>(block.Output("output")), ElementsAreArray(c.expected));
            EXPECT_EQ(As<IInt>(block.Output("num_rows")).GetValue(), 2);
        }
    }
}

TEST(VectorsFromFile, TokensAndTheirValues)
{
    const TestFolder folder;
    const std::string longRow = [] {
        std::string row;
        for (int i = 0; i < 3000; ++i)  // about 14 kB: more than 1024 + 8192 bytes
            row += std::to_string(i) + (i % 2 ? " " : "\t");
        return row + "\r\n";
    }();
    const std::string midRow = std::string(1500, ' ') + "17 18\n";  // more than 1024 bytes
    struct Case {
        const char* block;
        std::string content;
        int size;  // 0: Auto
        int row;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"vector_from_file_int", "1 2 3 \n", 0, 0, {1, 2, 3, 0}},  // the line end after the blank is a column
        {"vector_from_file_int", "1,2,3\n7 8 9\n", 0, 0, {1}},
        {"vector_from_file_int", "1 2 3\n12abc 3.7 x\n", 0, 1, {12, 3, 0}},
        {"vector_from_file_int", "1 0 0\r\n0 1 0\r\n0 0 1\r\n", 0, 2, {0, 0, 1}},
        {"vector_from_file_int", "1 2 3\n\n4 5 6\n", 0, 1, {0, 0, 0}},  // an empty line is a row
        {"vector_from_file_int", "1 2 3\n", 5, 0, {1, 2, 3, 0, 0}},
        {"vector_from_file_double", "0.1 2.5\n", 0, 0, {static_cast<double>(0.1f), 2.5}},
        {"vector_from_file_double", "1e3 -inf nan\n", 2, 0, {1000, -std::numeric_limits<double>::infinity()}},
        {"vector_from_file_int", "1 2\n" + midRow + longRow, 3000, 2, {}},
        {"vector_from_file_int", "1 2\n" + midRow + longRow, 2, 1, {17, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.substr(0, 20));
        const std::string path = folder.Write("tokens.txt", c.content);
        DrivenBlock block(c.block);
        ASSERT_TRUE(block.SetString("filename", path));
        if (c.size) {
            ASSERT_TRUE(block.SetInt("vectors_size_mode", 1));
            ASSERT_TRUE(block.SetInt("custom_vector_size", c.size));
        }
        As<IInt>(block.Feed("input", "int")).SetValue(c.row);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("output"));
        std::vector<double> values;
        if (std::string(c.block) == "vector_from_file_int")
            for (int v : Items<int>(block.Output("output")))
                values.push_back(v);
        else
            values = Items<double>(block.Output("output"));
        if (c.expected.empty()) {  // the whole long row
            ASSERT_EQ(values.size(), 3000u);
            for (int i = 0; i < 3000; ++i)
                ASSERT_EQ(values[static_cast<std::size_t>(i)], i);
        } else {
            EXPECT_THAT(values, ElementsAreArray(c.expected));
        }
        EXPECT_THAT(block.messages, IsEmpty());
    }
}

TEST(VectorsFromFile, FilesThatCannotBeReadAreReportedAtEveryAttempt)
{
    const TestFolder folder;
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {folder / "missing.txt", folder.MakeFolder("folder"), fifo}) {
        SCOPED_TRACE(name);
        DrivenBlock automatic("vector_from_file_double");
        ASSERT_TRUE(automatic.SetString("filename", name));
        EXPECT_FALSE(automatic.Start());
        ASSERT_GE(automatic.messages.size(), 2u);
        // Named with what the system says of it.
        const std::string failed = "3: Failed to open file \"" + name + "\": " + tqc::FileReadRefusal(name) + "\n";
        EXPECT_EQ(automatic.messages[0], failed);
        EXPECT_EQ(automatic.messages[1], "3: Cannot automatically find the number of columns from file\n");

        DrivenBlock custom("vector_from_file_double");
        ASSERT_TRUE(custom.SetString("filename", name));
        ASSERT_TRUE(custom.SetInt("vectors_size_mode", 1));
        custom.Feed("input", "int");
        ASSERT_TRUE(custom.Start());
        ASSERT_TRUE(custom.Execute());
        EXPECT_FALSE(custom.Renewed("output"));
        EXPECT_THAT(custom.messages, Contains(failed));
    }
    // An empty file: no columns in Auto mode, no rows in Custom mode.
    const std::string empty = folder.Write("empty.txt", "");
    DrivenBlock automatic("vector_from_file_int");
    ASSERT_TRUE(automatic.SetString("filename", empty));
    EXPECT_FALSE(automatic.Start());
    DrivenBlock custom("vector_from_file_int");
    ASSERT_TRUE(custom.SetString("filename", empty));
    ASSERT_TRUE(custom.SetInt("vectors_size_mode", 1));
    ASSERT_TRUE(custom.SetBool("enable_num_rows_output", true));
    custom.Feed("input", "int");
    ASSERT_TRUE(custom.Start());
    ASSERT_TRUE(custom.Execute());
    EXPECT_EQ(As<IInt>(custom.Output("num_rows")).GetValue(), 0);
    EXPECT_FALSE(custom.Renewed("output"));
}

TEST(VectorsFromFile, TheSizeModeAndTheRowCountAddTheirPinsAtDesignTime)
{
    DrivenBlock block("vector_from_file_int");
    EXPECT_FALSE(Pins(block.Block()).GetParameters()->Contains("custom_vector_size"));
    ASSERT_TRUE(block.SetInt("vectors_size_mode", 1));
    EXPECT_EQ(ParameterInt(block.Block(), "custom_vector_size"), 1);
    EXPECT_FALSE(block.SetInt("custom_vector_size", 0));
    ASSERT_TRUE(block.SetBool("enable_num_rows_output", true));
    EXPECT_EQ(ClassOf(block.Block(), false, "num_rows"), "int");
    ASSERT_TRUE(block.SetBool("enable_num_rows_output", false));
    EXPECT_FALSE(Pins(block.Block()).GetOutputs()->Contains("num_rows"));
    ASSERT_TRUE(block.SetInt("vectors_size_mode", 0));
    EXPECT_FALSE(Pins(block.Block()).GetParameters()->Contains("custom_vector_size"));
    EXPECT_EQ(block.signatureChanges, 4);
}

// ---- Index and maximum --------------------------------------------------------------------

TEST(VectorSearch, TheWorkedExamples)
{
    struct Case {
        const char* block;
        int rows, columns;
        std::vector<double> items;
        double parameter;  // CompareValue, or ParamIndex
        int index;
        double maximum;
    };
    const Case cases[] = {
        {"IndexCompareInVector", 1, 4, {1, 5, 3, 7}, 4, 1, 0},
        {"IndexCompareInVector", 1, 4, {1, 5, 3, 7}, 0.5, 0, 0},
        {"IndexCompareInVector", 1, 4, {1, 5, 3, 7}, 7, -1, 0},
        {"IndexCompareInVector", 1, 4, {1, 5, 3, 7}, 6.5, 3, 0},
        {"IndexCompareInVector", 1, 4, {1, 5, 3, 7}, NAN, -1, 0},
        {"IndexCompareInVector", 2, 1, {2, 8}, 2, 1, 0},
        {"IndexCompareInVector", 1, 1, {2}, 1, 0, 0},
        {"IndexCompareInVector", 1, 1, {2}, 2, -1, 0},
        {"MaxInVector", 1, 4, {3, 9, 2, 9}, 0, 1, 9},
        {"MaxInVector", 1, 4, {3, 9, 2, 9}, 2, 3, 9},
        {"MaxInVector", 1, 4, {3, 9, 2, 9}, -5, 1, 9},
        {"MaxInVector", 3, 1, {3, 9, 2}, 0, 1, 9},
        {"MaxInVector", 1, 3, {NAN, 9, 2}, 0, 0, NAN},
        {"MaxInVector", 1, 1, {4}, 0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.block) + " " + std::to_string(c.parameter));
        DrivenBlock block(c.block);
        const bool index = std::string(c.block) == "IndexCompareInVector";
        if (index)
            ASSERT_TRUE(block.SetDouble("CompareValue", c.parameter));
        else
            ASSERT_TRUE(block.SetInt("ParamIndex", static_cast<int>(c.parameter)));
        FeedItems<double>(block, "InputMatrix", c.rows, c.columns, c.items);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        if (index) {
            EXPECT_EQ(As<IInt>(block.Output("OutputIndex")).GetValue(), c.index);
        } else {
            EXPECT_EQ(As<IInt>(block.Output("OutputMax")).GetValue(), c.index);
            const double maximum = As<IDouble>(block.Output("OutputIndex")).GetValue();
            if (std::isnan(c.maximum))
                EXPECT_TRUE(std::isnan(maximum));
            else
                EXPECT_EQ(maximum, c.maximum);
        }
    }
}

TEST(VectorSearch, AMatrixFailsInitAndAStartBeyondTheVectorReadsNothing)
{
    for (const char* id : {"IndexCompareInVector", "MaxInVector"}) {
        DrivenBlock block(id);
        FeedItems<double>(block, "InputMatrix", 2, 3, {});
        EXPECT_FALSE(block.Start());
        EXPECT_EQ(block.messages.at(0), "3: \nYou can't have input types different form vector\n");
    }
    DrivenBlock block("MaxInVector");
    ASSERT_TRUE(block.SetInt("ParamIndex", 3));
    IDatatype* input = FeedItems<double>(block, "InputMatrix", 1, 3, {1, 2, 3});
    ASSERT_TRUE(block.Start());
    EXPECT_FALSE(block.Execute());
    EXPECT_FALSE(block.Renewed("OutputIndex"));
    EXPECT_EQ(block.messages.at(0), "2: MaxInVector: the start position 3 lies beyond the 3 items of the input vector.\n");
    // A vector that shrinks while the patch runs is read as it is now.
    ASSERT_TRUE(block.SetInt("ParamIndex", 0));
    input->Done();
    input->Init(MatrixInitInfo("double-matrix", 1, 2).get());
    Fill<double>(input, {5, 6});
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(As<IInt>(block.Output("OutputMax")).GetValue(), 1);
}

}  // namespace vector_blocks_test
