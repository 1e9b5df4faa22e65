#include "catalogs/3d/datatypes/texture_info.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

// A heap copy of the text, or null for a null or empty one.
char* DuplicateName(const char* name)
{
    if (!name || !*name)
        return nullptr;
    const std::size_t length = std::strlen(name) + 1;
    char* copy = static_cast<char*>(std::malloc(length));
    if (!copy)
        throw CMemoryExceptionImpl();
    std::memcpy(copy, name, length);
    return copy;
}

void ReplaceName(char*& field, const char* name)
{
    char* copy = DuplicateName(name);
    std::free(field);
    field = copy;
}

// For a width and a height above 0 (below 2^31 each, so the product of the
// three fits).
std::uint64_t ImageBytes(std::int32_t width, std::int32_t height, bool hasAlpha)
{
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * (hasAlpha ? 4u : 3u);
}

std::uint32_t NameLength(const char* name) { return name ? static_cast<std::uint32_t>(std::strlen(name)) : 0; }

}  // namespace

STextureInfo::~STextureInfo()
{
    std::free(fileName);
    std::free(maskFileName);
    std::free(pixels);
}

void STextureInfo::Clear()
{
    std::free(fileName);
    std::free(maskFileName);
    std::free(pixels);
    fileName = maskFileName = nullptr;
    pixels = nullptr;
    time = 0;
    width = height = -1;
    hasAlpha = false;
    pixelOrder = -1;
    byteCount = capacity = -1;
    flipFlags = 0;
}

namespace {
// Makes the buffer hold at least `bytes` (its content is not kept).
void Reserve(STextureInfo& record, std::int32_t bytes)
{
    if (bytes <= record.capacity && record.pixels)
        return;
    auto* grown = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(bytes)));
    if (!grown)
        throw CMemoryExceptionImpl();
    std::free(record.pixels);
    record.pixels = grown;
    record.capacity = bytes;
}
}  // namespace

void STextureInfo::CopyFrom(const STextureInfo* source)
{
    if (!source || source == this)
        return;
    const std::int32_t bytes = source->StoredPixelBytes();
    if (bytes > 0)
        Reserve(*this, bytes);
    ReplaceName(fileName, source->fileName);
    ReplaceName(maskFileName, source->maskFileName);
    time = source->time;
    width = source->width;
    height = source->height;
    hasAlpha = source->hasAlpha;
    pixelOrder = source->pixelOrder;
    byteCount = source->byteCount;
    flipFlags = source->flipFlags;
    if (bytes > 0)
        std::memcpy(pixels, source->pixels, static_cast<std::size_t>(bytes));
}

void STextureInfo::SetImage(std::int32_t newWidth, std::int32_t newHeight, bool alpha, std::int32_t order)
{
    if (newWidth <= 0 || newHeight <= 0)
        return;
    const std::uint64_t bytes = ImageBytes(newWidth, newHeight, alpha);
    if (bytes > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        throw CMemoryExceptionImpl();
    Reserve(*this, static_cast<std::int32_t>(bytes));
    width = newWidth;
    height = newHeight;
    hasAlpha = alpha;
    pixelOrder = order;
    byteCount = static_cast<std::int32_t>(bytes);
}

void STextureInfo::SetFileName(const char* name) { ReplaceName(fileName, name); }

void STextureInfo::SetMaskFileName(const char* name) { ReplaceName(maskFileName, name); }

bool STextureInfo::IsValid() const
{
    if (fileName || maskFileName)
        return true;
    return width > 0 && height > 0 && pixels && pixelOrder >= 0 && byteCount > 0 && capacity > 0 && time >= 0 &&
           flipFlags >= 0 && flipFlags <= 3;
}

std::int32_t STextureInfo::StoredPixelBytes() const
{
    return byteCount > 0 && pixels && capacity >= byteCount ? byteCount : 0;
}

void TextureSlot::Set(const STextureInfo* source)
{
    if (!source)
        return;
    if (!m_record) {
        auto record = std::make_unique<STextureInfo>();
        record->CopyFrom(source);
        m_record = std::move(record);
        return;
    }
    m_record->CopyFrom(source);
}

}  // namespace Qev

namespace Qev::texture_form {

namespace {
// The eight 32-bit fields after the names.
constexpr std::uint32_t kFieldBytes = 32;

// The pixel bytes the form carries: the byte count when it is above 0.
std::uint32_t FormPixelBytes(const STextureInfo& record)
{
    return record.byteCount > 0 ? static_cast<std::uint32_t>(record.byteCount) : 0;
}

bool ReadName(datatypes::PayloadReader& reader, char*& name)
{
    std::uint32_t length = 0;
    if (!reader.Get(length))
        return false;
    const std::uint8_t* bytes = reader.Take(length);
    if (!bytes || std::memchr(bytes, 0, length))
        return false;
    if (length == 0)
        return true;
    name = static_cast<char*>(std::malloc(std::size_t{length} + 1));
    if (!name)
        throw CMemoryExceptionImpl();
    std::memcpy(name, bytes, length);
    name[length] = '\0';
    return true;
}
}  // namespace

std::uint64_t Size(const STextureInfo& record)
{
    return 8u + std::uint64_t{NameLength(record.fileName)} + NameLength(record.maskFileName) + kFieldBytes +
           FormPixelBytes(record);
}

void Write(datatypes::PayloadWriter& writer, const STextureInfo& record)
{
    for (const char* name : {record.fileName, record.maskFileName}) {
        const std::uint32_t length = NameLength(name);
        writer.Put(length);
        writer.PutBytes(name, length);
    }
    writer.Put(static_cast<std::uint32_t>(static_cast<std::uint64_t>(record.time)));
    writer.Put(static_cast<std::uint32_t>(static_cast<std::uint64_t>(record.time) >> 32));
    writer.Put(record.byteCount);
    writer.Put(record.width);
    writer.Put(record.height);
    writer.Put(record.pixelOrder);
    writer.Put(std::int32_t{record.hasAlpha ? 1 : 0});
    writer.Put(record.flipFlags);
    // A byte count above what the buffer holds (a record filled by hand) is
    // written as zeros, so the form keeps its length.
    const std::uint32_t formBytes = FormPixelBytes(record);
    const std::int32_t stored = record.StoredPixelBytes();
    writer.PutBytes(record.pixels, static_cast<std::size_t>(stored));
    writer.Skip(formBytes - static_cast<std::uint32_t>(stored));
}

std::unique_ptr<STextureInfo> Read(datatypes::PayloadReader& reader)
{
    auto record = std::make_unique<STextureInfo>();
    if (!ReadName(reader, record->fileName) || !ReadName(reader, record->maskFileName))
        return nullptr;
    std::uint32_t timeLow = 0, timeHigh = 0;
    std::int32_t alpha = 0;
    if (!reader.Get(timeLow) || !reader.Get(timeHigh) || !reader.Get(record->byteCount) ||
        !reader.Get(record->width) || !reader.Get(record->height) || !reader.Get(record->pixelOrder) ||
        !reader.Get(alpha) || !reader.Get(record->flipFlags))
        return nullptr;
    record->time = static_cast<std::int64_t>(std::uint64_t{timeHigh} << 32 | timeLow);
    record->hasAlpha = alpha != 0;
    if (record->byteCount > 0) {
        if (record->width <= 0 || record->height <= 0 ||
            ImageBytes(record->width, record->height, record->hasAlpha) !=
                static_cast<std::uint64_t>(record->byteCount))
            return nullptr;
        const std::uint8_t* bytes = reader.Take(static_cast<std::size_t>(record->byteCount));
        if (!bytes)
            return nullptr;
        record->pixels = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(record->byteCount)));
        if (!record->pixels)
            throw CMemoryExceptionImpl();
        std::memcpy(record->pixels, bytes, static_cast<std::size_t>(record->byteCount));
        record->capacity = record->byteCount;
    }
    return record;
}

namespace {
constexpr std::int32_t kAbsent = 0;
constexpr std::int32_t kPresent = 1;
}  // namespace

std::uint64_t OptionalSize(const STextureInfo* record) { return 4 + (record ? Size(*record) : 0); }

void WriteOptional(datatypes::PayloadWriter& writer, const STextureInfo* record)
{
    writer.Put(record ? kPresent : kAbsent);
    if (record)
        Write(writer, *record);
}

bool ReadOptional(datatypes::PayloadReader& reader, TextureSlot& slot)
{
    std::int32_t flag = kAbsent;
    if (!reader.Get(flag) || (flag != kAbsent && flag != kPresent))
        return false;
    if (flag == kAbsent)
        return true;
    std::unique_ptr<STextureInfo> record = Read(reader);
    if (!record)
        return false;
    slot.Reset(std::move(record));
    return true;
}

}  // namespace Qev::texture_form
