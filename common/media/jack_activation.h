#pragma once
// The activation of a JACK client, shared by every part that activates one
// (PortAudio's and RtMidi's clients through their imports of libjack,
// RouteJackActivations).
//
// The server (1.9.21) takes a client into its graph at its next switch of
// graphs, and answers the activation once a cycle has told it of a switch.
// A cycle that switched just before the activation was written can tell it
// first: the answer then comes while the client is not yet in the graph.
// A deactivation that comes before the next switch finds the client out of
// the graph and takes nothing out, and the switch after it puts the client
// in for good: its process thread ends with the deactivation, and every
// cycle from then on waits for it, the client timeout each time, and after
// the close signals a client that is gone (the server answers openings late
// or not at all, for as long as it runs). A part that activates a client and
// deactivates it a moment later (PortAudio's start and stop around a look
// at its devices) meets that now and then.
//
// So a client's process callback is called through a callback of ours that
// notes its first cycle, and a deactivation waits for that cycle, which
// comes once the client is in the graph: kMostFirstCycleWait after the
// activation at most (a server whose graph stalls, or that is gone, may run
// no cycle in that time).
#include <jack/jack.h>

#include <chrono>

namespace Qev::media {

inline constexpr auto kMostFirstCycleWait = std::chrono::seconds(1);

// jack_set_process_callback, the callback called through one that notes
// the client's cycles: its result.
int SetJackProcessCallback(jack_client_t* client, JackProcessCallback callback, void* argument);

// jack_activate, the client's first cycle awaited from then on.
int ActivateJackClient(jack_client_t* client);

// jack_deactivate once the client's first cycle since its activation has
// come, or kMostFirstCycleWait after the activation: its result.
int DeactivateJackClient(jack_client_t* client);

// Whether the client's process callback has run since its activation (false
// for a client whose callback was not set through SetJackProcessCallback).
bool JackClientHasCycled(jack_client_t* client);

// Forgets the client (its close): nothing of it is called any more.
void ForgetJackClient(jack_client_t* client);

// Sets the library's imports of jack_set_process_callback, jack_activate and
// jack_deactivate to the ones above, until this code is unloaded or the
// process ends (one copy of this code routes them, the first to ask).
// Nothing where the library is not loaded.
void RouteJackActivations(const char* library);

}  // namespace Qev::media
