#pragma once
// The recurrence matrix of one multichannel time series: entry (i, j) is 1
// when samples i and j, taken as points with one component per channel, lie
// closer together than the threshold of row i, else 0.
//
// The engine works on plain arrays of doubles. Input: the N x C samples
// channel after channel (sample k of channel c at k + c * N). Output: the
// engine's N x N matrix, row-major (entry (i, j) at i * N + j), each entry 0.0
// or 1.0; it stays valid until the next SetSize or the engine's end. The
// distance is the p-norm of the difference (p = the order; p <= 0 the maximum
// norm), and an entry is 1 exactly when the distance is below the threshold
// (strictly), so a threshold of 0 gives a row of zeros. The threshold of row i
// is its own when multiple thresholds are used, else the one epsilon.
//
// Every failure throws CKRLogicException and leaves the engine as it was. The
// matrix and the thresholds are allocated by SetSize alone; N * N must stay
// below 2^29 entries.
#include <cstdint>
#include <memory>
#include <vector>

#include "catalogs/synchronisation/KRLibs/geometric_point.h"

namespace KRLibs {

// The largest number of entries of a matrix the engines allocate, plus one.
inline constexpr std::int64_t kMaximumRecurrenceEntries = std::int64_t{1} << 29;

template <class A, class R>
class IKRUnaryFunctor_T {
public:
    virtual R operator()(A argument) = 0;
    virtual ~IKRUnaryFunctor_T() = default;
};

class IKRRecurrencePlotAttributes {
public:
    virtual std::int32_t GetSize() const = 0;
    virtual void SetSize(std::int32_t n) = 0;
    virtual std::int32_t GetNumChannels() const = 0;
    virtual void SetNumChannels(std::int32_t c) = 0;
    virtual bool GetUseMultipleEpsilons() const = 0;
    virtual void SetUseMultipleEpsilons(bool use) = 0;
    virtual double GetEpsilon() const = 0;
    virtual void SetEpsilon(double epsilon) = 0;
    virtual const double* GetMultipleEpsilon() const = 0;
    virtual void SetMultipleEpsilon(const double* values) = 0;
    virtual double GetOrder() const = 0;
    virtual void SetOrder(double p) = 0;
    virtual ~IKRRecurrencePlotAttributes() = default;
};

// The p-norm of a point: a copy of the point with its norm order set to p.
class CKRPNorm_T final : public IKRUnaryFunctor_T<CKRGeometricPoint_T<double>, double> {
public:
    explicit CKRPNorm_T(double p = kDefaultPointOrder) : m_order(p) {}
    double operator()(CKRGeometricPoint_T<double> point) override
    {
        point.SetNormOrder(m_order);
        return point.Norm();
    }

private:
    double m_order;
};

// The unit step: 1 for x > 0, 0 otherwise (0 and NaN included).
class CKRHeaviside_T final : public IKRUnaryFunctor_T<double, double> {
public:
    double operator()(double x) override { return x > 0 ? 1.0 : 0.0; }
};

class CKRRecurrencePlot final : public IKRRecurrencePlotAttributes,
                                public IKRUnaryFunctor_T<const double*, const double*> {
public:
    static constexpr double kInitialOrder = 2.0;
    static constexpr const char* kNegativeEpsilon =
        "CKRRecurrencePlot::SetEpsilon -- Epsilon should not be a negative number.\n";
    static constexpr const char* kNegativeMultipleEpsilon =
        "CKRRecurrencePlot::SetMultipleEpsilon -- Epsilon should not be a negative number.\n";

    CKRRecurrencePlot() = default;
    CKRRecurrencePlot(const CKRRecurrencePlot&) = delete;
    CKRRecurrencePlot& operator=(const CKRRecurrencePlot&) = delete;

    std::int32_t GetSize() const override { return m_size; }
    // N <= 0, or a matrix of N * N >= 2^29 entries, throws. The thresholds keep
    // their first min(N, old N) values; the others are 0.
    void SetSize(std::int32_t n) override;
    std::int32_t GetNumChannels() const override { return m_channels; }
    void SetNumChannels(std::int32_t c) override;
    bool GetUseMultipleEpsilons() const override { return m_useMultiple; }
    void SetUseMultipleEpsilons(bool use) override { m_useMultiple = use; }
    double GetEpsilon() const override { return m_epsilon; }
    void SetEpsilon(double epsilon) override;
    const double* GetMultipleEpsilon() const override { return m_thresholds.get(); }
    // Copies N values; the first negative one throws and nothing is copied.
    void SetMultipleEpsilon(const double* values) override;
    double GetOrder() const override { return m_order; }
    void SetOrder(double p) override { m_order = p; }

    // Computes the matrix from N x C samples; null before the first SetSize.
    const double* operator()(const double* samples) override;

private:
    std::unique_ptr<double[]> m_matrix;
    std::int32_t m_size = 0;
    std::int32_t m_channels = 0;
    bool m_useMultiple = false;
    double m_epsilon = 0.0;
    std::unique_ptr<double[]> m_thresholds;
    double m_order = kInitialOrder;
    // The samples point after point (component c of point k at k * C + c),
    // kept between computations of the same shape.
    std::vector<double> m_points;
};

namespace recurrence_detail {

// Thresholds array of n zeros holding the first min(n, old count) old values;
// null when it cannot be allocated (n >= 2^29 counts as such).
std::unique_ptr<double[]> ResizedThresholds(const double* old, std::int32_t oldCount, std::int32_t n);
// A matrix of rows x columns zeros; null when it cannot be allocated (2^29 or
// more entries count as such).
std::unique_ptr<double[]> ZeroMatrix(std::int32_t rows, std::int32_t columns);
// Index of the first negative value of `count`, or -1.
std::int32_t FirstNegative(const double* values, std::int32_t count);
// The samples of `count` points of `channels` channels, channel after channel
// (stride count), rearranged point after point into `points`.
void ToPoints(const double* samples, std::int32_t count, std::int32_t channels, std::vector<double>& points);
// Rows of the recurrence rule: for each i < rows and j < columns, entry
// i * columns + j is 1.0 when the p-norm distance of point i of `first` and
// point j of `second` (both point after point, `channels` components) is
// below thresholds[i] (or epsilon when thresholds is null).
void RecurrenceRows(const double* first, std::int32_t rows, const double* second, std::int32_t columns,
                    std::int32_t channels, double p, double epsilon, const double* thresholds, double* matrix);

}  // namespace recurrence_detail

}  // namespace KRLibs
