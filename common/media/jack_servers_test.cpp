// The running JACK servers told from the files of JACK's folder and the
// listening UNIX sockets: a server's freewheel semaphore with its request
// socket listened on, for this user; a dead server's files, a client's
// semaphore, another user's server and a server whose socket nobody listens
// on are not servers that run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/media/jack_servers.h"

namespace jack_servers_test {

using Qev::media::RunningJackServers;

TEST(RunningJackServers, AreTheServersOfThisUserWhoseSocketIsListenedOn)
{
    const std::vector<std::string> files = {
        ".",
        "jack_sem.1000_default_freewheel",
        "jack_sem.1000_default_system",
        "jack_sem.1000_qev_204_19_freewheel",  // a name with underscores
        "jack_sem.1000_gone_freewheel",        // its server died: no socket listened on
        "jack_sem.1000_test_18652_PortAudio",  // a client's
        "jack_sem.0_other_freewheel",          // another user's
        "jack_sem.1000__freewheel",
        "jack_default_1000_0",
        "jack-shm-registry",
    };
    const std::vector<std::string> listening = {"/dev/shm/jack_default_1000_0", "/dev/shm/jack_qev_204_19_1000_0",
                                                "/dev/shm/jack_other_0_0", "/run/dbus/system_bus_socket"};
    EXPECT_EQ(RunningJackServers(files, listening, 1000), (std::vector<std::string>{"default", "qev_204_19"}));
    EXPECT_EQ(RunningJackServers(files, listening, 0), (std::vector<std::string>{"other"}));
    EXPECT_TRUE(RunningJackServers(files, {}, 1000).empty());
}

}  // namespace jack_servers_test
