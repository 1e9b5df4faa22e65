// Where "COM1" .. "COM40" are: the standard ports, what the module's settings
// place elsewhere, and what the process places itself.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>

#include <string>

#include "common/system/serial_ports.h"
#include "common/files/scoped_env.h"
#include "common/files/settings_locations.h"
#include "common/files/test_folder.h"
#include "common/files/xml_settings.h"
#include "common/system/test_fixtures/pty_pair.h"

namespace serial_ports_test {

using namespace Qev::system;

TEST(SerialPorts, TheFortyNamesAreTheStandardPortsUnlessPlacedElsewhere)
{
    tqc::testing::TestFolder folder;
    tqc::testing::ScopedEnv config("XDG_CONFIG_HOME", folder.Path().c_str());
    struct Case {
        const char* name;
        const char* path;
    };
    const auto check = [](const std::initializer_list<Case>& cases) {
        for (const Case& c : cases)
            EXPECT_EQ(SerialPortPath(c.name), c.path) << c.name;
    };
    // No settings at all.
    check({{"COM1", "/dev/ttyS0"}, {"com40", "/dev/ttyS39"}, {"COM41", ""}, {"COM0", ""}, {"COM01", ""},
           {"COM", ""}, {"LPT1", ""}, {"COM1:", ""}, {"", ""}});

    // The settings place COM3 on an adapter; a value of another name changes nothing.
    ASSERT_TRUE(tqc::MakeUserSettingsFolder());
    tqc::XmlInitialize();
    {
        CTQXmlSettings store(tqc::GetUserSettingsPath().c_str(), true);
        store.WriteString("/dev/ttyUSB0", kSerialPortsKey, "COM3");
        store.WriteString("/dev/ttyACM0", kSerialPortsKey, "COM99");
        store.Close();
    }
    tqc::XmlTerminate();
    check({{"COM3", "/dev/ttyUSB0"}, {"com3", "/dev/ttyUSB0"}, {"COM4", "/dev/ttyS3"}});

    // The process places a port before the settings, and gives it back.
    SetSerialPortPath(3, "/dev/pts/77");
    check({{"COM3", "/dev/pts/77"}});
    SetSerialPortPath(3, "");
    check({{"COM3", "/dev/ttyUSB0"}});
}

// A line held exclusively keeps the hold while anyone has it open (here the
// test's own descriptor of it): closed through the helper, it gives the hold
// up, so that an opening by a user without root's rights is not refused.
TEST(SerialPorts, AnExclusiveLineClosedGivesUpItsHold)
{
    Qev::system::testing::PtyPair line;
    ASSERT_TRUE(line.IsOpen());
    int fd = ::open(line.Path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ioctl(fd, TIOCEXCL), 0);
    int exclusive = 0;
    ASSERT_EQ(::ioctl(line.Slave(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    CloseExclusiveSerialLine(fd);
    EXPECT_EQ(fd, -1);
    ASSERT_EQ(::ioctl(line.Slave(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    CloseExclusiveSerialLine(fd);  // nothing for -1
}

}  // namespace serial_ports_test
