#include "catalogs/system/blocks/formula/formula_language.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace Qev::system::formula {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kE = 2.718281828459045;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }

Node Leaf(Rule rule, std::string_view text) { return Node(rule, std::string(text)); }

// Beside each node while parsing: how deep a walk of its tree goes that
// follows the left operands of chained operators in a loop and everything
// else by recursion.
struct Parsed {
    Node node;
    std::size_t depth = 1;
};

// One parse over a text. Each rule answers the node it built and moves the
// position past what it matched, or answers nothing (the factor puts the
// position back before its next alternative).
class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    std::optional<Parsed> Expression(std::size_t nesting)
    {
        return Chain(nesting, Rule::kExpression, "+-", &Parser::Term);
    }
    std::size_t Position() const { return m_position; }
    bool TooDeep() const { return m_tooDeep; }

private:
    using Operand = std::optional<Parsed> (Parser::*)(std::size_t);

    // operand { op operand }, left-associative: a sequence "op operand" that
    // does not match as a whole ends the repetition before its operator.
    std::optional<Parsed> Chain(std::size_t nesting, Rule rule, std::string_view operators, Operand operand)
    {
        std::optional<Parsed> left = (this->*operand)(nesting);
        if (!left)
            return std::nullopt;
        while (m_position < m_text.size() && operators.find(m_text[m_position]) != std::string_view::npos) {
            const std::size_t before = m_position;
            const char op = m_text[m_position++];
            std::optional<Parsed> right = (this->*operand)(nesting);
            const std::size_t depth = right ? std::max(left->depth, right->depth + 1) : 0;
            if (!right || depth > kMaxDepth) {
                m_tooDeep = m_tooDeep || depth > kMaxDepth;
                m_position = before;
                break;
            }
            Node node(rule, std::string(1, op));
            node.children.reserve(2);
            node.children.push_back(std::move(left->node));
            node.children.push_back(std::move(right->node));
            left = Parsed{std::move(node), depth};
        }
        return left;
    }

    std::optional<Parsed> Term(std::size_t nesting) { return Chain(nesting, Rule::kTerm, "*/^", &Parser::Factor); }

    std::optional<Parsed> Factor(std::size_t nesting)
    {
        if (nesting >= kMaxDepth) {
            m_tooDeep = true;
            return std::nullopt;
        }
        const std::size_t start = m_position;
        for (auto alternative : {&Parser::Number, &Parser::Variable, &Parser::Call, &Parser::Constant,
                                 &Parser::Parenthesised, &Parser::UnaryMinus}) {
            if (std::optional<Parsed> node = (this->*alternative)(nesting + 1))
                return node;
            m_position = start;
        }
        return std::nullopt;
    }

    bool Literal(char c)
    {
        if (m_position < m_text.size() && m_text[m_position] == c) {
            ++m_position;
            return true;
        }
        return false;
    }

    std::size_t Digits(std::size_t from) const
    {
        while (from < m_text.size() && IsDigit(m_text[from]))
            ++from;
        return from;
    }

    std::optional<Parsed> Number(std::size_t)
    {
        const std::size_t start = m_position;
        std::size_t at = start;
        if (at < m_text.size() && m_text[at] == '-')
            ++at;
        std::size_t end = Digits(at);
        if (end == at)
            return std::nullopt;
        if (end < m_text.size() && m_text[end] == '.') {
            const std::size_t fraction = Digits(end + 1);
            if (fraction > end + 1)
                end = fraction;
        }
        return Take(Rule::kNumber, start, end);
    }

    std::optional<Parsed> Variable(std::size_t)
    {
        const std::size_t start = m_position;
        if (start >= m_text.size() || m_text[start] != 'x')
            return std::nullopt;
        const std::size_t end = Digits(start + 1);
        if (end == start + 1)
            return std::nullopt;
        return Take(Rule::kVariable, start, end);
    }

    std::optional<Parsed> Constant(std::size_t)
    {
        for (std::string_view name : {"pi", "e"})
            if (m_text.substr(m_position, name.size()) == name)
                return Take(Rule::kConstant, m_position, m_position + name.size());
        return std::nullopt;
    }

    // name: letters then digits; the length of the name at the position (0: none).
    std::size_t NameLength() const
    {
        std::size_t end = m_position;
        while (end < m_text.size() && IsLetter(m_text[end]))
            ++end;
        if (end == m_position)
            return 0;
        return Digits(end) - m_position;
    }

    // The one-argument and the two-argument call share "name ( expression":
    // it is parsed once, and what follows decides which of the two matches
    // (parsing it again for the second would take time exponential in the
    // nesting of calls).
    std::optional<Parsed> Call(std::size_t nesting)
    {
        const std::size_t length = NameLength();
        if (length == 0)
            return std::nullopt;
        const std::string_view name = m_text.substr(m_position, length);
        m_position += length;
        if (!Literal('('))
            return std::nullopt;
        std::optional<Parsed> first = Expression(nesting);
        if (!first)
            return std::nullopt;
        Node node(Rule::kOneArgumentCall, std::string(name));
        std::size_t depth = first->depth + 1;
        node.children.push_back(Leaf(Rule::kOneArgumentCall, name));
        node.children.push_back(std::move(first->node));
        if (!Literal(')')) {
            if (!Literal(','))
                return std::nullopt;
            std::optional<Parsed> second = Expression(nesting);
            if (!second || !Literal(')'))
                return std::nullopt;
            depth = std::max(depth, second->depth + 1);
            node.rule = node.children[0].rule = Rule::kTwoArgumentCall;
            node.children.push_back(std::move(second->node));
        }
        if (depth > kMaxDepth) {
            m_tooDeep = true;
            return std::nullopt;
        }
        return Parsed{std::move(node), depth};
    }

    std::optional<Parsed> Parenthesised(std::size_t nesting)
    {
        if (!Literal('('))
            return std::nullopt;
        std::optional<Parsed> inner = Expression(nesting);
        if (!inner || !Literal(')'))
            return std::nullopt;
        return inner;
    }

    std::optional<Parsed> UnaryMinus(std::size_t nesting)
    {
        if (!Literal('-'))
            return std::nullopt;
        std::optional<Parsed> factor = Factor(nesting);
        if (!factor)
            return std::nullopt;
        if (factor->depth + 1 > kMaxDepth) {
            m_tooDeep = true;
            return std::nullopt;
        }
        Node node(Rule::kFactor, "-");
        node.children.push_back(std::move(factor->node));
        return Parsed{std::move(node), factor->depth + 1};
    }

    Parsed Take(Rule rule, std::size_t start, std::size_t end)
    {
        m_position = end;
        return Parsed{Leaf(rule, m_text.substr(start, end - start)), 1};
    }

    std::string_view m_text;
    std::size_t m_position = 0;
    bool m_tooDeep = false;
};

// The function tables, by name.
struct OneArgument {
    std::string_view name;
    double (*function)(double);
};
struct TwoArguments {
    std::string_view name;
    double (*function)(double, double);
};

const OneArgument kOneArgument[] = {
    {"abs", [](double a) { return std::fabs(a); }},   {"acos", [](double a) { return std::acos(a); }},
    {"asin", [](double a) { return std::asin(a); }},  {"atan", [](double a) { return std::atan(a); }},
    {"ceil", [](double a) { return std::ceil(a); }},  {"cos", [](double a) { return std::cos(a); }},
    {"cosh", [](double a) { return std::cosh(a); }},  {"exp", [](double a) { return std::exp(a); }},
    {"floor", [](double a) { return std::floor(a); }}, {"log", [](double a) { return std::log(a); }},
    {"log10", [](double a) { return std::log10(a); }}, {"sin", [](double a) { return std::sin(a); }},
    {"sinh", [](double a) { return std::sinh(a); }},  {"sqrt", [](double a) { return std::sqrt(a); }},
    {"tan", [](double a) { return std::tan(a); }},    {"tanh", [](double a) { return std::tanh(a); }},
};
const TwoArguments kTwoArguments[] = {
    // The angle of the point (b, a): a is the y argument.
    {"atan2", [](double a, double b) { return std::atan2(a, b); }},
    {"mod", [](double a, double b) { return std::fmod(a, b); }},
    {"pow", [](double a, double b) { return std::pow(a, b); }},
};

template <class Row, std::size_t N>
const Row* Find(const Row (&rows)[N], std::string_view name)
{
    for (const Row& row : rows)
        if (row.name == name)
            return &row;
    return nullptr;
}

}  // namespace

Node::~Node()
{
    // The children's own children are moved out before each child goes, so
    // no destructor below this one has anything left to take apart.
    std::vector<Node> pending = std::move(children);
    while (!pending.empty()) {
        Node last = std::move(pending.back());
        pending.pop_back();
        for (Node& child : last.children)
            pending.push_back(std::move(child));
        last.children.clear();
    }
}

bool IsBinaryOperator(const Node& node)
{
    return (node.rule == Rule::kExpression || node.rule == Rule::kTerm) && node.children.size() == 2;
}

bool IsUnaryMinus(const Node& node) { return node.rule == Rule::kFactor && node.children.size() == 1; }

ParseResult Parse(std::string_view text)
{
    Parser parser(text);
    ParseResult result;
    std::optional<Parsed> tree = parser.Expression(0);
    result.stop = parser.Position();
    result.tooDeep = parser.TooDeep();
    if (!tree)
        return result;
    result.hit = true;
    result.length = parser.Position();
    result.full = result.length == text.size();
    result.tree = std::make_unique<Node>(std::move(tree->node));
    return result;
}

double NumberValue(std::string_view text)
{
    double value = 0;
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec != std::errc::result_out_of_range)
        return value;
    // Out of range: too large when the whole part has a digit other than 0
    // (the value is at least 1 then), too small otherwise.
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view whole = text.substr(0, text.find('.'));
    const bool large = whole.find_first_of("123456789") != std::string_view::npos;
    const double magnitude = large ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

std::int32_t VariableIndex(std::string_view text)
{
    std::int64_t k = 0;
    for (char c : text.substr(1)) {
        k = k * 10 + (c - '0');
        if (k > std::numeric_limits<std::int32_t>::max())
            return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(k);
}

Program::Program(const Node& tree) { Compile(tree, 1); }

Program::Op Program::OperatorOf(char text)
{
    switch (text) {
    case '-': return Op::kSubtract;
    case '*': return Op::kMultiply;
    case '/': return Op::kDivide;
    case '^': return Op::kPower;
    default: return Op::kAdd;
    }
}

void Program::Compile(const Node& node, std::size_t depth)
{
    m_stackSize = std::max(m_stackSize, depth);
    switch (node.rule) {
    case Rule::kNumber:
        m_steps.push_back({Op::kPush, 0, NumberValue(node.text)});
        return;
    case Rule::kVariable:
        m_steps.push_back({Op::kVariable, VariableIndex(node.text)});
        return;
    case Rule::kConstant:
        m_steps.push_back({Op::kPush, 0, node.text == "pi" ? kPi : kE});
        return;
    case Rule::kOneArgumentCall: {
        Compile(node.children[1], depth);
        const OneArgument* row = Find(kOneArgument, node.text);
        m_steps.push_back(row ? Step{Op::kCall1, 0, 0, row->function} : Step{Op::kZero1});
        return;
    }
    case Rule::kTwoArgumentCall: {
        Compile(node.children[1], depth);
        Compile(node.children[2], depth + 1);
        const TwoArguments* row = Find(kTwoArguments, node.text);
        m_steps.push_back(row ? Step{Op::kCall2, 0, 0, nullptr, row->function} : Step{Op::kZero2});
        return;
    }
    case Rule::kFactor:
        Compile(node.children[0], depth);
        m_steps.push_back({Op::kNegate});
        return;
    case Rule::kExpression:
    case Rule::kTerm: {
        // A chain: its leftmost operand, then each operator's right operand
        // and the operator, from the bottom of the chain up.
        std::vector<const Node*> chain;
        const Node* left = &node;
        while (IsBinaryOperator(*left)) {
            chain.push_back(left);
            left = &left->children[0];
        }
        if (chain.empty())
            return;
        Compile(*left, depth);
        for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
            Compile((*link)->children[1], depth + 1);
            m_steps.push_back({OperatorOf((*link)->text[0])});
        }
        return;
    }
    }
}

double Program::Evaluate(Variables& variables) const
{
    constexpr std::size_t kLocal = 32;
    double local[kLocal];
    std::vector<double> large;
    double* stack = local;
    if (m_stackSize > kLocal) {
        large.resize(m_stackSize);
        stack = large.data();
    }
    std::size_t n = 0;  // values on the stack
    for (const Step& step : m_steps) {
        switch (step.op) {
        case Op::kPush:
            stack[n++] = step.value;
            break;
        case Op::kVariable:
            stack[n++] = variables.Value(step.variable);
            break;
        case Op::kNegate:
            stack[n - 1] = -stack[n - 1];
            break;
        case Op::kAdd:
            --n;
            stack[n - 1] += stack[n];
            break;
        case Op::kSubtract:
            --n;
            stack[n - 1] -= stack[n];
            break;
        case Op::kMultiply:
            --n;
            stack[n - 1] *= stack[n];
            break;
        case Op::kDivide:
            --n;
            stack[n - 1] /= stack[n];
            break;
        case Op::kPower:
            --n;
            stack[n - 1] = std::pow(stack[n - 1], stack[n]);
            break;
        case Op::kCall1:
            stack[n - 1] = step.one(stack[n - 1]);
            break;
        case Op::kCall2:
            --n;
            stack[n - 1] = step.two(stack[n - 1], stack[n]);
            break;
        case Op::kZero1:
            stack[n - 1] = 0;
            break;
        case Op::kZero2:
            --n;
            stack[n - 1] = 0;
            break;
        }
    }
    return n == 0 ? 0.0 : stack[0];
}

}  // namespace Qev::system::formula
