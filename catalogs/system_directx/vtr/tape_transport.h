#pragma once
// The tape transports under the video tape recorder device: a bus lists the
// tape decks it reaches and opens one; an open deck takes transport modes
// and answers its mode and its tape timecode. The device speaks in the mode
// codes below, whichever bus carries them: the AV/C tape subunits of
// FireWire nodes (avc_tape_bus.h), or a bus of the tests.
//
// Decks are listed, and opened, by one rule (ListTapeDecks): the id is the
// deck's own key (a FireWire node's GUID), else its unique name; the name is
// the deck's text, followed by 2, 3 ... when an earlier deck has the same.
// The device opens the deck whose listed id is its id, so every id the
// enumerator gives can be opened.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qev/types.h"

namespace Qev::directx {

// The transport modes, one per command.
inline constexpr std::int32_t kModePlay = 4296;
inline constexpr std::int32_t kModeStop = 4297;
inline constexpr std::int32_t kModeFreeze = 4298;
inline constexpr std::int32_t kModeFastForward = 4300;
inline constexpr std::int32_t kModeRewind = 4301;
inline constexpr std::int32_t kModeRecord = 4302;
inline constexpr std::int32_t kModeStepForward = 4304;
inline constexpr std::int32_t kModeRecordFreeze = 4904;
inline constexpr std::int32_t kModeStepBackward = 4905;
// A mode a deck reports that has no code of its own (shuttle, a slow or
// reverse play, a loading tray).
inline constexpr std::int32_t kModeOther = 0;

// The device's status of a mode read from a deck (none: the read failed):
// 0 for a failed read, 1 to 7 for the modes of the status list, -1 for any
// other mode.
std::int32_t StatusOfMode(std::optional<std::int32_t> mode);

// A timecode in binary-coded decimal (tens of hours in bits 28-31, hours
// 24-27, tens of minutes 20-23, minutes 16-19, tens of seconds 12-15, seconds
// 8-11, tens of frames 4-7, frames 0-3) as a TIME at 25 frames a second.
TIME TimeOfTimecode(std::uint32_t bcd);
// "HH:MM:SS:FF" (any separators) in binary-coded decimal; none when it does
// not hold four pairs of digits.
std::optional<std::uint32_t> TimecodeOfText(const std::string& text);

class ITapeDeck {
public:
    virtual ~ITapeDeck() = default;
    virtual void SetMode(std::int32_t mode) = 0;
    virtual std::optional<std::int32_t> ReadMode() = 0;
    virtual std::optional<std::uint32_t> ReadTimecode() = 0;
};

// A deck as its bus finds it: its own key (empty when it has none), its
// text, and where the bus finds it again.
struct FoundTapeDeck {
    std::string key;
    std::string text;
    std::uint64_t locator = 0;
};

class ITapeBus {
public:
    virtual ~ITapeBus() = default;
    virtual std::vector<FoundTapeDeck> FindDecks() = 0;
    // The deck found; null when it no longer answers.
    virtual std::unique_ptr<ITapeDeck> OpenDeck(const FoundTapeDeck& deck) = 0;
};

// A deck as the enumerator lists it.
struct ListedTapeDeck {
    std::string id;
    std::string name;
    FoundTapeDeck found;
};
std::vector<ListedTapeDeck> ListTapeDecks(ITapeBus& bus);
// The deck listed under the id, opened; null when none is.
std::unique_ptr<ITapeDeck> OpenListedDeck(ITapeBus& bus, const std::string& id);

// The mode of a transport state that an AV/C tape subunit answers to the
// transport-state status command (its opcode and first operand): play
// forward, stop, the pauses, the winds, a frame step and the two record
// states have theirs, any other state (a slow, fast or reverse play, a
// loading tray) is kModeOther.
std::int32_t ModeOfTransportState(std::uint32_t response);

// The FireWire bus of this machine (AV/C tape subunits over raw1394).
std::shared_ptr<ITapeBus> FireWireTapeBus();

}  // namespace Qev::directx
