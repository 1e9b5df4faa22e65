#pragma once
// What the three datatypes' forms share.
//
// Text form: items joined with ";" and a backslash as escape (a ";" or a
// backslash inside an item is preceded by a backslash). Integers are written
// in decimal; doubles with "%.*g" at precision 17, the special values as
// "nan" and "infinity", each with a leading "-" when the sign is negative.
// Reading takes an item whole, as Boost.LexicalCast converts it (a sign, a
// decimal number or "nan", "inf", "infinity" in any letter case): nothing
// else, no blank either.
//
// Binary form: 32-bit little-endian integers, 64-bit little-endian IEEE 754
// doubles, texts as their characters followed by one zero byte. A text is
// written up to its first zero byte, the part that reads back. Every read is
// bounded by the block: a count, a text or a field that would pass its end
// makes the read fail.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogs/leap/datatypes/leap_interfaces.h"
#include "kernel/datatypes/binary_form.h"

namespace Qev::leap {

// Each id has this many bytes set aside in the binary forms, and so have the
// gesture's state and type: what holds 23 characters or fewer lays out
// exactly as stored files have it.
inline constexpr std::size_t kReservedTextBytes = 24;

// ---- Text form
inline constexpr char kSeparator = ';';
inline constexpr char kEscape = '\\';

std::string FormatNumber(std::int32_t value);
std::string FormatNumber(double value);
// False (the value unchanged) unless the whole item converts.
bool ParseNumber(const std::string& item, std::int32_t& value);
bool ParseNumber(const std::string& item, double& value);

std::string JoinItems(const std::vector<std::string>& items);
std::vector<std::string> SplitItems(const char* text);
// The items as a text that FreeSerializeText frees; null when memory runs
// out.
char* JoinedText(const std::vector<std::string>& items);

// ---- Binary form
// A text as the binary form holds it: up to its first zero byte.
inline std::string_view StoredText(const std::string& text)
{
    // Ids and texts are short: a loop beats a call to strlen or memchr.
    const char* data = text.data();
    std::size_t length = 0;
    while (length < text.size() && data[length] != '\0')
        ++length;
    return {data, length};
}
// The bytes the ids take, each followed by its zero byte.
std::size_t StoredSize(const LeapIDList& ids);
// The bytes of a text field: the reserved 24, or its length and zero byte
// when it is longer.
std::size_t FieldSize(const std::string& text);

void PutText(datatypes::PayloadWriter& writer, const std::string& text);
// The text up to its zero byte, which must lie within the block.
bool GetText(datatypes::PayloadReader& reader, std::string& text);
// A text field of FieldSize bytes.
void PutField(datatypes::PayloadWriter& writer, const std::string& text);
bool GetField(datatypes::PayloadReader& reader, std::string& text);
// A count, then that many ids; the count is not below 0. The ids replace
// those of the list (partly, when the read fails).
void PutIDs(datatypes::PayloadWriter& writer, const LeapIDList& ids);
bool GetIDs(datatypes::PayloadReader& reader, LeapIDList& ids);

// A new zero-filled block of the payload size; null when the size passes 32
// bits or memory runs out.
SERIALIZATION_BUFFER* NewBlock(std::size_t payloadSize);

}  // namespace Qev::leap
