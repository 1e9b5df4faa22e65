#include "catalogs/varlo/tsv/tsv_format.h"

#include <locale.h>

#include <boost/algorithm/string/finder.hpp>
#include <boost/algorithm/string/split.hpp>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "kernel/objects/kernel_time_texts.h"

namespace Qev::varlo::tsv {

namespace {

// The C locale's numbers, whatever the process's locale says.
locale_t CLocale()
{
    static const locale_t locale = ::newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

void SplitFields(std::string_view line, std::vector<std::string_view>& fields)
{
    fields.clear();
    using Finder = boost::algorithm::split_iterator<std::string_view::const_iterator>;
    for (Finder field = boost::algorithm::make_split_iterator(
             line, boost::algorithm::token_finder([](char c) { return c == '\t' || c == '\n'; },
                                                  boost::algorithm::token_compress_off));
         field != Finder(); ++field)
        fields.emplace_back(field->begin(), static_cast<std::size_t>(field->end() - field->begin()));
}

std::int32_t Atoi(std::string_view field)
{
    std::size_t at = 0;
    while (at < field.size() && Blank(field[at]))
        ++at;
    bool negative = false;
    if (at < field.size() && (field[at] == '+' || field[at] == '-'))
        negative = field[at++] == '-';
    std::int64_t value = 0;
    for (; at < field.size() && field[at] >= '0' && field[at] <= '9'; ++at) {
        value = value * 10 + (field[at] - '0');
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            value = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

double Atof(std::string_view field)
{
    // The field ends where its text does: strtod would take the next field
    // after a tab for leading white space.
    char small[64];
    std::string large;
    const char* text;
    if (field.size() < sizeof small) {
        std::memcpy(small, field.data(), field.size());
        small[field.size()] = '\0';
        text = small;
    } else {
        large.assign(field);
        text = large.c_str();
    }
    return ::strtod_l(text, nullptr, CLocale());
}

std::string FixedText(double value)
{
    char text[400];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    if (error != std::errc())
        return std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
    return std::string(text, end);
}

TIME FieldSecondsToTicks(double seconds)
{
    const double ticks = seconds * 10'000'000.0;
    if (!(std::fabs(ticks) < 9.2e18))
        return 0;
    return static_cast<TIME>(ticks);
}

std::string SmpteText(TIME time) { return FormatTime(time, kSmpteFormat); }

void Lines::Assign(std::string text)
{
    m_text = std::move(text);
    m_starts.clear();
    std::size_t at = 0;
    while (at < m_text.size()) {
        m_starts.push_back(at);
        const void* end = std::memchr(m_text.data() + at, '\n', m_text.size() - at);
        if (!end)
            break;
        at = static_cast<std::size_t>(static_cast<const char*>(end) - m_text.data()) + 1;
    }
}

void Lines::Clear()
{
    m_text.clear();
    m_text.shrink_to_fit();
    m_starts.clear();
    m_starts.shrink_to_fit();
}

std::string_view Lines::Line(std::size_t index) const
{
    const std::size_t start = m_starts[index];
    std::size_t end = index + 1 < m_starts.size() ? m_starts[index + 1] - 1 : m_text.size();
    if (end > start && end == m_text.size() && m_text[end - 1] == '\n')
        --end;
    // A line ends at its line feed, or at the carriage return before it
    // (CR LF, the capture software's own line ends).
    if (end > start && m_text[end - 1] == '\r')
        --end;
    return std::string_view(m_text).substr(start, end - start);
}

std::string MarkerHeaderText(const MarkerHeader& header)
{
    std::string text = "NO_OF_FRAMES\t" + std::string(kFrameCountWidth, ' ') + "\n";
    text += "NO_OF_CAMERAS\t" + std::to_string(header.cameras) + "\n";
    text += "NO_OF_MARKERS\t" + std::to_string(header.markers.size()) + "\n";
    text += "FREQUENCY\t" + std::to_string(header.frequency) + "\n";
    text += "NO_OF_ANALOG\t" + std::to_string(header.analogs) + "\n";
    text += "ANALOG_FREQUENCY\t" + std::to_string(header.analogFrequency) + "\n";
    text += "DESCRIPTION\t" + header.description + "\n";
    text += "TIME_STAMP\t" + header.timeStamp + "\n";
    text += "DATA_INCLUDED\t3D\n";
    text += "MARKER_NAMES";
    for (const std::string& marker : header.markers)
        text += "\t" + marker;
    return text + "\n";
}

std::size_t FrameCountFieldOffset() { return std::strlen("NO_OF_FRAMES\t"); }

std::string FrameCountField(std::int64_t count)
{
    std::string field = std::to_string(count);
    if (field.size() < kFrameCountWidth)
        field.resize(kFrameCountWidth, ' ');
    return field;
}

std::string TitleLine(bool frame, bool time, bool smpte, const std::vector<std::string>& markers)
{
    std::string line;
    if (frame)
        line += "Frame\t";
    if (time)
        line += "Time\t";
    if (smpte)
        line += "SMPTE\t";
    for (const std::string& marker : markers)
        line += marker + " X\t" + marker + " Y\t" + marker + " Z\t";
    return line + "\n";
}

}  // namespace Qev::varlo::tsv
