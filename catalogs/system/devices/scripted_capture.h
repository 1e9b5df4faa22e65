#pragma once
// A scripted capture layer for tests without a sound card: streams open
// without a device behind them, and the test hands each open stream the
// buffers it wants captured, or stops it as a host would, on the test's own
// thread. A device index can be set to refuse opening with a text.
//
// The module's implementation part exports QevSystem_ScriptCapture: the
// first call installs the scripted layer in place of PortAudio's, every call
// returns it. A test reaches it with dlsym on the implementation part.
#include <cstddef>
#include <cstdint>

#include "catalogs/system/devices/pcm_capture.h"

namespace Qev::system {

class IScriptedCapture {
public:
    // Opening the device throws with the text (null: opens again).
    virtual void Refuse(std::int32_t index, const char* text) = 0;
    // Whether a stream of the device is open, and the format it was opened with.
    virtual bool IsOpen(std::int32_t index) = 0;
    virtual CaptureFormat Format(std::int32_t index) = 0;
    // How many times the device was opened.
    virtual int Openings(std::int32_t index) = 0;
    // One captured buffer to the open stream of the device; false when none is open.
    virtual bool Deliver(std::int32_t index, const void* data, std::size_t bytes) = 0;
    // The open stream of the device stops by itself with the reason.
    virtual bool Stop(std::int32_t index, const char* reason) = 0;

protected:
    ~IScriptedCapture() = default;
};

using ScriptCaptureFunction = IScriptedCapture* (*)();
inline constexpr const char* kScriptCaptureExport = "QevSystem_ScriptCapture";

}  // namespace Qev::system
