#pragma once
// The serial port table of the per-user settings written from a program of
// the tree's own (a test, the demo's simulated devices): COMn on a path, for
// each entry. The modules read the table afresh at each port they open.
#include <map>
#include <string>

#include "common/files/settings_locations.h"
#include "common/files/xml_settings.h"
#include "common/system/serial_ports.h"

namespace Qev::system::testing {

// False when the settings folder cannot be made.
inline bool WriteSerialPortTable(const std::map<int, std::string>& ports)
{
    if (!tqc::MakeUserSettingsFolder())
        return false;
    tqc::XmlInitialize();
    {
        CTQXmlSettings store(tqc::GetUserSettingsPath().c_str(), true);
        for (const auto& [number, path] : ports)
            store.WriteString(path.c_str(), kSerialPortsKey, ("COM" + std::to_string(number)).c_str());
        store.Close();
    }
    tqc::XmlTerminate();
    return true;
}

}  // namespace Qev::system::testing
