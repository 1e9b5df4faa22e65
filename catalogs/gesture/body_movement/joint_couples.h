#pragma once
// The couple list of the 3D symmetry index: an ordered list of left/right
// joint couples, each kept as its label ("left_hand/right_hand") and as the
// two joint labels it compares, with its text file.
//
// A couple label's left joint is the text before its first "/", its right
// joint the text after its last "/"; a label without "/" names the same
// joint on both sides.
//
// The file: a count line, then one couple label per line, each ended by a
// line feed. It is read as text, a carriage return before a line feed
// dropped (a file written with CR LF reads as the same list), in chunks of
// at most kCoupleLineChunk characters (a longer line reads as several). The
// count is the decimal number at the start of the first line (leading blanks,
// an optional sign, digits; anything else counts 0). A read past the end
// leaves the last chunk read in place, so a file with fewer couple lines than
// its count repeats its last line, which is then a duplicate. The list grows
// while lines are read: the count never sizes anything by itself.
#include <cstddef>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

namespace Qev::gesture {

inline constexpr int kCoupleLineChunk = 199;

class JointCouples {
public:
    std::size_t size() const { return m_labels.size(); }
    bool empty() const { return m_labels.empty(); }
    void clear();

    const std::string& label(std::size_t i) const { return m_labels[i]; }
    const std::string& left(std::size_t i) const { return m_left[i]; }
    const std::string& right(std::size_t i) const { return m_right[i]; }
    const std::vector<std::string>& labels() const { return m_labels; }

    // Appends the couple label; false (and nothing appended) when the list
    // already has it or it is empty (an empty text matches a couple not yet
    // filled in).
    bool append_unique(const std::string& label);
    // Appends left/right without any check.
    void append(const std::string& left, const std::string& right);
    // Whether a couple has exactly these two joints (in this order).
    bool has_couple(const std::string& left, const std::string& right) const;
    void erase(std::size_t i);

private:
    std::vector<std::string> m_labels;
    std::vector<std::string> m_left;
    std::vector<std::string> m_right;
    std::unordered_set<std::string> m_seen;
};

// The left and right joint of a couple label.
void SplitCoupleLabel(const std::string& label, std::string& left, std::string& right);

// The C library's decimal conversion of the start of the text.
int CoupleCount(const char* text);

enum class CoupleFileRead {
    kLoaded,     // n > 0 couples read into the list
    kUnchanged,  // a count of 0, negative or not a number: the list is kept
    kDuplicate,  // a repeated (or empty) couple line: the list is emptied
};

// Reads a couple-list file from an open stream. `count` is the number the
// first line gives (0 for an empty stream).
CoupleFileRead ReadCoupleList(std::FILE* file, JointCouples& couples, int& count);

// Writes the list: the number of couples, then their labels, each line ended
// by a line feed. The number of couple lines that could not be written (the
// others are written all the same).
int WriteCoupleList(std::FILE* file, const JointCouples& couples);

}  // namespace Qev::gesture
