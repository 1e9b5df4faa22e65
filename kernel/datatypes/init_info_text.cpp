#include "kernel/datatypes/init_info_text.h"

#include <string.h>

#include <charconv>
#include <cstring>

namespace Qev::init_info_text {

namespace {

constexpr char kAssign = '=';
constexpr char kSeparator = ';';
constexpr char kEscape = '\\';

template <class T>
bool ParseNumber(const char* text, T& value)
{
    if (!text)
        return false;
    const char* first = text;
    const char* last = text + std::strlen(text);
    if (first != last && *first == '+')
        ++first;
    T parsed{};
    const auto [end, error] = std::from_chars(first, last, parsed);
    if (first == last || error != std::errc() || end != last)
        return false;
    value = parsed;
    return true;
}

}  // namespace

void Writer::Put(const char* key, std::int32_t value) { m_pairs.emplace(key, std::to_string(value).c_str()); }

void Writer::Put(const char* key, double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    m_pairs.emplace(key, std::string(text, result.ptr).c_str());
}

char* Writer::Release() const { return ::strdup(tqc::FormatKeyValueText(m_pairs, kAssign, kSeparator, kEscape)); }

Reader::Reader(const char* text) : m_pairs(tqc::ParseKeyValueText(text, kAssign, kSeparator, kEscape)) {}

const char* Reader::Find(const char* key) const
{
    const auto found = m_pairs.find(key);
    return found == m_pairs.end() ? nullptr : found->second.GetString();
}

bool Reader::Get(const char* key, std::int32_t& value) const { return ParseNumber(Find(key), value); }
bool Reader::Get(const char* key, double& value) const { return ParseNumber(Find(key), value); }

}  // namespace Qev::init_info_text
