#include "common/text/log_text.h"

#include "common/text/utf8_sequence.h"

namespace tqc {

namespace {

void AppendEscape(std::string& out, unsigned char byte)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

bool IsKeptControl(unsigned char byte) { return byte == '\t' || byte == '\n' || byte == '\r'; }

// Appends the log text of the character (or the bytes that are none) at
// text[i] and moves i past it.
void AppendCharacter(std::string& out, std::string_view text, std::size_t& i)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t start = i;
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
        ++i;
        if ((lead < 0x20 && !IsKeptControl(lead)) || lead == 0x7F)
            AppendEscape(out, lead);
        else
            out += static_cast<char>(lead);
        return;
    }
    char32_t cp = 0;
    if (detail::DecodeUtf8Sequence(bytes, text.size(), i, cp) && !detail::IsSurrogate(cp)) {
        out.append(text.data() + start, i - start);
        return;
    }
    for (std::size_t k = start; k < i; ++k)
        AppendEscape(out, bytes[k]);
}

}  // namespace

std::string LogText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        AppendCharacter(out, text, i);
    return out;
}

std::string EscapedBytes(const void* bytes, std::size_t count)
{
    const auto* data = static_cast<const unsigned char*>(bytes);
    std::string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (data[i] >= 0x20 && data[i] < 0x7F)
            out += static_cast<char>(data[i]);
        else
            AppendEscape(out, data[i]);
    }
    return out;
}

std::string ShortLogText(std::string_view text, std::size_t limit)
{
    std::string out;
    std::size_t i = 0;
    out.reserve(text.size() < limit ? text.size() : limit);
    while (i < text.size()) {
        const std::size_t kept = out.size();
        std::size_t next = i;
        AppendCharacter(out, text, next);
        if (out.size() > limit) {
            out.resize(kept);
            break;
        }
        i = next;
    }
    if (i < text.size())
        out += "... (" + std::to_string(text.size()) + " bytes in all)";
    return out;
}

}  // namespace tqc
