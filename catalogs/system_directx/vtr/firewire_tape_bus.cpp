// The FireWire bus as a tape bus: the nodes of every raw1394 port whose AV/C
// unit has a tape (VCR) subunit, keyed by their GUID (16 hexadecimal digits),
// named by the text of their configuration ROM, else by their vendor and
// model ids. A deck is its own raw1394 handle bound to its port; the modes
// are AV/C control commands of the tape subunit, its mode the transport
// state the subunit answers, its timecode the subunit's time code.
#include <libavc1394/avc1394.h>
#include <libavc1394/avc1394_vcr.h>
#include <libavc1394/rom1394.h>
#include <libraw1394/raw1394.h>

#include <cstdio>
#include <utility>

#include "catalogs/system_directx/vtr/tape_transport.h"

namespace Qev::directx {

namespace {

constexpr nodeid_t kLocalBus = 0xFFC0;
constexpr quadlet_t kTapeSubunit = AVC1394_SUBUNIT_TYPE_VCR | AVC1394_SUBUNIT_ID_0;

struct HandleCloser {
    void operator()(raw1394handle_t handle) const { raw1394_destroy_handle(handle); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<raw1394handle_t>, HandleCloser>;

// The control command of each mode: the command and its operand.
std::optional<quadlet_t> CommandOf(std::int32_t mode)
{
    switch (mode) {
    case kModePlay: return AVC1394_VCR_COMMAND_PLAY | AVC1394_VCR_OPERAND_PLAY_FORWARD;
    case kModeStop: return AVC1394_VCR_COMMAND_WIND | AVC1394_VCR_OPERAND_WIND_STOP;
    case kModeFreeze: return AVC1394_VCR_COMMAND_PLAY | AVC1394_VCR_OPERAND_PLAY_FORWARD_PAUSE;
    case kModeFastForward: return AVC1394_VCR_COMMAND_WIND | AVC1394_VCR_OPERAND_WIND_FAST_FORWARD;
    case kModeRewind: return AVC1394_VCR_COMMAND_WIND | AVC1394_VCR_OPERAND_WIND_REWIND;
    case kModeStepForward: return AVC1394_VCR_COMMAND_PLAY | AVC1394_VCR_OPERAND_PLAY_NEXT_FRAME;
    case kModeStepBackward: return AVC1394_VCR_COMMAND_PLAY | AVC1394_VCR_OPERAND_PLAY_PREVIOUS_FRAME;
    case kModeRecord: return AVC1394_VCR_COMMAND_RECORD | AVC1394_VCR_OPERAND_RECORD_RECORD;
    case kModeRecordFreeze: return AVC1394_VCR_COMMAND_RECORD | AVC1394_VCR_OPERAND_RECORD_PAUSE;
    default: return std::nullopt;
    }
}

}  // namespace

// The mode of a transport state the subunit answers (its opcode and first
// operand); kModeOther for a state without a mode of its own.
std::int32_t ModeOfTransportState(std::uint32_t response)
{
    const quadlet_t state = response & 0x0000FF00;
    const quadlet_t operand = response & 0x000000FF;
    if (state == AVC1394_VCR_RESPONSE_TRANSPORT_STATE_PLAY) {
        switch (operand) {
        case AVC1394_VCR_OPERAND_PLAY_FORWARD:
        case AVC1394_VCR_OPERAND_PLAY_X1_FORWARD: return kModePlay;
        case AVC1394_VCR_OPERAND_PLAY_FORWARD_PAUSE:
        case AVC1394_VCR_OPERAND_PLAY_REVERSE_PAUSE: return kModeFreeze;
        case AVC1394_VCR_OPERAND_PLAY_NEXT_FRAME: return kModeStepForward;
        case AVC1394_VCR_OPERAND_PLAY_PREVIOUS_FRAME: return kModeStepBackward;
        default: return kModeOther;
        }
    }
    if (state == AVC1394_VCR_RESPONSE_TRANSPORT_STATE_WIND) {
        switch (operand) {
        case AVC1394_VCR_OPERAND_WIND_STOP: return kModeStop;
        case AVC1394_VCR_OPERAND_WIND_FAST_FORWARD: return kModeFastForward;
        case AVC1394_VCR_OPERAND_WIND_REWIND:
        case AVC1394_VCR_OPERAND_WIND_HIGH_SPEED_REWIND: return kModeRewind;
        default: return kModeOther;
        }
    }
    if (state == AVC1394_VCR_RESPONSE_TRANSPORT_STATE_RECORD) {
        switch (operand) {
        case AVC1394_VCR_OPERAND_RECORD_RECORD: return kModeRecord;
        case AVC1394_VCR_OPERAND_RECORD_PAUSE: return kModeRecordFreeze;
        default: return kModeOther;
        }
    }
    return kModeOther;
}

namespace {

class CFireWireDeck final : public ITapeDeck {
public:
    CFireWireDeck(Handle handle, nodeid_t node) : m_handle(std::move(handle)), m_node(node) {}

    void SetMode(std::int32_t mode) override
    {
        if (const std::optional<quadlet_t> command = CommandOf(mode))
            avc1394_send_command(m_handle.get(), m_node, AVC1394_CTYPE_CONTROL | kTapeSubunit | *command);
    }
    std::optional<std::int32_t> ReadMode() override
    {
        const quadlet_t response = avc1394_vcr_status(m_handle.get(), m_node);
        if ((response & 0x0F000000) != AVC1394_RESPONSE_STABLE)
            return std::nullopt;
        return ModeOfTransportState(response);
    }
    std::optional<std::uint32_t> ReadTimecode() override
    {
        char text[16] = {};
        if (avc1394_vcr_get_timecode2(m_handle.get(), m_node, text) != 0)
            return std::nullopt;
        return TimecodeOfText(text);
    }

private:
    Handle m_handle;
    nodeid_t m_node;
};

class CFireWireTapeBus final : public ITapeBus {
public:
    std::vector<FoundTapeDeck> FindDecks() override
    {
        std::vector<FoundTapeDeck> decks;
        Handle probe(raw1394_new_handle());
        if (!probe)
            return decks;  // no FireWire stack on this machine
        const int ports = raw1394_get_port_info(probe.get(), nullptr, 0);
        for (int port = 0; port < ports; ++port) {
            Handle handle(raw1394_new_handle_on_port(port));
            if (!handle)
                continue;
            const int nodes = raw1394_get_nodecount(handle.get());
            for (int node = 0; node < nodes; ++node) {
                const nodeid_t id = static_cast<nodeid_t>(node) | kLocalBus;
                if (!avc1394_check_subunit_type(handle.get(), id, AVC1394_SUBUNIT_TYPE_VCR))
                    continue;
                decks.push_back(Describe(handle.get(), id, port, node));
            }
        }
        return decks;
    }

    std::unique_ptr<ITapeDeck> OpenDeck(const FoundTapeDeck& deck) override
    {
        const int port = static_cast<int>(deck.locator >> 16);
        const auto node = static_cast<nodeid_t>((deck.locator & 0xFFFF) | kLocalBus);
        Handle handle(raw1394_new_handle_on_port(port));
        if (!handle || !avc1394_check_subunit_type(handle.get(), node, AVC1394_SUBUNIT_TYPE_VCR))
            return nullptr;
        return std::make_unique<CFireWireDeck>(std::move(handle), node);
    }

private:
    static FoundTapeDeck Describe(raw1394handle_t handle, nodeid_t id, int port, int node)
    {
        FoundTapeDeck deck;
        const octlet_t guid = rom1394_get_guid(handle, id);
        char key[24];
        std::snprintf(key, sizeof key, "%016llX", static_cast<unsigned long long>(guid));
        deck.key = guid ? key : "";
        rom1394_directory directory{};
        if (rom1394_get_directory(handle, id, &directory) >= 0) {
            if (directory.label && *directory.label) {
                deck.text = directory.label;
            } else {
                char text[48];
                std::snprintf(text, sizeof text, "Vendor %06X model %06X", directory.vendor_id, directory.model_id);
                deck.text = text;
            }
            rom1394_free_directory(&directory);
        }
        if (deck.text.empty())
            deck.text = "FireWire tape deck";
        deck.locator = (static_cast<std::uint64_t>(port) << 16) | static_cast<std::uint64_t>(node);
        return deck;
    }
};

}  // namespace

std::shared_ptr<ITapeBus> FireWireTapeBus()
{
    return std::make_shared<CFireWireTapeBus>();
}

}  // namespace Qev::directx
