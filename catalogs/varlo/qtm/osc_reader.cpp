#include "catalogs/varlo/qtm/osc_reader.h"

#include <bit>
#include <cstring>
#include <string_view>

namespace {

std::uint32_t BigEndian32(const std::uint8_t* bytes)
{
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

}  // namespace

namespace Qev::varlo::osc {

bool Reader::String(std::string_view& text)
{
    const void* end = std::memchr(m_data + m_at, 0, m_size - m_at);
    if (!end)
        return false;
    const std::size_t length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - (m_data + m_at));
    text = std::string_view(reinterpret_cast<const char*>(m_data + m_at), length);
    const std::size_t padded = length + 4 - length % 4;
    m_at = padded < m_size - m_at ? m_at + padded : m_size;
    return true;
}

bool Reader::Int32(std::int32_t& value)
{
    if (Left() < 4)
        return false;
    value = static_cast<std::int32_t>(BigEndian32(m_data + m_at));
    m_at += 4;
    return true;
}

bool Reader::Int64(std::int64_t& value)
{
    if (Left() < 8)
        return false;
    const std::uint64_t high = BigEndian32(m_data + m_at);
    value = static_cast<std::int64_t>(high << 32 | BigEndian32(m_data + m_at + 4));
    m_at += 8;
    return true;
}

bool Reader::Float32(float& value)
{
    if (Left() < 4)
        return false;
    value = std::bit_cast<float>(BigEndian32(m_data + m_at));
    m_at += 4;
    return true;
}

}  // namespace Qev::varlo::osc

namespace Qev::varlo::qtm {

namespace {

constexpr std::string_view kPrefix = "/qtm";
constexpr std::string_view kData = "/qtm/data";
constexpr std::string_view kDataTags = ",hiiiii";
constexpr std::string_view kUnidentified = "/qtm/3d_no_labels";
constexpr std::string_view kIdentified = "/qtm/3d/";
constexpr std::string_view kPointTags = ",fff";
constexpr std::uint8_t kBundle[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0};
constexpr std::size_t kBundleHeader = 16;

bool DecodeMessage(const std::uint8_t* data, std::size_t size, PacketSink& sink)
{
    osc::Reader reader(data, size);
    std::string_view address;
    if (!reader.String(address))
        return false;
    if (address.empty() || reader.Left() == 0)
        return true;
    if (!address.starts_with(kPrefix))
        return false;
    std::string_view tags;
    if (address == kData) {
        if (!reader.String(tags))
            return false;
        if (tags != kDataTags)
            return true;
        std::int64_t microseconds = 0;
        std::int32_t smpte = 0;
        std::int32_t frame = 0;
        std::int32_t unused = 0;
        if (!reader.Int64(microseconds) || !reader.Int32(smpte) || !reader.Int32(frame))
            return false;
        for (int k = 0; k < 3; ++k)
            if (!reader.Int32(unused))
                return false;
        sink.OnData(microseconds, smpte, frame);
        return true;
    }
    if (address == kUnidentified) {
        std::int32_t count = 0;
        if (!reader.String(tags) || !tags.starts_with(",i") || !reader.Int32(count))
            return false;
        const std::size_t records = count > 0 ? static_cast<std::size_t>(count) : 0;
        if (tags.size() != 2 + 4 * records)
            return false;
        sink.OnUnidentified();
        for (std::size_t k = 0; k < records; ++k) {
            float x = 0;
            float y = 0;
            float z = 0;
            std::int32_t id = 0;
            if (!reader.Float32(x) || !reader.Float32(y) || !reader.Float32(z) || !reader.Int32(id))
                return false;
            sink.OnUnidentifiedMarker(id, x, y, z);
        }
        return true;
    }
    if (address.starts_with(kIdentified)) {
        float x = 0;
        float y = 0;
        float z = 0;
        if (!reader.String(tags) || tags != kPointTags || !reader.Float32(x) || !reader.Float32(y) ||
            !reader.Float32(z))
            return false;
        sink.OnIdentifiedMarker(address.substr(kIdentified.size()), x, y, z);
        return true;
    }
    // "/qtm/cmd_res" and the rest of the stream's messages.
    return true;
}

}  // namespace

bool DecodePacket(const std::uint8_t* data, std::size_t size, PacketSink& sink)
{
    if (size <= kBundleHeader || std::memcmp(data, kBundle, sizeof kBundle) != 0)
        return DecodeMessage(data, size, sink);
    std::size_t at = kBundleHeader;
    while (size - at >= 4) {
        const auto element = static_cast<std::int32_t>(BigEndian32(data + at));
        // A size from the network: one that is not a positive multiple of 4
        // within the bytes left ends the bundle.
        if (element <= 0 || element % 4 != 0 || static_cast<std::size_t>(element) > size - at - 4)
            break;
        if (!DecodeMessage(data + at + 4, static_cast<std::size_t>(element), sink))
            return false;
        at += 4 + static_cast<std::size_t>(element);
    }
    return true;
}

}  // namespace Qev::varlo::qtm
