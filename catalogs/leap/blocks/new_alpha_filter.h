#pragma once
// NewAlphaFilter ("leap_catalog", category Math.Filtering): a first-order
// low-pass filter of one double stream, y = (x - p) * alpha + p, p the
// previous output (0 after Init).
//
// Input:  input (kernel double; activates)
// Output: output (in place of input): the filtered value, written into the
//         input's object.
// Parameters (design and run time):
//   alpha (0.5, 0 .. 1 inclusive): the fraction of the way to the input.
//   reset (true): an input of exactly 0 (or -0) sets the output and p to 0.
//
// A NaN input makes the output and p NaN until a 0 in reset mode or a new
// Init.
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::leap {

class CNewAlphaFilter final : public CCatalogBlock {
public:
    explicit CNewAlphaFilter(const OBJECT_CREATIONCTX* context);

    static constexpr double kDefaultAlpha = 0.5;
    static constexpr bool kDefaultReset = true;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDouble* m_input = nullptr;
    IDouble* m_alpha = nullptr;
    IBool* m_reset = nullptr;
    double m_previous = 0;
};

}  // namespace Qev::leap
