#pragma once
// SpecialCharacterGenerator ("Special Char"): a one-character string, at the
// patch start and again whenever its parameter changes while the patch runs.
//
// Output:    Output (string): a line feed, carriage return, tab or space
// Parameter: Type (combo \n, \r, \t, SPACE; default \n)
#include "catalogs/base/base_block.h"

namespace Qev {

class CSpecialChar final : public base::CBaseBlock {
public:
    explicit CSpecialChar(const OBJECT_CREATIONCTX* context);

    enum Type : std::int32_t { kLineFeed = 0, kCarriageReturn = 1, kTab = 2, kSpace = 3 };
    static constexpr std::int32_t kDefaultType = kLineFeed;
    // The character of the type, or 0 for a type outside the combo.
    static char CharacterOf(std::int32_t type);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IInt* m_type = nullptr;
    IString* m_output = nullptr;
};

}  // namespace Qev
