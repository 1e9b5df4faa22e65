#include "catalogs/base_datatypes/media/midi_buffer.h"

#include <limits>

#include "kernel/datatypes/binary_form.h"

namespace Qev {

namespace {

constexpr std::uint32_t kCountSize = 4;
constexpr std::uint32_t kEntrySize = 8;
constexpr const char* kFull = "The MIDI buffer is full.\n";

}  // namespace

void CMidiBufferImpl::AddMessage(std::uint32_t message, std::int32_t time)
{
    // The count and the stored form stay within 32 bits.
    if (m_entries.size() >= (std::numeric_limits<std::uint32_t>::max() - kCountSize) / kEntrySize)
        throw CLogicExceptionImpl(kFull);
    m_entries.push_back({message, time});
}

const MIDI_BUFFER_ENTRY* CMidiBufferImpl::GetAt(std::int32_t index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size())
        return nullptr;
    return &m_entries[static_cast<std::size_t>(index)];
}

SERIALIZATION_BUFFER* CMidiBufferImpl::Serialize()
{
    const auto count = static_cast<std::uint32_t>(m_entries.size());
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(kCountSize + kEntrySize * count);
    if (!buffer)
        throw CMemoryExceptionImpl("Out of memory.\n");
    datatypes::PayloadWriter writer(buffer);
    writer.Put(count);
    for (const MIDI_BUFFER_ENTRY& entry : m_entries) {
        writer.Put(entry.message);
        writer.Put(entry.time);
    }
    return buffer;
}

bool CMidiBufferImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    datatypes::PayloadReader reader(buffer);
    std::uint32_t count = 0;
    if (!reader.Get(count) || reader.Left() != std::uint64_t{kEntrySize} * count)
        return false;
    std::vector<MIDI_BUFFER_ENTRY> entries(count);
    for (MIDI_BUFFER_ENTRY& entry : entries) {
        reader.Get(entry.message);
        reader.Get(entry.time);
    }
    m_entries.swap(entries);
    return true;
}

}  // namespace Qev
