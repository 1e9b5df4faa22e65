// The two feature standardisers of catalog "QevML" made by class id in the
// kernel library and driven through their hooks: the standardisation step
// and its rounding, the training-set files (comments, size lines, CR LF, byte
// order marks, reloads), the training set as an input, and both beside
// scikit-learn's StandardScaler on random sets.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "catalogs/machine_learning/testing/ml_test_matrices.h"
#include "catalogs/machine_learning/tools/standardize_sklearn_table.h"
#include "qev/IMatrix.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace standardize_test {

using namespace Qev;
using namespace Qev::testing;
using Row = std::vector<double>;
using Rows = std::vector<Row>;
using namespace std::string_literals;

const std::string kRowVector =
    "3: The input feature vector should be a row vector, each column representing an attribute.\n";
const std::string kColumns =
    "3: The input feature vector and the input training set should have the same number of columns (attributes).\n";
const std::string kDigitsSize =
    "3: The input training set and its matrix of significant digits should have the same dimensions.\n";

using ml::testing::Items;

template <class T>
IDatatype* FeedRows(DrivenBlock& block, const char* id, const std::vector<std::vector<T>>& rows)
{
    const char* classID = std::is_same_v<T, double> ? "double-matrix" : "int-matrix";
    IDatatype* datatype = block.FeedMatrix(id, classID, static_cast<std::int32_t>(rows.size()),
                                           static_cast<std::int32_t>(rows.empty() ? 0 : rows[0].size()));
    auto& matrix = dynamic_cast<IMatrix<T>&>(*datatype);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            matrix.SetValue(static_cast<std::int32_t>(r), static_cast<std::int32_t>(c), rows[r][c]);
    return datatype;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The rows as a matrix text file: numbers to 17 digits, LF line ends.
std::string MatrixText(const Rows& rows)
{
    std::string text;
    char number[32];
    for (const Row& row : rows) {
        for (const double item : row) {
            std::snprintf(number, sizeof number, "%.17g ", item);
            text += number;
        }
        text += "\n";
    }
    return text;
}

// A file standardiser on a training file of its own folder.
struct FileStandardizer {
    explicit FileStandardizer(const std::string& trainingText, bool rounding = false)
        : training(folder.Path() + "/training.txt"), digits(folder.Path() + "/digits.txt")
    {
        WriteFile(training, trainingText);
        EXPECT_TRUE(block.SetString("TrainingSetFile", training));
        if (rounding) {
            EXPECT_TRUE(block.SetBool("Mode", true));
            EXPECT_TRUE(block.SetString("SdTrainingSetFile", digits));
        }
    }
    bool Start(const Row& x)
    {
        feature = FeedRows<double>(block, "InFeatureVector", {x});
        if (!block.Start())
            return false;
        SetRunning(block, true);
        return true;
    }
    Row Standardized(const Row& x)
    {
        auto& matrix = dynamic_cast<IMatrix<double>&>(*feature);
        for (std::size_t c = 0; c < x.size(); ++c)
            matrix.SetValue(0, static_cast<std::int32_t>(c), x[c]);
        Renew(feature);
        EXPECT_TRUE(block.Execute());
        return Items(block.Output("OutFeatureVector"));
    }

    tqc::testing::TestFolder folder;
    std::string training;
    std::string digits;
    DrivenBlock block{"Standardize2", "QevML"};
    IDatatype* feature = nullptr;
};

void ExpectNear(const Row& got, const Row& expected, double tolerance)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], tolerance) << i;
}

TEST(Standardize, EachAttributeIsStandardisedAgainstTheTrainingSetAndTheVectorTogether)
{
    struct Case {
        std::string file;
        Row x;
        Row expected;
    };
    const Case cases[] = {
        // m = (2, 3), v = (2, 2); m' = (8/3, 3), v' = (7/3, 1).
        {"1 2\n3 4\n", {4, 3}, {(4 - 8.0 / 3) / std::sqrt(7.0 / 3), 0}},
        // Comments and a size line; the same with CR LF line ends.
        {"// the training set\n# of two rows\n\n; and two columns\n2x2\n1 2\n3\t4\n", {4, 3},
         {(4 - 8.0 / 3) / std::sqrt(7.0 / 3), 0}},
        {"// the training set\r\n# of two rows\r\n\r\n; and two columns\r\n2x2\r\n1 2\r\n3\t4\r\n", {4, 3},
         {(4 - 8.0 / 3) / std::sqrt(7.0 / 3), 0}},
        // A UTF-8 signature is skipped.
        {"\xEF\xBB\xBF" "1 2\n3 4\n", {4, 3}, {(4 - 8.0 / 3) / std::sqrt(7.0 / 3), 0}},
        // All equal: 0.
        {"5 1\n5 2\n5 3\n", {5, 2}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FileStandardizer standardizer(c.file);
        ASSERT_TRUE(standardizer.Start(c.x));
        const Row got = standardizer.Standardized(c.x);
        ExpectNear(got, c.expected, 1e-15);
        EXPECT_TRUE(standardizer.block.messages.empty());
    }
    EXPECT_NEAR((4 - 8.0 / 3) / std::sqrt(7.0 / 3), 0.8729, 5e-5);
}

// A training file of one row has no deviation (0 / 0, every output NaN, said
// nowhere): each attribute is passed as 0, said once. A line that holds a
// word ("nan") or a byte beyond ASCII (a Latin-1 letter) is not a row of
// numbers: it is skipped, and a warning counts such lines and names the
// first.
TEST(Standardize, TrainingFilesThatGiveNoDeviationOrHoldLinesOfOtherTextAreSaidSo)
{
    struct Case {
        const char* what;
        std::string file;
        Row expected;
        bool oneRow;
        int skipped;    // lines skipped for their text
        int firstLine;  // the first of them
    };
    const Row twoRows = {(4 - 8.0 / 3) / std::sqrt(7.0 / 3), 0};
    const Case cases[] = {
        {"one row", "1 2\n", {0, 0}, true, 0, 0},
        {"one row and a size line", "1x2\n1 2\n", {0, 0}, true, 0, 0},
        {"a row of nan", "1 2\nnan 5\n3 4\n", twoRows, false, 1, 2},
        {"a Latin-1 letter", "1 2\n3 4\n\xe9t\xe9 5\n", twoRows, false, 1, 3},
        {"two lines of words", "1 2\n// a comment\n1 inf\n3 4\nend 1\n", twoRows, false, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileStandardizer standardizer(c.file);
        const Row x = {4, 3};
        ASSERT_TRUE(standardizer.Start(x));
        for (int activation = 0; activation < 2; ++activation)
            ExpectNear(standardizer.Standardized(x), c.expected, 1e-15);
        std::vector<std::string> expected;
        if (c.skipped > 0)
            expected.push_back("2: Standardize: " + std::to_string(c.skipped) + " lines of file " +
                               standardizer.training + " are not rows of numbers (the first is line " +
                               std::to_string(c.firstLine) + "): they are skipped.\n");
        if (c.oneRow)
            expected.push_back("2: Standardize: the training set has one row, which has no deviation; the features "
                               "are passed as 0.\n");
        EXPECT_EQ(standardizer.block.messages, expected);
    }
}

// A feature whose statistics do not hold in double precision (1e308, whose
// variance overflows, or a value that is no number) gives NaN in its column,
// where it gave 0, the other columns as ever; the first of a run is told, in
// both variants, with and without rounding.
TEST(Standardize, AFeatureBeyondTheRangeOfItsStatisticsGivesNaNAndIsToldOnce)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    for (const bool rounding : {false, true}) {
        SCOPED_TRACE(rounding ? "rounding" : "not rounding");
        FileStandardizer standardizer("1 2\n3 4\n", rounding);
        if (rounding)
            WriteFile(standardizer.digits, "3 3\n3 3\n");
        const Row start = {4, 3};
        if (rounding)
            FeedRows<std::int32_t>(standardizer.block, "SdFeatureVector", {{3, 3}});
        ASSERT_TRUE(standardizer.Start(start));
        for (const Row& x : {Row{1e308, 3}, Row{-1e308, 3}, Row{nan, 3}, Row{infinity, 3}, Row{4, 1e300}}) {
            const Row got = standardizer.Standardized(x);
            ASSERT_EQ(got.size(), 2u);
            const std::size_t bad = x[0] == 4 ? 1 : 0;
            EXPECT_TRUE(std::isnan(got[bad])) << x[0] << " " << x[1] << ": " << got[bad];
            EXPECT_FALSE(std::isnan(got[1 - bad])) << got[1 - bad];
        }
        // A feature within range is standardised as before.
        const Row fine = standardizer.Standardized({4, 3});
        EXPECT_FALSE(std::isnan(fine[0]));
        EXPECT_EQ(fine[1], 0.0);
        ASSERT_EQ(standardizer.block.messages.size(), 1u);
        EXPECT_EQ(standardizer.block.messages[0],
                  "2: Standardize: the feature 1e+308 in column 1 cannot be standardized in double precision (a value "
                  "that is no finite number, or one whose variance overflows): that column's output is NaN. Only the "
                  "first such feature of the run is told.\n");
    }
}

TEST(Standardize, TheTrainingFileIsReadInTheCLocaleWhateverTheProcessLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "it_IT.UTF-8"))
        GTEST_SKIP() << "no it_IT.UTF-8 locale";
    FileStandardizer standardizer("0.5 2\n2.5 4\n");
    const bool started = standardizer.Start({3.5, 3});
    const Row got = started ? standardizer.Standardized({3.5, 3}) : Row{};
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_TRUE(started);
    ExpectNear(got, {(3.5 - 13.0 / 6) / std::sqrt(7.0 / 3), 0}, 1e-15);
}

TEST(Standardize, TheStatisticsAreOfTheTrainingSetAloneAndNotUpdatedWithTheVectors)
{
    FileStandardizer standardizer("0\n2\n");
    ASSERT_TRUE(standardizer.Start({1}));
    // m = 1, v = 2: x = 4 gives m' = 2, v' = (2 * 3 + 2) / 2 = 4.
    for (int i = 0; i < 3; ++i)
        ExpectNear(standardizer.Standardized({4}), {1.0}, 1e-15);
    ExpectNear(standardizer.Standardized({1}), {0.0}, 1e-15);
}

TEST(Standardize, RoundingKeepsTheLargerNumberOfDigitsOfTheVectorAndItsTrainingColumn)
{
    FileStandardizer standardizer("1 2\n3 4\n", true);
    WriteFile(standardizer.digits, "1 1\n2 1\n");
    // x digits (1, 3): w = (2, 3). Column 0: M = Sig(8/3, 2) = 2.7,
    // S = Sig(1.5275, 2) = 1.5, y = Sig(1.3 / 1.5, 2) = 0.87. Column 1: 0.
    standardizer.feature = FeedRows<double>(standardizer.block, "InFeatureVector", {{4, 3}});
    FeedRows<std::int32_t>(standardizer.block, "SdFeatureVector", {{1, 3}});
    ASSERT_TRUE(standardizer.block.Start());
    ExpectNear(standardizer.Standardized({4, 3}), {0.87, 0}, 1e-12);
    EXPECT_TRUE(standardizer.block.messages.empty());
}

TEST(Standardize, ModeAddsTheDigitsPinsAndRemovesThemAgain)
{
    DrivenBlock block("Standardize2", "QevML");
    auto& pins = Pins(block.Block());
    EXPECT_FALSE(pins.GetInputs()->Contains("SdFeatureVector"));
    ASSERT_TRUE(block.SetBool("Mode", true));
    EXPECT_TRUE(pins.GetInputs()->Contains("SdFeatureVector"));
    EXPECT_TRUE(pins.GetParameters()->Contains("SdTrainingSetFile"));
    ASSERT_TRUE(block.SetBool("Mode", false));
    EXPECT_FALSE(pins.GetInputs()->Contains("SdFeatureVector"));
    EXPECT_FALSE(pins.GetParameters()->Contains("SdTrainingSetFile"));
    EXPECT_EQ(block.signatureChanges, 2);

    DrivenBlock input("Standardize", "QevML");
    ASSERT_TRUE(input.SetBool("Mode", true));
    EXPECT_TRUE(Pins(input.Block()).GetInputs()->Contains("SdFeatureVector"));
    EXPECT_TRUE(Pins(input.Block()).GetInputs()->Contains("SdTrainingSet"));
    ASSERT_TRUE(input.SetBool("Mode", false));
    EXPECT_FALSE(Pins(input.Block()).GetInputs()->Contains("SdTrainingSet"));
}

TEST(Standardize, InitRefusesVectorsFilesAndSizesThatDoNotFit)
{
    struct Case {
        std::string file;
        Rows x;
        std::string message;
    };
    const Case cases[] = {
        {"1 2\n3 4\n", {{1, 2}, {3, 4}}, kRowVector},
        {"1 2 3 4\n5 6 7 8\n", {{1, 2, 3}}, kColumns},
        {"\xFF\xFE" "1\0 \0" "2\0\n\0"s, {{1, 2}}, "0: UTF-16 (LE) encoded files are not supported"},
        {"\xFE\xFF" "\0" "1\0 \0" "2\0\n"s, {{1, 2}}, "0: UTF-16 (BE) encoded files are not supported"},
        {"1 2\n3 4 5\n", {{1, 2}}, "0: The matrix has 2 colums but the matrix parser has extracted 3 columns"},
        {"three rows\n", {{1, 2}}, "2: Cannot detect the size of matrix loaded from file "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        FileStandardizer standardizer(c.file);
        standardizer.feature = FeedRows<double>(standardizer.block, "InFeatureVector", c.x);
        EXPECT_FALSE(standardizer.block.Start());
        ASSERT_FALSE(standardizer.block.messages.empty());
        EXPECT_EQ(standardizer.block.messages[0].substr(0, c.message.size()), c.message);
    }
    // A file that is not there.
    FileStandardizer standardizer("1 2\n");
    ASSERT_TRUE(standardizer.block.SetString("TrainingSetFile", standardizer.folder.Path() + "/missing.txt"));
    EXPECT_FALSE(standardizer.Start({1, 2}));
    ASSERT_FALSE(standardizer.block.messages.empty());
    EXPECT_EQ(standardizer.block.messages[0],
              "2: Cannot open file " + standardizer.folder.Path() + "/missing.txt: No such file or directory\n");
    // Digits of another size than the training set.
    FileStandardizer rounding("1 2\n3 4\n", true);
    WriteFile(rounding.digits, "1 1\n");
    rounding.feature = FeedRows<double>(rounding.block, "InFeatureVector", {{4, 3}});
    FeedRows<std::int32_t>(rounding.block, "SdFeatureVector", {{1, 3}});
    EXPECT_FALSE(rounding.block.Start());
    ASSERT_FALSE(rounding.block.messages.empty());
    EXPECT_EQ(rounding.block.messages[0], kDigitsSize);
}

TEST(Standardize, ReloadReadsTheChangedFileAndAFileThatDoesNotFitKeepsTheOldSet)
{
    FileStandardizer standardizer("1 2\n3 4\n");
    ASSERT_TRUE(standardizer.Start({4, 3}));
    ExpectNear(standardizer.Standardized({4, 3}), {(4 - 8.0 / 3) / std::sqrt(7.0 / 3), 0}, 1e-15);
    // Another row count: three rows, m = (1, 2), v = (1, 1).
    WriteFile(standardizer.training, "0 1\n1 2\n2 3\n");
    ASSERT_TRUE(standardizer.block.FireTrigger("Reload"));
    // x = (1, 4): m' = (1, 2.5), v' = (0 + 2 * 1) / 3, ((4 - 2.5) * 2 + 2) / 3.
    ExpectNear(standardizer.Standardized({1, 4}), {0, 1.5 / std::sqrt(5.0 / 3)}, 1e-15);
    EXPECT_TRUE(standardizer.block.messages.empty());

    const struct {
        std::string file;
        std::string message;
    } refused[] = {
        {"1 2 3\n4 5 6\n",
         "3: The input feature vector and the input training set should have the same number of columns "
         "(attributes). The old values will be kept.\n"},
        {"no numbers here\n", "2: Cannot detect the size of matrix loaded from file. The old values will be kept.\n"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.message);
        standardizer.block.messages.clear();
        WriteFile(standardizer.training, r.file);
        ASSERT_TRUE(standardizer.block.FireTrigger("Reload"));
        EXPECT_EQ(standardizer.block.messages, std::vector<std::string>{r.message});
        ExpectNear(standardizer.Standardized({1, 4}), {0, 1.5 / std::sqrt(5.0 / 3)}, 1e-15);
    }
    // While running, a file name that does not open is refused.
    standardizer.block.messages.clear();
    const std::string missing = standardizer.folder.Path() + "/missing.txt";
    EXPECT_FALSE(standardizer.block.SetString("TrainingSetFile", missing));
    EXPECT_EQ(standardizer.block.messages,
              std::vector<std::string>{"2: Cannot open file " + missing + ": No such file or directory\n"});
    EXPECT_EQ(ParameterText(standardizer.block.Block(), "TrainingSetFile"), standardizer.training);
    // A FIFO or a folder is refused at once, without waiting for a writer.
    const std::string fifo = standardizer.folder.Path() + "/training.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {fifo, standardizer.folder.Path()}) {
        SCOPED_TRACE(name);
        standardizer.block.messages.clear();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(standardizer.block.SetString("TrainingSetFile", name));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        const std::string why = name == fifo ? "it is not a regular file (a FIFO, a device or a socket)"
                                             : "it is a folder, not a file";
        EXPECT_EQ(standardizer.block.messages, std::vector<std::string>{"2: Cannot open file " + name + ": " + why + "\n"});
        EXPECT_EQ(ParameterText(standardizer.block.Block(), "TrainingSetFile"), standardizer.training);
    }
}

TEST(Standardize, AReloadedSetWithoutItsDigitsIsReportedAndLeavesTheOutput)
{
    FileStandardizer standardizer("1 2\n3 4\n", true);
    WriteFile(standardizer.digits, "1 1\n2 1\n");
    standardizer.feature = FeedRows<double>(standardizer.block, "InFeatureVector", {{4, 3}});
    FeedRows<std::int32_t>(standardizer.block, "SdFeatureVector", {{1, 3}});
    ASSERT_TRUE(standardizer.block.Start());
    SetRunning(standardizer.block, true);
    ExpectNear(standardizer.Standardized({4, 3}), {0.87, 0}, 1e-12);
    WriteFile(standardizer.training, "1 2\n3 4\n5 6\n");
    ASSERT_TRUE(standardizer.block.FireTrigger("Reload"));
    EXPECT_EQ(standardizer.block.messages, std::vector<std::string>{kDigitsSize});
    standardizer.block.messages.clear();
    ExpectNear(standardizer.Standardized({4, 3}), {0.87, 0}, 1e-12);
    EXPECT_EQ(standardizer.block.messages,
              std::vector<std::string>{"0: Standardize: the matrix of significant digits of the training set is "
                                       "2 x 2 instead of 3 x 2.\n"});
    // Digits of the new size bring it back.
    WriteFile(standardizer.digits, "1 1\n2 1\n1 1\n");
    standardizer.block.messages.clear();
    ASSERT_TRUE(standardizer.block.FireTrigger("Reload"));
    EXPECT_TRUE(standardizer.block.messages.empty());
    // m = (3, 4), v = (4, 4); x = (4, 3): m' = (3.25, 3.75), v' = (8.75 / 3,
    // 8.75 / 3), w = (2, 3): M = (3.3, 3.75), S = (1.7, 1.71).
    ExpectNear(standardizer.Standardized({4, 3}), {0.41, -0.439}, 1e-12);
}

// ---- The training set as an input ----------------------------------------------------

TEST(Standardize, TheInputVariantFollowsEachNewTrainingSet)
{
    DrivenBlock block("Standardize", "QevML");
    IDatatype* x = FeedRows<double>(block, "InFeatureVector", {{4, 3}});
    IDatatype* training = FeedRows<double>(block, "TrainingSet", {{1, 2}, {3, 4}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    ExpectNear(Items(block.Output("OutFeatureVector")), {(4 - 8.0 / 3) / std::sqrt(7.0 / 3), 0}, 1e-15);
    // The set changes in place: not a new value, the statistics stay.
    auto& set = dynamic_cast<IMatrix<double>&>(*training);
    set.SetValue(1, 0, 5);
    Renew(x);
    ASSERT_TRUE(block.Execute());
    ExpectNear(Items(block.Output("OutFeatureVector")), {(4 - 8.0 / 3) / std::sqrt(7.0 / 3), 0}, 1e-15);
    // A new value: m = (3, 3), v = (8, 2); m' = (10/3, 3), v' = ((2/3) + 8) / 2.
    Renew(training);
    ASSERT_TRUE(block.Execute());
    ExpectNear(Items(block.Output("OutFeatureVector")), {(2.0 / 3) / std::sqrt(13.0 / 3), 0}, 1e-15);
    EXPECT_TRUE(block.messages.empty());
}

TEST(Standardize, TheInputVariantRefusesSizesThatDoNotFitAndPassesAnEmptySetAsZeros)
{
    struct Case {
        Rows x;
        Rows training;
        bool rounding;
        std::vector<std::vector<std::int32_t>> digits;
        std::vector<std::vector<std::int32_t>> trainingDigits;
        std::string message;
    };
    const Case cases[] = {
        {{{1, 2}, {3, 4}}, {{1, 2}}, false, {}, {}, kRowVector},
        {{{1, 2, 3}}, {{1, 2}}, false, {}, {}, kColumns},
        {{{1, 2}}, {{1, 2}, {3, 4}}, true, {{1}}, {{1, 1}, {1, 1}},
         "3: The input feature vector and its vector of significant digits should have the same dimensions.\n"},
        {{{1, 2}}, {{1, 2}, {3, 4}}, true, {{1, 1}}, {{1, 1}}, kDigitsSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        DrivenBlock block("Standardize", "QevML");
        ASSERT_TRUE(block.SetBool("Mode", c.rounding));
        FeedRows<double>(block, "InFeatureVector", c.x);
        FeedRows<double>(block, "TrainingSet", c.training);
        if (c.rounding) {
            FeedRows<std::int32_t>(block, "SdFeatureVector", c.digits);
            FeedRows<std::int32_t>(block, "SdTrainingSet", c.trainingDigits);
        }
        EXPECT_FALSE(block.Start());
        ASSERT_FALSE(block.messages.empty());
        EXPECT_EQ(block.messages[0], c.message);
    }
    // A training set of no rows (but its columns): zeros, said once.
    DrivenBlock block("Standardize", "QevML");
    IDatatype* x = FeedRows<double>(block, "InFeatureVector", {{4, 3}});
    IDatatype* training = block.FeedMatrix("TrainingSet", "double-matrix", 0, 2);
    ASSERT_TRUE(block.Start());
    for (int i = 0; i < 2; ++i) {
        Renew(x);
        Renew(training);
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(Items(block.Output("OutFeatureVector")), (Row{0, 0}));
    }
    EXPECT_EQ(block.messages,
              std::vector<std::string>{"2: Standardize: the training set has no rows; the features are passed as 0.\n"});
}

// Random sets against scikit-learn (standardize_sklearn_table.py): the file
// variant on the set written as a file, the input variant on the set as its
// input, the same to the last bit.
TEST(Standardize, RandomSetsGiveStandardScalersResultsInBothVariants)
{
    for (const ml::testing::StandardScalerCase& c : ml::testing::kStandardScalerCases) {
        SCOPED_TRACE(::testing::Message() << c.rows << " x " << c.columns);
        Rows training(static_cast<std::size_t>(c.rows));
        for (std::int32_t r = 0; r < c.rows; ++r)
            training[static_cast<std::size_t>(r)].assign(c.training.begin() + r * c.columns,
                                                         c.training.begin() + (r + 1) * c.columns);
        FileStandardizer file(MatrixText(training));
        ASSERT_TRUE(file.Start(c.x));
        const Row fromFile = file.Standardized(c.x);
        ExpectNear(fromFile, c.expected, 1e-12);

        DrivenBlock input("Standardize", "QevML");
        FeedRows<double>(input, "InFeatureVector", {c.x});
        FeedRows<double>(input, "TrainingSet", training);
        ASSERT_TRUE(input.Start());
        ASSERT_TRUE(input.Execute());
        EXPECT_EQ(Items(input.Output("OutFeatureVector")), fromFile);
    }
}

}  // namespace standardize_test
