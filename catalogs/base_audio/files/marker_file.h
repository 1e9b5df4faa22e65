#pragma once
// Marker (label) text files: one marking per line, start and end in seconds
// and a label, e.g. "0.429569<TAB>1.277098<TAB>Part 1". A line may hold
// several markings; empty lines and lines starting with "//", "#" or ";" are
// skipped. Labels are UTF-8 text (accented letters and all); a line that is
// not UTF-8 is skipped and named. A point marking (start
// equal to end) alone at the end of its line ends at the largest double; one
// followed by another on its line ends where that one starts.
#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Qev::base_audio {

struct Marking {
    double start = 0.0;
    double end = 0.0;
    std::string label;
};

// The longest line read, in characters (its line end not counted).
inline constexpr std::size_t kMaxMarkerLineLength = 4095;

// A byte-order mark of an encoding that marker files cannot have; the text
// names it ("UTF-16 (LE) encoded files are not supported").
class UnsupportedEncoding : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MarkerFile {
    std::vector<Marking> markings;  // in file order
    // The numbers (from 1) of the lines that did not parse, in order; a line
    // longer than kMaxMarkerLineLength is the last one and ends the reading.
    std::vector<std::int32_t> badLines;
    // The numbers of the lines skipped for bytes that are not UTF-8 text.
    std::vector<std::int32_t> notUtf8Lines;
};

// The markings of the stream (opened in binary mode: CR LF and LF end a
// line); UnsupportedEncoding for a byte-order mark other than UTF-8's.
MarkerFile ReadMarkerFile(std::istream& in);

// The markings of one line appended to `markings`; false when a part of the
// line did not parse (the markings before it stay).
bool ParseMarkerLine(const std::string& line, std::vector<Marking>& markings);

// A number as the text of the markings writes it: "%.17g", with "nan" and
// "infinity" (signed) for the values that are not finite.
std::string FormatMarkerNumber(double value);

// The markings as one text: "start end label" items joined by ";".
std::string FormatMarkings(const std::vector<Marking>& markings);

// Seconds in 100-ns ticks, truncated towards zero; NaN gives 0 and values
// beyond the 64-bit range the nearest end of it.
std::int64_t SecondsToTicks(double seconds);

}  // namespace Qev::base_audio
