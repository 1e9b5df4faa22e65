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
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
inline std::size_t StoredSize(const LeapIDList& ids)
{
    std::size_t size = 0;
    for (const std::string& id : ids)
        size += StoredText(id).size() + 1;
    return size;
}
// What the ids take in a block that sets `reserved` bytes aside for each:
// that, or StoredSize when they need more. Their lengths alone settle it
// when none is long (an id stores no more than its characters).
inline std::size_t IDBytes(const LeapIDList& ids, std::size_t reserved)
{
    std::size_t most = 0;
    for (const std::string& id : ids)
        most += id.size() + 1;
    const std::size_t set = reserved * ids.size();
    return most <= set ? set : std::max(set, StoredSize(ids));
}
// The bytes of a text field: the reserved 24, or its length and zero byte
// when it is longer.
std::size_t FieldSize(const std::string& text);

// The text and its zero byte (written, not left to a zero-filled block).
inline void PutText(datatypes::PayloadWriter& writer, const std::string& text)
{
    // Ids are short: one loop finds the end and copies, rather than a scan
    // and a call to memcpy. The block holds the text, sized by StoredSize.
    const char* data = text.data();
    const std::size_t room = writer.Left();
    const std::size_t size = std::min(text.size(), room);
    std::uint8_t* out = writer.Position();
    std::size_t i = 0;
    for (; i < size && data[i] != '\0'; ++i)
        out[i] = static_cast<std::uint8_t>(data[i]);
    if (i < room)
        out[i++] = 0;
    writer.Skip(i);
}
// The place of the first zero byte among `left`, or `left` when there is
// none. Ids and texts are short: eight bytes are looked at a time where the
// block has them, then one by one; no call to memchr.
inline std::size_t ZeroAt(const char* bytes, std::size_t left)
{
    constexpr std::uint64_t kLow = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    std::size_t at = 0;
    for (; at + 8 <= left; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, sizeof word);
        // The lowest byte that is zero sets its high bit here (little-endian).
        if (const std::uint64_t zeros = (word - kLow) & ~word & kHigh)
            return at + static_cast<std::size_t>(std::countr_zero(zeros)) / 8;
    }
    while (at < left && bytes[at] != '\0')
        ++at;
    return at;
}
// The text up to its zero byte, which must lie within the block.
inline bool GetText(datatypes::PayloadReader& reader, std::string& text)
{
    const auto* start = reinterpret_cast<const char*>(reader.Position());
    const std::size_t left = reader.Left();
    // Mostly the string held a text of this length (the same id read
    // again): the bytes are copied as they are looked at, one by one (a
    // block read right after it was written has them in single-byte stores,
    // which a wider load would wait for).
    {
        char* out = text.data();
        const std::size_t limit = std::min(left, text.size());
        std::size_t i = 0;
        for (; i < limit && start[i] != '\0'; ++i)
            out[i] = start[i];
        if (i < left && start[i] == '\0') {
            if (i != text.size())
                text.resize(i);
            reader.Take(i + 1);
            return true;
        }
    }
    const std::size_t length = ZeroAt(start, left);
    if (length == reader.Left())
        return false;
    // The string keeps its room, and its size when the id read has the
    // same length (resize is a call into the library): the characters are
    // copied in place.
    if (text.size() != length)
        text.resize(length);
    char* out = text.data();
    for (std::size_t i = 0; i < length; ++i)
        out[i] = start[i];
    reader.Take(length + 1);
    return true;
}
// A text field of FieldSize bytes.
void PutField(datatypes::PayloadWriter& writer, const std::string& text);
bool GetField(datatypes::PayloadReader& reader, std::string& text);
// A count, then that many ids; the count is not below 0. The ids replace
// those of the list (partly, when the read fails).
inline void PutIDs(datatypes::PayloadWriter& writer, const LeapIDList& ids)
{
    writer.Put(static_cast<std::int32_t>(ids.size()));
    for (const std::string& id : ids)
        PutText(writer, id);
}
inline bool GetIDs(datatypes::PayloadReader& reader, LeapIDList& ids)
{
    std::int32_t count = 0;
    if (!reader.Get(count) || count < 0)
        return false;
    // Each id takes one byte at least: a count beyond what is left is refused
    // before anything is set aside for it.
    if (static_cast<std::size_t>(count) > reader.Left())
        return false;
    // The list's strings take the ids in place, keeping their room.
    ids.resize(static_cast<std::size_t>(count));
    for (std::string& id : ids)
        if (!GetText(reader, id))
            return false;
    return true;
}

// A new zero-filled block of the payload size; null when the size passes 32
// bits or memory runs out.
SERIALIZATION_BUFFER* NewBlock(std::size_t payloadSize);

}  // namespace Qev::leap
