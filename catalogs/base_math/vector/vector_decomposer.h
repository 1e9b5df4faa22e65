#pragma once
// VectorDecomposer ("VectorDecomposer"): the items of a vector (a matrix of
// one row or one column) on N scalar outputs, item i on "output_scalar%03d".
// A 1 x 1 input gives its item on the first output. An input whose size
// changed since Init is skipped with a warning.
//
// Input:      input_vector (int-matrix or double-matrix, by type)
// Outputs:    output_scalar000 ... (int or double), one per item
// Parameters: type (combo Integer, Double; design time only)
//             number_of_output_scalars (>= 2; 2; design time only)
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base_math/matrix/matrix_block.h"

namespace Qev {

class CVectorDecomposer final : public CCatalogBlock {
public:
    explicit CVectorDecomposer(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kMinimumOutputs = 2;
    static std::string OutputID(std::int32_t index);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareInput(math::Element element);
    void AddScalarOutput(math::Element element, std::int32_t index);
    math::Element ElementOfType() const;
    template <class T>
    void Decompose();

    IInt* m_type = nullptr;
    IInt* m_number = nullptr;
    std::int32_t m_count = kMinimumOutputs;
    math::Element m_element = math::Element::Int;
    IDatatype* m_input = nullptr;
    math::Shape m_shape;
    std::vector<IInt*> m_intOutputs;
    std::vector<IDouble*> m_doubleOutputs;
};

}  // namespace Qev
