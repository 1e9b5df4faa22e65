#pragma once
// The texture record in the binary forms of objects and spaces, and the
// record slot they both keep (none until a record is set).
//
// Form: the 32-bit length a of the file name and its a bytes (no
// terminator; 0 without a name), the same for the mask file name, then eight
// 32-bit fields: time low word, time high word, byte count p, width, height,
// pixel order, has alpha (0 or 1), flip flags; then p pixel bytes when p is
// above 0. Reading refuses a record that runs past the block, a name with a
// zero byte inside, and pixels whose count is not width x height x (4 with
// alpha, else 3).
#include <cstdint>
#include <memory>
#include <utility>

#include "catalogs/3d/datatypes/records_3d.h"
#include "kernel/datatypes/binary_form.h"

namespace Qev::texture_form {

std::uint64_t Size(const STextureInfo& record);
void Write(datatypes::PayloadWriter& writer, const STextureInfo& record);
// The record read, or null when the form is short or inconsistent.
std::unique_ptr<STextureInfo> Read(datatypes::PayloadReader& reader);

}  // namespace Qev::texture_form

namespace Qev {
class TextureSlot;
}

namespace Qev::texture_form {

// A record that may be absent: an int32 flag (1 when the record follows,
// else 0), then the record. Reading refuses another flag.
std::uint64_t OptionalSize(const STextureInfo* record);
void WriteOptional(datatypes::PayloadWriter& writer, const STextureInfo* record);
bool ReadOptional(datatypes::PayloadReader& reader, TextureSlot& slot);

}  // namespace Qev::texture_form

namespace Qev {

// The record of an object's texture or of a space's background.
class TextureSlot {
public:
    // Copies the source into the record, made when there is none; a null
    // source changes nothing.
    void Set(const STextureInfo* source);
    // The record when it is valid, else null.
    STextureInfo* Valid() const { return m_record && m_record->IsValid() ? m_record.get() : nullptr; }
    STextureInfo* Record() const { return m_record.get(); }
    void Reset(std::unique_ptr<STextureInfo> record = nullptr) { m_record = std::move(record); }
    void Swap(TextureSlot& other) noexcept { m_record.swap(other.m_record); }
    explicit operator bool() const { return m_record != nullptr; }

private:
    std::unique_ptr<STextureInfo> m_record;
};

}  // namespace Qev
