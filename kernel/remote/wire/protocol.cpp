#include "qev/remote/RemoteProtocol.h"

#include <stdexcept>

namespace Qev::remote {

void WriteRequestHeader(WireOArchive& out, const RequestHeader& header)
{
    out << header.kind << header.requestID << header.target << header.token << header.function << header.oneWay;
}

RequestHeader ReadRequestHeader(WireIArchive& in)
{
    RequestHeader header;
    in >> header.kind >> header.requestID >> header.target >> header.token >> header.function >> header.oneWay;
    if (header.kind != REQUEST_CALL && header.kind != REQUEST_SUBSCRIBE && header.kind != REQUEST_UNSUBSCRIBE)
        throw std::runtime_error("unknown request kind");
    return header;
}

std::int32_t DeclaredMethodCount(const std::string& interfaceName)
{
    if (interfaceName == KERNEL_SERVICES_INTERFACE)
        return KernelServices::METHOD_COUNT;
    if (interfaceName == PATCH_CONTROL_CHANNEL_INTERFACE)
        return PatchControl::METHOD_COUNT;
    if (interfaceName == PATCH_NOTIFICATION_CHANNEL_INTERFACE)
        return PatchNotification::METHOD_COUNT;
    return 0;
}

void CheckFunctionID(std::int32_t declaredCount, std::int32_t function)
{
    if (function < 0 || function > MAX_FUNCTION_ID)
        throw std::runtime_error(INVALID_FUNCTION_ID);
    if (function >= declaredCount)
        throw std::runtime_error(DISPATCH_ID_DOES_NOT_EXIST);
}

namespace {

template <class... M>
struct MethodList {};

// Reads the arguments of the method whose id is `function` among the list.
template <class... M>
bool ReadArgumentsOf(MethodList<M...>, std::int32_t function, WireIArchive& in)
{
    return ((M::id == function ? (ReadArguments<typename M::arguments>(in), true) : false) || ...);
}

namespace ks = KernelServices;
namespace pc = PatchControl;
namespace pn = PatchNotification;
using KernelServicesMethods =
    MethodList<ks::ConnectPatch, ks::DisconnectPatch, ks::GetOpenPatches, ks::GetPatchName, ks::GetMaxMessageSize>;
using PatchControlMethods =
    MethodList<pc::GetPublisherName, pc::IsStopped, pc::StartPatch, pc::GetPatchTime, pc::GetInstanceID,
               pc::StopPatch, pc::get_block_parameter_value, pc::set_block_parameter_value,
               pc::get_subpatch_parameter_pin_value, pc::set_subpatch_parameter_pin_value, pc::set_parameter_values,
               pc::GetBlockOutputValue, pc::GetSubpatchOutputPinValue, pc::AddBlockParameterListener,
               pc::AddSubpatchParameterPinListener, pc::RemoveBlockParameterListener,
               pc::RemoveSubpatchParameterPinListener, pc::AddBlockOutputListener, pc::AddSubpatchOutputPinListener,
               pc::RemoveBlockOutputListener, pc::RemoveSubpatchOutputPinListener, pc::RemoveAllListeners,
               pc::SetNotificationMode, pc::set_block_input_init_info, pc::set_block_input_value>;
using NotificationMethods =
    MethodList<pn::OnPatchStateChanged, pn::OnMessage, pn::OnBlockParameterChanged, pn::OnSubpatchParameterPinChanged,
               pn::OnBlockOutputChanged, pn::OnSubpatchOutputPinChanged, pn::OnOutputsChanged,
               pn::OnParametersChanged>;

}  // namespace

void ReadRequestArguments(const RequestHeader& header, WireIArchive& in)
{
    if (header.kind != REQUEST_CALL)
        return;
    const std::string& target = header.token != 0 ? std::string(PATCH_CONTROL_CHANNEL_INTERFACE) : header.target;
    CheckFunctionID(DeclaredMethodCount(target), header.function);
    if (target == KERNEL_SERVICES_INTERFACE)
        ReadArgumentsOf(KernelServicesMethods{}, header.function, in);
    else if (target == PATCH_CONTROL_CHANNEL_INTERFACE)
        ReadArgumentsOf(PatchControlMethods{}, header.function, in);
    else
        ReadArgumentsOf(NotificationMethods{}, header.function, in);
}

void DispatchNotification(std::int32_t function, WireIArchive& in, INotificationSink& sink)
{
    CheckFunctionID(pn::METHOD_COUNT, function);
    auto call = [&]<class M>(M, auto&& invoke) {
        std::apply(invoke, ReadArguments<typename M::arguments>(in));
    };
    switch (function) {
    case pn::OnPatchStateChanged::id:
        call(pn::OnPatchStateChanged{}, [&](bool stopped) { sink.OnPatchStateChanged(stopped); });
        break;
    case pn::OnMessage::id:
        call(pn::OnMessage{}, [&](const std::string& text) { sink.OnMessage(text); });
        break;
    case pn::OnBlockParameterChanged::id:
        call(pn::OnBlockParameterChanged{}, [&](const auto&... a) { sink.OnBlockParameterChanged(a...); });
        break;
    case pn::OnSubpatchParameterPinChanged::id:
        call(pn::OnSubpatchParameterPinChanged{}, [&](const auto&... a) { sink.OnSubpatchParameterPinChanged(a...); });
        break;
    case pn::OnBlockOutputChanged::id:
        call(pn::OnBlockOutputChanged{}, [&](const auto&... a) { sink.OnBlockOutputChanged(a...); });
        break;
    case pn::OnSubpatchOutputPinChanged::id:
        call(pn::OnSubpatchOutputPinChanged{}, [&](const auto&... a) { sink.OnSubpatchOutputPinChanged(a...); });
        break;
    case pn::OnOutputsChanged::id:
        call(pn::OnOutputsChanged{}, [&](const auto& list) { sink.OnOutputsChanged(list); });
        break;
    default:
        call(pn::OnParametersChanged{}, [&](const auto& list) { sink.OnParametersChanged(list); });
        break;
    }
}

}  // namespace Qev::remote
