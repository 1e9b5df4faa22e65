#pragma once
// The Qualisys TSV layout of motion-capture data, as the TSV writer writes it
// and the TSV readers read it.
//
// A text file of lines, each ended by a line feed; fields separated by one
// tab, never quoted. The header of a 3D marker file is a keyword line each:
// NO_OF_FRAMES (its value a field of ten characters, the count written over
// its first ones when the file is closed), NO_OF_CAMERAS, NO_OF_MARKERS,
// FREQUENCY, NO_OF_ANALOG, ANALOG_FREQUENCY, DESCRIPTION, TIME_STAMP,
// DATA_INCLUDED ("3D") and MARKER_NAMES with one field per marker. Then the
// column titles ("Frame", "Time", "SMPTE" where present, then "<label> X",
// "<label> Y", "<label> Z" per marker) and one data line per frame; the
// title and data lines end with a tab. A marker absent from a frame is
// three empty fields. Numbers are written as printf's "%d" and "%f" in the C
// locale and read as atoi and atof read them (leading blanks skipped, the
// first character that is not part of the number ends it, no number reads
// 0), whatever the process's locale. SMPTE texts are the kernel time's
// "%2_H:%2M:%2S:%2p:%2*100s": hours, minutes, seconds, frames of 1/25 s and
// hundredths within the frame, at least two digits each.
//
// A 6-degree-of-freedom body file names its bodies after the tokens
// NO_OF_BODIES and FREQUENCY (in that order, anywhere in the header) on the
// line of BODY_NAMES; the line after it holds the column titles, and each
// body a group of kBodyColumns columns of its data lines that begins with x,
// y, z, roll, pitch and yaw (degrees).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qev/types.h"

namespace Qev::varlo::tsv {

// Columns per body of a 6DOF file, between one body's first column and the
// next one's.
inline constexpr std::size_t kBodyColumns = 16;
// The value field of NO_OF_FRAMES.
inline constexpr std::size_t kFrameCountWidth = 10;
inline constexpr const char* kSmpteFormat = "%2_H:%2M:%2S:%2p:%2*100s";

// The fields of a line split at tabs and line feeds, the empty ones kept
// (a line that ends with a tab has an empty last field). A carriage return
// stays part of its field. `fields` is reused.
void SplitFields(std::string_view line, std::vector<std::string_view>& fields);
// The field at the index, "" past the last one.
inline std::string_view FieldAt(const std::vector<std::string_view>& fields, std::ptrdiff_t index)
{
    return index >= 0 && static_cast<std::size_t>(index) < fields.size() ? fields[static_cast<std::size_t>(index)]
                                                                          : std::string_view();
}

// atoi and atof of a field: leading blanks, then the number as far as it
// goes; 0 for no number. atoi's value saturates at the int range.
std::int32_t Atoi(std::string_view field);
double Atof(std::string_view field);
// printf's "%f" and "%d" in the C locale.
std::string FixedText(double value);

// Kernel ticks of seconds from a field, truncated ("× 10000000").
TIME FieldSecondsToTicks(double seconds);

// The SMPTE text of a time.
std::string SmpteText(TIME time);

// A file held in memory as its lines (a last line without a line feed is a
// line; nothing follows a final line feed), each without its line end, LF
// or CR LF.
class Lines {
public:
    void Assign(std::string text);
    void Clear();
    std::size_t Count() const { return m_starts.size(); }
    std::string_view Line(std::size_t index) const;
    // Whether the last line ends with its line feed (a file cut short
    // in its last line has none).
    bool LastLineEnded() const { return !m_text.empty() && m_text.back() == '\n'; }

private:
    std::string m_text;
    std::vector<std::size_t> m_starts;
};

// The header of a 3D marker file.
struct MarkerHeader {
    std::int32_t cameras = 0;
    std::int32_t frequency = 0;
    std::int32_t analogs = 0;
    std::int32_t analogFrequency = 0;
    std::string description;
    std::string timeStamp;
    std::vector<std::string> markers;
};

// The header's lines, NO_OF_FRAMES with its field of ten blanks, and the
// offset of that field in the text.
std::string MarkerHeaderText(const MarkerHeader& header);
std::size_t FrameCountFieldOffset();
// The count written over the start of the field ("123" and seven blanks).
std::string FrameCountField(std::int64_t count);
// The column titles.
std::string TitleLine(bool frame, bool time, bool smpte, const std::vector<std::string>& markers);

}  // namespace Qev::varlo::tsv
