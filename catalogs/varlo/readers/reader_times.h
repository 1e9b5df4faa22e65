#pragma once
// The times of the motion-capture file readers: seconds into kernel ticks,
// the SMPTE texts of the TSV files, and the time map that relates the times
// of a file to its records.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "qev/types.h"

namespace Qev::varlo {

// Seconds into ticks as the readers key their times: with w the seconds
// truncated toward zero and f = fmod(s, 1), w * 10^7 + trunc(f * 10^7) + 1
// (the final tick belongs to the rule: 1.5 s gives 15000001). Nothing for a
// value that is not a number or whose ticks would not fit in a TIME.
std::optional<TIME> SecondsToTicks(double seconds);

// An SMPTE text is usable when it has exactly 14 characters
// ("HH:MM:SS:FF:SS", the separators not examined): its seconds are
// subframes / frequency + frames / 25 + seconds + 60 minutes + 3600 hours,
// each part read as a decimal integer from its two characters. Nothing for
// another length. A frequency that is not positive gives the subframes no
// length (a header without a usable frequency).
std::optional<double> SmpteTextSeconds(std::string_view text, std::int32_t frequency);

// An ordered map from time keys to record indices, built once per file and
// looked up at every execution: a sorted vector. A key already present keeps
// its first record.
class TimeMap {
public:
    using Entry = std::pair<TIME, std::int64_t>;

    void Clear() { m_entries.clear(); }
    // Entries are added in record order; a key below the last one is put in
    // its place.
    void Add(TIME key, std::int64_t record);
    bool Empty() const { return m_entries.empty(); }
    std::int64_t Size() const { return static_cast<std::int64_t>(m_entries.size()); }
    const Entry& At(std::int64_t index) const { return m_entries[static_cast<std::size_t>(index)]; }
    const Entry& Front() const { return m_entries.front(); }
    const Entry& Back() const { return m_entries.back(); }
    // The index of the first entry whose key is not below the time (Size()
    // when there is none).
    std::int64_t LowerBound(TIME time) const;

private:
    std::vector<Entry> m_entries;
};

}  // namespace Qev::varlo
