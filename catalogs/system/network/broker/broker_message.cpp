#include "catalogs/system/network/broker/broker_message.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Qev::system::broker {

namespace {

constexpr const char* kTypeNames[kItemTypeCount] = {"Boolean", "Byte",   "Short",  "Char",   "Integer",
                                                    "Long",    "Float",  "Double", "String", "Vector of bytes"};

[[noreturn]] void MistypedItem(const std::string& name, const ItemValue& value, const char* wanted)
{
    throw BrokerError("The map item \"" + name + "\" is a " + kTypeNames[value.index()] + " item, not a " + wanted +
                      " item.");
}

template <class Integer>
Integer ParseInteger(std::string_view text, const std::string& line)
{
    Integer value{};
    const char* end = text.data() + text.size();
    auto [last, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || last != end) {
        throw BrokerError("Malformed map item \"" + line + "\": not an integer of its type.");
    }
    return value;
}

template <class Real>
Real ParseReal(const std::string& text, const std::string& line)
{
    // Only the forms EncodeMapBody writes (or decimal ones): no blanks, the
    // whole text used, and infinities and NaN as printf writes them.
    if (text.empty() || text.front() == ' ' || text.front() == '\t') {
        throw BrokerError("Malformed map item \"" + line + "\": not a floating value.");
    }
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) {
        throw BrokerError("Malformed map item \"" + line + "\": not a floating value.");
    }
    return static_cast<Real>(value);
}

std::string RealText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void MapBody::Set(const std::string& name, ItemValue value)
{
    for (auto& item : items_) {
        if (item.first == name) {
            item.second = std::move(value);
            return;
        }
    }
    items_.emplace_back(name, std::move(value));
}

const ItemValue* MapBody::Find(const std::string& name) const
{
    for (const auto& item : items_) {
        if (item.first == name) return &item.second;
    }
    return nullptr;
}

bool MapBody::Has(const std::string& name) const { return Find(name) != nullptr; }

const ItemValue& MapBody::Item(const std::string& name) const
{
    const ItemValue* value = Find(name);
    if (value == nullptr) throw BrokerError("The map message has no item \"" + name + "\".");
    return *value;
}

bool MapBody::GetBoolean(const std::string& name) const
{
    const ItemValue& value = Item(name);
    if (const bool* b = std::get_if<bool>(&value)) return *b;
    MistypedItem(name, value, "Boolean");
}

unsigned char MapBody::GetByte(const std::string& name) const
{
    const ItemValue& value = Item(name);
    if (const auto* b = std::get_if<unsigned char>(&value)) return *b;
    MistypedItem(name, value, "Byte");
}

std::int16_t MapBody::GetShort(const std::string& name) const
{
    const ItemValue& value = Item(name);
    if (const auto* s = std::get_if<std::int16_t>(&value)) return *s;
    if (const auto* b = std::get_if<unsigned char>(&value)) return *b;
    MistypedItem(name, value, "Short");
}

char MapBody::GetChar(const std::string& name) const
{
    const ItemValue& value = Item(name);
    if (const char* c = std::get_if<char>(&value)) return *c;
    MistypedItem(name, value, "Char");
}

std::int32_t MapBody::GetInt(const std::string& name) const
{
    const ItemValue& value = Item(name);
    if (const auto* i = std::get_if<std::int32_t>(&value)) return *i;
    if (const auto* s = std::get_if<std::int16_t>(&value)) return *s;
    if (const auto* b = std::get_if<unsigned char>(&value)) return *b;
    MistypedItem(name, value, "Integer");
}

std::int64_t MapBody::GetLong(const std::string& name) const
{
    const ItemValue& value = Item(name);
    if (const auto* l = std::get_if<std::int64_t>(&value)) return *l;
    if (const auto* i = std::get_if<std::int32_t>(&value)) return *i;
    if (const auto* s = std::get_if<std::int16_t>(&value)) return *s;
    if (const auto* b = std::get_if<unsigned char>(&value)) return *b;
    MistypedItem(name, value, "Long");
}

float MapBody::GetFloat(const std::string& name) const
{
    const ItemValue& value = Item(name);
    if (const float* f = std::get_if<float>(&value)) return *f;
    MistypedItem(name, value, "Float");
}

double MapBody::GetDouble(const std::string& name) const
{
    const ItemValue& value = Item(name);
    if (const double* d = std::get_if<double>(&value)) return *d;
    if (const float* f = std::get_if<float>(&value)) return *f;
    MistypedItem(name, value, "Double");
}

std::string MapBody::GetString(const std::string& name) const
{
    const ItemValue& value = Item(name);
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    MistypedItem(name, value, "String");
}

Bytes MapBody::GetBytes(const std::string& name) const
{
    const ItemValue& value = Item(name);
    if (const auto* b = std::get_if<Bytes>(&value)) return *b;
    MistypedItem(name, value, "Vector of bytes");
}

void BrokerMessage::SetProperty(const std::string& name, const std::string& value)
{
    for (auto& property : properties) {
        if (property.first == name) {
            property.second = value;
            return;
        }
    }
    properties.emplace_back(name, value);
}

const std::string* BrokerMessage::Property(const std::string& name) const
{
    for (const auto& property : properties) {
        if (property.first == name) return &property.second;
    }
    return nullptr;
}

std::string EscapeHeader(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        case ':': escaped += "\\c"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string UnescapeHeader(std::string_view text)
{
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            plain += text[i];
            continue;
        }
        if (++i == text.size()) throw BrokerError("Malformed header: a backslash at its end.");
        switch (text[i]) {
        case '\\': plain += '\\'; break;
        case 'n': plain += '\n'; break;
        case 'r': plain += '\r'; break;
        case 'c': plain += ':'; break;
        default: throw BrokerError(std::string("Malformed header: the undefined escape \\") + text[i] + ".");
        }
    }
    return plain;
}

std::string EncodeMapBody(const MapBody& map)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string body;
    for (const auto& [name, value] : map.Items()) {
        body += std::to_string(value.index());
        body += ':';
        body += EscapeHeader(name);
        body += ':';
        switch (TypeOf(value)) {
        case ItemType::Boolean: body += std::get<bool>(value) ? "true" : "false"; break;
        case ItemType::Byte: body += std::to_string(std::get<unsigned char>(value)); break;
        case ItemType::Short: body += std::to_string(std::get<std::int16_t>(value)); break;
        case ItemType::Char: body += std::to_string(static_cast<unsigned char>(std::get<char>(value))); break;
        case ItemType::Integer: body += std::to_string(std::get<std::int32_t>(value)); break;
        case ItemType::Long: body += std::to_string(std::get<std::int64_t>(value)); break;
        case ItemType::Float: body += RealText(std::get<float>(value)); break;
        case ItemType::Double: body += RealText(std::get<double>(value)); break;
        case ItemType::String: body += EscapeHeader(std::get<std::string>(value)); break;
        case ItemType::Bytes:
            for (unsigned char byte : std::get<Bytes>(value)) {
                body += kHex[byte >> 4];
                body += kHex[byte & 15];
            }
            break;
        }
        body += '\n';
    }
    return body;
}

MapBody DecodeMapBody(std::string_view body)
{
    MapBody map;
    while (!body.empty()) {
        const std::size_t end = body.find('\n');
        const std::string_view line = body.substr(0, end);
        body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
        if (line.empty()) continue;
        const std::string lineText(line);
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) {
            throw BrokerError("Malformed map item \"" + lineText + "\": expected code:name:value.");
        }
        const int code = ParseInteger<int>(line.substr(0, first), lineText);
        const std::string name = UnescapeHeader(line.substr(first + 1, second - first - 1));
        const std::string_view valueText = line.substr(second + 1);
        switch (code) {
        case 0:
            if (valueText != "true" && valueText != "false") {
                throw BrokerError("Malformed map item \"" + lineText + "\": not true or false.");
            }
            map.Set(name, valueText == "true");
            break;
        case 1: map.Set(name, ParseInteger<unsigned char>(valueText, lineText)); break;
        case 2: map.Set(name, ParseInteger<std::int16_t>(valueText, lineText)); break;
        case 3: map.Set(name, static_cast<char>(ParseInteger<unsigned char>(valueText, lineText))); break;
        case 4: map.Set(name, ParseInteger<std::int32_t>(valueText, lineText)); break;
        case 5: map.Set(name, ParseInteger<std::int64_t>(valueText, lineText)); break;
        case 6: map.Set(name, ParseReal<float>(std::string(valueText), lineText)); break;
        case 7: map.Set(name, ParseReal<double>(std::string(valueText), lineText)); break;
        case 8: map.Set(name, UnescapeHeader(valueText)); break;
        case 9: {
            if (valueText.size() % 2 != 0) {
                throw BrokerError("Malformed map item \"" + lineText + "\": an odd count of hex digits.");
            }
            Bytes bytes;
            for (std::size_t i = 0; i < valueText.size(); i += 2) {
                const int high = HexDigit(valueText[i]);
                const int low = HexDigit(valueText[i + 1]);
                if (high < 0 || low < 0) throw BrokerError("Malformed map item \"" + lineText + "\": not hex.");
                bytes.push_back(static_cast<unsigned char>(high * 16 + low));
            }
            map.Set(name, std::move(bytes));
            break;
        }
        default: throw BrokerError("Malformed map item \"" + lineText + "\": unknown item type code.");
        }
    }
    return map;
}

}  // namespace Qev::system::broker
