#include "catalogs/leap/datatypes/hand.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "catalogs/leap/datatypes/leap_forms.h"

namespace Qev {

namespace {

// The payload without the ids, and the items of the text without them.
constexpr std::size_t kFixedPayload = 144;
constexpr std::size_t kFixedItems = 19;
// The item that holds the number of ids.
constexpr std::size_t kCountItem = 7;

}  // namespace

void CHandImpl::Reset()
{
    SetID(0);
    SetPalmPosition(0, 0, 0);
    SetPalmVelocity(0, 0, 0);
    ClearPointableIDs();
    SetSphereCenter(0, 0, 0);
    SetSphereRadius(0);
    SetStabilizedPalmPosition(0, 0, 0);
    SetTimeVisible(0);
    SetPitch(0);
    SetRoll(0);
    SetYaw(0);
}

SERIALIZATION_BUFFER* CHandImpl::Serialize()
{
    const std::size_t idBytes = leap::IDBytes(m_ids, leap::kReservedTextBytes);
    // Every byte is written once: the fields, then zeros to the end.
    const std::size_t payload = kFixedPayload + idBytes;
    if (payload > std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    SERIALIZATION_BUFFER* buffer = m_spare.TakeUnfilled(static_cast<std::uint32_t>(payload));
    if (!buffer)
        return nullptr;
    datatypes::PayloadWriter writer(buffer);
    writer.Put(m_id);
    writer.Put(m_leading);
    leap::PutIDs(writer, m_ids);
    writer.Put(m_trailing);
    writer.ZeroRest();
    return buffer;
}

bool CHandImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (!buffer || buffer->size == 0) {
        m_ids.clear();
        return true;
    }
    // The ids go straight into the list, which a refused block leaves empty;
    // the numbers are taken once the whole block has read.
    datatypes::PayloadReader reader(buffer);
    std::int32_t id = 0;
    Leading leading;
    const std::uint8_t* trailing = nullptr;
    if (!reader.Get(id) || !reader.Get(leading) || !leap::GetIDs(reader, m_ids) ||
        !(trailing = reader.Take(sizeof m_trailing))) {
        m_ids.clear();
        return false;
    }
    m_id = id;
    m_leading = leading;
    std::memcpy(m_trailing.data(), trailing, sizeof m_trailing);
    return true;
}

char* CHandImpl::SerializeAsText()
{
    std::vector<std::string> items;
    items.reserve(kFixedItems + m_ids.size());
    items.push_back(leap::FormatNumber(m_id));
    for (double value : m_leading)
        items.push_back(leap::FormatNumber(value));
    items.push_back(leap::FormatNumber(static_cast<std::int32_t>(m_ids.size())));
    items.insert(items.end(), m_ids.begin(), m_ids.end());
    for (double value : m_trailing)
        items.push_back(leap::FormatNumber(value));
    return leap::JoinedText(items);
}

bool CHandImpl::UnserializeFromText(const char* text)
{
    const std::vector<std::string> items = leap::SplitItems(text);
    if (items.size() < kFixedItems)
        return false;
    std::int32_t count = 0;
    if (!leap::ParseNumber(items[kCountItem], count) || count < 0 ||
        items.size() != kFixedItems + static_cast<std::size_t>(count))
        return false;
    m_ids.clear();
    auto item = items.begin();
    if (!leap::ParseNumber(*item++, m_id))
        return false;
    for (double& value : m_leading)
        if (!leap::ParseNumber(*item++, value))
            return false;
    ++item;
    for (std::int32_t i = 0; i < count; ++i)
        m_ids.push_back(*item++);
    for (double& value : m_trailing)
        if (!leap::ParseNumber(*item++, value))
            return false;
    return true;
}

}  // namespace Qev
