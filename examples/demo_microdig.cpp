// The simulated microDig of the I-CubeX example as scripts/demo.sh runs it:
// the device at the far end of a pseudo-terminal, placed as COM3 in the
// serial port table of the user's settings ($XDG_CONFIG_HOME), answering and
// streaming until its standard input ends. Prints the pseudo-terminal's path
// once the table holds it, then, at the end, how many bytes it heard and
// how many data messages it sent.
// Usage: qev_demo_microdig
#include <unistd.h>

#include <cstdio>

#include "catalogs/icubex/testing/simulated_microdig.h"
#include "common/system/test_fixtures/serial_port_table.h"

int main()
{
    constexpr int kPort = 3;
    Qev::icubex::testing::SimulatedMicroDig device;
    if (!device.IsOpen()) {
        std::fprintf(stderr, "qev_demo_microdig: no pseudo-terminal\n");
        return 1;
    }
    if (!Qev::system::testing::WriteSerialPortTable({{kPort, device.Path()}})) {
        std::fprintf(stderr, "qev_demo_microdig: cannot make the settings folder\n");
        return 1;
    }
    std::printf("%s\n", device.Path().c_str());
    std::fflush(stdout);
    for (char byte; ::read(STDIN_FILENO, &byte, 1) > 0;) {
    }
    std::printf("heard %zu bytes, sent %llu data messages\n", device.ReceivedCount(),
                static_cast<unsigned long long>(device.MessagesSent()));
    return 0;
}
