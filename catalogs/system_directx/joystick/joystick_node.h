#pragma once
// Where the joystick device reads its controller: a node of the input
// subsystem, opened from a bus that lists the attached controllers. The
// machine's bus (OpenEvdevJoystickBus) lists them through udev (the input
// devices marked ID_INPUT_JOYSTICK), or, where udev gives nothing, by a scan
// of /dev/input/event* for nodes with an x axis and a joystick or gamepad
// key; it opens a node non-blocking and reads it through evdev. Tests give a
// bus of their own.
//
// A controller's id is a braced upper-case GUID text made from its stable
// /dev/input/by-id link (or its event node where it has none): a name-based
// GUID, so that a controller keeps its id across runs and re-plugging. Its
// name is the one its node reports (EVIOCGNAME).
#include <linux/input.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogs/system_directx/joystick/joystick_state.h"

namespace Qev::directx {

struct ListedJoystick {
    std::string id;
    std::string name;
    std::string path;  // the by-id link, or the event node
};

// The id of the controller reached at that path.
std::string JoystickID(const std::string& path);

enum class NodeRead {
    kDrained,  // every queued event read
    kGone,     // the controller was unplugged (ENODEV)
    kFailed,   // any other failure
};

class IJoystickNode {
public:
    virtual ~IJoystickNode() = default;
    virtual const JoystickLayout& Layout() const = 0;
    // Appends every event queued now, without waiting.
    virtual NodeRead Drain(std::vector<input_event>& events) = 0;
    // The node's whole state now (EVIOCGABS for each axis, EVIOCGKEY).
    virtual bool Snapshot(JoystickSnapshot& snapshot) = 0;
};

class IJoystickBus {
public:
    virtual ~IJoystickBus() = default;
    virtual std::vector<ListedJoystick> List() = 0;
    // The node of the controller listed under that id now; none when it is
    // not attached or cannot be opened.
    virtual std::unique_ptr<IJoystickNode> Open(const std::string& id) = 0;
};

std::shared_ptr<IJoystickBus> OpenEvdevJoystickBus();

// The node at that path read through evdev; none when it cannot be opened or
// is not an input node.
std::unique_ptr<IJoystickNode> OpenEvdevNode(const std::string& path);

}  // namespace Qev::directx
