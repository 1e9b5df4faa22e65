#pragma once
// The MIDI buffer ("base", "midibuffer"): an ordered list of entries (message
// word, time in milliseconds), empty when new. No init info. Binary form: the
// count (32-bit) and then each entry, message then time (32-bit each),
// little-endian; text form "0x" and the hexadecimal digits of that block.
#include <vector>

#include "kernel/datatypes/datatype_impl.h"
#include "qev/IMIDI.h"

namespace Qev {

class CMidiBufferImpl : public CDatatypeImpl<IMIDIBUFFER> {
public:
    using CDatatypeImpl::CDatatypeImpl;

    void Swap(IDatatype* other) override { datatypes::SwapValues(*this, other, &CMidiBufferImpl::m_entries); }
    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;

    std::int32_t GetCount() const override { return static_cast<std::int32_t>(m_entries.size()); }
    void AddMessage(std::uint32_t message, std::int32_t time) override;
    const MIDI_BUFFER_ENTRY* GetAt(std::int32_t index) const override;
    void Clear() override { m_entries.clear(); }

private:
    std::vector<MIDI_BUFFER_ENTRY> m_entries;
};

}  // namespace Qev
