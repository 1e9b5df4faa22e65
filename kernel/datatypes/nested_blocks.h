#pragma once
// The parts of a composite datatype inside its binary form: each a 32-bit
// length and the body of the part's own block.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "kernel/datatypes/binary_form.h"
#include "qev/ISerialize.h"

namespace Qev::datatypes {

// The block a part gives (its Serialize), handed back to the part (its
// FreeSerializeBuffer) when this goes.
class PartBlock {
public:
    PartBlock() = default;
    // A part that gives no block leaves Made() false.
    explicit PartBlock(ISerialize* part);
    PartBlock(PartBlock&& other) noexcept;
    PartBlock& operator=(PartBlock&& other) noexcept;
    ~PartBlock();

    bool Made() const { return m_block != nullptr; }
    std::uint32_t BodySize() const { return m_block ? m_block->size : 0; }
    // The length word and the body.
    std::uint64_t FormSize() const { return 4u + std::uint64_t{BodySize()}; }
    void Write(PayloadWriter& writer) const;

private:
    void Free();

    ISerialize* m_part = nullptr;
    SERIALIZATION_BUFFER* m_block = nullptr;
};

// Writes an empty part: a length of 0.
inline void WriteEmptyPart(PayloadWriter& writer) { writer.Put(std::uint32_t{0}); }

struct FreeBlock {
    void operator()(SERIALIZATION_BUFFER* block) const { std::free(block); }
};
using OwnedBlock = std::unique_ptr<SERIALIZATION_BUFFER, FreeBlock>;

// The next part of a form as a block of its own (a length and that many
// bytes), or null when the form ends before it does.
OwnedBlock TakePart(PayloadReader& reader);

}  // namespace Qev::datatypes
