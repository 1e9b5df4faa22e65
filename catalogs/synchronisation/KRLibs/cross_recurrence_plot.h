#pragma once
// The cross-recurrence matrix of two multichannel time series with the same
// channels: entry (i, j) is 1 when sample i of the first series and sample j
// of the second lie closer together than the threshold of row i, else 0.
//
// The two-series sibling of CKRRecurrencePlot (recurrence_plot.h), with the
// same rule, norms and thresholds. Inputs: each series channel after channel
// (component c of sample i of the first at i + c * rows, of sample j of the
// second at j + c * columns). Output: the engine's rows x columns matrix,
// row-major, valid until the next SetSize. One threshold per row (per sample
// of the first series) when multiple thresholds are used.
//
// Every failure throws CKRLogicException and leaves the engine as it was.
#include <cstdint>
#include <memory>
#include <vector>

#include "catalogs/synchronisation/KRLibs/recurrence_plot.h"

namespace KRLibs {

template <class A, class B, class R>
class IKRBinaryFunctor_T {
public:
    virtual R operator()(A first, B second) = 0;
    virtual ~IKRBinaryFunctor_T() = default;
};

class IKRCrossRecurrencePlotAttributes {
public:
    virtual std::int32_t GetNumRows() const = 0;
    virtual std::int32_t GetNumColumns() const = 0;
    virtual void SetSize(std::int32_t rows, std::int32_t columns) = 0;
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
    virtual ~IKRCrossRecurrencePlotAttributes() = default;
};

class CKRCrossRecurrencePlot final : public IKRCrossRecurrencePlotAttributes,
                                     public IKRBinaryFunctor_T<const double*, const double*, const double*> {
public:
    static constexpr double kInitialOrder = 2.0;
    static constexpr const char* kNegativeEpsilon =
        "CKRCrossRecurrencePlot::SetEpsilon -- Epsilon should not be a negative number.\n";
    static constexpr const char* kNegativeMultipleEpsilon =
        "CKRCrossRecurrencePlot::SetMultipleEpsilon -- Epsilon should not be a negative number.\n";

    CKRCrossRecurrencePlot() = default;
    CKRCrossRecurrencePlot(const CKRCrossRecurrencePlot&) = delete;
    CKRCrossRecurrencePlot& operator=(const CKRCrossRecurrencePlot&) = delete;

    std::int32_t GetNumRows() const override { return m_rows; }
    std::int32_t GetNumColumns() const override { return m_columns; }
    // Rows or columns <= 0, or 2^29 or more thresholds or entries, throw. The
    // thresholds keep their first min(rows, old rows) values; the others are 0.
    void SetSize(std::int32_t rows, std::int32_t columns) override;
    std::int32_t GetNumChannels() const override { return m_channels; }
    void SetNumChannels(std::int32_t c) override;
    bool GetUseMultipleEpsilons() const override { return m_useMultiple; }
    void SetUseMultipleEpsilons(bool use) override { m_useMultiple = use; }
    double GetEpsilon() const override { return m_epsilon; }
    void SetEpsilon(double epsilon) override;
    const double* GetMultipleEpsilon() const override { return m_thresholds.get(); }
    // Copies `rows` values; the first negative one throws and nothing is copied.
    void SetMultipleEpsilon(const double* values) override;
    double GetOrder() const override { return m_order; }
    void SetOrder(double p) override { m_order = p; }

    // Computes the matrix; null before the first SetSize.
    const double* operator()(const double* first, const double* second) override;

private:
    std::unique_ptr<double[]> m_matrix;
    std::int32_t m_rows = 0;
    std::int32_t m_columns = 0;
    std::int32_t m_channels = 0;
    bool m_useMultiple = false;
    double m_epsilon = 0.0;
    std::unique_ptr<double[]> m_thresholds;
    double m_order = kInitialOrder;
    std::vector<double> m_firstPoints;
    std::vector<double> m_secondPoints;
};

}  // namespace KRLibs
