#include "common/files/wide_file_names.h"

#include <cstdint>

#include "common/text/wide_text.h"

namespace tqc {

namespace {

constexpr char32_t kByteEscape = 0xDC00;

void Append(std::string& out, char32_t point)
{
    char bytes[4];
    out.append(bytes, Utf32ToUtf8(&point, 1, bytes));
}

}  // namespace

std::wstring WideFileName(std::string_view bytes)
{
    std::wstring wide;
    wide.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        // The length of the well-formed sequence that starts here (0: none).
        const std::size_t valid = ValidUtf8Length(bytes.data() + at, bytes.size() - at);
        if (valid == 0) {
            wide.push_back(static_cast<wchar_t>(kByteEscape + static_cast<unsigned char>(bytes[at])));
            ++at;
            continue;
        }
        for (const std::size_t end = at + valid; at < end;) {
            const auto lead = static_cast<unsigned char>(bytes[at]);
            const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            char32_t point = length == 1 ? lead : lead & (0x3F >> (length - 1));
            for (int k = 1; k < length; ++k)
                point = (point << 6) | (static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]) & 0x3F);
            wide.push_back(static_cast<wchar_t>(point));
            at += static_cast<std::size_t>(length);
        }
    }
    return wide;
}

std::string FileNameBytes(std::wstring_view wide)
{
    std::string bytes;
    bytes.reserve(wide.size());
    for (const wchar_t unit : wide) {
        const auto point = static_cast<char32_t>(unit);
        if (point >= kByteEscape + 0x80 && point <= kByteEscape + 0xFF)
            bytes.push_back(static_cast<char>(point - kByteEscape));
        else
            Append(bytes, point);
    }
    return bytes;
}

}  // namespace tqc
