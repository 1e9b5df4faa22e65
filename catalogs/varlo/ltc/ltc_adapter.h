#pragma once
// The linear timecode (LTC) library as the timecode blocks use it: our own
// frame-rate record and the time of a decoded word, and thin owners of the
// library's decoder and encoder. The only code that sees the library's
// header is ltc_adapter.cpp.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "qev/types.h"

namespace Qev::varlo::ltc {

// A frame rate as a fraction: a rate that is 29.97 at two decimals is
// 30000/1001 with drop-frame counting, any other rate r is
// round(r x 100000) / 100000 without drop frames.
struct FrameRate {
    std::int64_t numerator = 0;
    std::int64_t denominator = 1;
    bool drop = false;
    double Value() const { return static_cast<double>(numerator) / static_cast<double>(denominator); }
    // The whole frames of a second: ceil(|Q|), less 1 when that is over half a
    // frame above it (30 for 29.97).
    int WholeFrames() const;
};
FrameRate MakeFrameRate(double rate);

// A word of timecode as read from its BCD digits.
struct Word {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
    bool dropFrame = false;
    std::int64_t start = 0;  // the stream positions of its first and last sample
    std::int64_t end = 0;
};

// The time of a word at the rate, in whole milliseconds as ticks: the frames
// counted from midnight (drop frames skipped at drop-frame rates) over the
// rate.
TIME WordTime(const Word& word, const FrameRate& rate);

class Decoder {
public:
    // Null when the library makes no decoder.
    static std::unique_ptr<Decoder> Create(int samplesPerFrame, int queueLength);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Samples of the stream from the position of the first.
    void Write(std::int16_t* samples, std::size_t count, std::int64_t position);
    // The next word completed, in order; false when none is waiting.
    bool Read(Word& word);

private:
    explicit Decoder(void* decoder) : m_decoder(decoder) {}
    void* m_decoder;
};

class Encoder {
public:
    // Null when the library makes no encoder. The word lasts 1 / rate s; it
    // counts `wholeFrames` frames a second (24, 25, 30...: the TV standard of
    // that rate), skipping the drop frames when `drop` is set.
    static std::unique_ptr<Encoder> Create(double sampleRate, double rate, int wholeFrames, bool drop);
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // The most samples one byte may give.
    std::size_t BufferSize() const;
    // The word to be encoded next.
    void SetTime(int hours, int minutes, int seconds, int frames);
    void GetTime(int& hours, int& minutes, int& seconds, int& frames) const;
    // Encodes byte 0 .. 9 of the word as signed 16-bit samples into
    // `samples` (room for BufferSize()); their number.
    std::size_t EncodeByte(int byte, std::int16_t* samples);
    // The next frame's word.
    void NextFrame();

private:
    Encoder(void* encoder, int fps, bool drop) : m_encoder(encoder), m_fps(fps), m_drop(drop) {}
    void SetFrame(void* frame);
    void* m_encoder;
    int m_fps;
    bool m_drop;
};

}  // namespace Qev::varlo::ltc
