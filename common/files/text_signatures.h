#pragma once
// The Unicode signatures (byte-order marks) at the start of a text file that
// the readers of plain 8-bit text files meet: UTF-8's, which a reader skips,
// and those of the encodings it cannot read, each with the text that refuses
// it ("UTF-16 (LE) encoded files are not supported").
#include <array>
#include <cstddef>
#include <string_view>

namespace tqc::text_signatures {

struct Signature {
    std::string_view bytes;
    const char* refusal;  // null: UTF-8, read on after the signature
};

using namespace std::string_view_literals;

// Longest first where one begins another (FF FE 00 00 before FF FE).
inline constexpr std::array<Signature, 13> kSignatures = {{
    {"\xEF\xBB\xBF"sv, nullptr},
    {"\x00\x00\xFE\xFF"sv, "UTF-32 (BE) encoded files are not supported"},
    {"\xFF\xFE\x00\x00"sv, "UTF-32 (LE) encoded files are not supported"},
    {"\xFE\xFF"sv, "UTF-16 (BE) encoded files are not supported"},
    {"\xFF\xFE"sv, "UTF-16 (LE) encoded files are not supported"},
    {"\x2B\x2F\x76\x38"sv, "UTF-7 encoded files are not supported"},
    {"\x2B\x2F\x76\x39"sv, "UTF-7 encoded files are not supported"},
    {"\x2B\x2F\x76\x2B"sv, "UTF-7 encoded files are not supported"},
    {"\x2B\x2F\x76\x2F"sv, "UTF-7 encoded files are not supported"},
    {"\xF7\x64\x4C"sv, "UTF-1 encoded files are not supported"},
    {"\xDD\x73\x66\x73"sv, "UTF-EBDIC encoded files are not supported"},
    {"\x0E\xFE\xFF"sv, "SCSU encoded files are not supported"},
    {"\xFB\xEE\x28"sv, "BOCU-1 encoded files are not supported"},
}};

// The signature the first bytes of a file begin with, or null.
inline const Signature* FindSignature(std::string_view head)
{
    for (const Signature& signature : kSignatures)
        if (head.starts_with(signature.bytes))
            return &signature;
    return nullptr;
}

}  // namespace tqc::text_signatures
