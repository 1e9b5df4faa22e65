#pragma once
// The token sequence of a K_User's text form: tokens joined by the byte 0x0B,
// with "*" as a quote mark. A token that holds 0x0B is written between quote
// marks; reading drops every quote mark and splits only at a 0x0B outside
// them. There is no escape, so no token can hold a "*" itself.
#include <string>
#include <string_view>
#include <vector>

namespace Qev::rgbd {

inline constexpr char kTokenSeparator = '\x0B';
inline constexpr char kTokenQuote = '*';

// Whether the token can be written (it holds no quote mark).
bool IsWritableToken(std::string_view token);
// The tokens joined; every token must be writable.
std::string JoinTokens(const std::vector<std::string>& tokens);
// The tokens of a text; an empty text has none, a text without a separator
// one.
std::vector<std::string> SplitTokens(std::string_view text);

}  // namespace Qev::rgbd
