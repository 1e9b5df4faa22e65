#pragma once
// The formula language of the function evaluator: a recursive-descent parser
// over eight ordered-choice rules, the parse tree it builds, and the tree's
// evaluation in double precision.
//
//   expression        term { "+" term | "-" term }
//   term              factor { "*" factor | "/" factor | "^" factor }
//   factor            number | variable | one-argument call | two-argument call
//                     | constant | "(" expression ")" | "-" factor
//   number            ["-"] digit {digit} ["." digit {digit}]
//   variable          "x" digit {digit}
//   constant          "pi" | "e"
//   one-argument call name "(" expression ")"
//   two-argument call name "(" expression "," expression ")"
//   name              letter {letter} {digit}      (letters "a" to "z")
//
// The first alternative that matches is taken and never revisited. Blanks
// belong to no rule: a text with a space does not parse. "*", "/" and "^"
// share one precedence and associate to the left (2^3^2 is 64), and so do
// "+" and "-"; the sign of a literal belongs to the number (-2^2 is 4).
//
// Operators chained to the left (1+2+3+..., a*b/c...) may run on without
// bound: their tree leans to the left, and everything that walks a tree walks
// such a chain in a loop. What nests (parentheses, calls, signs, an operator
// chain inside a right operand) stops the parse deeper than kMaxDepth levels,
// so no text can exhaust the stack of the parser, the evaluation or the
// picture.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Qev::system::formula {

// The rule that produced a node.
enum class Rule : std::uint8_t {
    kExpression,
    kTerm,
    kFactor,
    kNumber,
    kVariable,
    kConstant,
    kOneArgumentCall,
    kTwoArgumentCall,
};

// One node of the parse tree. Operators of expression and term have the
// operator as text and the two operands as children; a unary minus (factor)
// has "-" and its factor; a call has the name as text and its children are
// the name leaf (of the call's rule, without children) and the arguments;
// numbers, variables and constants are leaves with the characters matched.
// A tree is taken apart in a loop: a chain of any length ends without
// recursion.
struct Node {
    Node() = default;
    Node(Rule rule, std::string text, std::vector<Node> children = {})
        : rule(rule), text(std::move(text)), children(std::move(children))
    {
    }
    Node(Node&&) noexcept = default;
    Node& operator=(Node&&) noexcept = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node();

    Rule rule = Rule::kExpression;
    std::string text;
    std::vector<Node> children;
};

// What the kind of a node is, from its rule and children.
bool IsBinaryOperator(const Node& node);
bool IsUnaryMinus(const Node& node);

inline constexpr std::size_t kMaxDepth = 256;

// The result of parsing a text with the expression rule.
struct ParseResult {
    std::unique_ptr<Node> tree;  // null when nothing matched
    bool hit = false;            // something matched
    bool full = false;           // the whole text matched
    std::size_t length = 0;      // characters matched
    std::size_t stop = 0;        // where parsing stopped
    bool tooDeep = false;        // some part nested deeper than kMaxDepth
};

ParseResult Parse(std::string_view text);

// Where the values of the variables come from: the value of xK (K counted from
// 1 as written, so x01 is x1; a K too large for an int reads as the largest
// int). May throw; the evaluation then ends with that exception.
class Variables {
public:
    virtual double Value(std::int32_t k) = 0;

protected:
    ~Variables() = default;
};

// A parse tree ready to evaluate, flattened into the order in which the tree
// is evaluated: operands left to right, each variable read afresh at each of
// its uses.
class Program {
public:
    Program() = default;
    explicit Program(const Node& tree);

    double Evaluate(Variables& variables) const;
    bool empty() const { return m_steps.empty(); }

private:
    enum class Op : std::uint8_t { kPush, kVariable, kNegate, kAdd, kSubtract, kMultiply, kDivide, kPower,
                                   kCall1, kCall2, kZero1, kZero2 };
    struct Step {
        Op op;
        std::int32_t variable = 0;
        double value = 0;
        double (*one)(double) = nullptr;
        double (*two)(double, double) = nullptr;
    };
    void Compile(const Node& node, std::size_t depth);
    static Op OperatorOf(char text);

    std::vector<Step> m_steps;
    std::size_t m_stackSize = 0;
};

// The value of one number text ("." as decimal separator): one beyond the
// range of a double is infinite, one too small for it zero, with its sign.
double NumberValue(std::string_view text);
// K of a variable text "xK".
std::int32_t VariableIndex(std::string_view text);

}  // namespace Qev::system::formula
