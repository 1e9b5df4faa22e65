#include "common/text/text_conversions.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "common/base/exceptions.h"
#include "common/text/ascii.h"
#include "common/text/c_locale.h"

namespace tqc {

namespace {

const char* OrEmpty(const char* text) { return text == nullptr ? "" : text; }

// Escapes the escape character (doubled) and then every assign and separator.
CTQString Escaped(const CTQString& text, char assign, char separator, char escape)
{
    CTQString result;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == escape || *p == assign || *p == separator)
            result.Append(escape);
        result.Append(*p);
    }
    return result;
}

// The decorated form of one item: prefix + item + suffix, or the empty-item
// text alone for an empty item when that text is not empty.
void AppendDecorated(CTQString& out, const CTQString& item, const char* prefix, const char* suffix,
                     const char* emptyItem)
{
    if (item.IsEmpty() && emptyItem != nullptr && *emptyItem != '\0') {
        out.Append(emptyItem);
        return;
    }
    out.Append(prefix);
    out.Append(item);
    out.Append(suffix);
}

// strtol with the range of a 32-bit long: the value read, clamped to that range,
// and whether it lay within it. Integers read the same in every locale the
// platform sets (UTF-8 locales: ASCII white space, signs and digits only), so the
// C library's own strtol serves; its C-locale form would make each module that
// reads a number keep a locale object past its unloading.
struct Int32Reading {
    int value;
    bool inRange;
    bool complete;  // the whole text was read
};

// A base the C library converts in; with any other it reads nothing.
bool IsNumberBase(int base) { return base == 0 || (base >= 2 && base <= 36); }

Int32Reading ReadInt32(const char* text, int base)
{
    if (!IsNumberBase(base))
        return {0, true, *text == '\0'};
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, base);
    const bool inRange = errno != ERANGE && parsed >= INT_MIN && parsed <= INT_MAX;
    return {static_cast<int>(std::clamp<long>(parsed, INT_MIN, INT_MAX)), inRange, *end == '\0'};
}

// A base-10 integer of the C library, with the range of a 32-bit int: the
// converted value (clamped to the range) and whether the whole text was a number
// within the range.
bool ParseInt32(const char* text, int& value)
{
    const Int32Reading reading = ReadInt32(text, 10);
    value = reading.value;
    return reading.inRange && reading.complete;
}

// Leading integer of a version component, as atoi reads it, clamped to int.
int ComponentValue(const CTQString& component)
{
    if (component.IsEmpty())
        return 0;
    int value = 0;
    ParseInt32(component, value);
    return value;
}

std::vector<std::string> VersionTokens(const std::string& text)
{
    std::vector<std::string> tokens;
    std::string current;
    for (const char c : text) {
        if (ascii::IsSpace(c) || ascii::IsPunct(c)) {
            if (!current.empty())
                tokens.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        tokens.push_back(std::move(current));
    return tokens;
}

bool IsNumber(const std::string& token)
{
    return !token.empty() && std::all_of(token.begin(), token.end(), ascii::IsDigit);
}

// Order of two tokens: numbers by value (of any length), others as bytes.
int CompareTokens(const std::string& a, const std::string& b)
{
    if (IsNumber(a) && IsNumber(b)) {
        const std::string x = a.substr(std::min(a.find_first_not_of('0'), a.size()));
        const std::string y = b.substr(std::min(b.find_first_not_of('0'), b.size()));
        if (x.size() != y.size())
            return x.size() < y.size() ? -1 : 1;
        return x.compare(y);
    }
    return a.compare(b);
}

int HexDigit(char c)
{
    const int value = ascii::HexValue(c);
    if (value < 0)
        throw std::runtime_error(std::string("Invalid hex digit '") + c + "'");
    return value;
}

}  // namespace

// ---- Key/value texts -----------------------------------------------------------

KeyValueMap ParseKeyValueText(const char* text, char assign, char separator, char escape)
{
    KeyValueMap pairs;
    CTQString key;
    CTQString token;
    const auto closePair = [&] {
        if (!key.IsEmpty())
            pairs.emplace(key, token);
        else if (!token.IsEmpty())
            pairs.emplace(token, CTQString());
        key = "";
        token = "";
    };
    bool escaped = false;
    for (const char* p = OrEmpty(text); *p != '\0'; ++p) {
        const char c = *p;
        if (escaped) {
            if (c == assign || c == separator || c == escape)
                token.Append(c);
            escaped = false;
        } else if (c == escape) {
            escaped = true;
        } else if (c == assign) {
            key = token;
            token = "";
        } else if (c == separator) {
            closePair();
        } else {
            token.Append(c);
        }
    }
    closePair();
    return pairs;
}

CTQString FormatKeyValueText(const KeyValueMap& pairs, char assign, char separator, char escape)
{
    CTQString result;
    std::size_t index = 0;
    for (const auto& [key, value] : pairs) {
        CTQString item;
        if (!key.IsEmpty() || !value.IsEmpty()) {
            item = Escaped(key, assign, separator, escape);
            item.Append(assign);
            item.Append(Escaped(value, assign, separator, escape));
        }
        // Every item but the last is followed by the separator; an empty last
        // item is written as a lone separator.
        if (++index < pairs.size() || item.IsEmpty())
            item.Append(separator);
        result.Append(item);
    }
    return result;
}

CTQString JoinDecorated(const CTQString::List& items, const char* separator, const char* prefix,
                        const char* suffix, const char* opening, const char* closing, const char* emptyItem)
{
    CTQString result(opening);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            result.Append(separator);
        AppendDecorated(result, items[i], prefix, suffix, emptyItem);
    }
    result.Append(closing);
    return result;
}

CTQString::List ZipDecorated(const CTQString::List& keys, const CTQString::List& values, const char* separator,
                             const char* keyPrefix, const char* keySuffix, const char* valuePrefix,
                             const char* valueSuffix, const char* emptyKey, const char* emptyValue)
{
    if (keys.size() != values.size())
        throw CTQLogicException();
    CTQString::List items;
    items.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        CTQString item;
        AppendDecorated(item, keys[i], keyPrefix, keySuffix, emptyKey);
        item.Append(separator);
        AppendDecorated(item, values[i], valuePrefix, valueSuffix, emptyValue);
        items.push_back(item);
    }
    return items;
}

// ---- Numbers -------------------------------------------------------------------

namespace {

template <typename T>
CTQString Formatted(const char* format, const char* defaultFormat, T value)
{
    CTQString text;
    text.Format(format == nullptr ? defaultFormat : format, value);
    return text;
}

}  // namespace

CTQString IntToString(int value, const char* format) { return Formatted(format, "%i", value); }
CTQString UIntToString(unsigned value, const char* format) { return Formatted(format, "%u", value); }
CTQString Int64ToString(std::int64_t value, const char* format) { return Formatted(format, "%I64i", value); }
CTQString UInt64ToString(std::uint64_t value, const char* format) { return Formatted(format, "%I64u", value); }
CTQString DoubleToString(double value, const char* format) { return Formatted(format, "%g", value); }

bool ParseDouble(const char* text, double& value)
{
    if (text == nullptr) {
        value = 0.0;
        return false;
    }
    char* end = nullptr;
    value = strtod_l(text, &end, detail::CLocale());
    return *end == '\0';
}

bool ParseUnsigned(const char* text, unsigned& value, int base)
{
    if (text == nullptr) {
        value = 0;
        return false;
    }
    const char* p = text;
    while (ascii::IsSpace(*p))
        ++p;
    const bool negative = *p == '-';
    char* end = nullptr;
    errno = 0;
    const unsigned long parsed = std::strtoul(text, &end, base);
    // The magnitude of the number read; a negative number is negated modulo 2^32.
    const unsigned long magnitude = negative ? 0UL - parsed : parsed;
    if (errno == ERANGE || magnitude > UINT_MAX) {
        value = UINT_MAX;
        return false;
    }
    value = negative ? 0U - static_cast<unsigned>(magnitude) : static_cast<unsigned>(magnitude);
    return errno == 0 && *end == '\0';
}

bool ParseInt(const char* text, int& value, int base)
{
    if (text == nullptr) {
        value = 0;
        return false;
    }
    const Int32Reading reading = ReadInt32(text, base);
    value = reading.value;
    return reading.complete;
}

bool ParseInt64(const char* text, std::int64_t& value, int base)
{
    if (text == nullptr) {
        value = 0;
        return false;
    }
    if (!IsNumberBase(base)) {
        value = 0;
        return *text == '\0';
    }
    char* end = nullptr;
    value = std::strtoll(text, &end, base);
    return *end == '\0';
}

CTQString FormatByteSize(std::int64_t bytes)
{
    constexpr std::int64_t kKB = 1024;
    constexpr std::int64_t kMB = kKB * 1024;
    constexpr std::int64_t kGB = kMB * 1024;
    CTQString text;
    if (bytes <= 0)
        text = "0 Bytes";
    else if (bytes < kKB)
        text.Format("%I64i Bytes", bytes);
    else if (bytes < kMB)
        text.Format("%I64i KB", bytes / kKB);
    else if (bytes < kGB)
        text.Format("%.3g MB", static_cast<double>(bytes) / static_cast<double>(kMB));
    else
        text.Format("%.3g GB", static_cast<double>(bytes) / static_cast<double>(kGB));
    return text;
}

std::shared_ptr<std::vector<std::uint8_t>> HexStringToBytes(const std::string& text)
{
    if (text.size() % 2 != 0)
        throw std::runtime_error("String should be pair size");
    if (text.size() < 2 || text[0] != '0' || text[1] != 'x')
        throw std::runtime_error("String should start with 0x");
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    bytes->reserve(text.size() / 2 - 1);
    for (std::size_t i = 2; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        bytes->push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

// ---- Versions ------------------------------------------------------------------

int CompareVersions(const char* a, const char* b)
{
    CTQString restA(a);
    CTQString restB(b);
    for (;;) {
        CTQString componentA;
        CTQString componentB;
        const bool moreA = CTQString::SplitAtAny(restA, componentA, restA, ".,") >= 0;
        const bool moreB = CTQString::SplitAtAny(restB, componentB, restB, ".,") >= 0;
        componentA.TrimLeft();
        componentA.TrimRight();
        componentB.TrimLeft();
        componentB.TrimRight();
        const int valueA = ComponentValue(componentA);
        const int valueB = ComponentValue(componentB);
        if (valueA != valueB)
            return valueA < valueB ? -1 : 1;
        if (!moreA && !moreB)
            return 0;
    }
}

bool VersionTextLess(const std::string& a, const std::string& b)
{
    const std::vector<std::string> x = VersionTokens(a);
    const std::vector<std::string> y = VersionTokens(b);
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
        const int order = CompareTokens(x[i], y[i]);
        if (order != 0)
            return order < 0;
    }
    return x.size() < y.size();
}

// ---- Identifiers, buffers, command lines -----------------------------------

CTQString MakeIdentifier(const char* prefix, const char* name)
{
    if (name == nullptr || *name == '\0')
        return CTQString();
    CTQString identifier(prefix);
    for (const char* p = name; *p != '\0'; ++p)
        identifier.Append(ascii::IsAlnum(*p) ? ascii::ToUpper(*p) : '_');
    return identifier;
}

int CopyToBuffer(char* destination, std::size_t size, const char* text)
{
    if (destination == nullptr || size == 0)
        return EINVAL;
    if (text == nullptr) {
        destination[0] = '\0';
        return EINVAL;
    }
    const std::size_t length = strnlen(text, size - 1);
    std::memcpy(destination, text, length);
    destination[length] = '\0';
    destination[size - 1] = '\0';
    return 0;
}

CTQString::List SplitCommandLine(const char* line)
{
    CTQString::List arguments;
    CTQString current;
    bool quoted = false;
    for (const char* p = OrEmpty(line); *p != '\0'; ++p) {
        if (*p == '"') {
            quoted = !quoted;
        } else if (!quoted && ascii::IsSpace(*p)) {
            if (!current.IsEmpty())
                arguments.push_back(current);
            current = "";
        } else {
            current.Append(*p);
        }
    }
    if (!current.IsEmpty())
        arguments.push_back(current);
    return arguments;
}

CTQString ParseSwitchPrefix(const char* text, bool& isSwitch)
{
    const char* p = OrEmpty(text);
    isSwitch = *p == '/' || *p == '-';
    return CTQString(isSwitch ? p + 1 : p);
}

bool ParseSwitchInt(const char* text, int& value)
{
    if (text == nullptr || text[0] == '\0' || text[1] != ':')
        return false;
    return ParseInt32(text + 2, value);
}

bool ParseSwitchText(const char* text, CTQString& value)
{
    if (text == nullptr || text[0] == '\0' || text[1] != ':')
        return false;
    value = text + 2;
    const int quotes = value.CountChar('"');
    if (quotes != 0 && quotes != 2)
        return false;
    value.Remove('"');
    return true;
}

}  // namespace tqc
