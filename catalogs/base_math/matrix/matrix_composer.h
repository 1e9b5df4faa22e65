#pragma once
// MatrixComposer ("Matrix Composer"): builds a double matrix of a fixed size
// from double inputs: one row per activation (By row), one column per
// activation (By column), both delivered once the last row or column is
// written, or every item at every activation (All items at once).
//
// Parameters (design time only): mode (combo By row, By column, All items at
//             once), Rows, Columns (ints from 1 to 2^20, default 1); a set
//             that asks for more inputs than a block declares (256) is
//             refused
// Inputs:     input_00 .. (double): Columns of them By row, Rows By column,
//             Rows x Columns for all items, each activating the block
// Output:     output (double-matrix, Rows x Columns)
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base_math/matrix/matrix_block.h"

namespace Qev {

class CDoubleToMatrix final : public math::CMatrixBlock {
public:
    explicit CDoubleToMatrix(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    enum Mode : std::int32_t { kByRow = 0, kByColumn = 1, kAllItems = 2 };

    void TakeParameters();
    // The number of inputs the parameters ask for.
    std::int64_t NeededInputs() const;
    static std::int64_t NeededInputs(std::int32_t mode, std::int64_t rows, std::int64_t columns);
    void AddInput(std::int32_t i);
    void SetInputCount(std::int32_t count);

    IInt* m_mode = nullptr;
    IInt* m_rows = nullptr;
    IInt* m_columns = nullptr;
    std::int32_t m_inputCount = 0;
    // Taken in Init.
    std::vector<IDouble*> m_inputs;
    IDatatype* m_output = nullptr;
    std::int32_t m_composeMode = kByRow;
    math::Shape m_shape;
    std::int32_t m_position = 0;
};

}  // namespace Qev
