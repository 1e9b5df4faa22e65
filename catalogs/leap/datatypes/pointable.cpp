#include "catalogs/leap/datatypes/pointable.h"

#include <string>
#include <vector>

#include "catalogs/leap/datatypes/leap_forms.h"

namespace Qev {

namespace {
constexpr std::size_t kPayload = 132;
constexpr std::size_t kItems = 17;
}  // namespace

SERIALIZATION_BUFFER* CPointableImpl::Serialize()
{
    SERIALIZATION_BUFFER* buffer = leap::NewBlock(kPayload);
    if (!buffer)
        return nullptr;
    datatypes::PayloadWriter writer(buffer);
    writer.Put(m_id);
    writer.Put(m_values);
    return buffer;
}

bool CPointableImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (!buffer || buffer->size == 0)
        return true;
    datatypes::PayloadReader reader(buffer);
    std::int32_t id = 0;
    std::array<double, kDoubles> values{};
    if (!reader.Get(id) || !reader.Get(values))
        return false;
    m_id = id;
    m_values = values;
    return true;
}

char* CPointableImpl::SerializeAsText()
{
    std::vector<std::string> items;
    items.reserve(kItems);
    items.push_back(leap::FormatNumber(m_id));
    for (double value : m_values)
        items.push_back(leap::FormatNumber(value));
    return leap::JoinedText(items);
}

bool CPointableImpl::UnserializeFromText(const char* text)
{
    const std::vector<std::string> items = leap::SplitItems(text);
    if (items.size() != kItems)
        return false;
    if (!leap::ParseNumber(items[0], m_id))
        return false;
    for (std::size_t i = 0; i < kDoubles; ++i)
        if (!leap::ParseNumber(items[i + 1], m_values[i]))
            return false;
    return true;
}

}  // namespace Qev
