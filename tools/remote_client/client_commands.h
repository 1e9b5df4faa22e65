#pragma once
// The commands of the remote-control test client, run in order over one
// connection to a kernel's remote-control server.
#include <iosfwd>
#include <string>
#include <vector>

#include "qev/remote/WireValues.h"

namespace Qev::remote_client {

// The wire value a command-line text stands for: "true"/"false" a bool, an
// integer text an int, a number text a double, "trigger" a trigger, anything
// else a string.
parameter_value ParseValue(const std::string& text);
// A readable text of a wire value.
std::string ValueText(const output_value& value);

// Runs the program: options, then commands. Returns the exit status.
int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace Qev::remote_client
