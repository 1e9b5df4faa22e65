#include "kernel/datatypes/number_texts.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#include "common/text/ascii.h"

namespace Qev::datatypes {

namespace {

// Drops one leading sign; a "+" is dropped only when a digit or a letter follows
// it, so that "+-1" stays refused.
std::string_view StripSign(std::string_view text, bool& negative)
{
    negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    return text;
}

template <class T>
bool ParseInteger(std::string_view text, T& value)
{
    bool negative = false;
    const std::string_view digits = StripSign(text, negative);
    if (digits.empty() || digits.front() < '0' || digits.front() > '9')
        return false;
    // Parsed as unsigned magnitude so that the most negative value is reachable.
    using U = std::make_unsigned_t<T>;
    U magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (error != std::errc() || end != digits.data() + digits.size())
        return false;
    const U limit = negative ? U(std::numeric_limits<T>::max()) + 1 : U(std::numeric_limits<T>::max());
    if (magnitude > limit)
        return false;
    value = negative ? T(U(0) - magnitude) : T(magnitude);
    return true;
}

char ToLower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view text, std::string_view word)
{
    if (text.size() != word.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (ToLower(text[i]) != word[i])
            return false;
    return true;
}

bool ParseSpecialDouble(std::string_view word, bool negative, double& value)
{
    double special = 0;
    if (EqualsNoCase(word, "inf") || EqualsNoCase(word, "infinity")) {
        special = std::numeric_limits<double>::infinity();
    } else if (word.size() >= 3 && EqualsNoCase(word.substr(0, 3), "nan")) {
        const std::string_view rest = word.substr(3);
        if (!rest.empty() && (rest.front() != '(' || rest.back() != ')'))
            return false;
        special = std::numeric_limits<double>::quiet_NaN();
    } else {
        return false;
    }
    value = negative ? -special : special;
    return true;
}

}  // namespace

bool ParseInt32(std::string_view text, std::int32_t& value) { return ParseInteger(text, value); }

bool ParseInt64(std::string_view text, std::int64_t& value) { return ParseInteger(text, value); }

bool ParseDouble(std::string_view text, double& value)
{
    bool negative = false;
    const std::string_view body = StripSign(text, negative);
    if (body.empty())
        return false;
    if (tqc::ascii::IsAlpha(body.front()))
        return ParseSpecialDouble(body, negative, value);
    // Only the plain decimal notation: digits, one point, an exponent.
    if (!(tqc::ascii::IsDigit(body.front()) || body.front() == '.'))
        return false;
    double parsed = 0;
    const auto [end, error] =
        std::from_chars(body.data(), body.data() + body.size(), parsed, std::chars_format::general);
    if (error != std::errc() || end != body.data() + body.size())
        return false;
    value = negative ? -parsed : parsed;
    return true;
}

std::string FormatInt(std::int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatDouble(double value)
{
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    return std::string(buffer, result.ptr);
}

std::string FormatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return FormatDouble(value);
    // A finite double has at most 309 integer digits; the decimals are bounded
    // by the caller's precision.
    std::string buffer(340 + static_cast<std::size_t>(decimals), '\0');
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    buffer.resize(static_cast<std::size_t>(result.ptr - buffer.data()));
    return buffer;
}

std::string_view TrimSpaces(std::string_view text)
{
    while (!text.empty() && tqc::ascii::IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && tqc::ascii::IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

char* DuplicateText(std::string_view text) noexcept
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

}  // namespace Qev::datatypes
