#pragma once
// MatrixExtractWithIndex ("matrix_extract_with_index"): copies one row or one
// column of the input matrix into the output.
//
// Parameters: type (combo Integer, Double; design time only)
//             mode (combo Extracts a row, Extracts a column; design time only)
//             index (int >= 0; a change asks for an activation at once)
// Input:      input (the matrix, R x C)
// Output:     output (1 x C for a row, R x 1 for a column)
//
// An index beyond the input posts "Row index out of bound\n" or "Column index
// out of bound\n" and fails the activation, the output unchanged.
#include <cstdint>
#include <string>

#include "catalogs/base_math/matrix/matrix_block.h"

namespace Qev {

class CMatrixExtractWithIndex final : public math::CMatrixBlock {
public:
    explicit CMatrixExtractWithIndex(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    enum Type : std::int32_t { kInteger = 0, kDouble = 1 };
    enum Mode : std::int32_t { kRow = 0, kColumn = 1 };

    template <class T>
    bool ExtractRowOrColumn();

    IInt* m_type = nullptr;
    IInt* m_mode = nullptr;
    IInt* m_index = nullptr;
    // Taken in Init.
    math::Element m_element = math::Element::Int;
    std::int32_t m_extractMode = kRow;
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    math::Shape m_inputShape;
};

}  // namespace Qev
