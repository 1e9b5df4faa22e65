#pragma once
// Lists of texts written as one text: the parts are joined with a one-character
// separator, and an escape character protects separators and escape characters
// that occur inside a part. Used by the datatypes' text forms (";" and "x" with
// a backslash) and by list-valued environment variables.
//
// Both functions keep no state and may be called from any thread.

#include <string>
#include <string_view>
#include <vector>

namespace tqc {

// Joins the first `count` parts. An empty last part is written as a trailing
// separator, which lets SplitEscaped restore it.
inline std::string JoinEscaped(const std::string* parts, std::size_t count, char separator, char escape)
{
    std::string result;
    for (std::size_t i = 0; i < count; ++i) {
        std::string part;
        part.reserve(parts[i].size());
        for (char c : parts[i]) {
            if (c == escape || c == separator)
                part += escape;
            part += c;
        }
        const bool last = i + 1 == count;
        if (!last) {
            result += part;
            result += separator;
        } else if (!part.empty()) {
            result += part;
        } else {
            result += separator;
        }
    }
    return result;
}

inline std::string JoinEscaped(const std::vector<std::string>& parts, char separator, char escape)
{
    return JoinEscaped(parts.data(), parts.size(), separator, escape);
}

// Splits a text written by JoinEscaped. An escape before any character other than
// the separator and the escape itself is kept; an escape at the very end is dropped.
// A trailing separator ends the last part and adds no empty part after it.
inline std::vector<std::string> SplitEscaped(std::string_view text, char separator, char escape)
{
    std::vector<std::string> result;
    std::string current;
    bool escaped = false;
    for (char c : text) {
        if (escaped) {
            if (c != separator && c != escape)
                current += escape;
            current += c;
            escaped = false;
        } else if (c == escape) {
            escaped = true;
        } else if (c == separator) {
            result.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        result.push_back(std::move(current));
    return result;
}

} // namespace tqc
