#pragma once
// What a class's Init needs that the sweep's own choices do not give, one row
// a class, each as the class's catalog tests give it: inputs of shapes,
// sizes or classes of their own (a vector and its ranges, buffers of a size
// the block takes, a list of points), parameters set first (a mode the device
// supports), files of formats the sweep does not make (a trained model, a
// cascade, an impulse response), variables of the child's environment (a
// scripted device layer), names in the kernel's device map (a simulated
// camera), and a peer the child starts (a sender on loopback, MIDI ports, the
// test run's broker).
//
// In the texts of a row "{work}" stands for the child's work folder, and the
// texts a peer gives for its own keys ("{sender_port}", "{broker_host}",
// "{broker_port}", "{broker_destination}", "{server_host}", "{server_port}",
// "{stream_url}", "{serial_port}").
#include <string>
#include <vector>

namespace Qev::sweep {

// A file made in the work folder: its name, and its making (false, with the
// reason, when it cannot be made); no making: a valid sample of the name's
// extension (sweep_contents.h). When `parameter` is given, that parameter is
// set to the file's path.
struct NeededFile {
    const char* name;
    bool (*make)(const std::string& path, std::string& why) = nullptr;
    const char* parameter = nullptr;
};

// A virtual device name of the kernel's device map, for the physical device
// of the id.
struct NeededDeviceName {
    const char* catalog;
    const char* deviceClass;
    const char* physicalID;
    const char* name;
};

enum class Peer {
    kNone,
    // A net_sender block of the child's own kernel, of kernel ints, on a free
    // port of loopback: "{sender_port}".
    kNetSender,
    // A MIDI client of the child's own with a virtual output port and a
    // virtual input port ("qevra source", "qevra sink") on the machine's MIDI
    // system: the ALSA sequencer, else the JACK server of the shard.
    kMidiPorts,
    // The message broker of the test run (QEV_BROKER_URI, its STOMP
    // connector): "{broker_host}", "{broker_port}"; in the walk of losses
    // behind a relay of the child's own on loopback (sweep_relay.h), which
    // is what goes away, and with a destination of the child's own,
    // "{broker_destination}".
    kBroker,
    // A video server block of the child's own kernel ("video-server") in
    // frame-protocol mode with a picture on its input, on a free port of
    // loopback: "{server_host}", "{server_port}".
    kFrameServer,
    // A sender of a stream over TCP on a free port of loopback, of a valid
    // Matroska recording (sweep_contents.h), sent whole and then held open
    // (sweep_relay.h): "{stream_url}", its tcp:// URL.
    kStreamSender,
    // A pseudo-terminal placed as the serial port COM1 by the module's
    // settings (a settings folder of the child's own), its master the far
    // end of the line: "{serial_port}", the port's name; taken away, the
    // master is closed.
    kSerialLine,
};

// Whether the walk of losses takes the peer away as it takes a server away:
// its loss must be an error of the run (a sender that stops in order may be
// told as the end of its stream; MIDI ports are not taken away).
bool LostAsAServer(Peer peer);

struct ClassNeeds {
    const char* catalog;
    const char* classID;
    // Inputs given a shape and a size, a class of their own, its init info as
    // text and a value as text, each "input id=..." (sweep_child.h).
    std::vector<const char*> inputShapes = {};
    std::vector<const char*> inputClasses = {};
    std::vector<const char*> inputInits = {};
    std::vector<const char*> inputTexts = {};
    std::vector<const char*> presets = {};
    std::vector<NeededFile> files = {};
    // "NAME=value", set before the child's kernel loads.
    std::vector<const char*> environment = {};
    std::vector<NeededDeviceName> deviceNames = {};
    Peer peer = Peer::kNone;
    // The peer of the walk of losses where it is not `peer`: started for the
    // walk alone (the sweep's own cases run without it, and the presets of
    // its keys are left out there).
    Peer walkPeer = Peer::kNone;
};

// The peer the class is given in the walk of losses.
inline Peer PeerOfWalk(const ClassNeeds& needs) { return needs.walkPeer != Peer::kNone ? needs.walkPeer : needs.peer; }

// Every row; the row of the class, or null.
const std::vector<ClassNeeds>& KnownNeeds();
const ClassNeeds* NeedsOf(const std::string& catalogID, const std::string& classID);

// The text with each "{key}" of the pairs replaced by its value.
std::string Substituted(std::string text, const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace Qev::sweep
