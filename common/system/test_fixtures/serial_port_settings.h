#pragma once
// For the tests of serial blocks in the kernel library: the per-user settings
// in a folder of the test program's own, and the serial port table written
// there (the modules read it afresh at each port they open).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "common/files/settings_locations.h"
#include "common/files/xml_settings.h"
#include "common/system/serial_ports.h"

namespace Qev::system::testing {

// Writes the module's port table: COMn on the path, for each entry.
inline void PlacePorts(const std::map<int, std::string>& ports)
{
    ASSERT_TRUE(tqc::MakeUserSettingsFolder());
    tqc::XmlInitialize();
    {
        CTQXmlSettings store(tqc::GetUserSettingsPath().c_str(), true);
        for (const auto& [number, path] : ports)
            store.WriteString(path.c_str(), kSerialPortsKey, ("COM" + std::to_string(number)).c_str());
        store.Close();
    }
    tqc::XmlTerminate();
}

// The test program's main: its tests run with the settings in a fresh
// folder, removed at the end.
inline int RunWithOwnSettings(int argc, char** argv)
{
    char folder[] = "/tmp/qev_serial_settings_XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    ::setenv("XDG_CONFIG_HOME", folder, 1);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}

}  // namespace Qev::system::testing
