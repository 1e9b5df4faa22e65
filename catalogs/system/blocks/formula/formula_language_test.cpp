// The formula language: which texts parse completely, the trees they give,
// and their values in double precision.
#include "catalogs/system/blocks/formula/formula_language.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace formula_language_test {

using namespace Qev::system::formula;

// x1 .. xN from a list; a read of another index throws, as the block's
// missing input does.
class Values final : public Variables {
public:
    explicit Values(std::vector<double> values) : m_values(std::move(values)) {}
    double Value(std::int32_t k) override
    {
        ++reads;
        if (k < 1 || static_cast<std::size_t>(k) > m_values.size())
            throw std::out_of_range("x" + std::to_string(k));
        return m_values[static_cast<std::size_t>(k - 1)];
    }
    int reads = 0;

private:
    std::vector<double> m_values;
};

double Evaluate(const std::string& text, std::vector<double> values = {})
{
    const ParseResult parsed = Parse(text);
    EXPECT_TRUE(parsed.full) << text;
    if (!parsed.full)
        return std::nan("");
    Values variables(std::move(values));
    return Program(*parsed.tree).Evaluate(variables);
}

struct ValueCase {
    const char* text;
    std::vector<double> inputs;
    double value;
};

class FormulaValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(FormulaValue, IsTheValueOfTheTextInDoublePrecision)
{
    const ValueCase& c = GetParam();
    EXPECT_DOUBLE_EQ(Evaluate(c.text, c.inputs), c.value) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormulaValue,
    ::testing::Values(ValueCase{"sqrt(x1)/(x1^2)", {4}, 0.125}, ValueCase{"exp(x1)", {0}, 1.0},
                      ValueCase{"exp(0)", {}, 1.0}, ValueCase{"e", {}, 2.718281828459045},
                      ValueCase{"pi", {}, 3.141592653589793}, ValueCase{"2*pi", {}, 6.283185307179586},
                      // One precedence for "*", "/" and "^", all to the left.
                      ValueCase{"2*3^2", {}, 36}, ValueCase{"2^3^2", {}, 64}, ValueCase{"8/2/2", {}, 2},
                      ValueCase{"1-2-3", {}, -4}, ValueCase{"1+2*3", {}, 7},
                      // The sign of a literal is the number's, a minus before
                      // anything else negates one factor.
                      ValueCase{"-2^2", {}, 4}, ValueCase{"x1--2", {1}, 3}, ValueCase{"-x1^2", {3}, 9},
                      ValueCase{"-(1+2)*2", {}, -6}, ValueCase{"2.50*2", {}, 5},
                      ValueCase{"mod(-7,3)", {}, -1}, ValueCase{"atan2(1,0)", {}, M_PI / 2},
                      ValueCase{"atan2(0,-1)", {}, M_PI}, ValueCase{"pow(2,10)", {}, 1024},
                      ValueCase{"log10(1000)", {}, 3}, ValueCase{"log(e)", {}, 1}, ValueCase{"abs(-3)", {}, 3},
                      ValueCase{"floor(-1.5)+ceil(1.5)", {}, 0}, ValueCase{"cosh(0)+sinh(0)+tanh(0)", {}, 1},
                      ValueCase{"cos(0)+sin(0)+tan(0)+acos(1)+asin(0)+atan(0)", {}, 1},
                      ValueCase{"x01+x2", {1, 2}, 3},
                      // Names that are no function of the language give 0.
                      ValueCase{"arg(x1)", {5}, 0}, ValueCase{"sin(1,2)", {}, 0}, ValueCase{"1+nope(2)", {}, 1}));

TEST(FormulaValue, ArithmeticFaultsGiveTheIeeeValues)
{
    EXPECT_EQ(Evaluate("x1/0", {1}), std::numeric_limits<double>::infinity());
    EXPECT_EQ(Evaluate("log(0)"), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(Evaluate("sqrt(-1)")));
    EXPECT_TRUE(std::isnan(Evaluate("log(-1)")));
}

TEST(FormulaValue, EachUseOfAVariableReadsItAfreshAndArgumentsOfUnknownNamesAreRead)
{
    const ParseResult parsed = Parse("x1*x1+arg(x2)");
    ASSERT_TRUE(parsed.full);
    const Program program(*parsed.tree);
    Values values({3, 4});
    EXPECT_EQ(program.Evaluate(values), 9);
    EXPECT_EQ(values.reads, 3);
    // A variable beyond the inputs ends the evaluation with the reader's exception.
    Values one({3});
    EXPECT_THROW(program.Evaluate(one), std::out_of_range);
}

TEST(FormulaParse, TextsOutsideTheLanguageDoNotParseCompletely)
{
    for (const char* text : {"", "sqrt( x1 )/(x1^2)", " 1", "1 ", "1\t+2", "SIN(x1)", "1e3", ".5", "5.", "+1",
                             "x", "x1+", "(1", "1)", "2x1", "pi2", "sqrt()", "atan2(1,)", "f(1,2,3)", "1**2",
                             "--", "x-1"}) {
        const ParseResult parsed = Parse(text);
        EXPECT_FALSE(parsed.full) << '"' << text << '"';
    }
}

TEST(FormulaParse, ReportsHowFarItMatched)
{
    const ParseResult prefix = Parse("1+2 3");
    EXPECT_TRUE(prefix.hit);
    EXPECT_FALSE(prefix.full);
    EXPECT_EQ(prefix.length, 3u);
    EXPECT_EQ(prefix.stop, 3u);
    // A "+" without its term is left out of the match.
    EXPECT_EQ(Parse("x1+").length, 2u);
    const ParseResult none = Parse("+1");
    EXPECT_FALSE(none.hit);
    EXPECT_EQ(none.tree, nullptr);
    EXPECT_EQ(none.length, 0u);
}

// The tree in a bracketed text form: rule letter, text, children.
std::string Shape(const Node& node)
{
    static const char kRules[] = "ETFNVC12";
    std::string text = std::string(1, kRules[static_cast<int>(node.rule)]) + ":" + node.text;
    if (node.children.empty())
        return text;
    text += "[";
    for (std::size_t i = 0; i < node.children.size(); ++i)
        text += (i ? " " : "") + Shape(node.children[i]);
    return text + "]";
}

TEST(FormulaParse, BuildsTheTreeOfTheRules)
{
    struct Case {
        const char* text;
        const char* shape;
    };
    for (const Case& c : {
             Case{"1-2-3", "E:-[E:-[N:1 N:2] N:3]"},
             Case{"2*3^2", "T:^[T:*[N:2 N:3] N:2]"},
             Case{"-2^2", "T:^[N:-2 N:2]"},
             Case{"-x1^2", "T:^[F:-[V:x1] N:2]"},
             Case{"(x1+1)^2", "T:^[E:+[V:x1 N:1] N:2]"},
             Case{"sqrt(x1)", "1:sqrt[1:sqrt V:x1]"},
             Case{"atan2(x1,pi)", "2:atan2[2:atan2 V:x1 C:pi]"},
             Case{"log10(e)", "1:log10[1:log10 C:e]"},
             Case{"((3.25))", "N:3.25"},
         }) {
        const ParseResult parsed = Parse(c.text);
        ASSERT_TRUE(parsed.full) << c.text;
        EXPECT_EQ(Shape(*parsed.tree), c.shape) << c.text;
    }
}

// Chained operators run on without bound; what nests stops the parse at its
// bound instead of exhausting the stack.
TEST(FormulaParse, DeepNestingStopsTheParseInsteadOfTheStack)
{
    const std::string nested = std::string(100000, '(') + "1" + std::string(100000, ')');
    EXPECT_FALSE(Parse(nested).full);
    EXPECT_TRUE(Parse(nested).tooDeep);
    EXPECT_FALSE(Parse(std::string(100000, '-') + "x1").full);
    std::string right;
    for (int i = 0; i < 100000; ++i)
        right += "1+(";
    right += "1" + std::string(100000, ')');
    EXPECT_FALSE(Parse(right).full);
    // Within the limit all of these parse.
    EXPECT_DOUBLE_EQ(Evaluate(std::string(200, '(') + "1" + std::string(200, ')')), 1);
    EXPECT_FALSE(Parse(std::string(200, '(') + "1" + std::string(200, ')')).tooDeep);
    EXPECT_FALSE(Parse("1+").tooDeep);
}

// The chains of the table, made by repeating a step after a first operand.
std::string Chained(const std::string& first, const std::string& step, int steps)
{
    std::string text = first;
    text.reserve(first.size() + step.size() * static_cast<std::size_t>(steps));
    for (int i = 0; i < steps; ++i)
        text += step;
    return text;
}

struct ChainCase {
    const char* what;
    std::string text;
    std::vector<double> inputs;
    double value;
    friend void PrintTo(const ChainCase& c, std::ostream* out) { *out << c.what; }
};

class FormulaChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(FormulaChain, ParsesWholeAndHasItsValue)
{
    const ChainCase& c = GetParam();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_DOUBLE_EQ(Evaluate(c.text, c.inputs), c.value) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormulaChain,
    ::testing::Values(ChainCase{"257 terms", Chained("1", "+1", 256), {}, 257},
                      ChainCase{"300 variables", Chained("x1", "+x1", 299), {0.5}, 150},
                      ChainCase{"1000 terms of two signs", Chained("0", "+2-1", 500), {}, 500},
                      ChainCase{"600 factors", Chained("1", "*2/2", 300), {}, 1},
                      ChainCase{"a fraction of 400 levels", Chained("x1", "/2", 400), {std::ldexp(1.0, 400)}, 1},
                      ChainCase{"100000 terms", Chained("1", "+1", 99999), {}, 100000},
                      ChainCase{"chains inside the operands", Chained("1", "+2*3*1", 400), {}, 2401}));

struct LiteralCase {
    std::string text;
    double value;
    friend void PrintTo(const LiteralCase& c, std::ostream* out)
    {
        *out << c.text.substr(0, 12) << "... (" << c.text.size() << " characters)";
    }
};

class FormulaLiteral : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(FormulaLiteral, BeyondTheRangeOfADoubleIsInfiniteAndBelowItZero)
{
    const LiteralCase& c = GetParam();
    const double value = Evaluate(c.text);
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormulaLiteral,
    ::testing::Values(LiteralCase{"1" + std::string(400, '0'), std::numeric_limits<double>::infinity()},
                      LiteralCase{"-1" + std::string(400, '0'), -std::numeric_limits<double>::infinity()},
                      LiteralCase{"2*1" + std::string(309, '0') + ".5", std::numeric_limits<double>::infinity()},
                      LiteralCase{"0-1" + std::string(309, '0'), -std::numeric_limits<double>::infinity()},
                      LiteralCase{"1" + std::string(308, '0'), 1e308},
                      LiteralCase{"0." + std::string(400, '0') + "1", 0.0},
                      LiteralCase{"-0." + std::string(400, '0') + "1", -0.0},
                      LiteralCase{"0." + std::string(310, '0') + "1", 1e-311}));

TEST(FormulaParse, NestedCallsParseInTimeLinearInTheirNesting)
{
    std::string text = "x1";
    for (int i = 0; i < 60; ++i)
        text = "atan2(" + text + ",1)";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(Parse(text).full);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

}  // namespace formula_language_test
