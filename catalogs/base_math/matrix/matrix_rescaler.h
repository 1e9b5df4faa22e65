#pragma once
// RescaleMatrix ("matrix_rescaler"): maps the values of chosen columns (or
// rows) of a double matrix linearly from an input range onto an output
// range, clipping what lies outside the input range to the ends of the
// output range; the other items pass unchanged.
//
// Parameters: rescale_mode (combo RescaleColumns, RescaleRows; design time only)
//             num_elements (int >= 1, default 1, design time only)
//             for each element n (00, 01, ...): range_<n>_start (0),
//             range_<n>_end (1), range_<n>_start_out (0), range_<n>_end_out (1)
//             and element_<n> (the column or row, 0)
// Input:      input_matrix (double-matrix)
// Output:     output_matrix (double-matrix, the input's size)
//
// An input range of zero width maps its single value to the start of the
// output range.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base_math/matrix/matrix_block.h"

namespace Qev {

namespace math {

// The value x of the input range [start, end] (either order) on the output
// range, clipped at the ends.
double Rescale(double x, double start, double end, double startOut, double endOut);

}  // namespace math

class CMatrixRescaler final : public math::CMatrixBlock {
public:
    explicit CMatrixRescaler(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    enum Mode : std::int32_t { kColumns = 0, kRows = 1 };

    // The five parameters of one element.
    struct RangeElement {
        IDouble* start = nullptr;
        IDouble* end = nullptr;
        IDouble* startOut = nullptr;
        IDouble* endOut = nullptr;
        IInt* index = nullptr;
    };

    void AddElementParameters(std::int32_t n);
    void TakeElementParameters(std::int32_t n);
    void RemoveElementParameters(std::int32_t n);

    IInt* m_mode = nullptr;
    IInt* m_count = nullptr;
    std::vector<RangeElement> m_elements;
    // Taken in Init.
    std::int32_t m_rescaleMode = kColumns;
    std::int32_t m_elementCount = 0;
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    math::Shape m_shape;
};

}  // namespace Qev
