#include "catalogs/base/midi/midi_file.h"

#include <algorithm>
#include <cstring>

namespace Qev::base::midi {

namespace {

constexpr std::uint8_t kMeta = 0xFF;
constexpr std::uint8_t kSysEx = 0xF0;
constexpr std::uint8_t kSysExEscape = 0xF7;
constexpr std::uint8_t kSetTempo = 0x51;
constexpr std::uint8_t kTimeSignature = 0x58;
constexpr std::uint8_t kFirstText = 0x01;
constexpr std::uint8_t kLastText = 0x07;

struct Refusal {
    const char* text;
};
// The reasons; the reading stops with the first one.
constexpr Refusal kEndsEarly{"The MIDI file ends before its last chunk does"};
constexpr Refusal kPastChunk{"A MIDI track has an event that runs past the end of its chunk"};
constexpr Refusal kLongNumber{"A MIDI track has a variable-length number longer than four bytes"};
constexpr Refusal kNoStatus{"A MIDI track has a data byte before any status byte"};
constexpr Refusal kTimeCode{"The MIDI file has a time-code division, which is not supported"};
constexpr Refusal kNoTicks{"The MIDI file has a division of 0 ticks per quarter note"};

struct NotMidi {};

std::uint32_t BigEndian(const std::uint8_t* bytes, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// Reads bounded by what is left of the current chunk.
class ChunkReader {
public:
    explicit ChunkReader(KRLibs::IByteReader& reader) : m_reader(reader) {}

    void Begin(std::uint32_t length) { m_left = length; }
    bool More() const { return m_left > 0; }

    void Get(std::uint8_t* destination, std::size_t count)
    {
        if (count > m_left)
            throw kPastChunk;
        Whole(destination, count);
        m_left -= static_cast<std::uint32_t>(count);
    }
    std::uint8_t Byte()
    {
        std::uint8_t b = 0;
        Get(&b, 1);
        return b;
    }
    std::uint32_t Number()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t b = Byte();
            value = value << 7 | (b & 0x7F);
            if (!(b & 0x80))
                return value;
        }
        throw kLongNumber;
    }
    // Passes over bytes of the chunk, the first `keep` of them into the text.
    void Skip(std::uint32_t count, std::string* text = nullptr, std::size_t keep = 0)
    {
        if (count > m_left)
            throw kPastChunk;
        std::uint8_t piece[512];
        while (count > 0) {
            const std::size_t n = std::min<std::size_t>(count, sizeof piece);
            Get(piece, n);
            if (text && text->size() < keep)
                text->append(reinterpret_cast<const char*>(piece), std::min(n, keep - text->size()));
            count -= static_cast<std::uint32_t>(n);
        }
    }
    // Bytes outside any chunk: the tags and lengths of the chunks.
    void Whole(std::uint8_t* destination, std::size_t count)
    {
        if (m_reader.Read(destination, count) != count)
            throw kEndsEarly;
    }

private:
    KRLibs::IByteReader& m_reader;
    std::uint32_t m_left = 0;
};

void Keep(MidiTrack& track, std::uint32_t word, bool tempo, bool timeSignature)
{
    track.events.push_back(word);
    track.ticks.push_back(track.tickPosition);
    track.tempo.push_back(tempo);
    track.timeSignature.push_back(timeSignature);
}

// Channel messages with one data byte: program change and channel pressure.
bool OneDataByte(std::uint8_t status) { return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0; }

void ReadTrack(ChunkReader& in, MidiTrack& track)
{
    std::uint8_t running = 0;
    while (in.More()) {
        track.tickPosition += in.Number();
        const std::uint8_t b = in.Byte();
        if (b == kMeta) {
            const std::uint8_t type = in.Byte();
            const std::uint32_t length = in.Number();
            if (type >= kFirstText && type <= kLastText) {
                std::string& text = track.texts[type - kFirstText];
                text.clear();
                in.Skip(length, &text, kMaxTextLength);
            } else if (type == kSetTempo && length >= 3) {
                std::uint8_t t[3];
                in.Get(t, 3);
                in.Skip(length - 3);
                Keep(track, std::uint32_t{t[2]} | std::uint32_t{t[1]} << 8 | std::uint32_t{t[0]} << 16, true, false);
            } else if (type == kTimeSignature && length >= 2) {
                std::uint8_t s[2];
                in.Get(s, 2);
                in.Skip(length - 2);
                Keep(track, std::uint32_t{s[0]} << 8 | std::uint32_t{s[1]} << 16, false, true);
            } else {
                in.Skip(length);
            }
        } else if (b == kSysEx || b == kSysExEscape) {
            in.Skip(in.Number());
        } else {
            std::uint8_t data1;
            if (b & 0x80) {
                running = b;
                data1 = in.Byte();
            } else {
                if (!running)
                    throw kNoStatus;
                data1 = b;
            }
            const std::uint8_t data2 = OneDataByte(running) ? 0 : in.Byte();
            Keep(track, std::uint32_t{running} | std::uint32_t{data1} << 8 | std::uint32_t{data2} << 16, false,
                 false);
        }
    }
}

}  // namespace

MidiLoad ReadMidiFile(KRLibs::IByteReader& reader, MidiSong& song, std::string& error)
{
    song.tracks.clear();
    error.clear();
    ChunkReader in(reader);
    MidiTrack current;
    try {
        std::uint8_t header[8];
        if (reader.Read(header, 8) != 8 || std::memcmp(header, "MThd", 4) != 0 || BigEndian(header + 4, 4) != 6)
            throw NotMidi{};
        std::uint8_t fields[6];
        in.Whole(fields, 6);
        song.format = static_cast<std::int32_t>(BigEndian(fields, 2));
        const std::uint32_t count = BigEndian(fields + 2, 2);
        const std::uint32_t division = BigEndian(fields + 4, 2);
        if (division & 0x8000)
            throw kTimeCode;
        if (division == 0)
            throw kNoTicks;
        song.ticksPerQuarter = static_cast<std::int32_t>(division);
        if (song.format >= 2)
            return MidiLoad::kLoaded;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint8_t chunk[8];
            in.Whole(chunk, 8);
            if (std::memcmp(chunk, "MTrk", 4) != 0)
                throw NotMidi{};
            in.Begin(BigEndian(chunk + 4, 4));
            // A track with nothing to play is dropped; its texts stay for the next one.
            current.events.clear();
            current.ticks.clear();
            current.tempo.clear();
            current.timeSignature.clear();
            current.tickPosition = 0;
            ReadTrack(in, current);
            if (!current.events.empty()) {
                song.tracks.push_back(std::move(current));
                current = MidiTrack{};
            }
        }
        return MidiLoad::kLoaded;
    } catch (NotMidi) {
        return MidiLoad::kNotMidi;
    } catch (Refusal refusal) {
        error = refusal.text;
        return MidiLoad::kRefused;
    }
}

}  // namespace Qev::base::midi
