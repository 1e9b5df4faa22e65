#pragma once
// OSC packets of the motion-capture server's real-time stream written byte by
// byte for the tests, the fuzz seeds, the loopback sender and the benchmark:
// messages of int32, int64 and float32 arguments (big-endian, strings padded
// with NULs to a multiple of 4 bytes) and bundles of them.
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Qev::varlo::testing {

using Bytes = std::vector<std::uint8_t>;

class OscMessage {
public:
    OscMessage(const std::string& address, const std::string& tags)
    {
        String(address);
        String(tags);
    }
    OscMessage& String(const std::string& text)
    {
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        m_bytes.resize(m_bytes.size() + 4 - text.size() % 4, 0);
        return *this;
    }
    OscMessage& Int32(std::int32_t value) { return Big(static_cast<std::uint32_t>(value), 4); }
    OscMessage& Int64(std::int64_t value) { return Big(static_cast<std::uint64_t>(value), 8); }
    OscMessage& Float32(float value) { return Big(std::bit_cast<std::uint32_t>(value), 4); }
    const Bytes& bytes() const { return m_bytes; }

private:
    OscMessage& Big(std::uint64_t value, int size)
    {
        for (int k = size - 1; k >= 0; --k)
            m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
        return *this;
    }

    Bytes m_bytes;
};

// A bundle of the elements, each after its size (given, or its byte count).
struct BundleElement {
    BundleElement(Bytes message) : bytes(std::move(message)) {}  // NOLINT: a message stands for its element
    BundleElement(Bytes message, std::int32_t given) : bytes(std::move(message)), size(given) {}

    Bytes bytes;
    std::optional<std::int32_t> size;  // none: the byte count
};

inline Bytes Bundle(const std::vector<BundleElement>& elements)
{
    Bytes bytes = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (const BundleElement& element : elements) {
        const auto size =
            static_cast<std::uint32_t>(element.size.value_or(static_cast<std::int32_t>(element.bytes.size())));
        for (int k = 3; k >= 0; --k)
            bytes.push_back(static_cast<std::uint8_t>(size >> (8 * k)));
        bytes.insert(bytes.end(), element.bytes.begin(), element.bytes.end());
    }
    return bytes;
}

inline Bytes DataMessage(std::int64_t microseconds, std::int32_t smpte, std::int32_t frame)
{
    return OscMessage("/qtm/data", ",hiiiii").Int64(microseconds).Int32(smpte).Int32(frame).Int32(0).Int32(0).Int32(0)
        .bytes();
}

inline Bytes IdentifiedMessage(const std::string& name, float x, float y, float z)
{
    return OscMessage("/qtm/3d/" + name, ",fff").Float32(x).Float32(y).Float32(z).bytes();
}

struct UnidentifiedMarker {
    float x, y, z;
    std::int32_t id;
};

inline Bytes UnidentifiedMessage(const std::vector<UnidentifiedMarker>& markers)
{
    std::string tags = ",i";
    for (std::size_t k = 0; k < markers.size(); ++k)
        tags += "fffi";
    OscMessage message("/qtm/3d_no_labels", tags);
    message.Int32(static_cast<std::int32_t>(markers.size()));
    for (const UnidentifiedMarker& marker : markers)
        message.Float32(marker.x).Float32(marker.y).Float32(marker.z).Int32(marker.id);
    return message.bytes();
}

}  // namespace Qev::varlo::testing
