// The formula picture, checked loosely on its pixels (the sizes follow the
// text engine's metrics). Every picture drawn here is also saved as a PNG
// file in QEV_FORMULA_PICTURES for whoever wants to look at it.
#include "catalogs/system/blocks/formula/formula_picture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "common/drawing/text.h"

namespace formula_picture_test {

using namespace Qev::system::formula;
using tqc::draw::CTQBitmap;

CTQBitmap Saved(const CTQBitmap& picture, const std::string& name)
{
    std::filesystem::create_directories(QEV_FORMULA_PICTURES);
    std::string error;
    EXPECT_TRUE(picture.savePng(std::string(QEV_FORMULA_PICTURES) + "/" + name + ".png", &error)) << error;
    return picture;
}

CTQBitmap Formula(const std::string& text, const std::string& name) { return Saved(DrawFormula(text), name); }

CTQBitmap NodeOf(const std::string& text, const std::string& name)
{
    const ParseResult parsed = Parse(text);
    EXPECT_TRUE(parsed.full) << text;
    return parsed.full ? Saved(DrawNode(*parsed.tree), name) : CTQBitmap();
}

bool Dark(const CTQBitmap& picture, int x, int y)
{
    const tqc::draw::Rgba8 p = picture.pixel(x, y);
    return p.r + p.g + p.b < 3 * 128;
}

bool InkInRow(const CTQBitmap& picture, int y, int from, int to)
{
    for (int x = from; x < to; ++x)
        if (Dark(picture, x, y))
            return true;
    return false;
}

bool InkInColumn(const CTQBitmap& picture, int x)
{
    for (int y = 0; y < picture.height(); ++y)
        if (Dark(picture, x, y))
            return true;
    return false;
}

// The first dark pixel of the row (-1: none).
int FirstInk(const CTQBitmap& picture, int y)
{
    for (int x = 0; x < picture.width(); ++x)
        if (Dark(picture, x, y))
            return x;
    return -1;
}

TEST(FormulaPicture, ATextThatDoesNotParseShowsSyntaxErrorInRedOnWhite)
{
    for (const char* text : {"", "sqrt( x1 )"}) {
        SCOPED_TRACE(text);
        const CTQBitmap picture = Formula(text, text[0] ? "syntax_error_blank" : "syntax_error_empty");
        const tqc::draw::TextExtent extent =
            tqc::draw::measureText(kSyntaxErrorText, tqc::draw::FontSpec{"Times New Roman", 12.0});
        EXPECT_EQ(picture.width(), static_cast<int>(extent.width));
        EXPECT_EQ(picture.height(), static_cast<int>(extent.height));
        int red = 0;
        int other = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const tqc::draw::Rgba8 p = picture.pixel(x, y);
                if (p.r == 255 && p.g == 255 && p.b == 255)
                    continue;
                // Red with white blended in at the glyphs' edges.
                (p.r == 255 && p.g == p.b ? red : other) += 1;
            }
        EXPECT_GT(red, 40);
        EXPECT_EQ(other, 0);
    }
}

TEST(FormulaPicture, AFractionHasABarRowBetweenTheNumeratorAndTheDenominator)
{
    const CTQBitmap fraction = NodeOf("x1/x2", "fraction_node");
    const CTQBitmap x1 = NodeOf("x1", "variable_node");
    ASSERT_FALSE(x1.empty());
    EXPECT_EQ(fraction.width(), x1.width() + 4);
    EXPECT_EQ(fraction.height(), 2 * x1.height() + 5);
    const int bar = x1.height() + 2;
    for (int x = 0; x < fraction.width(); ++x)
        EXPECT_TRUE(Dark(fraction, x, bar)) << x;
    bool above = false;
    bool below = false;
    for (int y = 0; y < bar - 1; ++y)
        above = above || InkInRow(fraction, y, 0, fraction.width());
    for (int y = bar + 2; y < fraction.height(); ++y)
        below = below || InkInRow(fraction, y, 0, fraction.width());
    EXPECT_TRUE(above);
    EXPECT_TRUE(below);
    EXPECT_FALSE(InkInRow(fraction, bar - 1, 0, fraction.width()));
    EXPECT_FALSE(InkInRow(fraction, bar + 1, 0, fraction.width()));

    // In the block's picture, after the prefix, the same bar spans the fraction.
    const CTQBitmap whole = Formula("x1/x2", "fraction");
    int longest = 0;
    for (int y = 0; y < whole.height(); ++y) {
        int run = 0;
        for (int x = 0; x < whole.width(); ++x) {
            run = Dark(whole, x, y) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    EXPECT_GE(longest, fraction.width());
    EXPECT_GT(whole.width(), fraction.width());
}

TEST(FormulaPicture, AnExponentIsRaisedAboveTheBaseLineAndAnOperatorBaseIsParenthesised)
{
    const CTQBitmap power = NodeOf("(x1+1)^2", "power_node");
    const CTQBitmap base = NodeOf("x1+1", "sum_node");
    const CTQBitmap bare = NodeOf("x1^2", "bare_power_node");
    const CTQBitmap variable = NodeOf("x1", "variable_node");
    // The exponent takes the same columns after any base.
    const int exponent = bare.width() - variable.width();
    ASSERT_GT(exponent, 0);
    ASSERT_GT(power.width(), base.width() + exponent);
    // Its ink lies in the upper half of the picture, the base's reaches the lower.
    int lowest = -1;
    for (int x = power.width() - exponent; x < power.width(); ++x)
        for (int y = 0; y < power.height(); ++y)
            if (Dark(power, x, y))
                lowest = std::max(lowest, y);
    EXPECT_GE(lowest, 0);
    EXPECT_LT(lowest, power.height() / 2);
    bool baseBelow = false;
    for (int y = power.height() / 2; y < power.height(); ++y)
        baseBelow = baseBelow || InkInRow(power, y, 0, power.width() - exponent);
    EXPECT_TRUE(baseBelow);
    // "(" and ")" around the base: the picture is wider than base and exponent.
    EXPECT_GT(power.width() - exponent, base.width());
    EXPECT_EQ(bare.width() - exponent, variable.width());
    Formula("(x1+1)^2", "power");
}

TEST(FormulaPicture, ASquareRootPutsItsArgumentUnderARadicalTenPixelsFromTheLeft)
{
    const CTQBitmap root = NodeOf("sqrt(x1)", "square_root_node");
    const CTQBitmap argument = NodeOf("x1", "variable_node");
    EXPECT_EQ(root.width(), argument.width() + 10);
    EXPECT_EQ(root.height(), argument.height() + 2);
    // The radical's top bar starts at x = 10 and runs to the right edge.
    EXPECT_EQ(FirstInk(root, 1), 10);
    EXPECT_TRUE(Dark(root, root.width() - 1, 1));
    // Its two strokes meet at the foot, x = 5, in the bottom row; the tick
    // starts at (1, 5).
    EXPECT_TRUE(Dark(root, 5, root.height() - 1));
    EXPECT_TRUE(Dark(root, 1, 5));
    EXPECT_FALSE(InkInColumn(root, 0));
    Formula("sqrt(x1)", "square_root");
}

TEST(FormulaPicture, PiIsOneGreekGlyphAndEAnItalicLetter)
{
    const CTQBitmap pi = NodeOf("pi", "pi_node");
    const CTQBitmap letters = Saved(DrawNode(Node{Rule::kNumber, "pi", {}}), "pi_letters");
    ASSERT_FALSE(pi.empty());
    // One glyph: its inked columns are one run.
    int runs = 0;
    bool inRun = false;
    for (int x = 0; x < pi.width(); ++x) {
        const bool ink = InkInColumn(pi, x);
        runs += ink && !inRun;
        inRun = ink;
    }
    EXPECT_EQ(runs, 1);
    EXPECT_NE(pi, letters);
    const CTQBitmap e = NodeOf("e", "e_node");
    const CTQBitmap upright = DrawNode(Node{Rule::kNumber, "e", {}});
    EXPECT_EQ(e.height(), upright.height());
    EXPECT_NE(e, upright);
    Formula("2*pi", "two_pi");
}

TEST(FormulaPicture, TheBlockPictureStartsWithThePrefixAndIsAsHighAsTheFormula)
{
    const CTQBitmap formula = NodeOf("x1/x2", "fraction_node");
    const CTQBitmap whole = Formula("x1/x2", "fraction");
    EXPECT_EQ(whole.height(), formula.height());
    // The prefix "f(x" is inked from the left.
    EXPECT_TRUE(InkInColumn(whole, 2) || InkInColumn(whole, 3) || InkInColumn(whole, 4));
    struct Case {
        const char* text;
        const char* name;
    };
    for (const Case& c : {Case{"x1+x2*x3", "sum_of_product"}, Case{"-x1^2", "negated_power"},
                          Case{"atan2(x1,x2)-abs(x3)", "calls"}, Case{"mod(x1,2)^x2", "call_power"},
                          Case{"sqrt(x1)/(x1^2)", "root_over_square"}})
        EXPECT_GT(Formula(c.text, c.name).width(), formula.width() / 2) << c.text;
}

TEST(FormulaPicture, APictureIsNeverWiderThanACanvasDraws)
{
    const CTQBitmap picture = DrawFormula(std::string(40000, '7'));
    EXPECT_EQ(picture.width(), 32767);
    EXPECT_GT(picture.height(), 0);
}

// A long chain draws in a loop, its first terms as a short chain draws them,
// as far as the drawing's budget goes.
TEST(FormulaPicture, ALongChainIsDrawnAsFarAsTheBudgetGoesInBoundedTime)
{
    std::string sum = "x1";
    for (int i = 0; i < 100000; ++i)
        sum += "+x1";
    std::string fraction = "1";
    for (int i = 0; i < 5000; ++i)
        fraction += "/2";
    const auto start = std::chrono::steady_clock::now();
    const CTQBitmap wide = DrawFormula(sum);
    const CTQBitmap tall = DrawFormula(fraction);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_GT(wide.width(), 2000);
    EXPECT_LE(wide.width(), 32767);
    EXPECT_GT(tall.height(), 2000);
    EXPECT_LE(tall.height(), 32767);
    const CTQBitmap shortSum = DrawFormula("x1+x1+x1");
    for (int y = 0; y < shortSum.height(); ++y)
        for (int x = 0; x < shortSum.width(); ++x)
            ASSERT_EQ(wide.pixel(x, y + (wide.height() - shortSum.height()) / 2), shortSum.pixel(x, y)) << x << "," << y;
}

}  // namespace formula_picture_test
