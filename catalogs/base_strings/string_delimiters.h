#pragma once
// StringDelimiters ("string_delimiters"): the input string between a begin
// and an end text.
//
// Input:      input_string (string)
// Output:     output_string (string)
// Parameters: begin, end (string, default "'")
//
// A parameter change alone produces no new output; the next input does.
#include "catalogs/base_strings/strings_block.h"

namespace Qev {

class CStringDelimiters final : public strings::CStringsBlock {
public:
    explicit CStringDelimiters(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    static constexpr const char* kDefaultDelimiter = "'";

    IString* m_input = nullptr;
    IString* m_begin = nullptr;
    IString* m_end = nullptr;
    IString* m_output = nullptr;
};

}  // namespace Qev
