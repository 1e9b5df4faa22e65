#include "kernel/datatypes/nested_blocks.h"

#include <cstring>
#include <utility>

#include "kernel/objects/exception_impl.h"
#include "kernel/objects/serialize_impl.h"

namespace Qev::datatypes {

PartBlock::PartBlock(ISerialize* part) : m_part(part), m_block(part ? part->Serialize() : nullptr) {}

PartBlock::PartBlock(PartBlock&& other) noexcept
    : m_part(std::exchange(other.m_part, nullptr)), m_block(std::exchange(other.m_block, nullptr))
{
}

PartBlock& PartBlock::operator=(PartBlock&& other) noexcept
{
    if (this != &other) {
        Free();
        m_part = std::exchange(other.m_part, nullptr);
        m_block = std::exchange(other.m_block, nullptr);
    }
    return *this;
}

PartBlock::~PartBlock() { Free(); }

void PartBlock::Free()
{
    if (m_part && m_block)
        m_part->FreeSerializeBuffer(m_block);
    m_block = nullptr;
}

void PartBlock::Write(PayloadWriter& writer) const
{
    writer.Put(BodySize());
    if (m_block)
        writer.PutBytes(SerializationBufferData(m_block), m_block->size);
}

OwnedBlock TakePart(PayloadReader& reader)
{
    std::uint32_t size = 0;
    if (!reader.Get(size))
        return nullptr;
    const std::uint8_t* body = reader.Take(size);
    if (!body)
        return nullptr;
    // Copied out: the part's length word sits at any offset of the form,
    // where it could not be read in place.
    OwnedBlock block(AllocSerializationBuffer(size));
    if (!block)
        throw CMemoryExceptionImpl();
    if (size)
        std::memcpy(SerializationBufferData(block.get()), body, size);
    return block;
}

}  // namespace Qev::datatypes
