// Evaluations per second of the function evaluator's formulas, beside
// muParser evaluating the same texts over the same variable: sqrt(x1)/(x1^2)
// and a polynomial of ten terms in x1, the input changing at each evaluation
// (a cycle of 1024 values). Each formula is parsed once. Before the runs both
// give the same value for every input of the cycle (within 1e-12 relative);
// a difference ends the program.
#include <benchmark/benchmark.h>

#include <muParser.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalogs/system/blocks/formula/formula_language.h"

namespace {

using namespace Qev::system::formula;

constexpr const char* kRootOverSquare = "sqrt(x1)/(x1^2)";
// Every power in parentheses: the formula language gives "^" the precedence
// of "*", muParser a higher one; written so, both read the same polynomial.
constexpr const char* kPolynomial =
    "1+2*x1+3*(x1^2)+4*(x1^3)+5*(x1^4)+6*(x1^5)+7*(x1^6)+8*(x1^7)+9*(x1^8)+10*(x1^9)";
constexpr std::size_t kCycle = 1024;

// The inputs of the cycle: 0.5 to about 2.5.
const std::array<double, kCycle>& Inputs()
{
    static const std::array<double, kCycle> inputs = [] {
        std::array<double, kCycle> values{};
        for (std::size_t i = 0; i < kCycle; ++i)
            values[i] = 0.5 + 2.0 * static_cast<double>(i) / kCycle;
        return values;
    }();
    return inputs;
}

// One variable, as the block's first input.
class Input final : public Variables {
public:
    double Value(std::int32_t) override { return x1; }
    double x1 = 0;
};

Program Compiled(const char* text)
{
    const ParseResult parsed = Parse(text);
    if (!parsed.full) {
        std::fprintf(stderr, "%s does not parse\n", text);
        std::exit(1);
    }
    return Program(*parsed.tree);
}

struct MuParser {
    explicit MuParser(const char* text)
    {
        parser.DefineVar("x1", &x1);
        parser.SetExpr(text);
    }
    mu::Parser parser;
    double x1 = 0;
};

void Formula(benchmark::State& state, const char* text)
{
    const Program program = Compiled(text);
    Input input;
    std::size_t i = 0;
    for (auto _ : state) {
        input.x1 = Inputs()[i++ % kCycle];
        benchmark::DoNotOptimize(program.Evaluate(input));
    }
    state.SetItemsProcessed(state.iterations());
}

void MuParserFormula(benchmark::State& state, const char* text)
{
    MuParser mu(text);
    std::size_t i = 0;
    for (auto _ : state) {
        mu.x1 = Inputs()[i++ % kCycle];
        benchmark::DoNotOptimize(mu.parser.Eval());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Formula_RootOverSquare(benchmark::State& state) { Formula(state, kRootOverSquare); }
void BM_MuParser_RootOverSquare(benchmark::State& state) { MuParserFormula(state, kRootOverSquare); }
void BM_Formula_Polynomial10(benchmark::State& state) { Formula(state, kPolynomial); }
void BM_MuParser_Polynomial10(benchmark::State& state) { MuParserFormula(state, kPolynomial); }

BENCHMARK(BM_Formula_RootOverSquare);
BENCHMARK(BM_MuParser_RootOverSquare);
BENCHMARK(BM_Formula_Polynomial10);
BENCHMARK(BM_MuParser_Polynomial10);

void CheckSameValues(const char* text)
{
    const Program program = Compiled(text);
    MuParser mu(text);
    Input input;
    for (double x : Inputs()) {
        input.x1 = mu.x1 = x;
        const double ours = program.Evaluate(input);
        const double theirs = mu.parser.Eval();
        if (std::fabs(ours - theirs) > 1e-12 * std::fabs(theirs)) {
            std::fprintf(stderr, "%s at %g: %.17g against muParser's %.17g\n", text, x, ours, theirs);
            std::exit(1);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    CheckSameValues(kRootOverSquare);
    CheckSameValues(kPolynomial);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
