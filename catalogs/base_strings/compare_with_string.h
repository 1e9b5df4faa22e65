#pragma once
// CompareWithString ("compare_string"): whether the input string matches, as a
// whole, a regular expression in Perl syntax.
//
// Input:     input_string (string)
// Output:    output_comparison (bool)
// Parameter: compare_string (string, default empty: matches every string)
//
// The pattern is compiled at every activation; a change of the pattern alone
// does not activate the block.
#include "catalogs/base_strings/strings_block.h"

namespace Qev {

class CCompareWithString final : public strings::CStringsBlock {
public:
    explicit CCompareWithString(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IString* m_input = nullptr;
    IBool* m_output = nullptr;
    IString* m_pattern = nullptr;
};

}  // namespace Qev
