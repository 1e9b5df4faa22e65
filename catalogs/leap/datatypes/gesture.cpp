#include "catalogs/leap/datatypes/gesture.h"

#include <algorithm>
#include <vector>

#include "catalogs/leap/datatypes/leap_forms.h"

namespace Qev {

namespace {

// Id, duration and the two counts; 8 bytes more end the payload.
constexpr std::size_t kNumbers = 16;
constexpr std::size_t kClosing = 8;
constexpr std::size_t kFixedItems = 6;
// The item that holds the number of hand ids.
constexpr std::size_t kHandCountItem = 4;

}  // namespace

SERIALIZATION_BUFFER* CGestureImpl::Serialize()
{
    const std::size_t ids = m_handIDs.size() + m_pointableIDs.size();
    const std::size_t idBytes = std::max(kClosing + leap::kReservedTextBytes * ids,
                                         leap::StoredSize(m_handIDs) + leap::StoredSize(m_pointableIDs));
    SERIALIZATION_BUFFER* buffer =
        leap::NewBlock(kNumbers + leap::FieldSize(m_state) + leap::FieldSize(m_type) + idBytes);
    if (!buffer)
        return nullptr;
    datatypes::PayloadWriter writer(buffer);
    writer.Put(m_id);
    writer.Put(m_duration);
    leap::PutField(writer, m_state);
    leap::PutField(writer, m_type);
    leap::PutIDs(writer, m_handIDs);
    leap::PutIDs(writer, m_pointableIDs);
    return buffer;
}

bool CGestureImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (!buffer || buffer->size == 0) {
        m_handIDs.clear();
        m_pointableIDs.clear();
        return true;
    }
    // The ids go straight into the lists, which a refused block leaves
    // empty; the rest is taken once the whole block has read.
    datatypes::PayloadReader reader(buffer);
    std::int32_t id = 0, duration = 0;
    std::string state, type;
    if (!reader.Get(id) || !reader.Get(duration) || !leap::GetField(reader, state) ||
        !leap::GetField(reader, type) || !leap::GetIDs(reader, m_handIDs) || !leap::GetIDs(reader, m_pointableIDs)) {
        m_handIDs.clear();
        m_pointableIDs.clear();
        return false;
    }
    m_id = id;
    m_duration = duration;
    m_state = std::move(state);
    m_type = std::move(type);
    return true;
}

char* CGestureImpl::SerializeAsText()
{
    std::vector<std::string> items;
    items.reserve(kFixedItems + m_handIDs.size() + m_pointableIDs.size());
    items.push_back(leap::FormatNumber(m_id));
    items.push_back(leap::FormatNumber(m_duration));
    items.push_back(m_state);
    items.push_back(m_type);
    for (const LeapIDList* ids : {&m_handIDs, &m_pointableIDs}) {
        items.push_back(leap::FormatNumber(static_cast<std::int32_t>(ids->size())));
        items.insert(items.end(), ids->begin(), ids->end());
    }
    return leap::JoinedText(items);
}

bool CGestureImpl::UnserializeFromText(const char* text)
{
    const std::vector<std::string> items = leap::SplitItems(text);
    if (items.size() < kFixedItems)
        return false;
    std::int32_t hands = 0, pointables = 0;
    if (!leap::ParseNumber(items[kHandCountItem], hands) || hands < 0 ||
        items.size() < kFixedItems + static_cast<std::size_t>(hands))
        return false;
    const std::size_t pointableCountItem = kHandCountItem + 1 + static_cast<std::size_t>(hands);
    if (!leap::ParseNumber(items[pointableCountItem], pointables) || pointables < 0 ||
        items.size() != kFixedItems + static_cast<std::size_t>(hands) + static_cast<std::size_t>(pointables))
        return false;
    m_handIDs.clear();
    m_pointableIDs.clear();
    if (!leap::ParseNumber(items[0], m_id) || !leap::ParseNumber(items[1], m_duration))
        return false;
    m_state = items[2];
    m_type = items[3];
    auto item = items.begin() + kHandCountItem + 1;
    m_handIDs.assign(item, item + hands);
    item += hands + 1;
    m_pointableIDs.assign(item, item + pointables);
    return true;
}

}  // namespace Qev
