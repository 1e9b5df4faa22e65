// Feeds arbitrary bytes to the Standard MIDI File reader. Checks beside memory
// safety: the reading ends, every kept track has something to play and four
// event lists of one length, no text passes its field, and no more events are
// kept than the input has bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogs/base/midi/midi_file.h"

namespace {

class MemoryReader final : public KRLibs::IByteReader {
public:
    MemoryReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_left(size) {}
    std::size_t Read(void* destination, std::size_t count) override
    {
        const std::size_t n = count < m_left ? count : m_left;
        if (n)
            std::memcpy(destination, m_data, n);
        m_data += n;
        m_left -= n;
        return n;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_left;
};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Qev::base::midi;
    MemoryReader reader(data, size);
    MidiSong song;
    std::string error;
    const MidiLoad result = ReadMidiFile(reader, song, error);
    Check((result == MidiLoad::kRefused) == !error.empty());
    if (result == MidiLoad::kLoaded)
        Check(song.ticksPerQuarter > 0 && song.ticksPerQuarter < 0x8000);
    std::size_t events = 0;
    for (const MidiTrack& track : song.tracks) {
        Check(!track.events.empty());
        Check(track.ticks.size() == track.events.size() && track.tempo.size() == track.events.size() &&
              track.timeSignature.size() == track.events.size());
        for (const std::string& text : track.texts)
            Check(text.size() <= kMaxTextLength);
        events += track.events.size();
    }
    Check(events <= size);
    return 0;
}
