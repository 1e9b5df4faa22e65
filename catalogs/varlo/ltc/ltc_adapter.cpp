#include "catalogs/varlo/ltc/ltc_adapter.h"

#include <ltc.h>

#include <cmath>
#include <cstdlib>

namespace Qev::varlo::ltc {

namespace {

constexpr std::int64_t kRateScale = 100000;

LTCDecoder* AsDecoder(void* decoder) { return static_cast<LTCDecoder*>(decoder); }
LTCEncoder* AsEncoder(void* encoder) { return static_cast<LTCEncoder*>(encoder); }

LTC_TV_STANDARD StandardOf(int fps)
{
    switch (fps) {
    case 24: return LTC_TV_FILM_24;
    case 25: return LTC_TV_625_50;
    default: return LTC_TV_525_60;
    }
}

}  // namespace

int FrameRate::WholeFrames() const
{
    const double q = std::fabs(Value());
    int whole = static_cast<int>(std::ceil(q));
    if (whole - q > 0.5)
        --whole;
    return whole;
}

FrameRate MakeFrameRate(double rate)
{
    if (std::round(rate * 100.0) == 2997.0)
        return {30000, 1001, true};
    return {static_cast<std::int64_t>(std::llround(rate * kRateScale)), kRateScale, false};
}

TIME WordTime(const Word& word, const FrameRate& rate)
{
    if (rate.numerator == 0)
        return 0;
    // Whole numbers throughout: the count and its milliseconds truncated as
    // the exact fractions are (1800 frames at 30000/1001: 60060 ms).
    const std::int64_t h = word.hours;
    const std::int64_t m = word.minutes;
    const std::int64_t s = word.seconds;
    const std::int64_t f = word.frames;
    std::int64_t count = 0;
    if (rate.drop) {
        const std::int64_t whole = rate.WholeFrames();
        count = (s + 60 * (m % 10)) * whole + (3600 * h + 600 * (m / 10)) * rate.numerator / rate.denominator + f -
                2 * (m % 10);
    } else {
        count = ((3600 * h + 60 * m + s) * rate.numerator + f * rate.denominator) / rate.denominator;
    }
    const std::int64_t milliseconds = count * 1000 * rate.denominator / rate.numerator;
    return milliseconds * 10'000;
}

std::unique_ptr<Decoder> Decoder::Create(int samplesPerFrame, int queueLength)
{
    LTCDecoder* decoder = ltc_decoder_create(samplesPerFrame, queueLength);
    return decoder ? std::unique_ptr<Decoder>(new Decoder(decoder)) : nullptr;
}

Decoder::~Decoder() { ltc_decoder_free(AsDecoder(m_decoder)); }

void Decoder::Write(std::int16_t* samples, std::size_t count, std::int64_t position)
{
    ltc_decoder_write_s16(AsDecoder(m_decoder), samples, count, position);
}

bool Decoder::Read(Word& word)
{
    LTCFrameExt frame;
    if (ltc_decoder_read(AsDecoder(m_decoder), &frame) <= 0)
        return false;
    const LTCFrame& ltc = frame.ltc;
    word.frames = static_cast<int>(ltc.frame_tens * 10 + ltc.frame_units);
    word.seconds = static_cast<int>(ltc.secs_tens * 10 + ltc.secs_units);
    word.minutes = static_cast<int>(ltc.mins_tens * 10 + ltc.mins_units);
    word.hours = static_cast<int>(ltc.hours_tens * 10 + ltc.hours_units);
    word.dropFrame = ltc.dfbit != 0;
    word.start = frame.off_start;
    word.end = frame.off_end;
    return true;
}

std::unique_ptr<Encoder> Encoder::Create(double sampleRate, double rate, int wholeFrames, bool drop)
{
    LTCEncoder* encoder = ltc_encoder_create(sampleRate, rate, StandardOf(wholeFrames), LTC_BGF_DONT_TOUCH);
    return encoder ? std::unique_ptr<Encoder>(new Encoder(encoder, wholeFrames, drop)) : nullptr;
}

// The word with the drop-frame bit the rate asks for (the library sets it by
// the rate it was made for), and its parity.
void Encoder::SetFrame(void* word)
{
    auto& frame = *static_cast<LTCFrame*>(word);
    frame.dfbit = m_drop ? 1 : 0;
    ltc_frame_set_parity(&frame, StandardOf(m_fps));
    ltc_encoder_set_frame(AsEncoder(m_encoder), &frame);
}

Encoder::~Encoder() { ltc_encoder_free(AsEncoder(m_encoder)); }

std::size_t Encoder::BufferSize() const { return ltc_encoder_get_buffersize(AsEncoder(m_encoder)); }

void Encoder::SetTime(int hours, int minutes, int seconds, int frames)
{
    SMPTETimecode time{};
    time.hours = static_cast<unsigned char>(hours);
    time.mins = static_cast<unsigned char>(minutes);
    time.secs = static_cast<unsigned char>(seconds);
    time.frame = static_cast<unsigned char>(frames);
    ltc_encoder_set_timecode(AsEncoder(m_encoder), &time);
    LTCFrame frame;
    ltc_encoder_get_frame(AsEncoder(m_encoder), &frame);
    SetFrame(&frame);
}

void Encoder::GetTime(int& hours, int& minutes, int& seconds, int& frames) const
{
    SMPTETimecode time{};
    ltc_encoder_get_timecode(AsEncoder(m_encoder), &time);
    hours = time.hours;
    minutes = time.mins;
    seconds = time.secs;
    frames = time.frame;
}

std::size_t Encoder::EncodeByte(int byte, std::int16_t* samples)
{
    LTCEncoder* encoder = AsEncoder(m_encoder);
    ltc_encoder_encode_byte(encoder, byte, 1.0);
    ltcsnd_sample_t* made = nullptr;
    const int count = ltc_encoder_get_bufferptr(encoder, &made, 1);
    for (int k = 0; k < count; ++k)
        samples[k] = static_cast<std::int16_t>((static_cast<int>(made[k]) - 128) * 256);
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

void Encoder::NextFrame()
{
    LTCFrame frame;
    ltc_encoder_get_frame(AsEncoder(m_encoder), &frame);
    frame.dfbit = m_drop ? 1 : 0;
    ltc_frame_increment(&frame, m_fps, StandardOf(m_fps), 0);
    SetFrame(&frame);
}

}  // namespace Qev::varlo::ltc
