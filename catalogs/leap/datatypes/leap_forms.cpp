#include "catalogs/leap/datatypes/leap_forms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include <boost/lexical_cast.hpp>

#include "common/text/escaped_list.h"
#include "kernel/datatypes/number_texts.h"

namespace Qev::leap {

std::string FormatNumber(std::int32_t value) { return boost::lexical_cast<std::string>(value); }

std::string FormatNumber(double value)
{
    // The words of the special values are those of the stored texts, whatever
    // the library's own are.
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value < 0 ? "-infinity" : "infinity";
    // The conversion Boost.LexicalCast makes of a double, without its stream
    // machinery around it.
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%.*g", 17, value);
    return std::string(text, static_cast<std::size_t>(length));
}

namespace {
template <class T>
bool Parse(const std::string& item, T& value)
{
    T read{};
    if (!boost::conversion::try_lexical_convert(item, read))
        return false;
    value = read;
    return true;
}
}  // namespace

bool ParseNumber(const std::string& item, std::int32_t& value) { return Parse(item, value); }

bool ParseNumber(const std::string& item, double& value) { return Parse(item, value); }

std::string JoinItems(const std::vector<std::string>& items) { return tqc::JoinEscaped(items, kSeparator, kEscape); }

std::vector<std::string> SplitItems(const char* text)
{
    return tqc::SplitEscaped(text ? std::string_view(text) : std::string_view(), kSeparator, kEscape);
}

char* JoinedText(const std::vector<std::string>& items) { return datatypes::DuplicateText(JoinItems(items)); }

std::size_t FieldSize(const std::string& text) { return std::max(kReservedTextBytes, StoredText(text).size() + 1); }

void PutField(datatypes::PayloadWriter& writer, const std::string& text)
{
    const std::string_view stored = StoredText(text);
    writer.PutBytes(stored.data(), stored.size());
    // The block is zero-filled: the zero bytes after the text are there.
    writer.Skip(FieldSize(text) - stored.size());
}

bool GetField(datatypes::PayloadReader& reader, std::string& text)
{
    datatypes::PayloadReader field = reader;
    if (!GetText(field, text))
        return false;
    return reader.Take(std::max(kReservedTextBytes, text.size() + 1)) != nullptr;
}

SERIALIZATION_BUFFER* NewBlock(std::size_t payloadSize)
{
    if (payloadSize > std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    return AllocSerializationBuffer(static_cast<std::uint32_t>(payloadSize));
}

}  // namespace Qev::leap
