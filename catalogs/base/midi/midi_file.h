#pragma once
// Standard MIDI File reading: the header chunk and the track chunks of a
// format 0 or 1 file, into one record per track that has something to play.
// Kept are the channel messages (running status included), the Set Tempo and
// Time Signature meta events; the seven text events give the track's texts;
// everything else is skipped by its length. Multi-byte numbers are
// big-endian.
//
// The file is outside input and is read defensively: every read stays inside
// its chunk, a file that ends early ends the reading, lengths are
// variable-length quantities of at most four bytes, system-exclusive data is
// skipped by its length, a text longer than a track's text field is cut, the
// track count of the header reserves nothing, and a time-code division or a
// division of 0 ticks is refused (the player times by ticks per quarter).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base/krlibs/buffer_file.h"

namespace Qev::base::midi {

// The longest text kept per text event type (a longer one is cut).
constexpr std::size_t kMaxTextLength = 255;

struct MidiTrack {
    // Meta events 0x01 to 0x07: text, copyright, track name, instrument,
    // lyric, marker, cue point; the latest of each.
    std::array<std::string, 7> texts;
    // One word per kept event: status in byte 0, data 1 in byte 1, data 2 in
    // byte 2. A Set Tempo event holds the tempo (microseconds per quarter) in
    // its low 24 bits; a Time Signature event the numerator in byte 1 and the
    // denominator's power of two in byte 2.
    std::vector<std::uint32_t> events;
    std::vector<std::uint32_t> ticks;  // absolute, from the start of the track
    std::vector<bool> tempo;
    std::vector<bool> timeSignature;
    std::uint32_t tickPosition = 0;  // while reading: the sum of the delta times
    std::uint32_t cursor = 0;        // while playing: the next event
};

struct MidiSong {
    std::int32_t format = 0;
    std::int32_t ticksPerQuarter = 0;
    std::vector<MidiTrack> tracks;  // the kept ones
};

enum class MidiLoad {
    kLoaded,
    kNotMidi,  // a wrong chunk tag or header length (the tracks before it stay)
    kRefused,  // a reason in the error text (the tracks before it stay)
};

// Reads the song from the reader; the error text says why it was refused.
MidiLoad ReadMidiFile(KRLibs::IByteReader& reader, MidiSong& song, std::string& error);

}  // namespace Qev::base::midi
