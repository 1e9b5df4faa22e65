#pragma once
// Texts that go into the log and to every client that reads it: always valid
// UTF-8, of a bounded length. Bytes from outside (a device's answer, a file's
// content, a value a user typed) pass through these before they stand in a
// message.
#include <cstddef>
#include <string>
#include <string_view>

namespace tqc {

// The longest part of a value that a message quotes.
inline constexpr std::size_t kQuotedValueLimit = 256;
// The longest message the log keeps.
inline constexpr std::size_t kLogMessageLimit = 16384;

// The text with every byte that is not part of a valid UTF-8 character, and
// every control character but tab, line feed and carriage return, written as
// \xHH (upper-case hexadecimal). Valid UTF-8 text is returned unchanged, and so
// is a text this function returned.
std::string LogText(std::string_view text);

// Bytes that are not text (a command, a message of a device): printable ASCII
// as it is, every other byte as \xHH.
std::string EscapedBytes(const void* bytes, std::size_t count);

// The log text of at most `limit` bytes of the text (never a character or an
// escape cut in two), followed by "... (N bytes in all)" when the text is
// longer. Only the part kept is read, so a huge text costs no more than a
// short one.
std::string ShortLogText(std::string_view text, std::size_t limit);

// A value quoted in a message: ShortLogText with the quoted-value limit.
inline std::string QuotedValue(std::string_view value) { return ShortLogText(value, kQuotedValueLimit); }

}  // namespace tqc
