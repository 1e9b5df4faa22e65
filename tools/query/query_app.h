#pragma once
// QevQuery: documents the classes of the installed catalogs. The command
// line chooses the kinds, the catalog and class patterns, the sort keys and
// the writers (text, SQL, LaTeX); the run loads the kernel, walks its
// catalogs and hands every collected class to every writer.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/query/class_walk.h"

namespace Qev::query {

inline constexpr int EXIT_NO_CATALOG = -100;
inline constexpr int EXIT_NO_OUTPUT = -4;
inline constexpr int EXIT_ERROR = -2;
inline constexpr int EXIT_UNKNOWN_EXCEPTION = -3;
// A catalog whose description cache is missing or damaged and could not be
// read again: the listing holds the others, the error stream names it.
inline constexpr int EXIT_CATALOG_DAMAGED = -5;

// The kind names of the command line with their bits.
std::uint32_t KindBit(const std::string& name);  // 0 for any other word

// The final type list of the type words: lower-cased, known names once each,
// "all" and "common" expanded, "nothing" empties the list and ends it. Each
// unknown word is reported on err.
std::vector<std::string> BuildTypeList(const std::vector<std::string>& words, std::ostream& err);

// The comparators of a sort-key text (keys separated by ',', '\' escapes);
// each unknown key is reported on err.
std::vector<descriptor_comparator> BuildSortKeys(const std::string& text, std::ostream& err);

// The whole program; arguments[0] is the program path as typed.
int QueryMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace Qev::query
