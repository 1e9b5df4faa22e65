#include "catalogs/icubex/microdig_protocol.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Qev::icubex {

// ---- Channels -----------------------------------------------------------------

ChannelTable ChannelTable::AllOnHigh()
{
    ChannelTable table;
    table.enabled.fill(true);
    table.high.fill(true);
    return table;
}

void ChannelTable::EnableFromBitmap(std::int32_t bitmap)
{
    for (int c = 0; c < kChannelCount; ++c)
        enabled[c] = ((bitmap >> c) & 1) != 0;
}

int ChannelTable::EnabledCount() const
{
    return static_cast<int>(std::count(enabled.begin(), enabled.end(), true));
}

int ChannelTable::CountFrameBytes() const
{
    int bytes = 0;
    for (int c = 0; c < kChannelCount; ++c)
        if (enabled[c])
            bytes += high[c] ? 2 : 1;
    return bytes;
}

std::uint16_t ChannelTable::Packed() const
{
    std::uint16_t packed = 0;
    for (int c = 0; c < kChannelCount; ++c)
        packed = static_cast<std::uint16_t>(packed | (enabled[c] ? 1u << c : 0u) | (high[c] ? 1u << (c + 8) : 0u));
    return packed;
}

ChannelTable ChannelTable::Unpacked(std::uint16_t packed)
{
    ChannelTable table;
    for (int c = 0; c < kChannelCount; ++c) {
        table.enabled[c] = ((packed >> c) & 1) != 0;
        table.high[c] = ((packed >> (c + 8)) & 1) != 0;
    }
    return table;
}

// ---- Messages sent ------------------------------------------------------------

namespace {

Bytes Message(std::uint8_t command, std::initializer_list<std::uint8_t> data)
{
    Bytes bytes;
    bytes.reserve(5 + data.size());
    for (std::uint8_t b : {kSysExStart, kManufacturer, kDeviceID, command})
        bytes.push_back(b);
    for (std::uint8_t b : data)
        bytes.push_back(b);
    bytes.push_back(kSysExEnd);
    return bytes;
}

}  // namespace

Bytes SetUpMessage() { return Message(kSetUpCommand, {0x00}); }

Bytes IntervalMessage(std::int32_t interval)
{
    int i = interval & kIntervalMask;
    if (i == 0)
        i = 1;
    return Message(kIntervalCommand, {static_cast<std::uint8_t>((i >> 7) & 0x7F), static_cast<std::uint8_t>(i & 0x7F)});
}

Bytes StreamMessage(int channel, bool on)
{
    return Message(kStreamCommand, {static_cast<std::uint8_t>((on ? 0x40 : 0x00) + channel)});
}

Bytes ResolutionMessage(int channel) { return Message(kResolutionCommand, {static_cast<std::uint8_t>(0x40 + channel)}); }

int MaxSampleRate(int enabled)
{
    if (enabled <= 0)
        return kFastestRate;
    return std::min(kLineBytesPerSecond / (2 * enabled + 5), kFastestRate);
}

// ---- Command texts ------------------------------------------------------------

int HexToByte(std::string_view token)
{
    if (token.size() >= 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X'))
        token.remove_prefix(2);
    else if (!token.empty() && token[0] == '0')
        token.remove_prefix(1);
    int sum = 0;
    for (std::size_t i = 0; i < token.size(); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(token[i])));
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            break;
        sum += i + 1 < token.size() ? digit * 16 : digit;
    }
    return sum;
}

CommandParse ParseCommand(std::string_view text, Bytes& bytes)
{
    bytes.clear();
    if (text.find_first_of(" x") == std::string_view::npos) {
        const std::string whole(text);
        const long value = std::strtol(whole.c_str(), nullptr, 10);
        const auto byte = static_cast<std::uint8_t>(static_cast<unsigned long>(value) & 0xFF);
        if (byte == 0)
            return CommandParse::kInvalid;
        bytes.push_back(byte);
        return CommandParse::kValid;
    }
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos)
            break;
        const std::size_t end = std::min(text.find(' ', start), text.size());
        if (bytes.size() == kMaxCommandBytes)
            return CommandParse::kTooLong;
        bytes.push_back(static_cast<std::uint8_t>(HexToByte(text.substr(start, end - start)) & 0xFF));
        at = end;
    }
    return bytes.empty() ? CommandParse::kInvalid : CommandParse::kValid;
}

std::string HexText(const std::uint8_t* bytes, std::size_t count)
{
    std::string text;
    char item[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(item, sizeof item, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += item;
    }
    return text;
}

// ---- Frame ring ---------------------------------------------------------------

void FrameRing::Discard() { m_floor.store(m_write.load(std::memory_order_acquire), std::memory_order_release); }

bool FrameRing::Take(Frame* out, std::size_t count)
{
    const std::uint64_t read = ReadIndex();
    if (m_write.load(std::memory_order_acquire) - read < count)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        out[i] = m_frames[(read + i) % kCapacity];
    m_read.store(read + count, std::memory_order_release);
    return true;
}

void FrameRing::DropWaiting() { m_read.store(m_write.load(std::memory_order_acquire), std::memory_order_release); }

// ---- Reset acknowledgements -------------------------------------------------------

void ResetAckWatch::Push(const std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t byte = bytes[i];
        if (byte == kSysExStart) {
            m_matched = 1;
            continue;
        }
        switch (m_matched) {
        case 1: m_matched = byte == kManufacturer ? 2 : 0; break;
        case 2: m_matched = byte < 0x80 ? 3 : 0; break;  // any device id
        case 3: m_matched = byte == kResetAckCommand ? 4 : 0; break;
        case 4:
            m_matched = 0;
            if (byte == kSysExEnd)
                Note();
            break;
        default: break;
        }
    }
}

void ResetAckWatch::Note()
{
    {
        const std::lock_guard guard(m_lock);
        ++m_count;
    }
    m_counted.notify_all();
}

std::uint64_t ResetAckWatch::Count() const
{
    const std::lock_guard guard(m_lock);
    return m_count;
}

bool ResetAckWatch::WaitPast(std::uint64_t seen, int milliseconds) const
{
    std::unique_lock guard(m_lock);
    return m_counted.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] { return m_count > seen; });
}

// ---- Parser -------------------------------------------------------------------

void MicroDigParser::Refresh()
{
    const std::uint16_t packed = m_channels.load(std::memory_order_relaxed);
    if (packed != m_unpackedFrom || m_tableBytes == 0) {
        m_unpackedFrom = packed;
        m_unpacked = ChannelTable::Unpacked(packed);
        m_tableBytes = m_unpacked.CountFrameBytes();
        m_values = 0;
        for (int c = 0; c < kChannelCount; ++c)
            if (m_unpacked.enabled[c]) {
                m_valueChannel[static_cast<std::size_t>(m_values)] = static_cast<std::uint8_t>(c);
                m_valueHigh[static_cast<std::size_t>(m_values++)] = m_unpacked.high[c];
            }
    }
    m_budgetNow = m_budget.load(std::memory_order_relaxed);
}

bool MicroDigParser::ParseWholeDataMessage(const std::uint8_t* message, std::size_t size, FrameRing& frames)
{
    // The same frame as the state table gives: every value whole (the budget
    // is the table's). Both callers hand over a message whose only F7 is its
    // last byte (the ring is parsed at each F7 and left empty), so no data
    // byte is an end.
    const int budget = m_budgetNow;
    if (budget == 0 || budget != m_tableBytes || size != static_cast<std::size_t>(5 + budget) ||
        message[0] != kSysExStart || message[1] != kManufacturer || message[3] != kDataCommand)
        return false;
    const std::uint8_t* data = message + 4;
    Frame frame;
    if (m_values == kChannelCount && budget == 2 * kChannelCount) {
        // Every channel at high resolution, the stream as the block sets it.
        for (int c = 0; c < kChannelCount; ++c)
            frame.values[c] = static_cast<std::uint16_t>(8 * data[2 * c] + (data[2 * c + 1] >> 2));
        frames.Push(frame);
        return true;
    }
    for (int v = 0; v < m_values; ++v) {
        const std::uint8_t b1 = *data++;
        if (m_valueHigh[static_cast<std::size_t>(v)])
            frame.values[m_valueChannel[static_cast<std::size_t>(v)]] = static_cast<std::uint16_t>(8 * b1 + (*data++ >> 2));
        else
            frame.values[m_valueChannel[static_cast<std::size_t>(v)]] = b1;
    }
    frames.Push(frame);
    return true;
}

std::size_t MicroDigParser::PushMessage(const std::uint8_t* bytes, std::size_t count, FrameRing& frames,
                                        MessageListener& listener)
{
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(bytes, kSysExEnd, count));
    const std::size_t taken = end ? static_cast<std::size_t>(end - bytes) + 1 : count;
    if (end && Empty()) {
        Refresh();
        if (ParseWholeDataMessage(bytes, taken, frames))
            return taken;
    }
    for (std::size_t i = 0; i < taken; ++i)
        Push(bytes[i], frames, listener);
    return taken;
}

void MicroDigParser::ParsePacket(FrameRing& frames, MessageListener& listener)
{
    Refresh();
    // A whole message that does not wrap round the ring is decoded where it lies.
    if (m_read % kRingSize + Waiting() <= kRingSize &&
        ParseWholeDataMessage(&m_ring[m_read % kRingSize], Waiting(), frames)) {
        m_read = m_write;
        return;
    }
    const ChannelTable& channels = m_unpacked;
    int budget = m_budgetNow;
    Frame frame;
    int cursor = 0;
    int state = 0;
    std::uint8_t command = 0;
    while (!Empty()) {
        switch (state) {
        case 0: state = TakeByte() == kSysExStart ? 1 : 0; break;
        case 1: state = TakeByte() == kManufacturer ? 2 : 0; break;
        case 2:
            TakeByte();  // any device id
            state = 3;
            break;
        case 3:
            command = TakeByte();
            state = 4;
            break;
        case 4: {
            const std::uint8_t next = Peek();
            if (next == kSysExEnd) {
                state = 5;
            } else if (command == kStatusCommand || command == kBatteryCommand) {
                if (command == kStatusCommand)
                    listener.OnStatus(next);
                else
                    listener.OnBattery(next);
                TakeByte();
                state = 5;
            } else if (command != kDataCommand || budget == 0) {
                state = 5;
            } else {
                --budget;
                while (cursor < kChannelCount && !channels.enabled[cursor])
                    ++cursor;
                if (cursor == kChannelCount) {
                    state = 5;
                    break;
                }
                const std::uint8_t b1 = TakeByte();
                std::uint16_t value = b1;
                if (channels.high[cursor]) {
                    // A message cut short leaves the half value out rather
                    // than read its end as data.
                    if (Empty() || Peek() == kSysExEnd)
                        value = 0;
                    else
                        value = static_cast<std::uint16_t>(8 * b1 + (TakeByte() >> 2));
                }
                frame.values[cursor++] = value;
            }
            break;
        }
        case 5:
            if (Peek() == kSysExEnd)
                state = 6;
            else
                TakeByte();
            break;
        case 6:
            if (command == kDataCommand)
                frames.Push(frame);
            else if (command == kResetAckCommand)
                listener.OnResetAck();
            state = 7;
            break;
        default:
            TakeByte();
            return;
        }
    }
}

}  // namespace Qev::icubex
