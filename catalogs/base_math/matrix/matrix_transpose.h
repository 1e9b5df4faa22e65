#pragma once
// MatrixArithmeticOperations ("matrix_operations"): the transpose of the
// input matrix.
//
// Parameter: type (combo Integer, Double; design time only): the element type
//            of both pins; a change retypes them, keeping their links
// Input:     input (the matrix, R x C)
// Output:    output (its transpose, C x R)
#include <cstdint>
#include <string>

#include "catalogs/base_math/matrix/matrix_block.h"

namespace Qev {

class CMatrixOperation final : public math::CMatrixBlock {
public:
    explicit CMatrixOperation(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    enum Type : std::int32_t { kInteger = 0, kDouble = 1 };

    void TypePins();
    template <class T>
    bool Transpose();

    IInt* m_type = nullptr;
    // Taken in Init.
    math::Element m_element = math::Element::Int;
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    math::Shape m_inputShape;
};

}  // namespace Qev
