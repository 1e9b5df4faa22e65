#pragma once
// The remote-control protocol: the three interfaces with their methods in
// protocol order (a method's number is its function id: adding or moving a
// method changes the protocol), the connection handshake and the framing of
// requests, replies and notifications.
//
// A connection starts with the handshake: the client sends HANDSHAKE_MAGIC, the
// access key's length (64-bit little-endian) and its bytes; the server answers
// one byte HANDSHAKE_ACCEPTED, or HANDSHAKE_REFUSED when the key is wrong and
// closes the connection. A server that takes no more connections answers
// HANDSHAKE_BUSY at once, before the client's bytes, and one byte more, the
// seconds after which to try again (0: not said), and closes the connection;
// one that is shutting down answers HANDSHAKE_SHUTDOWN.
// Then every message is a frame: its body length (32-bit little-endian, at most
// the maximum message size) and the body, a wire archive (qev/remote/WireArchive.h).
//
// Request body: kind (REQUEST_CALL, REQUEST_SUBSCRIBE, REQUEST_UNSUBSCRIBE),
// request id, interface name (or publisher name), target token (0 for the
// kernel services), function id, one-way flag, then the arguments in order.
// Reply body: REPLY, request id, status, then the result or the error text.
// Notification body: NOTIFICATION, publisher name, function id, arguments.
// A server that shuts down sends each connection the body SHUTDOWN alone
// before it closes it.
#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "qev/remote/WireArchive.h"
#include "qev/remote/WireValues.h"

namespace Qev::remote {

inline constexpr const char* KERNEL_SERVICES_INTERFACE = "I_KernelServices";
inline constexpr const char* PATCH_CONTROL_CHANNEL_INTERFACE = "I_PatchControlChannel";
inline constexpr const char* PATCH_NOTIFICATION_CHANNEL_INTERFACE = "I_PatchNotificationChannel";

inline constexpr std::uint16_t DEFAULT_PORT = 7834;
inline constexpr std::uint32_t DEFAULT_MAX_MESSAGE_SIZE = 1048576;
// Function ids 0 to MAX_FUNCTION_ID exist in every interface.
inline constexpr std::int32_t MAX_FUNCTION_ID = 25;

inline constexpr const char* DISPATCH_ID_DOES_NOT_EXIST = "dispatch id does not exist";
// In the error of a read of an output whose block has produced no value yet
// (no fault: a client may read it again later).
inline constexpr const char* OUTPUT_HAS_NO_VALUE_YET = "has no value yet";
inline constexpr const char* INVALID_FUNCTION_ID = "invalid function id";
inline constexpr const char* RESPONSE_TIMED_OUT = "server response timed out";

inline constexpr char HANDSHAKE_MAGIC[8] = {'Q', 'E', 'V', 'R', 'C', 'T', 'L', '1'};
inline constexpr std::uint8_t HANDSHAKE_ACCEPTED = 0x41;
inline constexpr std::uint8_t HANDSHAKE_BUSY = 0x42;
inline constexpr std::uint8_t HANDSHAKE_REFUSED = 0x43;
inline constexpr std::uint8_t HANDSHAKE_SHUTDOWN = 0x44;
// The longest access key a handshake may present.
inline constexpr std::uint64_t MAX_KEY_SIZE = 4096;

enum RequestKind : std::uint8_t { REQUEST_CALL = 0, REQUEST_SUBSCRIBE = 1, REQUEST_UNSUBSCRIBE = 2 };
enum ServerMessageKind : std::uint8_t { REPLY = 0x10, NOTIFICATION = 0x11, SHUTDOWN = 0x12 };
enum ReplyStatus : std::uint8_t { REPLY_OK = 0, REPLY_ERROR = 1 };

struct RequestHeader {
    std::uint8_t kind = REQUEST_CALL;
    std::uint64_t requestID = 0;
    std::string target;  // interface or publisher name
    std::uint64_t token = 0;
    std::int32_t function = 0;
    bool oneWay = false;
};
void WriteRequestHeader(WireOArchive& out, const RequestHeader& header);
// Throws (an archive exception, or std::runtime_error for an unknown kind).
RequestHeader ReadRequestHeader(WireIArchive& in);

// No result.
struct none {};

template <std::int32_t Id, class Result, class... Args>
struct Method {
    static constexpr std::int32_t id = Id;
    using result = Result;
    using arguments = std::tuple<Args...>;
};

using string = std::string;
using uint64 = std::uint64_t;

namespace KernelServices {
using ConnectPatch = Method<0, Token, string, uint64>;
using DisconnectPatch = Method<1, none, Token>;
using GetOpenPatches = Method<2, std::set<uint64>>;
using GetPatchName = Method<3, string, uint64>;
using GetMaxMessageSize = Method<4, std::uint32_t>;
inline constexpr std::int32_t METHOD_COUNT = 5;
}  // namespace KernelServices

namespace PatchControl {
using GetPublisherName = Method<0, string>;
using IsStopped = Method<1, bool>;
using StartPatch = Method<2, bool>;
using GetPatchTime = Method<3, time_duration>;
using GetInstanceID = Method<4, uint64>;
using StopPatch = Method<5, none>;
using get_block_parameter_value = Method<6, parameter_value, string, string>;
using set_block_parameter_value = Method<7, none, string, string, parameter_value>;
using get_subpatch_parameter_pin_value = Method<8, parameter_value, string>;
using set_subpatch_parameter_pin_value = Method<9, none, string, parameter_value>;
using set_parameter_values = Method<10, none, std::vector<parameter_info>>;
using GetBlockOutputValue = Method<11, output_value, string, string>;
using GetSubpatchOutputPinValue = Method<12, output_value, string>;
using AddBlockParameterListener = Method<13, bool, string, string>;
using AddSubpatchParameterPinListener = Method<14, bool, string>;
using RemoveBlockParameterListener = Method<15, none, string, string>;
using RemoveSubpatchParameterPinListener = Method<16, none, string>;
using AddBlockOutputListener = Method<17, bool, string, string>;
using AddSubpatchOutputPinListener = Method<18, bool, string>;
using RemoveBlockOutputListener = Method<19, none, string, string>;
using RemoveSubpatchOutputPinListener = Method<20, none, string>;
using RemoveAllListeners = Method<21, none>;
using SetNotificationMode = Method<22, none, notification_mode>;
using set_block_input_init_info = Method<23, bool, string, string, input_init_value>;
using set_block_input_value = Method<24, none, string, string, input_value>;
// Whether an instance that the server opened for a client runs on once no
// client is connected to it (false: it is stopped and closed after the
// server's grace, kernel property rcf_server_orphan_grace).
using SetOutlivesClients = Method<25, none, bool>;
inline constexpr std::int32_t METHOD_COUNT = 26;
}  // namespace PatchControl

namespace PatchNotification {
using OnPatchStateChanged = Method<0, none, bool>;
using OnMessage = Method<1, none, string>;
using OnBlockParameterChanged = Method<2, none, string, string, parameter_value>;
using OnSubpatchParameterPinChanged = Method<3, none, string, parameter_value>;
using OnBlockOutputChanged = Method<4, none, string, string, output_value, datatype_info>;
using OnSubpatchOutputPinChanged = Method<5, none, string, output_value, datatype_info>;
using OnOutputsChanged = Method<6, none, std::list<output_info>>;
using OnParametersChanged = Method<7, none, std::list<parameter_info>>;
inline constexpr std::int32_t METHOD_COUNT = 8;
}  // namespace PatchNotification

// The number of declared methods of an interface by name; 0 for an unknown name.
std::int32_t DeclaredMethodCount(const std::string& interfaceName);
// Throws std::runtime_error with the dispatch error of a function id that the
// interface does not declare.
void CheckFunctionID(std::int32_t declaredCount, std::int32_t function);

template <class Tuple>
void WriteArguments(WireOArchive& out, const Tuple& arguments)
{
    std::apply([&](const auto&... argument) { ((out << argument), ...); }, arguments);
}
template <class Tuple>
Tuple ReadArguments(WireIArchive& in)
{
    Tuple arguments;
    std::apply([&](auto&... argument) { ((in >> argument), ...); }, arguments);
    return arguments;
}

// What a subscriber receives; every operation runs on the connection's reader
// thread and should return quickly.
class INotificationSink {
public:
    virtual ~INotificationSink() = default;
    virtual void OnPatchStateChanged(bool /*stopped*/) {}
    virtual void OnMessage(const std::string& /*text*/) {}
    virtual void OnBlockParameterChanged(const std::string& /*label*/, const std::string& /*parameterID*/,
                                         const parameter_value& /*value*/)
    {
    }
    virtual void OnSubpatchParameterPinChanged(const std::string& /*pinID*/, const parameter_value& /*value*/) {}
    virtual void OnBlockOutputChanged(const std::string& /*label*/, const std::string& /*outputID*/,
                                      const output_value& /*value*/, const datatype_info& /*info*/)
    {
    }
    virtual void OnSubpatchOutputPinChanged(const std::string& /*pinID*/, const output_value& /*value*/,
                                            const datatype_info& /*info*/)
    {
    }
    virtual void OnOutputsChanged(const std::list<output_info>& /*outputs*/) {}
    virtual void OnParametersChanged(const std::list<parameter_info>& /*parameters*/) {}
};

// Reads the arguments of notification `function` and hands them to the sink;
// throws for an undeclared function or unreadable arguments.
void DispatchNotification(std::int32_t function, WireIArchive& in, INotificationSink& sink);

// Reads the arguments that a request of the header carries, as the server's
// dispatch does, and drops them; throws what that dispatch would throw. The
// message reader's fuzz target drives it.
void ReadRequestArguments(const RequestHeader& header, WireIArchive& in);

}  // namespace Qev::remote
