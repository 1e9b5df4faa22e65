#pragma once
// The microDig's wire protocol: MIDI System Exclusive messages
// F0 7D <device id> <command> <data bytes below 0x80> F7, plus the single
// system-reset byte FF and the raw bytes of user commands.
//
// What the block sends: set-up, system reset, interval, stream on/off per
// channel, high resolution per channel. What it understands: data messages
// (one value per enabled channel; 8 x b1 + (b2 >> 2) at high resolution, b1
// alone at low resolution), status (0x25), battery level (0x72) and the reset
// acknowledgement (0x23); messages of other commands are skipped to their F7
// and the device id of incoming messages is ignored.
//
// The rings: MicroDigParser keeps the 256 bytes of the message being received
// (its owner's thread alone pushes and parses them); FrameRing hands decoded
// frames from that thread to one consumer. Neither overwrites what has not
// been read: a byte ring that fills drops its oldest byte (a run of 255
// bytes without a message end is no message), a full frame ring drops the new
// frame; both count what they dropped.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Qev::icubex {

inline constexpr int kChannelCount = 8;
inline constexpr std::uint8_t kSysExStart = 0xF0;
inline constexpr std::uint8_t kSysExEnd = 0xF7;
inline constexpr std::uint8_t kManufacturer = 0x7D;
inline constexpr std::uint8_t kDeviceID = 0x00;
inline constexpr std::uint8_t kSystemReset = 0xFF;

// Commands the block sends.
inline constexpr std::uint8_t kStreamCommand = 0x01;
inline constexpr std::uint8_t kResolutionCommand = 0x02;
inline constexpr std::uint8_t kIntervalCommand = 0x03;
inline constexpr std::uint8_t kSetUpCommand = 0x5A;
// Commands the device sends.
inline constexpr std::uint8_t kDataCommand = 0x00;
inline constexpr std::uint8_t kResetAckCommand = 0x23;
inline constexpr std::uint8_t kStatusCommand = 0x25;
inline constexpr std::uint8_t kBatteryCommand = 0x72;

// Sampling interval: 14 bits of milliseconds, 0 sent as 1.
inline constexpr int kIntervalMask = 0x3FFF;
// The most bytes a user command sends.
inline constexpr std::size_t kMaxCommandBytes = 32;
// The line's byte rate that bounds the sampling rate (57600 baud, 10 bits a
// byte, less the device's own pauses), and the device's fastest rate.
inline constexpr int kLineBytesPerSecond = 11520;
inline constexpr int kFastestRate = 1000;

using Bytes = std::vector<std::uint8_t>;

// Per channel: on or off, and high (two bytes) or low (one byte) resolution.
struct ChannelTable {
    std::array<bool, kChannelCount> enabled{};
    std::array<bool, kChannelCount> high{};

    static ChannelTable AllOnHigh();
    // Channel c on when bit c of the mask is set; resolutions unchanged.
    void EnableFromBitmap(std::int32_t bitmap);
    int EnabledCount() const;
    // The data bytes of one data message: one per enabled channel, one more
    // for each at high resolution (0 to 16).
    int CountFrameBytes() const;
    // The same table packed into two bytes (bit c: channel c), for a table
    // that another thread reads.
    std::uint16_t Packed() const;
    static ChannelTable Unpacked(std::uint16_t packed);
};

Bytes SetUpMessage();
// The interval message for INTERVAL (its low 14 bits, 1 when those are 0).
Bytes IntervalMessage(std::int32_t interval);
Bytes StreamMessage(int channel, bool on);
Bytes ResolutionMessage(int channel);

// The fastest sampling rate, in Hz, that the line carries with `enabled`
// channels at high resolution.
int MaxSampleRate(int enabled);

// One token of a command text: an optional "0x"/"0X" (or else a single "0")
// prefix, then hexadecimal digits, any other character ending it. A digit
// that is not the token's last counts 16 times its value, the last one its
// value (so one- and two-digit tokens read as hexadecimal bytes).
int HexToByte(std::string_view token);

enum class CommandParse { kValid, kInvalid, kTooLong };
// The bytes of a Command text. A text with neither a blank nor an 'x' is one
// decimal number (its leading integer, as strtol reads it), low 8 bits, which
// must not be 0; otherwise each blank-separated token gives the low 8 bits of
// its HexToByte, in the order of the text, and at most kMaxCommandBytes
// tokens are taken.
CommandParse ParseCommand(std::string_view text, Bytes& bytes);

// The bytes as printed hexadecimal ("F0 7D 00 5A 00 F7"), for messages and
// tests.
std::string HexText(const std::uint8_t* bytes, std::size_t count);
inline std::string HexText(const Bytes& bytes) { return HexText(bytes.data(), bytes.size()); }

// One sample of each channel; 0 in the channels a message left out.
struct Frame {
    std::array<std::uint16_t, kChannelCount> values{};
};

// Frames from one producer thread to one consumer thread, with no lock.
// Indices only grow; a frame is published once stored. The producer's
// Discard, and a consumer's DropWaiting, forget the frames waiting without
// touching a frame being stored.
class FrameRing {
public:
    static constexpr std::size_t kCapacity = 65536;

    FrameRing() : m_frames(kCapacity) {}
    FrameRing(const FrameRing&) = delete;
    FrameRing& operator=(const FrameRing&) = delete;

    // Producer: stores the frame, or drops it (and counts it) when the ring
    // is full.
    bool Push(const Frame& frame)
    {
        const std::uint64_t write = m_write.load(std::memory_order_relaxed);
        // Only the consumer's own index frees slots: a frame it may be
        // reading is never written over.
        if (write - m_read.load(std::memory_order_acquire) >= kCapacity) {
            m_lost.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        m_frames[write % kCapacity] = frame;
        m_write.store(write + 1, std::memory_order_release);
        return true;
    }
    // Producer, or anyone while no producer runs: the frames stored so far
    // are no longer waiting.
    void Discard();

    // Consumer: frames waiting.
    std::size_t Available() const
    {
        return static_cast<std::size_t>(m_write.load(std::memory_order_acquire) - ReadIndex());
    }
    // Consumer: the `count` oldest frames into `out`, false (nothing taken)
    // when fewer wait.
    bool Take(Frame* out, std::size_t count);
    // Consumer: forgets the frames waiting.
    void DropWaiting();

    // Frames dropped because the ring was full (any thread).
    std::uint64_t Lost() const { return m_lost.load(std::memory_order_relaxed); }
    void ResetLost() { m_lost.store(0, std::memory_order_relaxed); }

private:
    std::uint64_t ReadIndex() const
    {
        const std::uint64_t read = m_read.load(std::memory_order_relaxed);
        const std::uint64_t floor = m_floor.load(std::memory_order_acquire);
        return read > floor ? read : floor;
    }

    std::vector<Frame> m_frames;
    std::atomic<std::uint64_t> m_write{0};
    std::atomic<std::uint64_t> m_read{0};
    std::atomic<std::uint64_t> m_floor{0};  // frames below it were discarded by the producer
    std::atomic<std::uint64_t> m_lost{0};
};

// The device's reset acknowledgements (F0 7D <device id> 23 F7) counted as
// they come, also in bytes that are not parsed (a stopped stream's): what the
// device sent before it acknowledged a reset came before the reset, so a
// start waits for the acknowledgement of its reset before it takes the
// stream again. One thread pushes bytes and notes parsed acknowledgements;
// any thread counts them and waits.
class ResetAckWatch {
public:
    // Bytes that are not parsed; an acknowledgement across two pushes counts.
    void Push(const std::uint8_t* bytes, std::size_t count);
    // An acknowledgement that the parser found.
    void Note();
    std::uint64_t Count() const;
    // Whether the count passes `seen` within the time.
    bool WaitPast(std::uint64_t seen, int milliseconds) const;

private:
    int m_matched = 0;  // bytes of an acknowledgement matched so far
    mutable std::mutex m_lock;
    mutable std::condition_variable m_counted;
    std::uint64_t m_count = 0;
};

// What a parsed message other than data tells.
class MessageListener {
public:
    virtual void OnStatus(std::uint8_t status) = 0;
    virtual void OnBattery(std::uint8_t level) = 0;
    virtual void OnResetAck() = 0;

protected:
    ~MessageListener() = default;
};

// The byte ring and the message parser, on one thread. Push takes one byte;
// at each F7 the parser consumes one message from the ring: data messages
// become frames in the frame ring, the others go to the listener.
class MicroDigParser {
public:
    static constexpr std::size_t kRingSize = 256;

    // The channel table and the frame byte budget that data messages are read
    // with (another thread may change them at any time).
    void SetChannels(const ChannelTable& channels) { m_channels.store(channels.Packed(), std::memory_order_relaxed); }
    ChannelTable Channels() const { return ChannelTable::Unpacked(m_channels.load(std::memory_order_relaxed)); }
    void SetFrameBudget(int bytes) { m_budget.store(static_cast<std::uint8_t>(bytes), std::memory_order_relaxed); }

    // True when the byte ended a message (an F7 was parsed).
    bool Push(std::uint8_t byte, FrameRing& frames, MessageListener& listener)
    {
        if (Waiting() == kRingSize) {
            ++m_read;
            ++m_lost;
        }
        m_ring[m_write++ % kRingSize] = byte;
        if (byte != kSysExEnd)
            return false;
        ParsePacket(frames, listener);
        return true;
    }
    // Pushes the bytes up to the first F7 (all of them when there is none);
    // the number pushed. Parsing as Push does, but a whole message that comes
    // in one piece while the ring is empty is decoded where it lies.
    std::size_t PushMessage(const std::uint8_t* bytes, std::size_t count, FrameRing& frames,
                            MessageListener& listener);
    // Empties the byte ring.
    void Clear() { m_read = m_write = 0; }
    std::size_t Waiting() const { return m_write - m_read; }
    // Bytes dropped because the ring was full.
    std::uint64_t Lost() const { return m_lost; }

private:
    void ParsePacket(FrameRing& frames, MessageListener& listener);
    // A data message that fills the ring exactly as the channel table says,
    // decoded at once; false (nothing taken) for any other.
    bool ParseWholeDataMessage(const std::uint8_t* message, std::size_t size, FrameRing& frames);
    // The channel table and budget for the next message.
    void Refresh();
    std::uint8_t At(std::size_t offset) const { return m_ring[(m_read + offset) % kRingSize]; }
    bool Empty() const { return m_read == m_write; }
    std::uint8_t Peek() const { return m_ring[m_read % kRingSize]; }
    std::uint8_t TakeByte() { return m_ring[m_read++ % kRingSize]; }

    std::array<std::uint8_t, kRingSize> m_ring{};
    std::size_t m_write = 0;
    std::size_t m_read = 0;
    std::uint64_t m_lost = 0;
    std::atomic<std::uint16_t> m_channels{ChannelTable::AllOnHigh().Packed()};
    std::atomic<std::uint8_t> m_budget{16};
    // The table last unpacked, the data bytes it sets, and for each value of
    // a data message its channel and whether it has two bytes.
    std::uint16_t m_unpackedFrom = 0;
    ChannelTable m_unpacked;
    int m_tableBytes = 0;
    int m_budgetNow = 0;
    int m_values = 0;
    std::array<std::uint8_t, kChannelCount> m_valueChannel{};
    std::array<bool, kChannelCount> m_valueHigh{};
};

}  // namespace Qev::icubex
