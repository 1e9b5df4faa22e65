#include "catalogs/base/random_distribution_sets.h"

#include <algorithm>

#include "catalogs/base/base_messages.h"

namespace Qev::base {

namespace {

using namespace KRLibs;

template <class Sampler>
std::unique_ptr<CKRRandomGeneratorBaseImpl> Create()
{
    return std::make_unique<Sampler>();
}

template <class Sampler>
Sampler& As(CKRRandomGeneratorBaseImpl& sampler)
{
    return dynamic_cast<Sampler&>(sampler);
}

// The range of a bounded sampler: the smaller and the larger of the first two values.
void ApplyRange(CKRRandomGeneratorBaseImpl& sampler, std::span<const double> values)
{
    dynamic_cast<IKRScalingAttributes&>(sampler).SetOutputRange(std::min(values[0], values[1]),
                                                                std::max(values[0], values[1]));
}

void ApplyBeta(CKRRandomGeneratorBaseImpl& sampler, std::span<const double> values)
{
    ApplyRange(sampler, values);
    As<CKRRandomGeneratorBetaImpl>(sampler).SetA(values[2]);
    As<CKRRandomGeneratorBetaImpl>(sampler).SetB(values[3]);
}

template <class Sampler>
void ApplyLambda(CKRRandomGeneratorBaseImpl& sampler, std::span<const double> values)
{
    As<Sampler>(sampler).SetLambda(values[0]);
}

void ApplyCauchy(CKRRandomGeneratorBaseImpl& sampler, std::span<const double> values)
{
    As<CKRRandomGeneratorCauchyImpl>(sampler).SetAlpha(values[0]);
}

void ApplyGaussian(CKRRandomGeneratorBaseImpl& sampler, std::span<const double> values)
{
    auto& gaussian = As<CKRRandomGeneratorGaussianImpl>(sampler);
    gaussian.SetMean(values[0]);
    gaussian.SetStandardDeviation(values[1]);
    gaussian.SetPrecision(static_cast<std::int32_t>(values[2]));
}

void ApplyWeibull(CKRRandomGeneratorBaseImpl& sampler, std::span<const double> values)
{
    auto& weibull = As<CKRRandomGeneratorWeibullImpl>(sampler);
    weibull.SetScale(values[0]);
    weibull.SetT(values[1]);
}

const DistributionParameter kMinOutput{"MinOutput", IDS_RANDOM_MIN, IDS_RANDOM_MIN_DESCRIPTION, false, false, 0.0};
const DistributionParameter kMaxOutput{"MaxOutput", IDS_RANDOM_MAX, IDS_RANDOM_MAX_DESCRIPTION, false, false, 1.0};

}  // namespace

const std::vector<Distribution>& Distributions()
{
    static const std::vector<Distribution> table = {
        {"Beta",
         142,
         {kMinOutput,
          kMaxOutput,
          {"A", IDS_RANDOM_BETA_A, IDS_RANDOM_BETA_A_DESCRIPTION, false, true, 0.4},
          {"B", IDS_RANDOM_BETA_B, IDS_RANDOM_BETA_B_DESCRIPTION, false, true, 0.6}},
         &Create<CKRRandomGeneratorBetaImpl>,
         &ApplyBeta},
        {"Bilateral exponential",
         141,
         {{"Lambda", IDS_RANDOM_BILATERAL_LAMBDA, IDS_RANDOM_BILATERAL_LAMBDA_DESCRIPTION, false, true, 1.0}},
         &Create<CKRRandomGeneratorBilateralExponentialImpl>,
         &ApplyLambda<CKRRandomGeneratorBilateralExponentialImpl>},
        {"Cauchy",
         143,
         {{"Alpha", IDS_RANDOM_CAUCHY_ALPHA, IDS_RANDOM_CAUCHY_ALPHA_DESCRIPTION, false, true, 1.0}},
         &Create<CKRRandomGeneratorCauchyImpl>,
         &ApplyCauchy},
        {"Exponential",
         140,
         {{"Lambda", IDS_RANDOM_EXPONENTIAL_LAMBDA, IDS_RANDOM_EXPONENTIAL_LAMBDA_DESCRIPTION, false, true, 1.0}},
         &Create<CKRRandomGeneratorExponentialImpl>,
         &ApplyLambda<CKRRandomGeneratorExponentialImpl>},
        {"Gaussian",
         144,
         {{"Mean", IDS_RANDOM_MEAN, IDS_RANDOM_MEAN_DESCRIPTION, false, false, 0.0},
          {"StdDev", IDS_RANDOM_STDDEV, IDS_RANDOM_STDDEV_DESCRIPTION, false, true, 1.0},
          {"Precision", IDS_RANDOM_PRECISION, IDS_RANDOM_PRECISION_DESCRIPTION, true, true, 12}},
         &Create<CKRRandomGeneratorGaussianImpl>,
         &ApplyGaussian},
        {"Linear", 147, {kMinOutput, kMaxOutput}, &Create<CKRRandomGeneratorLinearImpl>, &ApplyRange},
        {"Poisson",
         145,
         {{"Lambda", IDS_RANDOM_POISSON_LAMBDA, IDS_RANDOM_POISSON_LAMBDA_DESCRIPTION, false, true, 2.0}},
         &Create<CKRRandomGeneratorPoissonImpl>,
         &ApplyLambda<CKRRandomGeneratorPoissonImpl>},
        {"Triangular", 139, {kMinOutput, kMaxOutput}, &Create<CKRRandomGeneratorTriangularImpl>, &ApplyRange},
        {"Uniform", 122, {kMinOutput, kMaxOutput}, &Create<CKRRandomGeneratorUniformImpl>, &ApplyRange},
        {"Weibull",
         146,
         {{"S", IDS_RANDOM_WEIBULL_S, IDS_RANDOM_WEIBULL_S_DESCRIPTION, false, false, 2.0},
          {"T", IDS_RANDOM_WEIBULL_T, IDS_RANDOM_WEIBULL_T_DESCRIPTION, false, true, 0.5}},
         &Create<CKRRandomGeneratorWeibullImpl>,
         &ApplyWeibull},
    };
    return table;
}

}  // namespace Qev::base
