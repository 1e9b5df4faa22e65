#pragma once
// A scripted playback layer for tests without a sound card: streams open
// without a device behind them and keep what is written to them; the test
// plays the oldest queued buffers, or stops a stream as a host would, on its
// own thread. A device index can be set to refuse opening with a text.
//
// The module's implementation part exports QevSystem_ScriptPlayback: the
// first call installs the scripted layer in place of PortAudio's, every call
// returns it. A test reaches it with dlsym on the implementation part.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "catalogs/system/devices/pcm_playback.h"

namespace Qev::system {

class IScriptedPlayback {
public:
    // Opening the device throws with the text (null: opens again).
    virtual void Refuse(std::int32_t index, const char* text) = 0;
    // Whether a stream of the device is open, and the format it was opened with.
    virtual bool IsOpen(std::int32_t index) = 0;
    virtual CaptureFormat Format(std::int32_t index) = 0;
    // The bytes of every buffer written to the device since it was last
    // opened, in order, and how many of them are queued (not played yet).
    virtual std::vector<std::vector<std::uint8_t>> Written(std::int32_t index) = 0;
    virtual std::size_t Queued(std::int32_t index) = 0;
    // The oldest queued buffers, up to `count`, are played and told back;
    // how many were.
    virtual std::size_t Play(std::int32_t index, std::size_t count) = 0;
    // The open stream of the device stops by itself with the reason.
    virtual bool Stop(std::int32_t index, const char* reason) = 0;

protected:
    ~IScriptedPlayback() = default;
};

using ScriptPlaybackFunction = IScriptedPlayback* (*)();
inline constexpr const char* kScriptPlaybackExport = "QevSystem_ScriptPlayback";

}  // namespace Qev::system
