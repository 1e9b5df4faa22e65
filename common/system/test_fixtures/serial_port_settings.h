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

#include "common/system/test_fixtures/serial_port_table.h"

namespace Qev::system::testing {

// Writes the module's port table: COMn on the path, for each entry.
inline void PlacePorts(const std::map<int, std::string>& ports) { ASSERT_TRUE(WriteSerialPortTable(ports)); }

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
