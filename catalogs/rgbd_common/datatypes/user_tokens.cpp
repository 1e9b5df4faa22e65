#include "catalogs/rgbd_common/datatypes/user_tokens.h"

#include <utility>

namespace Qev::rgbd {

bool IsWritableToken(std::string_view token) { return token.find(kTokenQuote) == std::string_view::npos; }

std::string JoinTokens(const std::vector<std::string>& tokens)
{
    std::string text;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (i > 0)
            text += kTokenSeparator;
        const std::string& token = tokens[i];
        if (token.find(kTokenSeparator) == std::string::npos) {
            text += token;
        } else {
            text += kTokenQuote;
            text += token;
            text += kTokenQuote;
        }
    }
    return text;
}

std::vector<std::string> SplitTokens(std::string_view text)
{
    std::vector<std::string> tokens;
    if (text.empty())
        return tokens;
    std::string token;
    bool quoted = false;
    for (const char c : text) {
        if (c == kTokenQuote)
            quoted = !quoted;
        else if (c == kTokenSeparator && !quoted)
            tokens.push_back(std::exchange(token, {}));
        else
            token += c;
    }
    tokens.push_back(std::move(token));
    return tokens;
}

}  // namespace Qev::rgbd
