#pragma once
// Random numbers of ten distributions drawn from a uniform source of 15-bit
// integers (0 to 32767): beta, bilateral exponential, Cauchy, exponential,
// Gaussian, linear, Poisson, triangular, uniform and Weibull. Each sampler
// owns its source, so that two samplers never share a sequence; Initialize
// seeds it from the time and a process-wide count of seedings, so that two
// samplers seeded in the same second still get distinct sequences. The
// setters refuse values outside a distribution's domain with a
// CKRLogicException and keep the previous value. The bounded samplers (beta,
// linear, triangular, uniform) map their result into an output range.
#include <cstdint>
#include <functional>
#include <memory>

#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs {

// The 15-bit source: a linear congruential generator with the range of the
// classic C library one.
class CKRRandomSource15 {
public:
    static constexpr int kMax = 32767;
    void Seed(std::uint32_t seed) { m_state = seed; }
    int Next()
    {
        m_state = m_state * 1103515245u + 12345u;
        return static_cast<int>((m_state >> 16) & 0x7FFF);
    }

private:
    std::uint32_t m_state = 1;
};

class IKRRandomGenerators {
public:
    virtual ~IKRRandomGenerators() = default;
    virtual void Initialize() = 0;
    virtual double Compute() = 0;
};

class IKRScalingAttributes {
public:
    virtual double GetOutputMin() const = 0;
    virtual void SetOutputMin(double minimum) = 0;
    virtual double GetOutputMax() const = 0;
    virtual void SetOutputMax(double maximum) = 0;
    virtual void GetOutputRange(double& minimum, double& maximum) const = 0;
    virtual void SetOutputRange(double minimum, double maximum) = 0;

protected:
    ~IKRScalingAttributes() = default;
};

class CKRRandomGeneratorBaseImpl : public IKRRandomGenerators {
public:
    // Seeds the source from the time in seconds and the seeding count.
    void Initialize() override;
    double Compute() override;
    // Seeds the source with a given value (a reproducible sequence).
    void Seed(std::uint32_t seed) { m_source.Seed(seed); }
    // Draws from `draw` (integers 0 to 32767) instead of the own source.
    void UseSource(std::function<int()> draw) { m_draw = std::move(draw); }

protected:
    // One draw R of the source, and U = R / 32767.
    int R() { return m_draw ? m_draw() : m_source.Next(); }
    double U() { return R() * (1.0 / CKRRandomSource15::kMax); }
    // U drawn again while it equals `excluded`.
    double UExcept(double excluded);

private:
    CKRRandomSource15 m_source;
    std::function<int()> m_draw;
};

class CKRRandomGeneratorLimitedDistributionBaseImpl : public CKRRandomGeneratorBaseImpl,
                                                       public IKRScalingAttributes {
public:
    double GetOutputMin() const override { return m_min; }
    void SetOutputMin(double minimum) override;
    double GetOutputMax() const override { return m_max; }
    void SetOutputMax(double maximum) override;
    void GetOutputRange(double& minimum, double& maximum) const override;
    void SetOutputRange(double minimum, double maximum) override;

protected:
    double m_min = 0.0;
    double m_max = 1.0;
};

class CKRRandomGeneratorBetaImpl final : public CKRRandomGeneratorLimitedDistributionBaseImpl {
public:
    void SetA(double a);
    void SetB(double b);
    double Compute() override;

private:
    double m_a = 0.4;
    double m_b = 0.6;
};

class CKRRandomGeneratorLinearImpl final : public CKRRandomGeneratorLimitedDistributionBaseImpl {
public:
    double Compute() override;
};

class CKRRandomGeneratorTriangularImpl final : public CKRRandomGeneratorLimitedDistributionBaseImpl {
public:
    double Compute() override;
};

class CKRRandomGeneratorUniformImpl final : public CKRRandomGeneratorLimitedDistributionBaseImpl {
public:
    double Compute() override;
};

class CKRRandomGeneratorBilateralExponentialImpl final : public CKRRandomGeneratorBaseImpl {
public:
    void SetLambda(double lambda);
    double Compute() override;

private:
    double m_lambda = 1.0;
};

class CKRRandomGeneratorCauchyImpl final : public CKRRandomGeneratorBaseImpl {
public:
    void SetAlpha(double alpha);
    double Compute() override;

private:
    double m_alpha = 1.0;
};

class CKRRandomGeneratorExponentialImpl final : public CKRRandomGeneratorBaseImpl {
public:
    void SetLambda(double lambda);
    double Compute() override;

private:
    double m_lambda = 1.0;
};

class CKRRandomGeneratorGaussianImpl final : public CKRRandomGeneratorBaseImpl {
public:
    // The smallest precision: the sum of n uniforms is scaled by the square
    // root of the integer twelfth of n, which is 0 below 12.
    static constexpr std::int32_t kMinPrecision = 12;
    void SetMean(double mean) { m_mean = mean; }
    void SetStandardDeviation(double deviation);
    void SetPrecision(std::int32_t precision);
    double Compute() override;

private:
    double m_mean = 0.0;
    double m_deviation = 1.0;
    std::int32_t m_precision = 12;
};

class CKRRandomGeneratorPoissonImpl final : public CKRRandomGeneratorBaseImpl {
public:
    void SetLambda(double lambda);
    double Compute() override;

private:
    double m_lambda = 2.0;
};

class CKRRandomGeneratorWeibullImpl final : public CKRRandomGeneratorBaseImpl {
public:
    void SetScale(double scale) { m_scale = scale; }
    void SetT(double t);
    double Compute() override;

private:
    double m_scale = 2.0;
    double m_t = 0.5;
};

}  // namespace KRLibs
