#pragma once
// MatrixConcatenate ("matrix_concatenate"): joins its input matrices side by
// side (By row: the columns add up, the rows must agree) or one above the
// other (By column: the rows add up, the columns must agree), in input order
// or in reverse order. Each input keeps contributing the last value it
// received: the block keeps a copy of each input, renewed when the input
// carries a new value (a new creation time).
//
// Parameters: type (combo Integer, Double; design time only)
//             mode (combo By row, By column; design time only; picture 145 or 146)
//             num_inputs (int >= 1, default 2, design time only)
//             order (combo: left to right / right to left, or top to bottom /
//             bottom to top; changeable while running)
// Inputs:     input1 .. input<n> (the matrices, each activating the block)
// Output:     output (the joined matrix)
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base_math/matrix/matrix_block.h"

namespace Qev {

class CMatrixConcatenate final : public math::CMatrixBlock {
public:
    explicit CMatrixConcatenate(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    enum Type : std::int32_t { kInteger = 0, kDouble = 1 };
    enum Mode : std::int32_t { kByRow = 0, kByColumn = 1 };
    static constexpr std::int32_t kDefaultCount = 2;
    static constexpr std::uint32_t kByRowBitmap = 145;
    static constexpr std::uint32_t kByColumnBitmap = 146;

    // One input with the block's copy of its last value.
    struct Input {
        IDatatype* datatype = nullptr;
        counted<IDatatype> copy;
        math::Shape shape;
        TIME seen = 0;  // the creation time of the value in the copy
    };

    const char* ClassID() const;
    void TakeParameters();
    void RegisterInputPin(std::int32_t k);
    void RegisterOrder(std::int32_t mode, std::int32_t value);
    template <class T>
    bool Join();

    IInt* m_type = nullptr;
    IInt* m_mode = nullptr;
    IInt* m_count = nullptr;
    IInt* m_order = nullptr;
    std::int32_t m_declaredCount = kDefaultCount;
    // Taken in Init.
    math::Element m_element = math::Element::Int;
    std::int32_t m_joinMode = kByRow;
    std::vector<Input> m_inputs;
    IDatatype* m_output = nullptr;
    math::Shape m_total;
};

}  // namespace Qev
