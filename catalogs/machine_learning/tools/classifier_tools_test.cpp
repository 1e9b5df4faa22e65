// The classifier tools of catalog "QevML" made by class id in the kernel
// library and driven through their hooks: the probabilistic classifier, the
// decision by voting, the stabiliser, the histogram generator (beside
// numpy.histogram on random sequences), the subsampler and the vector
// rescaler.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "catalogs/machine_learning/common/sequence_block.h"
#include "catalogs/machine_learning/testing/ml_test_matrices.h"
#include "catalogs/machine_learning/tools/hist_generator_numpy_table.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ITimeSeries.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace classifier_tools_test {

using namespace Qev;
using namespace Qev::testing;
using Row = std::vector<double>;
using Rows = std::vector<Row>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using ml::testing::Items;

void Fill(IDatatype* datatype, const Rows& rows)
{
    auto& matrix = dynamic_cast<IMatrix<double>&>(*datatype);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            matrix.SetValue(static_cast<std::int32_t>(r), static_cast<std::int32_t>(c), rows[r][c]);
}

double DoubleOf(IDatatype* datatype) { return dynamic_cast<IDouble&>(*datatype).GetValue(); }
std::int32_t IntOf(IDatatype* datatype) { return dynamic_cast<IInt&>(*datatype).GetValue(); }

bool SetMatrix(DrivenBlock& block, const char* id, const Rows& rows)
{
    Held<IDatatypeInitInfo> size = MatrixInitInfo("double-matrix", static_cast<std::int32_t>(rows.size()),
                                                  static_cast<std::int32_t>(rows.empty() ? 0 : rows[0].size()));
    return block.SetValue(id, "double-matrix", size.get(), [&](IDatatype* d) { Fill(d, rows); });
}

// A block of a double input "id" that a test feeds one value at a time.
class Sequence {
public:
    Sequence(const char* classID, const char* inputID) : block(classID, "QevML"), m_inputID(inputID) {}
    bool Start()
    {
        m_input = &dynamic_cast<IDouble&>(*block.Feed(m_inputID, "double"));
        if (!block.Start())
            return false;
        SetRunning(block, true);
        return true;
    }
    // Each value a new input value and one activation.
    void Push(const std::vector<double>& values)
    {
        for (const double value : values) {
            m_input->SetValue(value);
            Renew(dynamic_cast<IDatatype*>(m_input));
            ASSERT_TRUE(block.Execute());
        }
    }
    // Generate, then the activation the block asks for (the input unchanged).
    void Generate()
    {
        ASSERT_TRUE(block.FireTrigger("Generate"));
        ASSERT_TRUE(block.Execute());
    }

    DrivenBlock block;

private:
    const char* m_inputID;
    IDouble* m_input = nullptr;
};

// ---- Probabilistic classifier -----------------------------------------------------------

TEST(ProbabilisticClassifier, EachRowRatesTheInputOnItsGaussianOrSigmoid)
{
    struct Case {
        Row row;
        double x;
        double expected;
    };
    const Case cases[] = {
        {{0, 0, 0.5, 0.1}, 0.5, 1.0},
        {{0, 1, 0.5, 0.1}, 0.5, 0.0},
        {{0, 0, 0.5, 0.1}, 0.6, std::exp(-0.5)},
        {{0, 0, 0.5, 0.1}, 0.2, std::exp(-4.5)},
        {{0, 2, 0.5, 0.1}, 0.6, std::exp(-0.5)},  // flipped only when 1
        {{1, 0, 0, 10}, 0.0, 0.5},
        {{1, 0, 0, 10}, 1.0, 1.0 / (std::exp(-10.0) + 1)},
        {{1, 1, 0, 10}, 1.0, 1.0 - 1.0 / (std::exp(-10.0) + 1)},
        {{1, 0, 0.5, -4}, 1.0, 1.0 / (std::exp(2.0) + 1)},  // falls
        {{1, 0, 0, 10}, 7.0, 1.0},                          // not clamped to 0 .. 1
        {{0, 0, 0.5, 0}, 0.7, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.row[0] << " " << c.row[1] << " " << c.row[2] << " " << c.row[3]
                                          << " at " << c.x);
        DrivenBlock block("probabilisticclassifier", "QevML");
        ASSERT_TRUE(SetMatrix(block, "classifiermatrixparameter", {c.row, {0, 0, 0, 1}}));
        auto& input = dynamic_cast<IDouble&>(*block.Feed("classifierinput", "double"));
        ASSERT_TRUE(block.Start());
        input.SetValue(c.x);
        Renew(dynamic_cast<IDatatype*>(&input));
        ASSERT_TRUE(block.Execute());
        EXPECT_NEAR(DoubleOf(block.Output("rarityoutput_i")), c.expected, 1e-15);
        EXPECT_NEAR(DoubleOf(block.Output("rarityoutput_ii")), std::exp(-c.x * c.x / 2), 1e-15);
        EXPECT_TRUE(block.Renewed("rarityoutput_i"));
        EXPECT_TRUE(block.messages.empty());
    }
    // A gaussian of deviation 0 at its centre is not a number.
    DrivenBlock block("probabilisticclassifier", "QevML");
    ASSERT_TRUE(SetMatrix(block, "classifiermatrixparameter", {{0, 0, 0.5, 0}, {0, 1, 0.5, 0}}));
    auto& input = dynamic_cast<IDouble&>(*block.Feed("classifierinput", "double"));
    ASSERT_TRUE(block.Start());
    input.SetValue(0.5);
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(std::isnan(DoubleOf(block.Output("rarityoutput_i"))));
}

TEST(ProbabilisticClassifier, TheRowCountDeclaresOneOutputPerRowAndKeepsTheRowsBothCountsShare)
{
    DrivenBlock block("probabilisticclassifier", "QevML");
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"rarityoutput_i", "rarityoutput_ii"}));
    IDatatype* matrix = Pins(block.Block()).GetParameters()->GetItem("classifiermatrixparameter")->GetDatatype();
    EXPECT_EQ(Items(matrix), Row(8, 0.0));
    ASSERT_TRUE(SetMatrix(block, "classifiermatrixparameter", {{0, 0, 0.5, 0.1}, {1, 1, 0.2, 3}}));
    ASSERT_TRUE(block.SetInt("raritynumberinputid", 3));
    EXPECT_EQ(OutputIDs(block.Block()),
              (std::vector<std::string>{"rarityoutput_i", "rarityoutput_ii", "rarityoutput_iii"}));
    EXPECT_EQ(Items(matrix), (Row{0, 0, 0.5, 0.1, 1, 1, 0.2, 3, 0, 0, 0, 0}));
    EXPECT_EQ(block.signatureChanges, 1);
    ASSERT_TRUE(block.SetInt("raritynumberinputid", 1));
    EXPECT_EQ(OutputIDs(block.Block()), std::vector<std::string>{"rarityoutput_i"});
    EXPECT_EQ(Items(matrix), (Row{0, 0, 0.5, 0.1}));
    EXPECT_FALSE(block.SetInt("raritynumberinputid", 101));
    EXPECT_FALSE(block.SetInt("raritynumberinputid", 0));
    // Five rows, each its own output.
    ASSERT_TRUE(block.SetInt("raritynumberinputid", 5));
    EXPECT_EQ(OutputIDs(block.Block()).back(), "rarityoutput_iiiii");
    ASSERT_TRUE(SetMatrix(block, "classifiermatrixparameter",
                          {{0, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 2, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}}));
    auto& input = dynamic_cast<IDouble&>(*block.Feed("classifierinput", "double"));
    ASSERT_TRUE(block.Start());
    input.SetValue(1.0);
    ASSERT_TRUE(block.Execute());
    const double expected[] = {std::exp(-0.5), 1.0, std::exp(-0.5), 1 / (std::exp(-1.0) + 1),
                               1 - 1 / (std::exp(-1.0) + 1)};
    for (std::int32_t k = 0; k < 5; ++k)
        EXPECT_DOUBLE_EQ(DoubleOf(block.Output(("rarityoutput_" + std::string(std::size_t(k + 1), 'i')).c_str())),
                         expected[k]);
}

TEST(ProbabilisticClassifier, ARowOfAnotherTypeGivesZeroAndIsReportedOnceARun)
{
    DrivenBlock block("probabilisticclassifier", "QevML");
    ASSERT_TRUE(SetMatrix(block, "classifiermatrixparameter", {{2, 0, 0, 1}, {3, 1, 0, 1}}));
    auto& input = dynamic_cast<IDouble&>(*block.Feed("classifierinput", "double"));
    ASSERT_TRUE(block.Start());
    SetRunning(block, true);
    for (int i = 0; i < 2; ++i) {
        input.SetValue(0.3);
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(DoubleOf(block.Output("rarityoutput_i")), 0.0);
        EXPECT_EQ(DoubleOf(block.Output("rarityoutput_ii")), 1.0);
    }
    ASSERT_EQ(block.messages.size(), 1u);
    EXPECT_EQ(block.messages[0], "2: ProbabilisticClassifier: row 0 has the type 2, neither 0 (gaussian) nor 1 "
                                 "(sigmoid): its output is 0 before flipping.\n");
}

// ---- Decision by voting ------------------------------------------------------------

struct VoteCase {
    std::vector<double> sequence;
    std::int32_t answers;
    Row expected;
    double certainty;
};

TEST(DecisionByVoting, GenerateVotesOverTheSequenceAndStartsANewOne)
{
    const VoteCase cases[] = {
        {{3, 1, 3, 2}, 1, {3}, 1.0},
        {{1, 1, 2, 2, 3}, 3, {2, 1, -1}, 0.5},
        {{1, 1, 2, 2, 3}, 1, {2}, 0.0},
        {{5, 4, 5}, 3, {5, 5, 5}, 1.0},
        {{1, 2, 3}, 3, {3, 2, 1}, 1.0 / 3},
        {{1, 2, 3}, 4, {3, 2, 1, -1}, 1.0 / 3},
        {{-1.5, 2, -1.5, 2, 7}, 2, {2, -1.5}, 0.5},
        {{4}, 2, {4, 4}, 1.0},
    };
    for (const VoteCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.sequence) + " N " + std::to_string(c.answers));
        Sequence voting("DecisionByVoting", "inputValue");
        ASSERT_TRUE(voting.block.SetInt("NumberOfAnswers", c.answers));
        ASSERT_TRUE(voting.Start());
        voting.Push(c.sequence);
        EXPECT_FALSE(voting.block.Renewed("OutputAnswers"));
        voting.Generate();
        EXPECT_TRUE(voting.block.Renewed("OutputAnswers"));
        EXPECT_TRUE(voting.block.Renewed("AnswerIsSure"));
        EXPECT_EQ(Items(voting.block.Output("OutputAnswers")), c.expected);
        EXPECT_DOUBLE_EQ(DoubleOf(voting.block.Output("AnswerIsSure")), c.certainty);
        // The vote's account at debug level.
        ASSERT_GE(voting.block.messages.size(), 3u);
        EXPECT_EQ(voting.block.messages[0], "0: size: " + std::to_string(c.sequence.size()) + "\n");
        EXPECT_EQ(voting.block.messages[1], "0: Labels: ");
        EXPECT_EQ(voting.block.messages.back(), "0: \n");
        // The next vote is over the values after this one.
        voting.Push({9});
        voting.Generate();
        EXPECT_EQ(Items(voting.block.Output("OutputAnswers")), Row(static_cast<std::size_t>(c.answers), 9.0));
    }
}

TEST(DecisionByVoting, MaximumDimensionKeepsTheNewestValuesAndResetAndStopEmptyTheSequence)
{
    Sequence voting("DecisionByVoting", "inputValue");
    ASSERT_TRUE(voting.block.SetInt("NumberOfAnswers", 3));
    // 0 or less, once no limit, is the longest sequence kept, and said.
    EXPECT_EQ(voting.block.GetInt("MaximumDimension"), ml::kLongestSequence);
    voting.block.messages.clear();
    ASSERT_TRUE(voting.block.SetInt("MaximumDimension", -2));
    EXPECT_EQ(voting.block.GetInt("MaximumDimension"), ml::kLongestSequence);
    ASSERT_EQ(voting.block.messages.size(), 1u);
    EXPECT_EQ(voting.block.messages[0],
              "2: Block QevML::DecisionByVoting: the value \"-2\" of parameter \"MaximumDimension\" is not kept (0 or "
              "less means no limit, and the history it sizes is bounded); \"1048576\" is used instead\n");
    EXPECT_FALSE(voting.block.SetInt("MaximumDimension", ml::kLongestSequence + 1));
    ASSERT_TRUE(voting.block.SetInt("MaximumDimension", 3));
    ASSERT_TRUE(voting.Start());
    voting.Push({1, 2, 3, 4});
    voting.block.messages.clear();
    voting.Generate();
    EXPECT_EQ(Items(voting.block.Output("OutputAnswers")), (Row{4, 3, 2}));
    EXPECT_EQ(voting.block.messages,
              (std::vector<std::string>{"0: size: 3\n", "0: Labels: ", "0: 4 ", "0: 3 ", "0: 2 ", "0: \n"}));

    voting.Push({7, 7});
    ASSERT_TRUE(voting.block.FireTrigger("Reset"));
    voting.Push({8});
    voting.Generate();
    EXPECT_EQ(Items(voting.block.Output("OutputAnswers")), (Row{8, 8, 8}));
    EXPECT_TRUE(voting.block.Renewed("OutputAnswers"));

    // Generate with nothing gathered: no vote until the next value, which is
    // voted on at once.
    voting.Generate();
    EXPECT_FALSE(voting.block.Renewed("OutputAnswers"));
    ASSERT_TRUE(voting.block.Execute());
    EXPECT_FALSE(voting.block.Renewed("OutputAnswers"));
    voting.Push({6});
    EXPECT_TRUE(voting.block.Renewed("OutputAnswers"));
    EXPECT_EQ(Items(voting.block.Output("OutputAnswers")), (Row{6, 6, 6}));

    // Stop empties the sequence; Init does not start a vote.
    voting.Push({5, 5});
    voting.block.Finish();
    ASSERT_TRUE(voting.Start());
    voting.Push({2});
    voting.Generate();
    EXPECT_EQ(Items(voting.block.Output("OutputAnswers")), (Row{2, 2, 2}));
}

// ---- Stabilizer ---------------------------------------------------------------

struct StabilizerCase {
    std::int32_t n;
    double threshold;
    std::vector<double> inputs;
    Row window;
    double maximum;
    std::int32_t recognized;
    double output;
    double maximumValue;
};

TEST(Stabilizer, TheMostFrequentValueOfTheWindowIsRecognisedFromTheThreshold)
{
    const double notRecognised = -7.0;
    const StabilizerCase cases[] = {
        {4, 50, {2, 2, 3, 2}, {2, 3, 2, 2}, 75, 1, 2, 2},
        {4, 80, {2, 3, 2, 3}, {3, 2, 3, 2}, 50, 0, notRecognised, 3},
        {4, 75, {2, 2, 3, 2}, {2, 3, 2, 2}, 75, 1, 2, 2},
        {4, 80, {2, 2, 3, 2}, {2, 3, 2, 2}, 75, 0, notRecognised, 2},
        {1, 100, {4, 9}, {9}, 100, 1, 9, 9},
        {1, 0, {4}, {4}, 100, 1, 4, 4},
        // Equal frequencies: the value entered last.
        {4, 50, {1, 5, 1, 5}, {5, 1, 5, 1}, 50, 1, 5, 5},
        // No entry of positive frequency: nothing recognised, nothing read
        // outside the window, whatever the threshold.
        {3, 0, {0, 0, 0}, {0, 0, 0}, 0, 0, notRecognised, notRecognised},
        {3, 50, {0}, {0, 0, 0}, 0, 0, notRecognised, notRecognised},
        {3, 30, {0, 0, 0, 5}, {5, 0, 0}, 100.0 / 3, 1, 5, 5},
    };
    for (const StabilizerCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.inputs) + " n " + std::to_string(c.n) + " T " +
                     std::to_string(c.threshold));
        DrivenBlock block("Stabilizer", "QevML");
        ASSERT_TRUE(block.SetInt("NValues", c.n));
        ASSERT_TRUE(block.SetDouble("Threshold", c.threshold));
        ASSERT_TRUE(block.SetDouble("NotRecValue", notRecognised));
        auto& input = dynamic_cast<IDouble&>(*block.Feed("InputValue", "double"));
        ASSERT_TRUE(block.Start());
        for (const double x : c.inputs) {
            input.SetValue(x);
            Renew(dynamic_cast<IDatatype*>(&input));
            ASSERT_TRUE(block.Execute());
        }
        EXPECT_EQ(Items(block.Output("buffer")), c.window);
        EXPECT_DOUBLE_EQ(DoubleOf(block.Output("max_freq")), c.maximum);
        EXPECT_EQ(IntOf(block.Output("Recognized")), c.recognized);
        EXPECT_EQ(DoubleOf(block.Output("OutputValue")), c.output);
        EXPECT_EQ(DoubleOf(block.Output("max_freq_val")), c.maximumValue);
        for (const char* id : {"Recognized", "OutputValue", "buffer", "max_freq", "max_freq_val"})
            EXPECT_TRUE(block.Renewed(id)) << id;
        EXPECT_TRUE(block.messages.empty());
    }
}

TEST(Stabilizer, ItsParametersKeepTheirDomains)
{
    DrivenBlock block("Stabilizer", "QevML");
    EXPECT_FALSE(block.SetInt("NValues", 0));
    EXPECT_FALSE(block.SetDouble("Threshold", 100.5));
    EXPECT_FALSE(block.SetDouble("Threshold", -0.1));
    EXPECT_TRUE(block.SetDouble("Threshold", 100));
    EXPECT_EQ(block.GetInt("NValues"), 10);
    auto* pins = &Pins(block.Block());
    EXPECT_STREQ(pins->GetInputs()->GetItem("InputValue")->GetName(), "Input value");
    EXPECT_STREQ(pins->GetOutputs()->GetItem("Recognized")->GetName(), "Recognition");
    EXPECT_STREQ(pins->GetParameters()->GetItem("NotRecValue")->GetDescription(),
                 "Value returned as output when the input is not recognized");
}

// ---- Histogram generator --------------------------------------------------------------

// A histogram generator of B bins over [lo, hi] started on a double input.
struct Histograms : Sequence {
    Histograms(std::int32_t bins, double lo, double hi, std::int32_t histograms = 1)
        : Sequence("HistGenerator", "inputValue")
    {
        EXPECT_TRUE(block.SetInt("NumberOfBins", bins));
        EXPECT_TRUE(block.SetDouble("MinValue", lo));
        EXPECT_TRUE(block.SetDouble("MaxValue", hi));
        EXPECT_TRUE(block.SetInt("NumberOfHistograms", histograms));
    }
    Row Histogram(std::int32_t k) { return Items(block.Output(("Histogram_" + std::to_string(k)).c_str())); }
};

// The bins of B with one count at each of them.
Row Counts(std::size_t bins, const std::vector<std::size_t>& at)
{
    Row counts(bins, 0.0);
    for (const std::size_t bin : at)
        counts[bin] += 1.0;
    return counts;
}

TEST(HistGenerator, ValuesAtOrBeyondTheEndsGoToTheEndBinsAndTheCentresAreTheBinsMiddles)
{
    struct Case {
        double value;
        std::vector<std::size_t> bins;
    };
    const Case cases[] = {{0.5, {12}}, {1.0, {24}}, {7.0, {24}}, {-3.0, {0}}, {0.0, {0}},
                          {0.04, {1}}, {0.999, {24}}, {std::nextafter(1.0, 0.0), {24}}, {kNaN, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Histograms h(25, 0.0, 1.0);
        ASSERT_TRUE(h.Start());
        Row centres = Items(h.block.Output("OutputBinCenters"));
        ASSERT_EQ(centres.size(), 25u);
        for (std::size_t i = 0; i < centres.size(); ++i)
            EXPECT_NEAR(centres[i], 0.02 + 0.04 * static_cast<double>(i), 1e-15) << i;
        h.Push({c.value});
        h.Generate();
        EXPECT_EQ(h.Histogram(0), Counts(25, c.bins));
        EXPECT_TRUE(h.block.Renewed("Histogram_0"));
        EXPECT_TRUE(h.block.Renewed("OutputBinCenters"));
    }
}

TEST(HistGenerator, MaximumDimensionKeepsTheNewestValuesAndTheSequenceIsCutIntoTheHistograms)
{
    {
        Histograms h(10, 0.0, 10.0);
        ASSERT_TRUE(h.block.SetInt("MaximumDimension", 4));
        ASSERT_TRUE(h.Start());
        h.Push({1, 2, 3, 4, 5, 6});
        h.Generate();
        EXPECT_EQ(h.Histogram(0), Counts(10, {3, 4, 5, 6}));
    }
    {
        // MaximumDimension 0, like -1 a "no limit" once, is the longest
        // sequence kept: both values are counted.
        Histograms h(10, 0.0, 10.0);
        ASSERT_TRUE(h.block.SetInt("MaximumDimension", 0));
        EXPECT_EQ(h.block.GetInt("MaximumDimension"), ml::kLongestSequence);
        ASSERT_TRUE(h.Start());
        h.Push({1, 2});
        h.Generate();
        EXPECT_EQ(h.Histogram(0), Counts(10, {1, 2}));
    }
    // Five values into two histograms: three and two.
    Histograms h(10, 0.0, 10.0, 2);
    EXPECT_EQ(OutputIDs(h.block.Block()),
              (std::vector<std::string>{"OutputBinCenters", "Histogram_0", "Histogram_1"}));
    ASSERT_TRUE(h.block.SetBool("ResetOnGeneration", false));
    ASSERT_TRUE(h.Start());
    h.Push({1, 2, 3, 4, 5});
    h.Generate();
    EXPECT_EQ(h.Histogram(0), Counts(10, {1, 2, 3}));
    EXPECT_EQ(h.Histogram(1), Counts(10, {4, 5}));
    // Without a reset on generation the next one has every value since.
    h.Push({6});
    h.Generate();
    EXPECT_EQ(h.Histogram(0), Counts(10, {1, 2, 3}));
    EXPECT_EQ(h.Histogram(1), Counts(10, {4, 5, 6}));
    ASSERT_TRUE(h.block.FireTrigger("Reset"));
    h.Push({9});
    h.Generate();
    EXPECT_EQ(h.Histogram(0), Counts(10, {9}));
    EXPECT_EQ(h.Histogram(1), Counts(10, {}));
}

TEST(HistGenerator, AHistogramOfNoAreaStopsTheNormalisationAndTheGenerationStaysPending)
{
    Histograms h(4, 0.0, 1.0, 3);
    ASSERT_TRUE(h.block.SetBool("Normalize", true));
    ASSERT_TRUE(h.Start());
    h.Push({0.1, 0.9});
    h.block.messages.clear();
    h.Generate();
    // The first two histograms normalised (area 1 of bins 0.25 wide), the
    // third still a count of nothing, nothing stamped.
    EXPECT_EQ(h.Histogram(0), (Row{4, 0, 0, 0}));
    EXPECT_EQ(h.Histogram(1), (Row{0, 0, 0, 4}));
    EXPECT_EQ(h.Histogram(2), (Row{0, 0, 0, 0}));
    EXPECT_FALSE(h.block.Renewed("Histogram_0"));
    EXPECT_EQ(h.block.messages, std::vector<std::string>{"0: Division by zero.\n"});
    // Still pending: one more value makes three parts of one value each.
    h.Push({0.6});
    EXPECT_TRUE(h.block.Renewed("Histogram_2"));
    EXPECT_EQ(h.Histogram(0), (Row{4, 0, 0, 0}));
    EXPECT_EQ(h.Histogram(1), (Row{0, 0, 0, 4}));
    EXPECT_EQ(h.Histogram(2), (Row{0, 0, 4, 0}));
}

TEST(HistGenerator, TheHistogramOutputsFollowTheirNumberAndTheCentresTheRangeWhileRunning)
{
    Histograms h(4, 0.0, 1.0, 3);
    EXPECT_EQ(h.block.signatureChanges, 1);
    ASSERT_TRUE(h.block.SetInt("NumberOfHistograms", 1));
    EXPECT_EQ(OutputIDs(h.block.Block()), (std::vector<std::string>{"OutputBinCenters", "Histogram_0"}));
    ASSERT_TRUE(h.block.SetInt("NumberOfHistograms", 3));
    EXPECT_EQ(OutputIDs(h.block.Block()),
              (std::vector<std::string>{"OutputBinCenters", "Histogram_0", "Histogram_1", "Histogram_2"}));
    EXPECT_EQ(h.block.signatureChanges, 3);
    EXPECT_FALSE(h.block.SetInt("NumberOfBins", 0));
    // Before Init the range changes no output.
    ASSERT_TRUE(h.block.SetDouble("MaxValue", 2.0));
    ASSERT_TRUE(h.Start());
    EXPECT_EQ(Items(h.block.Output("OutputBinCenters")), (Row{0.25, 0.75, 1.25, 1.75}));
    ASSERT_TRUE(h.block.SetDouble("MinValue", -2.0));
    EXPECT_EQ(Items(h.block.Output("OutputBinCenters")), (Row{-1.5, -0.5, 0.5, 1.5}));
}

// Random sequences against numpy.histogram (hist_generator_numpy_table.py,
// numpy 1.24.2): numpy counts values in [lo, hi] alone, so the table's values
// lie inside the range; density=True is the normalised histogram.
TEST(HistGenerator, RandomSequencesGiveTheHistogramsOfNumpy)
{
    for (const ml::testing::NumpyHistogramCase& c : ml::testing::kNumpyHistograms) {
        SCOPED_TRACE(::testing::Message() << "B " << c.bins << " [" << c.lo << ", " << c.hi << "] H "
                                          << c.histograms << (c.density ? " density" : ""));
        Histograms h(c.bins, c.lo, c.hi, c.histograms);
        ASSERT_TRUE(h.block.SetBool("Normalize", c.density));
        ASSERT_TRUE(h.Start());
        h.Push(c.values);
        h.Generate();
        for (std::int32_t k = 0; k < c.histograms; ++k) {
            const Row got = h.Histogram(k);
            const Row& expected = c.expected[static_cast<std::size_t>(k)];
            ASSERT_EQ(got.size(), expected.size());
            for (std::size_t j = 0; j < got.size(); ++j)
                EXPECT_NEAR(got[j], expected[j], 1e-12 * std::max(1.0, std::abs(expected[j]))) << k << " " << j;
        }
        const Row centres = Items(h.block.Output("OutputBinCenters"));
        for (std::size_t j = 0; j < centres.size(); ++j)
            EXPECT_NEAR(centres[j], c.centres[j], 1e-12) << j;
    }
}

// ---- Subsampler -----------------------------------------------------------------

struct Subsampler : Sequence {
    Subsampler(std::int32_t samples, std::int32_t mode) : Sequence("SubSampler", "inputValue")
    {
        EXPECT_TRUE(block.SetInt("Number Of Samples", samples));
        EXPECT_TRUE(block.SetInt("SamplingMode", mode));
    }
    Row Samples()
    {
        auto& series = dynamic_cast<IStaticTimeSeries&>(*block.Output("OutputSequence"));
        return Row(series.GetChannelData(0), series.GetChannelData(0) + series.GetNumSamples());
    }
};

enum Mode : std::int32_t { kMean, kVariance, kMin, kMax, kSample };

TEST(SubSampler, TheWindowsAreEquallyLongAndTheLeftOverValuesSkippedEvenly)
{
    // The values are their own indexes, so Sample gives each window's start.
    struct Case {
        std::int32_t length;
        std::int32_t n;
        Row starts;
    };
    const Case cases[] = {
        {10, 3, {0, 3, 6}}, {11, 3, {0, 3, 7}}, {9, 3, {0, 3, 6}}, {7, 7, {0, 1, 2, 3, 4, 5, 6}},
        {5, 1, {0}},        {8, 3, {0, 2, 5}},  {17, 4, {0, 4, 8, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "L " << c.length << " N " << c.n);
        Subsampler s(c.n, kSample);
        ASSERT_TRUE(s.Start());
        std::vector<double> values;
        for (std::int32_t i = 0; i < c.length; ++i)
            values.push_back(i);
        s.Push(values);
        s.Generate();
        EXPECT_TRUE(s.block.Renewed("OutputSequence"));
        EXPECT_EQ(s.Samples(), c.starts);
    }
    // The means of 0-2, 3-5 and 6-8 out of ten values: 9 left out.
    Subsampler s(3, kMean);
    ASSERT_TRUE(s.Start());
    s.Push({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    s.Generate();
    EXPECT_EQ(s.Samples(), (Row{1, 4, 7}));
}

TEST(SubSampler, EachModeGivesItsStatisticOfTheWindow)
{
    const struct {
        std::int32_t mode;
        Row samples;
    } cases[] = {
        {kMean, {2, 5}}, {kVariance, {2.0 / 3, 2.0 / 3}}, {kMin, {1, 4}}, {kMax, {3, 6}}, {kSample, {1, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Subsampler s(2, c.mode);
        ASSERT_TRUE(s.Start());
        s.Push({1, 2, 3, 6, 5, 4});
        s.Generate();
        const Row got = s.Samples();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_NEAR(got[0], c.samples[0], 1e-12);
        EXPECT_NEAR(got[1], c.samples[1], 1e-12);
    }
}

TEST(SubSampler, FewerValuesThanSamplesGiveZerosButInSampleModeTheValues)
{
    for (const std::int32_t mode : {kMean, kVariance, kMin, kMax, kSample}) {
        SCOPED_TRACE(mode);
        Subsampler s(4, mode);
        ASSERT_TRUE(s.Start());
        s.Push({8, 9});
        s.Generate();
        EXPECT_EQ(s.Samples(), mode == kSample ? (Row{8, 9, 0, 0}) : Row(4, 0.0));
        // An empty sequence: zeros, and the generation is done.
        s.Generate();
        EXPECT_TRUE(s.block.Renewed("OutputSequence"));
        EXPECT_EQ(s.Samples(), Row(4, 0.0));
    }
}

TEST(SubSampler, TheSequenceOutlivesTheRunAndAPendingGenerationLeavesTheInputUnread)
{
    Subsampler s(1, kMean);
    ASSERT_TRUE(s.block.SetBool("ResetOnGeneration", false));
    ASSERT_TRUE(s.Start());
    s.Push({2, 4});
    s.block.Finish();
    ASSERT_TRUE(s.Start());
    s.Push({6});
    s.Generate();
    EXPECT_EQ(s.Samples(), (Row{4}));
    // The growing sequence.
    s.Push({12});
    s.Generate();
    EXPECT_EQ(s.Samples(), (Row{6}));
    // A Generate with a new value: the generation is without it, and the
    // value is read at the next activation while it is still the newest.
    ASSERT_TRUE(s.block.FireTrigger("Reset"));
    ASSERT_TRUE(s.block.FireTrigger("Generate"));
    s.Push({10});
    EXPECT_EQ(s.Samples(), (Row{0}));
    ASSERT_TRUE(s.block.Execute());
    s.Generate();
    EXPECT_EQ(s.Samples(), (Row{10}));
    // "Maximum Dimension" is kept with the patch and bounds nothing.
    ASSERT_TRUE(s.block.SetInt("Maximum Dimension", 1));
    s.Push({20, 30});
    s.Generate();
    EXPECT_EQ(s.Samples(), (Row{20}));
}

TEST(SubSampler, ItsOutputIsOneChannelOfNSamplesAndNoSamplesFailInit)
{
    {
        Subsampler s(5, kMean);
        ASSERT_TRUE(s.Start());
        auto& series = dynamic_cast<IStaticTimeSeries&>(*s.block.Output("OutputSequence"));
        EXPECT_EQ(series.GetNumChannels(), 1);
        EXPECT_EQ(series.GetNumSamples(), 5);
        EXPECT_EQ(series.GetSamplingRate(), 30.0);
        double low = 0, high = 0;
        series.GetRange(&low, &high);
        EXPECT_EQ(low, -1e12);
        EXPECT_EQ(high, 1e12);
    }
    Subsampler s(0, kMean);
    EXPECT_FALSE(s.Start());
    EXPECT_EQ(s.block.messages.at(0), "0: Number of samples must be greater than 0");
}

// ---- Vector rescaler ----------------------------------------------------------------

struct Rescaler {
    Rescaler(const Rows& vector, const Rows& ranges)
    {
        m_vector = block.FeedMatrix("InputVector", "double-matrix", static_cast<std::int32_t>(vector.size()),
                                    static_cast<std::int32_t>(vector[0].size()));
        Fill(m_vector, vector);
        IDatatype* r = block.FeedMatrix("InputRanges", "double-matrix", static_cast<std::int32_t>(ranges.size()),
                                        static_cast<std::int32_t>(ranges[0].size()));
        Fill(r, ranges);
    }
    Row Rescaled()
    {
        Renew(m_vector);
        EXPECT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("OutputVector"));
        return Items(block.Output("OutputVector"));
    }
    DrivenBlock block{"VectorRescaler", "QevML"};

private:
    IDatatype* m_vector = nullptr;
};

TEST(VectorRescaler, EachElementGoesFromItsRangeOntoTheBoundsWithoutClamping)
{
    struct Case {
        Rows vector;
        Rows ranges;
        double low;
        double high;
        Row expected;
    };
    const Case cases[] = {
        {{{0, 5, 10}}, {{0, 10}, {0, 10}, {0, 10}}, -1, 1, {-1, 0, 1}},
        {{{20}}, {{0, 10}}, 0, 1, {2}},
        {{{-5}}, {{0, 10}}, 0, 1, {-0.5}},
        {{{1}, {3}, {0}}, {{0, 2}, {1, 5}, {-1, 1}}, 0, 10, {5, 5, 5}},
        {{{2, 2}}, {{2, 4}, {0, 2}}, -1, 1, {-1, 1}},
        {{{7, 7}}, {{4, 10}, {10, 4}}, 0, 1, {0.5, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.expected));
        Rescaler rescaler(c.vector, c.ranges);
        ASSERT_TRUE(rescaler.block.SetDouble("OutputHighBound", c.high));
        ASSERT_TRUE(rescaler.block.SetDouble("OutputLowBound", c.low));
        ASSERT_TRUE(rescaler.block.Start());
        const Row got = rescaler.Rescaled();
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_DOUBLE_EQ(got[i], c.expected[i]) << i;
        auto& output = dynamic_cast<IMatrix<double>&>(*rescaler.block.Output("OutputVector"));
        EXPECT_EQ(output.GetRows(), static_cast<std::int32_t>(c.vector.size()));
        EXPECT_EQ(output.GetCols(), static_cast<std::int32_t>(c.vector[0].size()));
        EXPECT_TRUE(rescaler.block.messages.empty());
    }
    // An empty range divides by zero, unreported.
    Rescaler rescaler({{1, 2}}, {{1, 1}, {0, 4}});
    ASSERT_TRUE(rescaler.block.Start());
    const Row got = rescaler.Rescaled();
    EXPECT_TRUE(std::isnan(got[0]));
    EXPECT_EQ(got[1], 0.0);
}

TEST(VectorRescaler, AMatrixOrRangesOfAnotherShapeFailInit)
{
    struct Case {
        Rows vector;
        Rows ranges;
        std::string message;
    };
    const Case cases[] = {
        {{{1, 2, 3}, {4, 5, 6}}, {{0, 1}, {0, 1}, {0, 1}},
         "3: CVectorRescaler::Init -- A vector should be provided as input, not a mtrix.\n"},
        {{{1, 2, 3}}, {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}},
         "3: CVectorRescaler::Init -- Ranges should be provided as a (3x2) matrix.\n"},
        {{{1, 2, 3}}, {{0, 1}, {0, 1}}, "3: CVectorRescaler::Init -- Ranges should be provided as a (3x2) matrix.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Rescaler rescaler(c.vector, c.ranges);
        EXPECT_FALSE(rescaler.block.Start());
        ASSERT_FALSE(rescaler.block.messages.empty());
        EXPECT_EQ(rescaler.block.messages[0], c.message);
    }
}

TEST(VectorRescaler, ABoundThatWouldNotLieBelowTheOtherIsRefused)
{
    const std::string greater = "3: CVectorRescaler::OnChangingParameter -- The lower bound is greater than the "
                                "upper bound. The old values will be kept.\n";
    const std::string lower = "3: CVectorRescaler::OnChangingParameter -- The upper bound is lower than the lower "
                              "bound. The old values will be kept.\n";
    const struct {
        const char* id;
        double value;
        bool accepted;
        std::string message;
    } cases[] = {
        {"OutputLowBound", 1.0, false, greater},  {"OutputLowBound", 2.0, false, greater},
        {"OutputHighBound", -1.0, false, lower},  {"OutputHighBound", -3.0, false, lower},
        {"OutputLowBound", 0.999, true, ""},      {"OutputHighBound", -0.999, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.value));
        DrivenBlock block("VectorRescaler", "QevML");
        EXPECT_EQ(block.SetDouble(c.id, c.value), c.accepted);
        EXPECT_EQ(block.messages, c.accepted ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        const double kept = c.value < 0 ? 1.0 : -1.0;
        EXPECT_EQ(DoubleOf(Pins(block.Block()).GetParameters()->GetItem(c.id)->GetDatatype()),
                  c.accepted ? c.value : kept);
    }
}

}  // namespace classifier_tools_test
