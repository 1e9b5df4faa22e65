#include "common/system/serial_ports.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "common/files/settings_locations.h"
#include "common/files/xml_settings.h"

namespace Qev::system {

namespace {

struct PlacedPorts {
    std::mutex lock;
    std::map<int, std::string> paths;
};

PlacedPorts& Placed()
{
    static PlacedPorts placed;
    return placed;
}

// The port's device in the per-user settings, "" when they name none.
std::string FromSettings(const std::string& name)
{
    const std::string file = tqc::GetUserSettingsPath();
    if (::access(file.c_str(), R_OK) != 0)
        return "";
    try {
        // The XML library counts its users: this one ends its use here.
        const tqc::ScopedXmlUse use;
        CTQXmlSettings store;
        store.Load(file.c_str());
        return static_cast<const char*>(store.ReadString(kSerialPortsKey, name.c_str(), ""));
    } catch (const CTQException&) {
        // An unreadable store places no port: the standard one stands.
        return "";
    }
}

}  // namespace

int SerialPortNumber(const std::string& portName)
{
    if (portName.size() < 4 || portName.size() > 5)
        return 0;
    const auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    for (std::size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(portName[i])) != "COM"[i])
            return 0;
    if (!std::all_of(portName.begin() + 3, portName.end(), isDigit) || portName[3] == '0')
        return 0;
    const int number = std::stoi(portName.substr(3));
    return number <= kSerialPortCount ? number : 0;
}

std::string SerialPortPath(const std::string& portName)
{
    const int number = SerialPortNumber(portName);
    if (number == 0)
        return "";
    {
        PlacedPorts& placed = Placed();
        std::lock_guard guard(placed.lock);
        if (const auto found = placed.paths.find(number); found != placed.paths.end())
            return found->second;
    }
    const std::string configured = FromSettings("COM" + std::to_string(number));
    return configured.empty() ? "/dev/ttyS" + std::to_string(number - 1) : configured;
}

void SetSerialPortPath(int number, const std::string& path)
{
    PlacedPorts& placed = Placed();
    std::lock_guard guard(placed.lock);
    if (path.empty())
        placed.paths.erase(number);
    else
        placed.paths[number] = path;
}

void CloseExclusiveSerialLine(int& fd)
{
    if (fd < 0)
        return;
    ::tcflush(fd, TCIOFLUSH);
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    fd = -1;
}

}  // namespace Qev::system
