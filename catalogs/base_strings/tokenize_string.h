#pragma once
// TokenizeString ("tokenize_string"): the input string cut at single-byte
// delimiters into a list of strings.
//
// Input:      input_string (string)
// Output:     output_list (list of strings)
// Parameters: separator_string (string, default ":"): every byte is a
//             delimiter on its own; newline_as_separator, tab_as_separator
//             (bool, default false) add LF and TAB
//
// Delimiters are dropped and no token is empty; with no delimiter at all the
// whole text is one token. Each execution replaces the whole list.
#include <string>
#include <vector>

#include "catalogs/base_strings/strings_block.h"
#include "qev/IList.h"

namespace Qev {

namespace strings {
std::vector<std::string> Tokenize(const std::string& text, const std::string& delimiters);
}  // namespace strings

class CTokenizeString final : public strings::CStringsBlock {
public:
    explicit CTokenizeString(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    static constexpr const char* kDefaultSeparator = ":";

    IString* m_input = nullptr;
    IList* m_output = nullptr;
    IString* m_separator = nullptr;
    counted<IString> m_item;
    IBool* m_newline = nullptr;
    IBool* m_tab = nullptr;
};

}  // namespace Qev
