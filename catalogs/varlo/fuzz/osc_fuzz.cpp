// Feeds arbitrary bytes to the real-time stream's packet decoder as its
// decoder block gets them from the network. Checks beside memory safety and
// an end to every packet: each marker given took bytes of the payload (12 of
// coordinates at least, and a name within it), and a payload decoded again
// gives the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "catalogs/varlo/qtm/osc_reader.h"

namespace {

using namespace Qev::varlo;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

class Sink final : public qtm::PacketSink {
public:
    Sink(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    void OnData(std::int64_t microseconds, std::int32_t smpte, std::int32_t frame) override
    {
        ++data;
        trace += std::to_string(microseconds) + " " + std::to_string(smpte) + " " + std::to_string(frame) + ";";
    }
    void OnUnidentified() override { ++sets; }
    void OnUnidentifiedMarker(std::int32_t id, float, float, float) override
    {
        ++markers;
        trace += std::to_string(id) + ";";
    }
    void OnIdentifiedMarker(std::string_view name, float, float, float) override
    {
        ++markers;
        const auto* first = reinterpret_cast<const std::uint8_t*>(name.data());
        Check(first >= m_data && first + name.size() <= m_data + m_size);
        trace += std::string(name) + ";";
    }

    std::size_t data = 0;
    std::size_t sets = 0;
    std::size_t markers = 0;
    std::string trace;

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Sink first(data, size);
    const bool decoded = qtm::DecodePacket(data, size, first);
    Check(first.markers * 12 <= size && first.data * 28 <= size && first.sets * 8 <= size);
    Sink again(data, size);
    Check(qtm::DecodePacket(data, size, again) == decoded);
    Check(again.trace == first.trace);
    return 0;
}
