#pragma once
// ScalarMultipleRescaler ("MultipleRescale"): maps a double through a list of
// linear ranges. The first range, in index order, whose input interval holds
// the value (in either orientation) maps it onto its output interval; when
// none holds it, the output takes the output bound of the range whose input
// bound lies nearest (ties keep the earlier range).
//
// Input:      input (double)
// Output:     output (double)
// Parameters: interval_number (the number of ranges, 2; design time; a change
//             recreates all ranges at 0)
//             start_input_NN, end_input_NN, start_output_NN, end_output_NN for
//             each range NN = 00, 01, ... (0)
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/catalog_block.h"

namespace Qev {

class CMultipleRescale final : public CCatalogBlock {
public:
    explicit CMultipleRescale(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kDefaultIntervals = 2;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // Start input, end input, start output, end output.
    using RangeParameters = std::array<IDouble*, 4>;
    void SetIntervalNumber(std::int32_t count);
    void RebindRanges(std::int32_t count);

    IDouble* m_input = nullptr;
    IDouble* m_output = nullptr;
    IInt* m_intervals = nullptr;
    std::vector<RangeParameters> m_ranges;
};

}  // namespace Qev
