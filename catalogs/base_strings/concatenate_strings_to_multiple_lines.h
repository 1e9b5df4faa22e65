#pragma once
// ConcatenateStringsToMultipleLines ("concatenate_strings_to_multiple_lines"):
// keeps the last N strings that reached its input, like the lines of a page
// that scrolls up, and outputs them joined by line feeds, oldest first.
//
// Parameter: first_character (int >= 1, default 2): the number of lines N
//            (the id is the one patches store)
// Input:     input_string (string)
// Output:    output_string (string, in place on input_string)
//
// The page starts empty at every Init. An empty line adds no line feed before
// the line that follows it when it is the first line of the page.
#include <deque>
#include <string>

#include "catalogs/base_strings/strings_block.h"

namespace Qev {

class CConcatenateStringsToMultipleLines final : public strings::CStringsBlock {
public:
    explicit CConcatenateStringsToMultipleLines(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    static constexpr std::int32_t kDefaultLineCount = 2;

    IString* m_input = nullptr;
    IInt* m_lineCount = nullptr;
    std::deque<std::string> m_page;
};

}  // namespace Qev
