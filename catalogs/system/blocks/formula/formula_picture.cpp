#include "catalogs/system/blocks/formula/formula_picture.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/drawing/image_canvas.h"
#include "common/drawing/text.h"
#include "common/text/log_text.h"

namespace Qev::system::formula {

namespace {

using tqc::draw::CTQBitmap;
using tqc::draw::CTQImageCanvas;
using tqc::draw::FontSpec;
using tqc::draw::Pen;
using tqc::draw::PointD;
using tqc::draw::RectD;
using tqc::draw::RectI;
using tqc::draw::Rgba8;

constexpr const char* kFamily = "Times New Roman";
constexpr const char* kSymbolFamily = "Symbol";
constexpr double kMainSize = 12;
constexpr double kSmallSize = 8;
constexpr Rgba8 kWhite{255, 255, 255, 255};
constexpr Rgba8 kBlack{0, 0, 0, 255};
constexpr Rgba8 kRed{255, 0, 0, 255};
// The prefix "f(x" and the index after it overlap by this much.
constexpr double kPrefixOverlap = 3;
// A variable's digits start this much before the end of its "x"; its picture
// is this many times as high as the "x".
constexpr double kIndexOverlap = 3;
constexpr double kVariableHeight = 1.3;
// The radical: the argument's place, and the points of its three strokes.
constexpr int kRadicalLeft = 10;
constexpr int kRadicalTop = 2;
constexpr double kRadicalBar = 1;
constexpr double kRadicalFoot = 5;
constexpr double kRadicalTick = 1;
// The fraction: space beside the wider part, the bar below the numerator and
// the denominator below the bar.
constexpr int kFractionMargin = 4;
constexpr int kFractionBar = 2;
constexpr int kFractionGap = 5;

FontSpec Font(double size, bool italic, const char* family = kFamily)
{
    FontSpec font;
    font.family = family;
    font.pixelSize = size;
    font.italic = italic;
    return font;
}
const FontSpec kMain = Font(kMainSize, false);
const FontSpec kMainItalic = Font(kMainSize, true);
const FontSpec kSmall = Font(kSmallSize, false);
const FontSpec kSmallItalic = Font(kSmallSize, true);
const FontSpec kSymbol = Font(kMainSize, false, kSymbolFamily);

// A piece of a picture: a text in a font or a picture of its own.
struct Piece {
    std::string text;
    FontSpec font;
    const CTQBitmap* picture = nullptr;
    double width = 0;
    double height = 0;
};

Piece Text(std::string text, const FontSpec& font)
{
    const tqc::draw::TextExtent extent = tqc::draw::measureText(text, font);
    return Piece{std::move(text), font, nullptr, extent.width, extent.height};
}

Piece Picture(const CTQBitmap& picture)
{
    return Piece{{}, {}, &picture, static_cast<double>(picture.width()), static_cast<double>(picture.height())};
}

// The largest side a canvas draws on; a picture is never made larger.
constexpr double kLargestSide = 32767;

// A white picture of the size, truncated to whole pixels.
CTQBitmap Blank(double width, double height)
{
    return CTQBitmap(static_cast<int>(std::min(width, kLargestSide)), static_cast<int>(std::min(height, kLargestSide)),
                     kWhite);
}

// The pixels that the pictures of one drawing's chains may take between
// them: a chain makes a picture of its own for each operator, each as large
// as the chain so far, so a long chain would cost the square of its length.
// Once they are spent, chains stop where they are and what they still hold
// is not drawn.
constexpr std::uint64_t kChainPixels = std::uint64_t{64} << 20;

struct Budget {
    std::uint64_t chainPixels = kChainPixels;
};

CTQBitmap Draw(const Node& node, Budget& budget);

// Draws a piece at (x, y): a picture at whole pixels.
void Put(CTQImageCanvas& canvas, const Piece& piece, double x, double y, Rgba8 colour = kBlack)
{
    if (!piece.picture) {
        canvas.drawText(piece.text, piece.font, colour, PointD{x, y});
        return;
    }
    if (piece.picture->empty())
        return;
    const int width = piece.picture->width();
    const int height = piece.picture->height();
    canvas.blit(piece.picture->view(), RectI{0, 0, width, height},
                RectD{static_cast<double>(static_cast<int>(x)), static_cast<double>(static_cast<int>(y)),
                      static_cast<double>(width), static_cast<double>(height)});
}

// The pieces side by side, each centred vertically (pictures halved to whole
// pixels); as high as the highest piece.
CTQBitmap Row(const std::vector<Piece>& pieces)
{
    double width = 0;
    double height = 0;
    for (const Piece& piece : pieces) {
        width += piece.width;
        height = std::max(height, piece.height);
    }
    CTQBitmap result = Blank(width, height);
    CTQImageCanvas canvas;
    if (!canvas.attach(result.view()))
        return result;
    const int whole = result.height();
    double x = 0;
    for (const Piece& piece : pieces) {
        const double y = piece.picture ? static_cast<double>((whole - piece.picture->height()) / 2)
                                       : (whole - piece.height) / 2;
        Put(canvas, piece, x, y);
        x += piece.width;
    }
    canvas.detach();
    return result;
}

// Lines one pixel wide, aliased, stepped from the pixel of their start to the
// one before their end.
void Lines(CTQImageCanvas& canvas, std::initializer_list<std::pair<PointD, PointD>> lines)
{
    canvas.save();
    canvas.setPixelGrid(tqc::draw::PixelGrid::Cells);
    canvas.setAntialias(false);
    const Pen pen{kBlack, 1.0};
    for (const auto& [from, to] : lines)
        canvas.line(from, to, pen);
    canvas.restore();
}

CTQBitmap Variable(const Node& node)
{
    const Piece x = Text("x", kMainItalic);
    const Piece index = Text(node.text.substr(1), kSmallItalic);
    CTQBitmap result = Blank(x.width + index.width - kIndexOverlap, kVariableHeight * x.height);
    CTQImageCanvas canvas;
    if (canvas.attach(result.view())) {
        Put(canvas, x, 0, 0);
        Put(canvas, index, x.width - kIndexOverlap, result.height() - index.height);
        canvas.detach();
    }
    return result;
}

CTQBitmap SquareRoot(const CTQBitmap& argument)
{
    CTQBitmap result = Blank(argument.width() + kRadicalLeft, argument.height() + kRadicalTop);
    CTQImageCanvas canvas;
    if (canvas.attach(result.view())) {
        Put(canvas, Picture(argument), kRadicalLeft, kRadicalTop);
        const double w = result.width();
        const double h = result.height();
        Lines(canvas, {{{kRadicalLeft, kRadicalBar}, {w, kRadicalBar}},
                       {{kRadicalLeft, kRadicalBar}, {kRadicalFoot, h}},
                       {{kRadicalTick, kRadicalFoot}, {kRadicalFoot, h}}});
        canvas.detach();
    }
    return result;
}

CTQBitmap Fraction(const CTQBitmap& numerator, const CTQBitmap& denominator)
{
    const int width = std::max(numerator.width(), denominator.width()) + kFractionMargin;
    const int bar = numerator.height() + kFractionBar;
    CTQBitmap result = Blank(width, numerator.height() + denominator.height() + kFractionGap);
    CTQImageCanvas canvas;
    if (canvas.attach(result.view())) {
        Put(canvas, Picture(numerator), (width - numerator.width()) / 2, 0);
        Lines(canvas, {{{0, static_cast<double>(bar)}, {static_cast<double>(width), static_cast<double>(bar)}}});
        Put(canvas, Picture(denominator), (width - denominator.width()) / 2, numerator.height() + kFractionGap);
        canvas.detach();
    }
    return result;
}

// The base drawn already (in parentheses when it is an operator's), raised
// to the exponent's text.
CTQBitmap Power(CTQBitmap drawn, bool baseIsOperator, const Node& exponent)
{
    if (baseIsOperator)
        drawn = Row({Text("(", kMain), Picture(drawn), Text(")", kMain)});
    const Piece raised = Text(exponent.text, kSmall);
    CTQBitmap result = Blank(drawn.width() + raised.width, std::max<double>(drawn.height(), raised.height));
    CTQImageCanvas canvas;
    if (canvas.attach(result.view())) {
        Put(canvas, Picture(drawn), 0, 0);
        Put(canvas, raised, drawn.width(), 0);
        canvas.detach();
    }
    return result;
}

// A chain of operators, drawn in a loop from its leftmost operand up: each
// operator takes the picture so far as its left operand. Once the picture is
// as large as a picture is made, or the drawing's budget is spent, what the
// chain still holds is not drawn.
CTQBitmap Chain(const Node& node, Budget& budget)
{
    std::vector<const Node*> chain;
    const Node* left = &node;
    while (IsBinaryOperator(*left)) {
        chain.push_back(left);
        left = &left->children[0];
    }
    CTQBitmap drawn = Draw(*left, budget);
    bool drawnIsOperator = false;
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
        const std::uint64_t pixels = static_cast<std::uint64_t>(drawn.width()) * static_cast<std::uint64_t>(drawn.height());
        if (drawn.width() >= kLargestSide || drawn.height() >= kLargestSide || pixels >= budget.chainPixels)
            break;
        budget.chainPixels -= pixels;
        const Node& op = **link;
        const Node& right = op.children[1];
        if (op.text == "/")
            drawn = Fraction(drawn, Draw(right, budget));
        else if (op.text == "^")
            drawn = Power(std::move(drawn), drawnIsOperator, right);
        else
            drawn = Row({Picture(drawn), Text(op.text, kMain), Picture(Draw(right, budget))});
        drawnIsOperator = true;
    }
    return drawn;
}

CTQBitmap Call(const Node& node, Budget& budget)
{
    if (node.rule == Rule::kOneArgumentCall && node.text == "sqrt")
        return SquareRoot(Draw(node.children[1], budget));
    std::vector<CTQBitmap> arguments;
    for (std::size_t i = 1; i < node.children.size(); ++i)
        arguments.push_back(Draw(node.children[i], budget));
    std::vector<Piece> pieces{Text(node.text + "(", kMain)};
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            pieces.push_back(Text(",", kMain));
        pieces.push_back(Picture(arguments[i]));
    }
    pieces.push_back(Text(")", kMain));
    return Row(pieces);
}

CTQBitmap Leaf(const Piece& text)
{
    CTQBitmap result = Blank(text.width, text.height);
    CTQImageCanvas canvas;
    if (canvas.attach(result.view())) {
        Put(canvas, text, 0, 0);
        canvas.detach();
    }
    return result;
}

CTQBitmap Draw(const Node& node, Budget& budget)
{
    switch (node.rule) {
    case Rule::kNumber:
        return Leaf(Text(node.text, kMain));
    case Rule::kVariable:
        return Variable(node);
    case Rule::kConstant:
        return node.text == "pi" ? Leaf(Text("p", kSymbol)) : Leaf(Text(node.text, kMainItalic));
    case Rule::kOneArgumentCall:
    case Rule::kTwoArgumentCall:
        if (node.children.size() < 2)
            return {};
        return Call(node, budget);
    case Rule::kFactor:
        if (!IsUnaryMinus(node))
            return {};
        {
            const CTQBitmap factor = Draw(node.children[0], budget);
            return Row({Text("-", kMain), Picture(factor)});
        }
    case Rule::kExpression:
    case Rule::kTerm:
        break;
    }
    if (!IsBinaryOperator(node))
        return {};
    return Chain(node, budget);
}

}  // namespace

CTQBitmap DrawNode(const Node& node)
{
    Budget budget;
    return Draw(node, budget);
}

CTQBitmap DrawFormula(std::string_view expression)
{
    const ParseResult parsed = Parse(expression);
    if (!parsed.full) {
        const Piece error = Text(kSyntaxErrorText, kMain);
        CTQBitmap result = Blank(error.width, error.height);
        CTQImageCanvas canvas;
        if (canvas.attach(result.view())) {
            Put(canvas, error, 0, 0, kRed);
            canvas.detach();
        }
        return result;
    }
    const CTQBitmap formula = DrawNode(*parsed.tree);
    const Piece f = Text("f(x", kMainItalic);
    const Piece i = Text("i", kSmallItalic);
    const Piece equals = Text(")=", kMainItalic);
    const double indexAt = f.width - kPrefixOverlap;
    const double equalsAt = indexAt + i.width;
    const double formulaAt = equalsAt + equals.width;
    CTQBitmap result = Blank(formulaAt + formula.width(), std::max<double>(formula.height(), f.height));
    CTQImageCanvas canvas;
    if (canvas.attach(result.view())) {
        const double height = result.height();
        Put(canvas, f, 0, (height - f.height) / 2);
        Put(canvas, i, indexAt, height / 2);
        Put(canvas, equals, equalsAt, (height - equals.height) / 2);
        Put(canvas, Picture(formula), formulaAt, (result.height() - formula.height()) / 2);
        canvas.detach();
    }
    return result;
}

std::string SyntaxErrorText(const std::string& expression, const ParseResult& parsed)
{
    if (expression.empty())
        return kSyntaxErrorText;
    // Where the expression stops making sense: after the longest part that
    // parses.
    const std::size_t at = std::min(parsed.hit ? parsed.length : parsed.stop, expression.size());
    return std::string(kSyntaxErrorText) + " at character " + std::to_string(at + 1) + " of \"" +
           tqc::QuotedValue(expression) + "\": \"" + tqc::QuotedValue(expression.substr(at)) +
           "\" is not understood";
}

}  // namespace Qev::system::formula
