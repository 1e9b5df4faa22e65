#pragma once
// The close of a JACK client whose server went away (its shutdown callback
// ran). The server makes a semaphore in /dev/shm for each of its clients
// ("jack_sem.<uid>_<server>_<client>") and removes it when the client
// closes; a server that ends with clients open leaves theirs, and a close
// after that cannot reach it to have it removed. So the client's own is
// removed with it here, once the server's socket is gone too (a server
// started again under the name has none of the old one's semaphores).
#include <jack/types.h>

#include <string>

namespace Qev::media {

// The server a client opened with JackServerName and `server` talks to; for
// an empty name the one JACK picks (JACK_DEFAULT_SERVER, else "default").
std::string JackServerName(const std::string& server = {});

// CloseJackClient, then the client's semaphore removed (see above); the
// close's result. Null is ignored (0).
int CloseClientOfGoneServer(jack_client_t* client, const std::string& server = {});

}  // namespace Qev::media
