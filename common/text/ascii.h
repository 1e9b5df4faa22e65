#pragma once
// ASCII character classes of the text functions. They never consult the process
// locale, so a text is classified the same way whatever locale the program set;
// bytes of multibyte (UTF-8) characters belong to no class.
namespace tqc::ascii {

constexpr bool IsSpace(char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool IsAlpha(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsAlnum(char c) noexcept { return IsDigit(c) || IsAlpha(c); }
constexpr bool IsPunct(char c) noexcept
{
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}
// The value of a hexadecimal digit of either case; -1 for any other character.
constexpr int HexValue(char c) noexcept
{
    return IsDigit(c) ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}
constexpr char ToUpper(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace tqc::ascii
