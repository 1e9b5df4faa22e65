#pragma once
// Where the serial ports "COM1" to "COM40" are on this machine, for every
// serial layer that names its ports so. "COMn" is the
// n-th standard serial port, /dev/ttyS<n-1>, unless the module's settings
// give it another device (a USB or ACM adapter, say): the String value "COMn"
// of the key Software\Tenquil\Qevra\System\SerialPorts in the per-user
// settings store. A process may place a port itself (tests do), which goes
// before the settings.
#include <string>

namespace Qev::system {

inline constexpr int kSerialPortCount = 40;
inline constexpr const char* kSerialPortsKey = "Software\\Tenquil\\Qevra\\System\\SerialPorts";

// The port's number in "COM1" .. "COM40" (case aside), 0 for any other name.
int SerialPortNumber(const std::string& portName);
// The device of the port, read from the settings each time; "" for a name
// that is not one of the forty.
std::string SerialPortPath(const std::string& portName);
// Places the port of that number at the path for this process (an empty path
// gives the port back to the settings).
void SetSerialPortPath(int number, const std::string& path);

// Closes a serial line that was opened exclusively (TIOCEXCL): what is still
// buffered is dropped and the exclusive hold given up first, since the line
// keeps it as long as anyone has it open (the far end of a pseudo-terminal
// does), and an opening of it again would then be refused to all but root.
// Sets the descriptor to -1; nothing for -1.
void CloseExclusiveSerialLine(int& fd);

}  // namespace Qev::system
