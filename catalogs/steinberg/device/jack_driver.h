#pragma once
// The JACK driver: a client of one JACK server, id "jack:" + the server's
// name. Its channels are as many as the server's physical capture (inputs)
// and playback (outputs) ports, all of one group and 32-bit floats; its one
// buffer size is the server's period and its one rate the server's. Start
// activates the client and joins its ports to the physical ones; each
// process cycle is one buffer switch, timed by the server's clock.
#include <memory>
#include <string>

#include "catalogs/steinberg/device/audio_driver.h"

namespace Qev::steinberg {

inline constexpr const char* kJackDriverPrefix = "jack:";

// The JACK server a client reaches by default: JACK_DEFAULT_SERVER, else "default".
std::string DefaultJackServer();
std::unique_ptr<IAudioDriver> MakeJackDriver(const std::string& server);

}  // namespace Qev::steinberg
