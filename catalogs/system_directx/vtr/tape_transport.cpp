#include "catalogs/system_directx/vtr/tape_transport.h"

#include <cctype>
#include <set>

namespace Qev::directx {

std::int32_t StatusOfMode(std::optional<std::int32_t> mode)
{
    if (!mode)
        return 0;
    switch (*mode) {
    case kModePlay: return 1;
    case kModeStop: return 2;
    case kModeFreeze: return 3;
    case kModeFastForward: return 4;
    case kModeRewind: return 5;
    case kModeRecord: return 6;
    case kModeRecordFreeze: return 7;
    default: return -1;
    }
}

TIME TimeOfTimecode(std::uint32_t bcd)
{
    const auto digit = [bcd](int shift) { return static_cast<TIME>((bcd >> shift) & 0xF); };
    const TIME hours = digit(28) * 10 + digit(24);
    const TIME minutes = digit(20) * 10 + digit(16);
    const TIME seconds = digit(12) * 10 + digit(8);
    const TIME frames = digit(4) * 10 + digit(0);
    return ((hours * 3600 + minutes * 60 + seconds) * 25 + frames) * 400000;
}

std::optional<std::uint32_t> TimecodeOfText(const std::string& text)
{
    std::uint32_t bcd = 0;
    int digits = 0;
    std::size_t i = 0;
    for (int pair = 0; pair < 4; ++pair) {
        while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        for (int d = 0; d < 2; ++d, ++i) {
            if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
                return std::nullopt;
            bcd = (bcd << 4) | static_cast<std::uint32_t>(text[i] - '0');
            ++digits;
        }
    }
    return digits == 8 ? std::optional<std::uint32_t>(bcd) : std::nullopt;
}

std::vector<ListedTapeDeck> ListTapeDecks(ITapeBus& bus)
{
    std::vector<ListedTapeDeck> listed;
    std::set<std::string> names;
    for (FoundTapeDeck& found : bus.FindDecks()) {
        std::string name = found.text;
        for (int n = 2; names.count(name); ++n)
            name = found.text + std::to_string(n);
        names.insert(name);
        std::string id = found.key.empty() ? name : found.key;
        listed.push_back({std::move(id), std::move(name), std::move(found)});
    }
    return listed;
}

std::unique_ptr<ITapeDeck> OpenListedDeck(ITapeBus& bus, const std::string& id)
{
    for (const ListedTapeDeck& deck : ListTapeDecks(bus))
        if (deck.id == id)
            return bus.OpenDeck(deck.found);
    return nullptr;
}

}  // namespace Qev::directx
