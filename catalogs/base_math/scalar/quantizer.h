#pragma once
// Quantizer ("Quantizer"): rounds the input to the nearest multiple of a step
// (halves away from zero). The step is given (Step mode) or is the range
// divided by a number of steps (Range mode); the grid counts from 0 in both.
//
// Parameters: parameter_mode (combo Step, Range; design time only)
//             step (Step mode; default 0.1)
//             start, stop, num_step (Range mode; default 0, 1, 20)
// Input:      input_double (double)
// Output:     output_double (double: the quantized value; a step that is not a
//             finite positive number is refused with an error)
#include <cstdint>
#include <string>

#include "sdk/catalog_block.h"

namespace Qev {

class CQuantizer final : public CCatalogBlock {
public:
    explicit CQuantizer(const OBJECT_CREATIONCTX* context);

    enum Mode : std::int32_t { kStep = 0, kRange = 1 };
    static constexpr double kDefaultStep = 0.1;
    static constexpr double kDefaultStart = 0.0;
    static constexpr double kDefaultStop = 1.0;
    static constexpr std::int32_t kDefaultStepCount = 20;

    // x rounded to the nearest multiple of step, halves away from zero; inputs
    // not greater than 0 give a negative zero or less.
    static double Quantize(double x, double step);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareModeParameters(std::int32_t mode);

    IDouble* m_input = nullptr;
    IDouble* m_output = nullptr;
    IInt* m_modeParameter = nullptr;
    std::int32_t m_mode = kStep;
};

}  // namespace Qev
