// ALSA's simple mixer as the mixer layer: the cards in ALSA's order, each
// named by its card name, with two destinations, "Playback" and "Capture".
// The sources of a side are the active simple elements with a volume or a
// switch of that side, in ALSA's order; the side's main element ("Master" for
// playback, "Capture" for capture) gives its controls to the destination
// itself and is no source. An element's controls are "Volume" (a fader over
// the element's own range, every channel alike) and "Switch" (on or off),
// each where the element has it.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/system/devices/device_backends.h"
#include "catalogs/system/devices/mixer_layer.h"
#include "common/media/sound_libraries.h"

namespace Qev::system {

namespace {

constexpr std::uint32_t kSides = 2;
constexpr const char* kSideNames[kSides] = {"Playback", "Capture"};
constexpr const char* kMainElements[kSides] = {"Master", "Capture"};
constexpr std::size_t kShortNameLength = 16;
constexpr const char* kVolume = "Volume";
constexpr const char* kSwitch = "Switch";

std::uint32_t ErrorCode(int result) { return static_cast<std::uint32_t>(result < 0 ? -result : result); }

std::vector<int> Cards()
{
    std::vector<int> cards;
    for (int card = -1; snd_card_next(&card) == 0 && card >= 0;)
        cards.push_back(card);
    return cards;
}

struct Element {
    snd_mixer_elem_t* element;
    std::uint32_t side;
    std::string name;
};

bool HasVolume(snd_mixer_elem_t* element, std::uint32_t side)
{
    return side == 0 ? snd_mixer_selem_has_playback_volume(element) : snd_mixer_selem_has_capture_volume(element);
}

bool HasSwitch(snd_mixer_elem_t* element, std::uint32_t side)
{
    return side == 0 ? snd_mixer_selem_has_playback_switch(element) : snd_mixer_selem_has_capture_switch(element);
}

class CAlsaConnection final : public IMixerConnection {
public:
    explicit CAlsaConnection(snd_mixer_t* mixer) : m_mixer(mixer)
    {
        for (snd_mixer_elem_t* element = snd_mixer_first_elem(mixer); element;
             element = snd_mixer_elem_next(element)) {
            if (!snd_mixer_selem_is_active(element))
                continue;
            const unsigned index = snd_mixer_selem_get_index(element);
            std::string name = snd_mixer_selem_get_name(element);
            for (std::uint32_t side = 0; side < kSides; ++side) {
                if (!HasVolume(element, side) && !HasSwitch(element, side))
                    continue;
                const bool main = index == 0 && name == kMainElements[side];
                (main ? m_main[side] : m_sources[side]).push_back(m_elements.size());
                m_elements.push_back({element, side, index == 0 ? name : name + " " + std::to_string(index)});
            }
        }
    }
    ~CAlsaConnection() override { snd_mixer_close(m_mixer); }

    MixerLineRecord Destination(std::uint32_t destination) override
    {
        MixerLineRecord record;
        if (destination >= kSides)
            return record;
        record.id = Mark(destination);
        record.name = record.shortName = kSideNames[destination];
        record.sources = static_cast<std::uint32_t>(m_sources[destination].size());
        record.controls = m_main[destination].empty() ? 0 : ControlCount(m_main[destination].front());
        return record;
    }
    bool Source(std::uint32_t destination, std::uint32_t source, MixerLineRecord& record,
                std::uint32_t& error) override
    {
        if (destination >= kSides || source >= m_sources[destination].size()) {
            error = EINVAL;
            return false;
        }
        const std::size_t at = m_sources[destination][source];
        record.id = static_cast<std::uint32_t>(at);
        record.name = m_elements[at].name;
        record.shortName = record.name.substr(0, kShortNameLength);
        record.sources = 0;
        record.controls = ControlCount(at);
        return true;
    }
    bool Controls(const MixerLineRecord& line, std::vector<MixerControlRecord>& controls) override
    {
        controls.clear();
        std::size_t at = line.id;
        if (line.id >= Mark(0)) {
            const std::uint32_t side = line.id - Mark(0);
            if (side >= kSides)
                return false;
            if (m_main[side].empty())
                return true;
            at = m_main[side].front();
        }
        if (at >= m_elements.size())
            return false;
        const Element& element = m_elements[at];
        if (HasVolume(element.element, element.side))
            controls.push_back({ControlID(at, false), MixerControlKind::kFader, kVolume, kVolume});
        if (HasSwitch(element.element, element.side))
            controls.push_back({ControlID(at, true), MixerControlKind::kSwitch, kSwitch, kSwitch});
        return true;
    }
    bool SetValue(const MixerControlRecord& control, std::uint32_t value, std::uint32_t& error) override
    {
        const std::size_t at = control.id >> 1;
        if (at >= m_elements.size()) {
            error = EINVAL;
            return false;
        }
        const Element& element = m_elements[at];
        long minimum = 0, maximum = 0;
        int result = element.side == 0
                         ? snd_mixer_selem_get_playback_volume_range(element.element, &minimum, &maximum)
                         : snd_mixer_selem_get_capture_volume_range(element.element, &minimum, &maximum);
        if (result == 0) {
            const double share = std::min(1.0, static_cast<double>(value) / kMixerFullScale);
            const long volume = minimum + std::lround(share * static_cast<double>(maximum - minimum));
            result = element.side == 0 ? snd_mixer_selem_set_playback_volume_all(element.element, volume)
                                       : snd_mixer_selem_set_capture_volume_all(element.element, volume);
        }
        error = ErrorCode(result);
        return result == 0;
    }
    bool SetSwitch(const MixerControlRecord& control, bool on, std::uint32_t& error) override
    {
        const std::size_t at = control.id >> 1;
        if (at >= m_elements.size()) {
            error = EINVAL;
            return false;
        }
        const Element& element = m_elements[at];
        const int result = element.side == 0 ? snd_mixer_selem_set_playback_switch_all(element.element, on ? 1 : 0)
                                             : snd_mixer_selem_set_capture_switch_all(element.element, on ? 1 : 0);
        error = ErrorCode(result);
        return result == 0;
    }

private:
    // A destination's record id: past every element's.
    static std::uint32_t Mark(std::uint32_t side) { return 0x10000000u + side; }
    static std::uint32_t ControlID(std::size_t element, bool isSwitch)
    {
        return static_cast<std::uint32_t>(element << 1) | (isSwitch ? 1u : 0u);
    }
    std::uint32_t ControlCount(std::size_t at) const
    {
        const Element& element = m_elements[at];
        return (HasVolume(element.element, element.side) ? 1u : 0u) +
               (HasSwitch(element.element, element.side) ? 1u : 0u);
    }

    snd_mixer_t* m_mixer;
    std::vector<Element> m_elements;
    std::vector<std::size_t> m_main[kSides];
    std::vector<std::size_t> m_sources[kSides];
};

class CAlsaMixers final : public IMixerBackend {
public:
    CAlsaMixers() { media::QuietSoundLibraries(); }

    std::int32_t GetMixerCount() override { return static_cast<std::int32_t>(Cards().size()); }
    bool GetCapabilities(std::int32_t index, MixerCapabilities& capabilities, std::uint32_t& error) override
    {
        const std::vector<int> cards = Cards();
        if (index < 0 || static_cast<std::size_t>(index) >= cards.size()) {
            error = ENODEV;
            return false;
        }
        char* name = nullptr;
        const int result = snd_card_get_name(cards[static_cast<std::size_t>(index)], &name);
        if (result < 0) {
            error = ErrorCode(result);
            return false;
        }
        capabilities.productName = name;
        capabilities.destinations = kSides;
        std::free(name);
        return true;
    }
    std::unique_ptr<IMixerConnection> Open(std::int32_t index, std::uint32_t& error) override
    {
        const std::vector<int> cards = Cards();
        if (index < 0 || static_cast<std::size_t>(index) >= cards.size()) {
            error = ENODEV;
            return nullptr;
        }
        snd_mixer_t* mixer = nullptr;
        int result = snd_mixer_open(&mixer, 0);
        if (result < 0) {
            error = ErrorCode(result);
            return nullptr;
        }
        const std::string card = "hw:" + std::to_string(cards[static_cast<std::size_t>(index)]);
        if ((result = snd_mixer_attach(mixer, card.c_str())) < 0 ||
            (result = snd_mixer_selem_register(mixer, nullptr, nullptr)) < 0 || (result = snd_mixer_load(mixer)) < 0) {
            snd_mixer_close(mixer);
            error = ErrorCode(result);
            return nullptr;
        }
        return std::make_unique<CAlsaConnection>(mixer);
    }
};

}  // namespace

std::shared_ptr<IMixerBackend> MakeAlsaMixers() { return std::make_shared<CAlsaMixers>(); }

}  // namespace Qev::system
