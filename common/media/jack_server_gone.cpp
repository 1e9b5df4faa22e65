#include "common/media/jack_server_gone.h"

#include <jack/jack.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "common/media/jack_client_close.h"

namespace Qev::media {

namespace {

// Whether a socket of the server is in /dev/shm ("jack_<server>_<uid>_<n>").
bool ServerSocketLeft(const std::string& server)
{
    const std::string prefix = "jack_" + server + "_" + std::to_string(geteuid()) + "_";
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", failed))
        if (entry.path().filename().string().starts_with(prefix))
            return true;
    return false;
}

}  // namespace

std::string JackServerName(const std::string& server)
{
    if (!server.empty())
        return server;
    const char* named = std::getenv("JACK_DEFAULT_SERVER");
    return named && *named ? named : "default";
}

int CloseClientOfGoneServer(jack_client_t* client, const std::string& server)
{
    if (!client)
        return 0;
    const char* name = jack_get_client_name(client);
    const std::string own = name ? name : "";
    const int closed = CloseJackClient(client);
    const std::string gone = JackServerName(server);
    if (!own.empty() && !ServerSocketLeft(gone))
        shm_unlink(("/jack_sem." + std::to_string(geteuid()) + "_" + gone + "_" + own).c_str());
    return closed;
}

}  // namespace Qev::media
