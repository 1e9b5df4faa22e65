#pragma once
// PixelwiseComparison ("pixelwise_comparison"): two images of one class and
// one format compared sample by sample with one of six relations; the first
// input becomes the mask (full scale where the relation holds, 0 elsewhere)
// through its own comparison operation, in place. Check refuses inputs of
// different classes or formats and says how they differ.
//
// Inputs:    input_1 (any datatype with the pixelwise comparison operation),
//            input_2 (the same; needed to run, not to initialise)
// Output:    output (in place on input_1)
// Parameter: comparison_type (0 <, 1 <=, 2 =, 3 <>, 4 >, 5 >=; none set)
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CPixelwiseComparisonImpl final : public CImagingBlock {
public:
    enum EComparison : std::int32_t {
        ecLess = 0,
        ecLessEqual = 1,
        ecEqual = 2,
        ecDifferent = 3,
        ecGreater = 4,
        ecGreaterEqual = 5,
    };
    static constexpr std::int32_t kComparisonCount = 6;

    explicit CPixelwiseComparisonImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnCheck() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IInt* m_comparisonType = nullptr;
    IDatatype* m_output = nullptr;
    IPixelwiseComparisonOp* m_comparison = nullptr;
    IDatatype* m_second = nullptr;
};

}  // namespace Qev
