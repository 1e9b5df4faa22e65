#pragma once
// A stream of a device of PortAudio's JACK layer, made without that layer:
// ports of the process's own JACK client for the device's channels, joined
// to the device's ports (the device's name is its JACK client's), run on the
// client's process thread. PortAudio's JACK layer cannot end a stream whose
// server went away: it waits for the server's answer for ten minutes, in the
// stop, the abort, the closing and the termination alike, and PortAudio left
// initialised opens nothing more. The process's client here ends whole
// whether its server lives or not, and it is opened for the first stream and
// closed when the last one leaves, so that a stream opened once the server
// is back has a new client on it.
//
// The client is named as PortAudio's JACK layer names its own ("PortAudio").
// Its shutdown callback marks every stream gone (Gone): no cycle runs any
// more, and the stream's owner stops without asking the server anything.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace Qev::media {

// What a stream's owner does in each cycle, on JACK's process thread.
class IJackCycle {
public:
    // The cycle's buffers, one of `frames` samples for each of the stream's
    // channels: a capture's to read, a playback's to fill. `time`: for a
    // playback, the stream's clock at the cycle's first frame in seconds
    // (none until the server has told a cycle's times).
    virtual void Cycle(float* const* channels, std::size_t count, std::uint32_t frames,
                       std::optional<double> time) = 0;

protected:
    ~IJackCycle() = default;
};

// A stream that could not be made: PortAudio's error code for it
// (paNoDevice: no server answers; paInvalidSampleRate, paInvalidChannelCount,
// paInsufficientMemory, paUnanticipatedHostError).
class JackStreamRefused : public std::runtime_error {
public:
    explicit JackStreamRefused(int code) : std::runtime_error("JACK stream refused"), m_code(code) {}
    int Code() const { return m_code; }

private:
    int m_code;
};

// Whether `name` is the name the process's own client of the wave streams
// has on its server now: a device of that name is the process's own streams.
bool IsOwnJackClientName(const std::string& name);

// What a stream's owner says of a server that went away.
inline constexpr const char* kJackServerGone = "the JACK server went away";

class JackDeviceStream {
public:
    // Joins `channels` ports of the process's client to the first ports of
    // the device of that direction, at the server's rate, which must be
    // `rate`; from then on `cycle` runs every cycle until the stream is
    // destroyed. Throws JackStreamRefused.
    JackDeviceStream(bool capture, const std::string& device, std::int32_t channels, std::int32_t rate,
                     IJackCycle& cycle);
    // Off the device's ports (unless the server went away) and off the
    // process thread: once this returns, `cycle` is not called again. The
    // last stream of the process closes its client.
    ~JackDeviceStream();
    JackDeviceStream(const JackDeviceStream&) = delete;
    JackDeviceStream& operator=(const JackDeviceStream&) = delete;

    // Whether the stream's server went away (from any thread).
    bool Gone() const;
    // The stream's clock now: JACK's frame time counted from the stream's
    // first cycle, interpolated between cycles through the server's cycle
    // times, in seconds; nothing while no cycle's times are known (a
    // capture keeps none).
    std::optional<double> Time() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

}  // namespace Qev::media
