#include "catalogs/cuda/cuda_text_layout.h"

#include <algorithm>
#include <limits>

namespace Qev::text_layout {

namespace {

constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kSpace = ' ';

enum Alignment : std::int32_t { kStart = 0, kCentre = 1, kEnd = 2 };

// Truncated toward zero and held to the 32-bit range (a long text in a large
// font, a region at the end of the range).
std::int32_t Truncate(double value)
{
    constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    if (!(value > kLowest))
        return std::numeric_limits<std::int32_t>::min();
    if (!(value < kHighest))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

// The pieces between runs of `separator`; a separator at either end gives an
// empty first or last piece, and an empty text one empty piece.
std::vector<std::string> SplitAtRuns(const std::string& text, char separator)
{
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != separator) {
            pieces.back() += text[i];
            continue;
        }
        while (i + 1 < text.size() && text[i + 1] == separator)
            ++i;
        pieces.emplace_back();
    }
    return pieces;
}

}  // namespace

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string WrapWords(const std::string& text, double regionWidth, double spaceWidth, const AdvanceOf& advance)
{
    std::string laidOut;
    double remaining = regionWidth;
    for (const std::string& word : SplitAtRuns(text, kSpace)) {
        double width = 0.0;
        for (const char c : word) {
            if (c == kLineFeed) {
                remaining = regionWidth;
                width = 0.0;
            } else if (c != kCarriageReturn) {
                width += advance(c);
            }
        }
        if (width > remaining) {
            laidOut += kLineFeed;
            remaining = regionWidth - width;
        } else {
            remaining -= width + spaceWidth;
        }
        laidOut += word;
        laidOut += kSpace;
    }
    return laidOut;
}

std::vector<std::string> SplitLines(const std::string& text) { return SplitAtRuns(text, kLineFeed); }

double LineWidth(const std::string& line, double spaceWidth, const AdvanceOf& advance)
{
    double running = 0.0;
    double width = 0.0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == kCarriageReturn)
            continue;
        if (IsWhiteSpace(c)) {
            if (i + 1 == line.size())
                break;
            running += spaceWidth;
        } else {
            running += advance(c);
        }
        width = std::max(width, running);
    }
    return width;
}

POINT_2D_INT LineOrigin(const ROI_2D_INT& region, const POINT_2D_INT& offset, const overlay_text_info& info,
                        double lineWidth, double fontHeight, std::int32_t index, std::int32_t count)
{
    const double x = region.x, y = region.y, w = region.width, h = region.height;
    double left = x;
    if (info.horizontalAlignment == kCentre)
        left = Truncate((w - lineWidth) * 0.5 + x);
    else if (info.horizontalAlignment == kEnd)
        left = Truncate((w + x) - lineWidth);
    double top = 0;
    if (info.verticalAlignment == kCentre)
        top = Truncate(h * 0.5 + y - count * fontHeight * 0.5 + index * fontHeight);
    else if (info.verticalAlignment == kEnd)
        top = Truncate((y + h) + (index - count) * fontHeight);
    else
        top = Truncate(y + index * fontHeight);
    return {Truncate(left + offset.x), Truncate(top + offset.y)};
}

void LayOut(const std::string& text, const ROI_2D_INT& region, const POINT_2D_INT& offset,
            const overlay_text_info& info, double fontWidth, double fontHeight, const AdvanceOf& advance,
            const DrawAt& draw)
{
    const std::string laidOut = info.wordWrap ? WrapWords(text, region.width, fontWidth, advance) : text;
    const std::vector<std::string> lines = SplitLines(laidOut);
    const auto count = static_cast<std::int32_t>(lines.size());
    const std::int32_t spaceStep = Truncate(fontWidth);
    for (std::int32_t index = 0; index < count; ++index) {
        const std::string& line = lines[static_cast<std::size_t>(index)];
        const POINT_2D_INT origin =
            LineOrigin(region, offset, info, LineWidth(line, fontWidth, advance), fontHeight, index, count);
        // The pen moves in 64 bits; what a glyph is given is held to 32.
        std::int64_t x = origin.x;
        const std::int64_t y = origin.y;
        std::int64_t width = std::int64_t{region.width} + (std::int64_t{region.x} - x);
        const std::int64_t height = std::int64_t{region.height} + (std::int64_t{region.y} - y);
        for (std::size_t i = 0; i < line.size() && width >= 1 && height >= 1; ++i) {
            const char c = line[i];
            if (c == kCarriageReturn)
                continue;
            std::int64_t step = spaceStep;
            if (IsWhiteSpace(c)) {
                if (i + 1 == line.size())
                    break;
            } else {
                step = draw(c, {Truncate(static_cast<double>(x)), Truncate(static_cast<double>(y)),
                                Truncate(static_cast<double>(width)), Truncate(static_cast<double>(height))});
            }
            x += step;
            width -= step;
        }
    }
}

}  // namespace Qev::text_layout
