// Feeds arbitrary bytes to the text readers of the common library. The first
// byte picks the reader; the rest is the text. Checks beside memory safety:
// every text that reads writes a text that reads back into the same value.
//   0 escaped lists (";" and "\", ":" and "*", "x" and "\")
//   1 storage texts of dates and times      2 date and time texts
//   3 storage texts of spans                4 spans in units ("1d 2h")
//   5 formats of dates and spans            6 the XML character check
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/exceptions.h"
#include "common/text/date_time.h"
#include "common/text/escaped_list.h"
#include "common/text/time_span.h"
#include "common/text/xml_text.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void EscapedLists(const std::string& text)
{
    constexpr char kPairs[][2] = {{';', '\\'}, {':', '*'}, {'x', '\\'}};
    for (const auto& pair : kPairs) {
        const std::vector<std::string> parts = tqc::SplitEscaped(text, pair[0], pair[1]);
        const std::string joined = tqc::JoinEscaped(parts, pair[0], pair[1]);
        Check(tqc::SplitEscaped(joined, pair[0], pair[1]) == parts);
        // And any list of texts comes back from its joined form.
        const std::vector<std::string> pieces = {text, "", text.substr(0, text.size() / 2)};
        Check(tqc::SplitEscaped(tqc::JoinEscaped(pieces, pair[0], pair[1]), pair[0], pair[1]) == pieces);
    }
}

// A date that was read: its full storage text reads back into the same value.
void DateReadsBack(const CTQDateTime& date)
{
    const CTQString stored = date.FormatStorage(true, true, true);
    CTQDateTime again;
    again.ParseStorage(stored);  // throws (and stops the run) for a text it cannot read
    Check(again.GetStatus() == date.GetStatus());
    Check(date.GetStatus() != CTQTimeValid || again.GetTicks() == date.GetTicks());
    Check(again.FormatStorage(true, true, true) == stored);
}

void SpanReadsBack(const CTQTimeSpan& span)
{
    const CTQString stored = span.FormatStorage(true);
    CTQTimeSpan again;
    again.ParseStorage(stored);
    Check(again.GetStatus() == span.GetStatus());
    Check(span.GetStatus() != CTQTimeValid || again.GetTicks() == span.GetTicks());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 7) {
    case 0:
        EscapedLists(text);
        break;
    case 1: {
        CTQDateTime date;
        try {
            date.ParseStorage(text.c_str());
        } catch (const CTQLogicException&) {
            break;  // a text of another shape
        }
        DateReadsBack(date);
        break;
    }
    case 2: {
        CTQDateTime date;
        date = text.c_str();
        DateReadsBack(date);
        break;
    }
    case 3: {
        CTQTimeSpan span;
        try {
            span.ParseStorage(text.c_str());
        } catch (const CTQLogicException&) {
            break;
        }
        SpanReadsBack(span);
        break;
    }
    case 4: {
        CTQTimeSpan span;
        span.ParseUnits(text.c_str());
        SpanReadsBack(span);
        break;
    }
    case 5: {
        // The first half formats a date, the second a span, both of the same ticks.
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < 8 && i < text.size(); ++i)
            bits = bits << 8 | static_cast<unsigned char>(text[i]);
        const auto ticks = static_cast<std::int64_t>(bits);
        const std::string format = text.size() > 8 ? text.substr(8) : std::string();
        CTQDateTime date;
        date.SetDateTime(2024, 3, 5, 14, 7, 9, 12, 345, 600);
        Check(date.Format(format.c_str()).GetLength() >= 0);
        const CTQTimeSpan span(ticks);
        // Widths are bounded, so no directive makes a text far longer than its format.
        Check(static_cast<std::size_t>(span.Format(format.c_str()).GetLength()) <= 300 * (format.size() + 1));
        break;
    }
    default: {
        const auto found = tqc::FindXmlForbiddenChar(text);
        Check(!found || found->offset < text.size());
        break;
    }
    }
    return 0;
}
