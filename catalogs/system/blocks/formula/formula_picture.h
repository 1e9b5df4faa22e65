#pragma once
// The picture of a formula, as the function evaluator shows it for its block:
// "f(x", a lowered "i" and ")=", then the formula typeset, with fractions as
// numerator over denominator, square roots under a radical sign ten pixels
// from the left, exponents raised as plain text and variable indices lowered.
// A text that does not parse shows "Syntax error" in red.
//
// Fonts: Times New Roman (Liberation Serif where it stands for it) regular and
// italic of 12 pixels, regular and italic of 8 for indices and exponents, and
// pi as the Symbol face's "p". Sizes are the text engine's measurements,
// truncated to whole pixels where a picture is made; every picture has a white
// background.
#include <string>
#include <string_view>

#include "catalogs/system/blocks/formula/formula_language.h"
#include "common/drawing/bitmap.h"

namespace Qev::system::formula {

// The text shown when the expression does not parse.
inline constexpr const char* kSyntaxErrorText = "Syntax error";
// The error of an expression that does not parse, with where: "Syntax error
// at character 2 of \"1e2\": \"e2\" is not understood" (characters counted
// from 1; the bare text for an empty expression).
std::string SyntaxErrorText(const std::string& expression, const ParseResult& parsed);
// The block's error for an expression refused for how deep it nests.
inline constexpr const char* kTooDeepText =
    "Syntax error: parentheses, calls and signs nest deeper than 256 levels in the expression";

// The whole picture of an expression.
tqc::draw::CTQBitmap DrawFormula(std::string_view expression);
// The picture of one node of a parse tree (an empty picture for a node of no
// kind that draws).
tqc::draw::CTQBitmap DrawNode(const Node& node);

}  // namespace Qev::system::formula
