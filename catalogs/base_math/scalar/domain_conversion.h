#pragma once
// DomainConversion ("DomainConversion"): converts a scalar between the
// kernel's int and double, in the direction of a design-time combo; choosing
// the direction retypes the pins. A double becomes an int truncated toward
// zero; NaN, infinities and values outside the int range give -2147483648.
//
// Parameter: Type (combo Integer -> Double, Double -> Interger; design time)
// Input:     Input (int, or double)
// Output:    Output (double, or int)
#include <cstdint>
#include <string>

#include "sdk/catalog_block.h"

namespace Qev {

class DomainConversion final : public CCatalogBlock {
public:
    explicit DomainConversion(const OBJECT_CREATIONCTX* context);

    enum Direction : std::int32_t { kIntToDouble = 0, kDoubleToInt = 1 };
    // The double truncated toward zero; NaN, infinities and values outside
    // the int range give the int's lowest value.
    static std::int32_t ToInt(double value);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclarePins(std::int32_t direction);

    IInt* m_type = nullptr;
    std::int32_t m_direction = kIntToDouble;
    IInt* m_intInput = nullptr;
    IDouble* m_doubleInput = nullptr;
    IInt* m_intOutput = nullptr;
    IDouble* m_doubleOutput = nullptr;
};

}  // namespace Qev
