#include "catalogs/decklink/simulated_card.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

namespace Qev::decklink {

namespace {

// The display modes as the card answers them.
const std::vector<DisplayMode>& CardModes()
{
    static const std::vector<DisplayMode> modes = {
        {FourCC("ntsc"), 720, 486, 1001, 30000},  {FourCC("nt23"), 720, 486, 1001, 30000},
        {FourCC("pal "), 720, 576, 1000, 25000},  {FourCC("ntsp"), 720, 486, 1001, 30000},
        {FourCC("palp"), 720, 576, 1000, 25000},  {FourCC("23ps"), 1920, 1080, 1001, 24000},
        {FourCC("24ps"), 1920, 1080, 1000, 24000}, {FourCC("Hp25"), 1920, 1080, 1000, 25000},
        {FourCC("Hp29"), 1920, 1080, 1001, 30000}, {FourCC("Hp30"), 1920, 1080, 1000, 30000},
        {FourCC("Hi50"), 1920, 1080, 1000, 25000}, {FourCC("Hi59"), 1920, 1080, 1001, 30000},
        {FourCC("Hi60"), 1920, 1080, 1000, 30000}, {FourCC("Hp50"), 1920, 1080, 1000, 50000},
        {FourCC("Hp59"), 1920, 1080, 1001, 60000}, {FourCC("Hp60"), 1920, 1080, 1000, 60000},
        {FourCC("hp50"), 1280, 720, 1000, 50000},  {FourCC("hp59"), 1280, 720, 1001, 60000},
        {FourCC("hp60"), 1280, 720, 1000, 60000},  {FourCC("2k23"), 2048, 1556, 1001, 24000},
        {FourCC("2k24"), 2048, 1556, 1000, 24000}, {FourCC("2k25"), 2048, 1556, 1000, 25000},
    };
    return modes;
}

// BGRA of the eight bars, white to black.
constexpr std::uint8_t kBars[8][4] = {{191, 191, 191, 255}, {0, 191, 191, 255}, {191, 191, 0, 255},
                                      {0, 191, 0, 255},     {191, 0, 191, 255}, {0, 0, 191, 255},
                                      {191, 0, 0, 255},     {0, 0, 0, 255}};

class Frame final : public VideoFrame {
public:
    Result GetBytes(void** bytes) override
    {
        *bytes = data.data();
        return kOk;
    }
    std::int32_t GetRowBytes() override { return rowBytes; }

    std::vector<std::uint8_t> data;
    std::int32_t rowBytes = 0;
};

class Packet final : public AudioPacket {
public:
    Result GetBytes(void** bytes) override
    {
        *bytes = data.data();
        return kOk;
    }
    std::int32_t GetSampleFrameCount() override { return frames; }

    std::vector<std::uint8_t> data;
    std::int32_t frames = 0;
};

class SimulatedInput final : public CardInput {
public:
    ~SimulatedInput() override { StopStreams(); }

    Result SetCallback(InputCallback* callback) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_callback = callback;
        return kOk;
    }
    Result EnableVideoInput(std::uint32_t mode, std::uint32_t pixelFormat, std::uint32_t) override
    {
        const DisplayMode* found = nullptr;
        for (const DisplayMode& m : CardModes())
            if (m.code == mode) found = &m;
        if (!found || !SupportsPixelFormat(pixelFormat)) return kInvalidArgument;
        std::lock_guard<std::mutex> lock(m_lock);
        m_mode = *found;
        m_pixelFormat = pixelFormat;
        m_video = true;
        return kOk;
    }
    Result DisableVideoInput() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_video = false;
        return kOk;
    }
    Result EnableAudioInput(std::uint32_t rate, std::uint32_t sampleType, std::uint32_t channels) override
    {
        if (rate != kAudioRate || (sampleType != 16 && sampleType != 32) || channels < 1 || channels > 64)
            return kInvalidArgument;
        std::lock_guard<std::mutex> lock(m_lock);
        m_sampleType = sampleType;
        m_channels = channels;
        m_audio = true;
        return kOk;
    }
    Result DisableAudioInput() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_audio = false;
        return kOk;
    }
    Result StartStreams() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_thread.joinable()) return kFail;
        m_stop = false;
        m_thread = std::thread([this] { Run(); });
        return kOk;
    }
    Result StopStreams() override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
        return kOk;
    }
    std::vector<DisplayMode> DisplayModes() override { return CardModes(); }
    bool SupportsPixelFormat(std::uint32_t format) override
    {
        return format == kPixelFormatUYVY || format == kPixelFormatBGRA;
    }

private:
    void Run()
    {
        using Clock = std::chrono::steady_clock;
        std::unique_lock<std::mutex> lock(m_lock);
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(static_cast<double>(m_mode.frameDuration) / m_mode.timeScale));
        auto due = Clock::now() + period;
        std::uint32_t number = 0;
        std::int64_t sampleIndex = 0;
        while (!m_wake.wait_until(lock, due, [this] { return m_stop; })) {
            due += period;
            Frame frame;
            Packet packet;
            if (m_video) Draw(frame, number);
            if (m_audio) sampleIndex = Tone(packet, sampleIndex);
            ++number;
            InputCallback* callback = m_callback;
            if (!callback) continue;
            lock.unlock();
            callback->VideoInputFrameArrived(frame.data.empty() ? nullptr : &frame,
                                             packet.data.empty() ? nullptr : &packet);
            lock.lock();
        }
    }

    void Draw(Frame& frame, std::uint32_t number) const
    {
        const bool bgra = m_pixelFormat == kPixelFormatBGRA;
        const std::int32_t width = m_mode.width, height = m_mode.height;
        frame.rowBytes = width * (bgra ? 4 : 2);
        frame.data.resize(static_cast<std::size_t>(frame.rowBytes) * static_cast<std::size_t>(height));
        std::vector<std::uint8_t> row(static_cast<std::size_t>(frame.rowBytes));
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint8_t* bar = kBars[x * 8 / width];
            if (bgra) {
                std::memcpy(&row[static_cast<std::size_t>(x) * 4], bar, 4);
            } else {
                // Luma and chroma of the bar, U and V on even pixels.
                const double b = bar[0], g = bar[1], r = bar[2];
                const double y = 16 + (65.7 * r + 129.1 * g + 25.1 * b) / 256;
                const double u = 128 + (-37.9 * r - 74.5 * g + 112.4 * b) / 256;
                const double v = 128 + (112.4 * r - 94.2 * g - 18.2 * b) / 256;
                row[static_cast<std::size_t>(x) * 2] = static_cast<std::uint8_t>(x % 2 == 0 ? u : v);
                row[static_cast<std::size_t>(x) * 2 + 1] = static_cast<std::uint8_t>(y);
            }
        }
        for (std::int32_t y = 0; y < height; ++y)
            std::memcpy(&frame.data[static_cast<std::size_t>(y) * row.size()], row.data(), row.size());
        std::memcpy(frame.data.data(), &number, sizeof number);
    }

    std::int64_t Tone(Packet& packet, std::int64_t first) const
    {
        // The mode's samples per frame at 48 kHz.
        const std::int32_t frames = static_cast<std::int32_t>(
            std::llround(static_cast<double>(kAudioRate) * m_mode.frameDuration / m_mode.timeScale));
        const std::size_t bytes = m_sampleType / 8;
        packet.frames = frames;
        packet.data.resize(static_cast<std::size_t>(frames) * m_channels * bytes);
        for (std::int32_t f = 0; f < frames; ++f) {
            const double phase = 2 * std::numbers::pi * kSimulatedToneHz * static_cast<double>(first + f) / kAudioRate;
            const double value = std::sin(phase) * kSimulatedTonePeak16;
            const auto s16 = static_cast<std::int16_t>(std::lround(value));
            const std::int32_t s32 = static_cast<std::int32_t>(std::llround(value * 65536.0));
            for (std::uint32_t c = 0; c < m_channels; ++c) {
                std::uint8_t* at = &packet.data[(static_cast<std::size_t>(f) * m_channels + c) * bytes];
                if (bytes == 2)
                    std::memcpy(at, &s16, 2);
                else
                    std::memcpy(at, &s32, 4);
            }
        }
        return first + frames;
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_stop = false;
    InputCallback* m_callback = nullptr;
    DisplayMode m_mode = CardModes()[2];
    std::uint32_t m_pixelFormat = kPixelFormatBGRA;
    bool m_video = false, m_audio = false;
    std::uint32_t m_sampleType = 16, m_channels = 2;
};

class SimulatedCard final : public Card {
public:
    std::shared_ptr<CardInput> QueryInput() override { return std::make_shared<SimulatedInput>(); }
};

class SimulatedIterator final : public CardIterator {
public:
    Result Next(std::shared_ptr<Card>* card) override
    {
        if (m_given) return kFail;
        m_given = true;
        *card = std::make_shared<SimulatedCard>();
        return kOk;
    }

private:
    bool m_given = false;
};

}  // namespace

std::unique_ptr<CardIterator> CreateSimulatedIterator() { return std::make_unique<SimulatedIterator>(); }

}  // namespace Qev::decklink
