#pragma once
// Where the file player plays: an output of the machine, named by its
// endpoint's name, taking interleaved 16-bit stereo at its rate. The
// machine's outputs (OpenEndpointOutputs) are the render endpoints of the
// sound devices (PortAudio's ALSA and JACK devices); tests give outputs of
// their own, such as a virtual one (virtual_output.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Qev::directx {

class IPlayerSink {
public:
    virtual ~IPlayerSink() = default;
    virtual std::int32_t Rate() const = 0;
    // Takes as many of the frames as it has room for now (0 when full),
    // without waiting; the count taken.
    virtual std::size_t Write(const std::int16_t* frames, std::size_t count) = 0;
    // The frames played since it opened or was flushed.
    virtual std::uint64_t Played() const = 0;
    // The frames taken and not played yet.
    virtual std::size_t Queued() const = 0;
    // Drops the frames queued and counts the played ones from 0 again.
    virtual void Flush() = 0;
    // Paused: plays silence and keeps what is queued.
    virtual void SetPaused(bool paused) = 0;
    // Why it stopped playing by itself (its sound server went away): it
    // plays nothing more. Empty while it plays.
    virtual std::string Stopped() const { return {}; }
};

class IPlayerOutputs {
public:
    virtual ~IPlayerOutputs() = default;
    // The outputs' names, in the machine's order.
    virtual std::vector<std::string> List() = 0;
    // The output whose name is that one, byte for byte; none, with the
    // reason, when there is no such output or it cannot be opened.
    virtual std::unique_ptr<IPlayerSink> Open(const std::string& name, std::string* reason) = 0;
};

std::shared_ptr<IPlayerOutputs> OpenEndpointOutputs();

}  // namespace Qev::directx
