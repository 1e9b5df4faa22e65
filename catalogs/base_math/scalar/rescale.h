#pragma once
// ScalarRescaler ("Rescale"): maps a double linearly from an input range onto
// an output range, clamping values outside the input range to the output
// range's ends. The input range is given (custom mode) or is the span of the
// inputs seen so far (automatic mode), which the two triggers restart and
// freeze.
//
// Parameters: param_mode (combo Custom range, Automatic range)
//             param_start_range_output, param_end_range_output (default 0, 1)
//             param_start_range_input, param_end_range_input (default 0, 1;
//               in automatic mode they show the range when it is frozen)
//             param_update (trigger: the next input starts a new range)
//             param_not_update (trigger: the range stops growing)
//             param_update_mode (combo Updating, NotUpdating; a display only)
// Input:      input (double)
// Output:     output (double; a rescaled value carries the input's times, a
//             clamped one only a new creation time)
#include <cstdint>
#include <string>

#include "sdk/catalog_block.h"

namespace Qev {

class CRescale final : public CCatalogBlock {
public:
    explicit CRescale(const OBJECT_CREATIONCTX* context);

    enum Mode : std::int32_t { kCustom = 0, kAutomatic = 1 };
    enum UpdateMode : std::int32_t { kUpdating = 0, kNotUpdating = 1 };
    static constexpr double kDefaultStart = 0.0;
    static constexpr double kDefaultEnd = 1.0;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TakeParameters();
    void SetUpdateMode(std::int32_t mode);
    void Rescale(double x, double start, double end);

    IDouble* m_input = nullptr;
    IDouble* m_output = nullptr;
    IInt* m_mode = nullptr;
    IDouble* m_startInput = nullptr;
    IDouble* m_endInput = nullptr;
    IDouble* m_startOutput = nullptr;
    IDouble* m_endOutput = nullptr;
    IInt* m_updateMode = nullptr;
    bool m_firstSample = true;
    double m_maximum = 0.0;
    double m_minimum = 0.0;
};

}  // namespace Qev
