#include "catalogs/base/krlibs/random_distributions.h"

#include <atomic>
#include <cmath>
#include <ctime>

namespace KRLibs {

namespace {

// Each seeding moves the seed by a large odd step, so that sources seeded in
// the same second start apart.
std::atomic<std::uint32_t> g_seedings{0};
constexpr std::uint32_t kSeedStep = 0x9E3779B9u;

void RequirePositive(double value, const char* message)
{
    if (!(value > 0))
        throw CKRLogicException("%s", message);
}

}  // namespace

void CKRRandomGeneratorBaseImpl::Initialize()
{
    const auto seconds = static_cast<std::uint32_t>(std::time(nullptr));
    m_source.Seed(seconds ^ (g_seedings.fetch_add(1, std::memory_order_relaxed) * kSeedStep));
}

double CKRRandomGeneratorBaseImpl::Compute()
{
    throw CKRLogicException(
        "CKRRandomGeneratorBaseImpl::Compute - The default compute method has been called while it should be "
        "overridden.\n");
}

double CKRRandomGeneratorBaseImpl::UExcept(double excluded)
{
    double u = U();
    while (u == excluded)
        u = U();
    return u;
}

// ---- Bounded -----------------------------------------------------------------------------

void CKRRandomGeneratorLimitedDistributionBaseImpl::SetOutputMin(double minimum)
{
    if (minimum > m_max)
        throw CKRLogicException(
            "CKRRandomGeneratorLimitedDistributionBaseImpl::SetOutputMin -- The indicated minimum is higher than the "
            "current maximum.\n");
    m_min = minimum;
}

void CKRRandomGeneratorLimitedDistributionBaseImpl::SetOutputMax(double maximum)
{
    if (maximum < m_min)
        throw CKRLogicException(
            "CKRRandomGeneratorLimitedDistributionBaseImpl::SetOutputMax -- The indicated maximum is lower than the "
            "current minimum.\n");
    m_max = maximum;
}

void CKRRandomGeneratorLimitedDistributionBaseImpl::GetOutputRange(double& minimum, double& maximum) const
{
    minimum = m_min;
    maximum = m_max;
}

void CKRRandomGeneratorLimitedDistributionBaseImpl::SetOutputRange(double minimum, double maximum)
{
    if (minimum > maximum)
        throw CKRLogicException(
            "CKRRandomGeneratorLimitedDistributionBaseImpl::SetOutputRange -- The indicated maximum is lower than the "
            "inicated minimum.\n");
    m_min = minimum;
    m_max = maximum;
}

void CKRRandomGeneratorBetaImpl::SetA(double a)
{
    RequirePositive(a, "CKRRandomGeneratorBetaImpl::SetA -- The parameter a must be greater than 0.\n");
    m_a = a;
}

void CKRRandomGeneratorBetaImpl::SetB(double b)
{
    RequirePositive(b, "CKRRandomGeneratorBetaImpl::SetB -- The parameter b must be greater than 0.\n");
    m_b = b;
}

// U1^(1/a) / (U1^(1/a) + U2^(1/b)) over the pairs whose sum is at most 1:
// a value in [0, 1], scaled into the range.
double CKRRandomGeneratorBetaImpl::Compute()
{
    double x = 0;
    double sum = 0;
    do {
        const double u1 = UExcept(0);
        const double u2 = UExcept(0);
        x = std::pow(u1, 1 / m_a);
        sum = x + std::pow(u2, 1 / m_b);
    } while (sum > 1);
    return x / sum * (m_max - m_min) + m_min;
}

double CKRRandomGeneratorLinearImpl::Compute()
{
    const int r1 = R();
    const int r2 = R();
    const int smaller = r1 > r2 ? r2 : r1;
    return (m_max - m_min) / CKRRandomSource15::kMax * smaller + m_min;
}

double CKRRandomGeneratorTriangularImpl::Compute()
{
    const int r1 = R();
    const int r2 = R();
    return (0.5 * r2 + 0.5 * r1) * ((m_max - m_min) / CKRRandomSource15::kMax) + m_min;
}

double CKRRandomGeneratorUniformImpl::Compute()
{
    return R() * ((m_max - m_min) / CKRRandomSource15::kMax) + m_min;
}

// ---- Unbounded ---------------------------------------------------------------------------

void CKRRandomGeneratorBilateralExponentialImpl::SetLambda(double lambda)
{
    RequirePositive(lambda, "CKRRandomGeneratorBilateralExponentialImpl::SetLambda -- The parameter Lambda must be "
                            "greater than 0.\n");
    m_lambda = lambda;
}

double CKRRandomGeneratorBilateralExponentialImpl::Compute()
{
    double v = 2 * U();
    while (v == 0 || v == 2)
        v = 2 * U();
    return v > 1 ? -std::log(2 - v) / m_lambda : std::log(v) / m_lambda;
}

void CKRRandomGeneratorCauchyImpl::SetAlpha(double alpha)
{
    RequirePositive(alpha, "CKRRandomGeneratorCauchyImpl::SetAlpha -- The parameter Alpha must be greater than 0.\n");
    m_alpha = alpha;
}

double CKRRandomGeneratorCauchyImpl::Compute() { return std::tan(UExcept(0.5) * 3.1415926535) * m_alpha; }

void CKRRandomGeneratorExponentialImpl::SetLambda(double lambda)
{
    RequirePositive(lambda,
                    "CKRRandomGeneratorExponentialImpl::SetLambda -- The parameter Lambda must be greater than 0.\n");
    m_lambda = lambda;
}

double CKRRandomGeneratorExponentialImpl::Compute() { return -std::log(UExcept(0)) / m_lambda; }

void CKRRandomGeneratorGaussianImpl::SetStandardDeviation(double deviation)
{
    RequirePositive(deviation, "CKRRandomGeneratorGaussianImpl::SetStandardDeviation -- The parameter standard "
                               "deviation must be greater than 0.\n");
    m_deviation = deviation;
}

void CKRRandomGeneratorGaussianImpl::SetPrecision(std::int32_t precision)
{
    if (precision <= 0)
        throw CKRLogicException(
            "CKRRandomGeneratorGaussianImpl::SetPrecision -- The parameter precision must be greater than 0.\n");
    if (precision < kMinPrecision)
        throw CKRLogicException(
            "CKRRandomGeneratorGaussianImpl::SetPrecision -- The parameter precision must be at least %d.\n",
            kMinPrecision);
    m_precision = precision;
}

double CKRRandomGeneratorGaussianImpl::Compute()
{
    double sum = 0;
    for (std::int32_t i = 0; i < m_precision; ++i)
        sum += U();
    const auto twelfth = static_cast<double>(m_precision / 12);
    const auto half = static_cast<double>(m_precision / 2);
    return m_deviation / std::sqrt(twelfth) * (sum - half) + m_mean;
}

void CKRRandomGeneratorPoissonImpl::SetLambda(double lambda)
{
    RequirePositive(lambda,
                    "CKRRandomGeneratorPoissonImpl::SetLambda -- The parameter Lambda must be greater than 0.\n");
    m_lambda = lambda;
}

double CKRRandomGeneratorPoissonImpl::Compute()
{
    const double limit = std::exp(-m_lambda);
    int k = 0;
    for (double p = U(); p > limit; p *= U())
        ++k;
    return k;
}

void CKRRandomGeneratorWeibullImpl::SetT(double t)
{
    RequirePositive(t, "CKRRandomGeneratorWeibullImpl::SetT -- The parameter t must be greater than 0.\n");
    m_t = t;
}

double CKRRandomGeneratorWeibullImpl::Compute()
{
    double u = U();
    while (u == 0 || u == 1)
        u = U();
    return std::pow(std::log(1 / (1 - u)), 1 / m_t) * m_scale;
}

}  // namespace KRLibs
