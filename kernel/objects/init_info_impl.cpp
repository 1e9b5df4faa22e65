#include "kernel/objects/init_info_impl.h"

#include <charconv>
#include <vector>

#include "common/text/escaped_list.h"

#if __has_include("qev/ICatalog.h")
#include "qev/ICatalog.h"
#define QEV_OBJECTS_HAVE_CATALOG 1
#endif

namespace Qev {

namespace {

constexpr char kSizeSeparator = 'x';
constexpr char kEscape = '\\';
constexpr std::uint32_t kSizeBlockBytes = 8;

void PutInt32(std::uint8_t* bytes, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::int32_t GetInt32(const std::uint8_t* bytes)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

// A whole decimal integer with an optional sign.
bool ParseInt32(const std::string& text, std::int32_t& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    if (first == last || *first == '+')
        return false;
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
}

}  // namespace

const char* GetObjectClassCatalogID(const IObjectClass* objectClass)
{
#ifdef QEV_OBJECTS_HAVE_CATALOG
    const ICatalog* catalog = objectClass ? objectClass->GetCatalog() : nullptr;
    const char* id = catalog ? catalog->GetID() : nullptr;
    return id ? id : "";
#else
    static_cast<void>(objectClass);
    return "";
#endif
}

IDatatypeInitInfo* CloneInitInfo(IKernelServices* services, IDatatypeInitInfo* source)
{
    if (!source)
        return nullptr;
    if (!services)
        throw CLogicExceptionImpl("Null pointer to kernel services.\n");
    const IObjectClass* objectClass = source->GetClass();
    const char* classID = objectClass ? objectClass->GetID() : "";
    IDatatypeInitInfo* copy = services->CreateDatatypeInitInfo(GetObjectClassCatalogID(objectClass), classID);
    if (!copy)
        return nullptr;
    try {
        copy->CopyFrom(source);
    } catch (...) {
        copy->Destroy();
        throw;
    }
    return copy;
}

namespace detail {

SERIALIZATION_BUFFER* MatrixSizeToBlock(std::int32_t rows, std::int32_t columns)
{
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(kSizeBlockBytes);
    if (buffer) {
        PutInt32(SerializationBufferData(buffer), rows);
        PutInt32(SerializationBufferData(buffer) + 4, columns);
    }
    return buffer;
}

bool MatrixSizeFromBlock(const SERIALIZATION_BUFFER* buffer, std::int32_t& rows, std::int32_t& columns)
{
    if (!buffer || buffer->size < kSizeBlockBytes)
        return false;
    rows = GetInt32(SerializationBufferData(buffer));
    columns = GetInt32(SerializationBufferData(buffer) + 4);
    return true;
}

char* MatrixSizeToText(std::int32_t rows, std::int32_t columns)
{
    try {
        const std::string parts[] = {std::to_string(rows), std::to_string(columns)};
        const std::string text = tqc::JoinEscaped(parts, 2, kSizeSeparator, kEscape);
        return ::strdup(text.c_str());
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool MatrixSizeFromText(const char* text, std::int32_t& rows, std::int32_t& columns)
{
    if (!text)
        return false;
    try {
        const std::vector<std::string> parts = tqc::SplitEscaped(text, kSizeSeparator, kEscape);
        std::int32_t newRows = 0;
        std::int32_t newColumns = 0;
        if (parts.size() != 2 || !ParseInt32(parts[0], newRows) || !ParseInt32(parts[1], newColumns))
            return false;
        rows = newRows;
        columns = newColumns;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace detail

}  // namespace Qev
