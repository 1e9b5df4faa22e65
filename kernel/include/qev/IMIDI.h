#pragma once
// MIDI datatypes. ("base", "midi") holds one short message as a little-endian
// 32-bit word: status in bits 0-7, data 1 in bits 8-15, data 2 in bits 16-23
// and a fourth byte in bits 24-31. ("base", "midibuffer") is an ordered list of
// entries (message word, time stamp in milliseconds, signed: readers store
// offsets that are zero or negative). The order of the operations is fixed,
// since modules call them by position; the other names are aliases.
#include <cstdint>

#include "qev/IDatatype.h"

namespace Qev {

class QEV_EXPORT IMIDI : public IDatatype {
public:
    // The four bytes: status, data 1, data 2, the fourth byte (the word's address).
    virtual std::uint8_t* GetMessageBytes() = 0;
    virtual const std::uint8_t* GetMessageBytes() const = 0;
    // Status, data 1 and data 2; the fourth byte becomes 0.
    virtual void SetMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) = 0;
    virtual void SetMessageBytes(const std::uint8_t* bytes) = 0;
    virtual void SetMessageWord(std::uint32_t word) = 0;
    virtual std::uint32_t GetMessageWord() const = 0;

    void SetMessage(std::uint32_t word) { SetMessageWord(word); }
    std::uint32_t* GetMessagePtr() { return reinterpret_cast<std::uint32_t*>(GetMessageBytes()); }
    std::uint8_t GetStatus() const { return GetMessageBytes()[0]; }
    std::uint8_t GetData1() const { return GetMessageBytes()[1]; }
    std::uint8_t GetData2() const { return GetMessageBytes()[2]; }
    // 1 to 16.
    std::int32_t GetChannel() const { return (GetStatus() & 0x0F) + 1; }
    // 0 note off, 1 note on, 2 polyphonic key pressure, 3 control change,
    // 4 program change, 5 channel pressure, 6 pitch bend, 7 system.
    std::int32_t GetMessageType() const { return (GetStatus() >> 4) & 7; }

protected:
    ~IMIDI() = default;
};

struct MIDI_BUFFER_ENTRY {
    std::uint32_t message;  // as IMIDI's word
    std::int32_t time;      // milliseconds
};
static_assert(sizeof(MIDI_BUFFER_ENTRY) == 8);

class QEV_EXPORT IMIDIBUFFER : public IDatatype {
public:
    virtual std::int32_t GetCount() const = 0;
    virtual void AddMessage(std::uint32_t message, std::int32_t time) = 0;
    // The entry at the index, null outside 0 to count - 1; valid until the
    // buffer changes.
    virtual const MIDI_BUFFER_ENTRY* GetAt(std::int32_t index) const = 0;
    virtual void Clear() = 0;

    void Add(std::uint32_t message, std::int32_t time) { AddMessage(message, time); }
    void AddEvent(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, std::int32_t time)
    {
        AddMessage(std::uint32_t{status} | std::uint32_t{data1} << 8 | std::uint32_t{data2} << 16, time);
    }
    // The entry as eight bytes: status, data 1, data 2, fourth byte, time.
    const std::uint8_t* GetEvent(std::int32_t index) const
    {
        return reinterpret_cast<const std::uint8_t*>(GetAt(index));
    }

protected:
    ~IMIDIBUFFER() = default;
};

}  // namespace Qev
