#pragma once
// MatrixLogarithmicRescaler ("Matrix resc log"): turns a spectrum on a linear
// frequency axis (one row per bin: column 0 its frequency j * delta, column 1
// its magnitude) into 513 bands on a logarithmic axis, 64 per octave, four
// octaves on each side of the centroid. Output row r: the frequency
// centroid * 2^((r - 256) / 64), the square root of the summed squared
// magnitudes of the bins from it to the next row's frequency (both ends
// included), and the number of those bins.
//
// Parameters: OctaveDim (64), OctaveNumber (8): stored; the bands are fixed
// Inputs:     InputMatrix (double-matrix, at least 2 x 2), Centroid (double > 0)
// Output:     OutMatrix (double-matrix, 513 x 3)
//
// An input of fewer than 2 rows or columns, a bin spacing or a centroid that
// is not a positive number is refused with a warning and no output.
#include "catalogs/base_math/matrix/matrix_block.h"

namespace Qev {

class CRescalerLog final : public math::CMatrixBlock {
public:
    explicit CRescalerLog(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kValuesPerOctave = 64;
    static constexpr std::int32_t kOctavesEachSide = 4;
    static constexpr std::int32_t kRows = 2 * kOctavesEachSide * kValuesPerOctave + 1;  // 513

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    IDouble* m_centroid = nullptr;
};

}  // namespace Qev
