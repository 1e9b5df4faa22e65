#pragma once
// Text conversions of the common library: key/value texts, decorated joins,
// number and byte-size texts, hexadecimal texts, version texts, identifiers,
// copies into fixed buffers, command lines and command-line switches.
//
// Numbers are formatted and parsed in the C locale and characters are classified
// as ASCII, whatever locale the program set. No function keeps state.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/text/tq_string.h"

namespace tqc {

using KeyValueMap = std::map<CTQString, CTQString>;

// ---- Key/value texts and decorated joins ----------------------------------------

// Pairs "key<assign>value" separated by `separator`; `escape` makes the next
// assign, separator or escape character literal (and drops any other character
// after it). A pair without an assign character is a key with an empty value;
// the first value of a key is kept.
KeyValueMap ParseKeyValueText(const char* text, char assign, char separator, char escape);
// The inverse of ParseKeyValueText, pairs in map order.
CTQString FormatKeyValueText(const KeyValueMap& pairs, char assign, char separator, char escape);

// opening + items (each prefix + item + suffix, or `emptyItem` for an empty item
// when that is not empty) separated by `separator` + closing. Null texts add nothing.
CTQString JoinDecorated(const CTQString::List& items, const char* separator, const char* prefix,
                        const char* suffix, const char* opening, const char* closing, const char* emptyItem);
// Item i = decorated key i + separator + decorated value i. The two lists must
// have the same size, else CTQLogicException.
CTQString::List ZipDecorated(const CTQString::List& keys, const CTQString::List& values, const char* separator,
                             const char* keyPrefix, const char* keySuffix, const char* valuePrefix,
                             const char* valueSuffix, const char* emptyKey, const char* emptyValue);

// ---- Numbers --------------------------------------------------------------------

// CTQString::Format of the value with the format (null: the default shown).
CTQString IntToString(int value, const char* format = nullptr);                // "%i"
CTQString UIntToString(unsigned value, const char* format = nullptr);          // "%u"
CTQString Int64ToString(std::int64_t value, const char* format = nullptr);     // "%I64i"
CTQString UInt64ToString(std::uint64_t value, const char* format = nullptr);   // "%I64u"
CTQString DoubleToString(double value, const char* format = nullptr);          // "%g"

// The value converted so far is always stored; true when the whole text was
// converted (an empty text converts to 0).
bool ParseDouble(const char* text, double& value);
// 32-bit unsigned in the given base; "-n" gives 2^32 - n as the C library of
// 32-bit systems does. A value above 0xFFFFFFFF stores 0xFFFFFFFF and gives false.
bool ParseUnsigned(const char* text, unsigned& value, int base);
// 32-bit signed in the given base, read as strtol of 32-bit systems reads it:
// a number beyond the range stores INT_MIN or INT_MAX, and the result says only
// whether the whole text was read ("99999999999" stores 2147483647, true).
bool ParseInt(const char* text, int& value, int base = 10);
// 64-bit signed in the given base, clamped to the 64-bit range the same way.
bool ParseInt64(const char* text, std::int64_t& value, int base = 10);

// "0 Bytes", "n Bytes", "n KB", then three significant digits of MB or GB.
CTQString FormatByteSize(std::int64_t bytes);

// "0x" followed by pairs of hexadecimal digits. Throws std::runtime_error with
// "String should be pair size", "String should start with 0x" or
// "Invalid hex digit 'c'".
std::shared_ptr<std::vector<std::uint8_t>> HexStringToBytes(const std::string& text);

// ---- Versions -------------------------------------------------------------------

// Compares versions of numeric components separated by '.' or ',': -1 when a
// is lower, 0 when equal, 1 when higher. Missing components count 0.
int CompareVersions(const char* a, const char* b);
// True when version text a sorts before b. The texts are cut into tokens at
// white space and punctuation; tokens are compared in order, a sequence that is
// a proper prefix of the other sorting first. Two tokens made only of digits
// compare as numbers ("9" before "10"), any other two as byte strings.
bool VersionTextLess(const std::string& a, const std::string& b);

// ---- Identifiers, buffers, command lines ------------------------------------

// prefix + name with letters and digits upper-cased and any other byte as '_';
// empty for an empty name.
CTQString MakeIdentifier(const char* prefix, const char* name);
// Copies at most size - 1 characters and terminates the buffer; 0 on success,
// EINVAL for a null or empty buffer or a null text (the buffer then holds "").
int CopyToBuffer(char* destination, std::size_t size, const char* text);

// Arguments separated by white space; double quotes group and are dropped.
CTQString::List SplitCommandLine(const char* line);
// A leading '/' or '-' marks a switch: the flag is set and the rest returned.
CTQString ParseSwitchPrefix(const char* text, bool& isSwitch);
// "x:<int>": true when the whole rest is a base-10 32-bit integer.
bool ParseSwitchInt(const char* text, int& value);
// "x:<text>": the text, with no double quote or exactly two (which are removed).
bool ParseSwitchText(const char* text, CTQString& value);

}  // namespace tqc
