#include "catalogs/base_audio/files/marker_file.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include <boost/spirit/include/qi.hpp>

#include "common/files/text_signatures.h"
#include "common/text/wide_text.h"

namespace Qev::base_audio {

namespace {

bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsComment(const std::string& line)
{
    return line.starts_with("//") || line.starts_with('#') || line.starts_with(';');
}

bool IsUtf8(const std::string& line) { return tqc::ValidUtf8Length(line.data(), line.size()) == line.size(); }

// Skips the byte-order mark at the start of the stream (UTF-8's) or refuses
// the encoding it names; without one the stream is left at its start.
void SkipByteOrderMark(std::istream& in)
{
    std::array<char, 4> first{};
    in.read(first.data(), first.size());
    const auto got = static_cast<std::size_t>(in.gcount());
    in.clear();
    const auto* mark = tqc::text_signatures::FindSignature(std::string_view(first.data(), got));
    if (mark && mark->refusal)
        throw UnsupportedEncoding(mark->refusal);
    in.seekg(mark ? static_cast<std::streamoff>(mark->bytes.size()) : 0);
}

enum class LineRead { kLine, kTooLong, kEnd };

// One line without its LF (and without the CR before it).
LineRead ReadLine(std::istream& in, std::string& line)
{
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    bool any = false;
    for (;;) {
        const auto c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            if (!any)
                return LineRead::kEnd;
            break;
        }
        any = true;
        if (c == '\n')
            break;
        line.push_back(static_cast<char>(c));
        // One more than the longest line, for the CR of a CR LF.
        if (line.size() > kMaxMarkerLineLength + 1)
            return LineRead::kTooLong;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line.size() > kMaxMarkerLineLength ? LineRead::kTooLong : LineRead::kLine;
}

}  // namespace

bool ParseMarkerLine(const std::string& line, std::vector<Marking>& markings)
{
    namespace qi = boost::spirit::qi;
    auto it = line.begin();
    const auto end = line.end();
    const auto skipWhite = [&] {
        while (it != end && IsWhite(*it))
            ++it;
    };
    // The previous marking of the line is a point marking still open.
    bool open = false;
    skipWhite();
    while (it != end) {
        Marking marking;
        auto at = it;
        if (!qi::phrase_parse(at, end, qi::double_ >> qi::double_, qi::ascii::space, marking.start, marking.end))
            return false;
        it = at;
        while (it != end && *it != '\r' && *it != '\n')
            marking.label.push_back(*it++);
        skipWhite();
        if (marking.start == marking.end && it == end)
            marking.end = std::numeric_limits<double>::max();
        if (open)
            markings.back().end = marking.start;
        open = marking.start == marking.end;
        markings.push_back(std::move(marking));
    }
    return true;
}

MarkerFile ReadMarkerFile(std::istream& in)
{
    MarkerFile file;
    SkipByteOrderMark(in);
    std::string line;
    for (std::int32_t number = 1;; ++number) {
        const LineRead read = ReadLine(in, line);
        if (read == LineRead::kEnd)
            break;
        if (read == LineRead::kTooLong) {
            file.badLines.push_back(number);
            break;
        }
        if (line.empty() || IsComment(line))
            continue;
        if (!IsUtf8(line)) {
            file.notUtf8Lines.push_back(number);
            continue;
        }
        if (!ParseMarkerLine(line, file.markings))
            file.badLines.push_back(number);
    }
    return file;
}

std::string FormatMarkerNumber(double value)
{
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value < 0 ? "-infinity" : "infinity";
    std::array<char, 40> text{};
    std::snprintf(text.data(), text.size(), "%.*g", 17, value);
    return text.data();
}

std::string FormatMarkings(const std::vector<Marking>& markings)
{
    std::string text;
    for (std::size_t i = 0; i < markings.size(); ++i) {
        const Marking& marking = markings[i];
        if (i > 0)
            text += ';';
        text += FormatMarkerNumber(marking.start) + ' ' + FormatMarkerNumber(marking.end) + ' ' + marking.label;
    }
    return text;
}

std::int64_t SecondsToTicks(double seconds)
{
    const double ticks = std::trunc(seconds * 1e7);
    if (std::isnan(ticks))
        return 0;
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (ticks >= kLimit)
        return std::numeric_limits<std::int64_t>::max();
    if (ticks < -kLimit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(ticks);
}

}  // namespace Qev::base_audio
