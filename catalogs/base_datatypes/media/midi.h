#pragma once
// The MIDI message ("base", "midi"): one little-endian 32-bit word (status,
// data 1, data 2, a fourth byte), 0 when new. No init info. Binary form: the
// four bytes; text form "0x" and their hexadecimal digits.
#include "kernel/datatypes/datatype_impl.h"
#include "qev/IMIDI.h"

namespace Qev {

class CMidiImpl : public CDatatypeImpl<IMIDI> {
public:
    using CDatatypeImpl::CDatatypeImpl;

    void Swap(IDatatype* other) override { datatypes::SwapValues(*this, other, &CMidiImpl::m_word); }
    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;

    std::uint8_t* GetMessageBytes() override { return reinterpret_cast<std::uint8_t*>(&m_word); }
    const std::uint8_t* GetMessageBytes() const override { return reinterpret_cast<const std::uint8_t*>(&m_word); }
    void SetMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override;
    void SetMessageBytes(const std::uint8_t* bytes) override;
    void SetMessageWord(std::uint32_t word) override { m_word = word; }
    std::uint32_t GetMessageWord() const override { return m_word; }
    using IMIDI::SetMessage;

private:
    std::uint32_t m_word = 0;
};

}  // namespace Qev
