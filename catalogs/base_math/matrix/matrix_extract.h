#pragma once
// Matrix Extract ("matrix_extract"): copies a rectangular window of the input
// matrix into the output.
//
// Parameters: type (combo double, integer; design time only)
//             start_row, start_column (ints >= 0; changeable while running:
//             a window that fits asks for an activation at once)
//             size_row, size_column (ints >= 0, design time only; 0 copies nothing)
// Input:      input_matrix (the matrix)
// Output:     output_matrix (size_row x size_column)
//
// A window that does not lie inside the input fails Init, a change of a
// start while running and the activation, with "Row or column size is larger
// then matrix dimensions"; nothing outside the input is read.
#include <cstdint>
#include <string>

#include "catalogs/base_math/matrix/matrix_block.h"

namespace Qev {

class CMatrixExtract final : public math::CMatrixBlock {
public:
    explicit CMatrixExtract(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    enum Type : std::int32_t { kDouble = 0, kInteger = 1 };

    void DeclarePins(const char* classID);
    void DeclareType(std::int32_t value);
    void TakeParameters();
    // Whether the window at the current starts lies inside the input.
    bool CheckExtractionBounds() const;
    template <class T>
    bool Extract();

    IInt* m_type = nullptr;
    IInt* m_startRow = nullptr;
    IInt* m_startColumn = nullptr;
    IInt* m_sizeRow = nullptr;
    IInt* m_sizeColumn = nullptr;
    // Taken in Init.
    math::Element m_element = math::Element::Double;
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    math::Shape m_inputShape;
    math::Shape m_window;
};

}  // namespace Qev
