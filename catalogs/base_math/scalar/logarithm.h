#pragma once
// Logarithm ("Logarithm"): the logarithm of the input to base e, 2 or 10,
// written each time the input changes.
//
// Parameter: Base (combo e, 2, 10; default e)
// Input:     Input (double; a positive number)
// Output:    Output (double: its logarithm; 0 and a warning for an input <= 0)
#include <cstdint>
#include <string>

#include "sdk/catalog_block.h"

namespace Qev {

class CLogarithm final : public CCatalogBlock {
public:
    explicit CLogarithm(const OBJECT_CREATIONCTX* context);

    enum Base : std::int32_t { kE = 0, kTwo = 1, kTen = 2 };
    static constexpr Base kDefaultBase = kE;

    // The logarithm of x to the base; 0 and *validBase false for a base out of
    // the combo.
    static double Of(double x, std::int32_t base, bool* validBase);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDouble* m_input = nullptr;
    IDouble* m_output = nullptr;
    IInt* m_baseParameter = nullptr;
    std::int32_t m_base = kDefaultBase;
};

}  // namespace Qev
