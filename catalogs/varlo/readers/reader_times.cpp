#include "catalogs/varlo/readers/reader_times.h"

#include <algorithm>
#include <cmath>

namespace Qev::varlo {

namespace {

constexpr double kTicksPerSecond = 10'000'000.0;
// Whole seconds whose ticks, with the fraction and the final tick, fit in a TIME.
constexpr double kLargestSeconds = 9.2e11;

// The decimal integer at the start of two characters, as atoi reads them:
// leading blanks, a sign, then digits.
int TwoDigits(std::string_view text, std::size_t at)
{
    const std::string_view part = text.substr(at, 2);
    std::size_t i = 0;
    while (i < part.size() && (part[i] == ' ' || part[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == '-' || part[i] == '+'))
        negative = part[i++] == '-';
    int value = 0;
    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i)
        value = value * 10 + (part[i] - '0');
    return negative ? -value : value;
}

}  // namespace

std::optional<TIME> SecondsToTicks(double seconds)
{
    if (!(std::fabs(seconds) < kLargestSeconds))
        return std::nullopt;
    const double whole = std::trunc(seconds);
    const double fraction = std::fmod(seconds, 1.0);
    return static_cast<TIME>(whole) * 10'000'000 + static_cast<TIME>(std::trunc(fraction * kTicksPerSecond)) + 1;
}

std::optional<double> SmpteTextSeconds(std::string_view text, std::int32_t frequency)
{
    constexpr std::size_t kSmpteLength = 14;
    if (text.size() != kSmpteLength)
        return std::nullopt;
    const int hours = TwoDigits(text, 0);
    const int minutes = TwoDigits(text, 3);
    const int seconds = TwoDigits(text, 6);
    const int frames = TwoDigits(text, 9);
    const int subframes = TwoDigits(text, 12);
    const double subframeSeconds = frequency > 0 ? static_cast<double>(subframes) / frequency : 0.0;
    return subframeSeconds + frames / 25.0 + seconds + 60.0 * minutes +
           3600.0 * hours;
}

void TimeMap::Add(TIME key, std::int64_t record)
{
    if (m_entries.empty() || key > m_entries.back().first) {
        m_entries.emplace_back(key, record);
        return;
    }
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                     [](const Entry& entry, TIME time) { return entry.first < time; });
    if (at->first != key)
        m_entries.emplace(at, key, record);
}

std::int64_t TimeMap::LowerBound(TIME time) const
{
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), time,
                                     [](const Entry& entry, TIME t) { return entry.first < t; });
    return static_cast<std::int64_t>(at - m_entries.begin());
}

}  // namespace Qev::varlo
