#pragma once
// VectorRemapper ("VectorRemapper"): (x, y) items onto an even grid of x
// values. Row j of the output holds the grid value LowBound + j * step and
// the mean of the y of the items whose x lies nearest to it (an x exactly
// halfway goes to the lower row); items outside [LowBound, HighBound] are
// skipped, with a warning when ShowWarnings is set. With one item the grid is
// LowBound alone, and every item in range falls into it.
//
// Input:      InputVector (double-matrix, N x 2: x, y)
// Output:     OutputVector (double-matrix, NumberOfItems x 2)
// Parameters: NumberOfItems (>= 1; 10; design time only), LowBound (0),
//             HighBound (1; always above LowBound), ShowWarnings (false)
#include <cstdint>
#include <vector>

#include "catalogs/base_math/matrix/matrix_block.h"

namespace Qev {

class CVectorRemapper final : public CCatalogBlock {
public:
    explicit CVectorRemapper(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kDefaultItems = 10;
    static constexpr double kDefaultLow = 0.0;
    static constexpr double kDefaultHigh = 1.0;

    // The output row of x on a grid of `items` values from low by step.
    static std::int32_t RowOf(double x, double low, double step, std::int32_t items);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TakeParameters();

    IDoubleMatrix* m_inputDatatype = nullptr;
    IDoubleMatrix* m_outputDatatype = nullptr;
    IInt* m_itemsParameter = nullptr;
    IDouble* m_lowParameter = nullptr;
    IDouble* m_highParameter = nullptr;
    IBool* m_showWarnings = nullptr;
    std::int32_t m_items = kDefaultItems;
    double m_low = kDefaultLow;
    double m_high = kDefaultHigh;
    std::int32_t m_inputRows = 0;
    std::vector<std::int32_t> m_counts;
};

}  // namespace Qev
