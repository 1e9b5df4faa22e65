#pragma once
// The string table of the system catalog (languages 1033 and 1040): the
// failure texts of its devices and enumerators, the texts of its blocks' pins,
// and the module's version record.
#include <cstdint>

namespace Qev::system {

enum StringID : int {
    IDS_NULL_CREATION_CONTEXT = 334,
    IDS_NULL_KERNEL_SERVICES = 350,
    // Index and error code (hexadecimal).
    IDS_MIXER_CAPABILITIES_FAILED = 3021,
    // The mixer device: the device id; index, device id and error code;
    // source index, line name and error code; the control's name.
    IDS_MIXER_NOT_FOUND = 3022,
    IDS_MIXER_OPEN_FAILED = 3025,
    IDS_MIXER_SOURCE_FAILED = 3026,
    IDS_MIXER_CONTROLS_FAILED = 3036,
    IDS_MIXER_SET_FAILED = 3037,
    // The mixer output block's parameters, and its update failures (the
    // exception's text).
    IDS_MIXER_OUTPUT_DEVICE = 3023,
    IDS_MIXER_OUTPUT_DEVICE_DESCRIPTION = 3024,
    IDS_MIXER_OUTPUT_SOURCE = 3027,
    IDS_MIXER_OUTPUT_SOURCE_DESCRIPTION = 3028,
    IDS_MIXER_OUTPUT_LINE = 3029,
    IDS_MIXER_OUTPUT_LINE_DESCRIPTION = 3030,
    IDS_MIXER_LINES_UPDATE_FAILED = 3031,
    IDS_MIXER_SOURCES_UPDATE_FAILED = 3032,
    IDS_MIXER_CONTROLS_UPDATE_FAILED = 3033,
    IDS_MIXER_OUTPUT_USE_LINE = 3034,
    IDS_MIXER_OUTPUT_USE_LINE_DESCRIPTION = 3035,
    // The function evaluator's pins; the input texts are formats of K and K - 1.
    IDS_EXPRESSION = 8043,
    IDS_EXPRESSION_DESCRIPTION = 8044,
    IDS_NUM_INPUTS = 8045,
    IDS_NUM_INPUTS_DESCRIPTION = 8046,
    IDS_EVALUATOR_OUTPUT = 8047,
    IDS_EVALUATOR_OUTPUT_DESCRIPTION = 8048,
    IDS_INPUT_COUNT_MISMATCH = 8049,
    IDS_OPERAND_INPUT_DESCRIPTION = 8050,
    IDS_OPERAND_INPUT = 8051,
    // The pins of the mouse position block (English only).
    IDS_MOUSE_X_DESCRIPTION = 2064,
    IDS_MOUSE_X = 2065,
    IDS_MOUSE_Y_DESCRIPTION = 2066,
    IDS_MOUSE_Y = 2067,
    IDS_MOUSE_SYNC_DESCRIPTION = 2068,
    IDS_MOUSE_SYNC = 2069,
    IDS_MOUSE_TYPE_DESCRIPTION = 2070,
    IDS_MOUSE_TYPE = 2071,
    IDS_MOUSE_COORDINATES = 2072,
    IDS_MOUSE_POINT = 2073,
    IDS_MOUSE_POINT_NAME = 2074,
    IDS_MOUSE_POINT_DESCRIPTION = 2075,
    // Port id and mode text.
    IDS_SERIAL_OPEN_FAILED = 1339,
    // Port id and the system's reason.
    IDS_SERIAL_READ_FAILED = 1340,
    // The pins of the serial input and output blocks.
    IDS_SERIAL_INPUT_DEVICE_NAME = 7080,
    IDS_SERIAL_INPUT_DEVICE_DESCRIPTION = 7081,
    IDS_SERIAL_INPUT_MODE_NAME = 7082,
    IDS_SERIAL_INPUT_MODE_DESCRIPTION = 7083,
    IDS_SERIAL_INPUT_OUTPUT_NAME = 7084,
    IDS_SERIAL_INPUT_OUTPUT_DESCRIPTION = 7085,
    IDS_SERIAL_OUTPUT_INPUT_NAME = 7110,
    IDS_SERIAL_OUTPUT_INPUT_DESCRIPTION = 7111,
    IDS_SERIAL_OUTPUT_DEVICE_NAME = 7138,
    IDS_SERIAL_OUTPUT_DEVICE_DESCRIPTION = 7139,
    IDS_SERIAL_OUTPUT_MODE_NAME = 7140,
    IDS_SERIAL_OUTPUT_MODE_DESCRIPTION = 7141,
    // The pins of the MIDI input and output blocks.
    IDS_MIDI_INPUT_OUTPUT_NAME = 7200,
    IDS_MIDI_INPUT_OUTPUT_DESCRIPTION = 7201,
    IDS_MIDI_INPUT_DEVICE_NAME = 7202,
    IDS_MIDI_INPUT_DEVICE_DESCRIPTION = 7203,
    IDS_MIDI_INPUT_MODE_NAME = 7204,
    IDS_MIDI_INPUT_MODE_DESCRIPTION = 7205,
    IDS_MIDI_OUTPUT_INPUT_NAME = 7206,
    IDS_MIDI_OUTPUT_INPUT_DESCRIPTION = 7207,
    IDS_MIDI_OUTPUT_DEVICE_NAME = 7208,
    IDS_MIDI_OUTPUT_DEVICE_DESCRIPTION = 7209,
    IDS_MIDI_OUTPUT_MODE_NAME = 7210,
    IDS_MIDI_OUTPUT_MODE_DESCRIPTION = 7211,
    // A MIDI port that could not be opened: its id and the layer's reason.
    IDS_MIDI_IN_OPEN_FAILED = 7212,
    IDS_MIDI_OUT_OPEN_FAILED = 7213,
    // The pins of NetSender and NetReceiver.
    IDS_NET_SENDER_INPUT = 102,
    IDS_NET_SENDER_INPUT_DESCRIPTION = 104,
    IDS_NET_SENDER_PORT = 107,
    IDS_NET_SENDER_PORT_DESCRIPTION = 109,
    IDS_NET_SENDER_FILTER = 110,
    IDS_NET_SENDER_FILTER_DESCRIPTION = 111,
    IDS_NET_RECEIVER_OUTPUT = 112,
    IDS_NET_RECEIVER_OUTPUT_DESCRIPTION = 113,
    IDS_NET_RECEIVER_HOST = 114,
    IDS_NET_RECEIVER_HOST_DESCRIPTION = 115,
    IDS_NET_RECEIVER_PORT = 116,
    IDS_NET_RECEIVER_PORT_DESCRIPTION = 117,
    IDS_NET_RECEIVER_FILTER = 118,
    IDS_NET_RECEIVER_FILTER_DESCRIPTION = 119,
    IDS_NET_SENDER_WINDOW = 8053,
    IDS_NET_RECEIVER_WINDOW = 8054,
    IDS_NET_RECEIVER_WINDOW_DESCRIPTION = 8055,
    IDS_NET_SENDER_WINDOW_DESCRIPTION = 8056,
    // The pins of the TCP client.
    IDS_TCP_CLIENT_INPUT = 1662,
    IDS_TCP_CLIENT_INPUT_DESCRIPTION = 1663,
    IDS_TCP_CLIENT_HOST = 1664,
    IDS_TCP_CLIENT_HOST_DESCRIPTION = 1665,
    IDS_TCP_CLIENT_PORT = 1666,
    IDS_TCP_CLIENT_PORT_DESCRIPTION = 1667,
    IDS_TCP_CLIENT_CONNECT = 1564,
    IDS_TCP_CLIENT_CONNECT_DESCRIPTION = 1610,
    // The pins of the UDP client and server; the server's output is declared
    // again, with its own texts, when its type changes.
    IDS_UDP_CLIENT_HOST_DESCRIPTION = 1671,
    IDS_UDP_CLIENT_HOST = 1672,
    IDS_UDP_CLIENT_INPUT = 1674,
    IDS_UDP_CLIENT_PORT_DESCRIPTION = 1675,
    IDS_UDP_CLIENT_PORT = 1676,
    IDS_UDP_CLIENT_INPUT_DESCRIPTION = 1677,
    IDS_UDP_SERVER_PORT_DESCRIPTION = 1679,
    IDS_UDP_SERVER_PORT = 1680,
    IDS_UDP_SERVER_OUTPUT_DESCRIPTION = 1681,
    IDS_UDP_SERVER_OUTPUT = 1682,
    IDS_UDP_SERVER_RETYPED_OUTPUT_DESCRIPTION = 1687,
    IDS_UDP_SERVER_RETYPED_OUTPUT = 1688,
    // The Wake-on-LAN block: its parameters, and its messages (the address
    // text; the character and its position from 1).
    IDS_WAKE_NOW = 6109,
    IDS_WAKE_NOW_DESCRIPTION = 6110,
    IDS_MAC_ADDRESS = 6111,
    IDS_MAC_ADDRESS_DESCRIPTION = 6112,
    IDS_SOCKETS_START_FAILED = 6113,
    IDS_MAC_INVALID_CHARACTER = 6117,
    IDS_MAC_INVALID = 6118,
    // The wave input block's audio output.
    IDS_WAVE_INPUT_OUTPUT_DESCRIPTION = 5157,
    IDS_WAVE_INPUT_OUTPUT_NAME = 5158,
    // A capture stream that stopped by itself, with the device's physical id.
    IDS_WAVE_INPUT_STOPPED = 5159,
    // A playback stream that stopped by itself, with the device's physical id.
    IDS_WAVE_OUTPUT_STOPPED = 5160,
};

// The lookup the module registers as its string table.
const char* LookUpSystemMessage(unsigned id, std::uint16_t language);

// The module's version record, kept as data.
struct VersionRecord {
    const char* fileVersion;
    const char* productVersion;
    const char* fileDescription;
    const char* productDescription;
    const char* internalName;
    const char* originalFileName;
};
inline constexpr VersionRecord kVersion = {"5.5.0.0", "5.5.0.0", "Qevra System Catalog", "Qevra System Catalog",
                                           "Norvak", "QevSystem"};

}  // namespace Qev::system
