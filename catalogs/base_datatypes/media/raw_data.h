#pragma once
// Raw data ("base", "raw_data"): a buffer of bytes, empty when new, reached
// through IMemoryBuffer (SetSize resizes, keeping the bytes both sizes share;
// the row copies move the whole buffer as one row). No init info. Binary
// form: the bytes; text form "0x" and their hexadecimal digits.
#include <vector>

#include "kernel/datatypes/datatype_impl.h"
#include "qev/IRawData.h"

namespace Qev {

class CRawDataImpl : public CDatatypeImpl<IRawData>, public IMemoryBuffer {
public:
    using CDatatypeImpl::CDatatypeImpl;

    void Destroy() override { CDatatypeImpl::Destroy(); }
    void Swap(IDatatype* other) override { datatypes::SwapValues(*this, other, &CRawDataImpl::m_bytes); }
    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    bool UnserializeFromText(const char* text) override;

    // ---- IMemoryBuffer
    void SetSize(std::uint32_t size) override;
    void Fill(std::uint8_t byte) override;
    void CopyFromBuffer(const void* buffer, std::uint32_t step) override;
    void CopyToBuffer(void* buffer, std::uint32_t step) override;
    std::uint32_t GetSize() const override { return static_cast<std::uint32_t>(m_bytes.size()); }
    void* GetBuffer() override { return m_bytes.data(); }
    const void* GetBuffer() const override { return m_bytes.data(); }

private:
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace Qev
