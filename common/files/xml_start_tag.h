#pragma once
// The end of an XML start tag, for the quick scans that look at a document's
// markup without building its tree.
#include <cstddef>
#include <string_view>

namespace tqc {

// The place of the '>' that ends the start tag whose '<' is at `at`, outside
// quoted attribute values; npos when the text ends first or a '<' comes (no
// tag holds one).
inline std::size_t XmlStartTagEnd(std::string_view text, std::size_t at)
{
    char quote = 0;
    for (++at; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '<')
            return std::string_view::npos;
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return at;
        }
    }
    return std::string_view::npos;
}

}  // namespace tqc
