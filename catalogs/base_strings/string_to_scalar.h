#pragma once
// StringToScalar ("string_to_scalar"): the first number of the input text as
// a double, an int or a physical double.
//
// Input:     input (string)
// Output:    output: double (mode 0, "Double"), int (mode 1, "Integer") or
//            physical_double (mode 2, "PhysicalDouble")
// Parameter: mode (combo: 0 Double, 1 Int, 2 PhysicalDouble; design time only)
//
// The number is the first run of digits and of points followed by a digit
// (a sign is never taken). In mode 2 the scale is the integer after the first
// ";" of the input (0 without one). Texts without a number, with two points,
// or out of range leave the output as it was, without a message.
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogs/base_strings/strings_block.h"

namespace Qev {

namespace strings {
// The number text the block picks out of the input.
std::string ExtractNumberText(std::string_view text);
// The scale of mode 2: the integer the C library reads after the first ";", else 0.
std::int32_t ScaleAfterSemicolon(std::string_view text);
}  // namespace strings

class CStringToScalar final : public strings::CStringsBlock {
public:
    explicit CStringToScalar(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    enum Mode : std::int32_t { kDouble = 0, kInt = 1, kPhysicalDouble = 2, kModeCount = 3 };
    void DeclareOutput(std::int32_t mode);

    IString* m_input = nullptr;
    IInt* m_intOutput = nullptr;
    IDouble* m_doubleOutput = nullptr;
    IPhysicalDouble* m_physicalOutput = nullptr;
    IInt* m_mode = nullptr;
};

}  // namespace Qev
