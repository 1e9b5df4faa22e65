#include "catalogs/system/network/patch_link/net_link_block.h"

#include <algorithm>
#include <chrono>

#include "kernel/patch/patch_model_support.h"
#include "qev/IPatchModelServices.h"

namespace Qev::system {

namespace {

constexpr const char* kPort = "TCP Port";
constexpr const char* kFilter = "Filter";
constexpr const char* kShowWindow = "ShowWindowSocket";

}  // namespace

void CNetLinkBlock::RegisterLinkParameters()
{
    pin_info port(kPort);
    port.name(m_texts.portName).description(m_texts.portDescription);
    port.int_domain(true).lower_bound(kNetLowestPort, true).upper_bound(kNetHighestPort, true);
    RegisterIntParameter(port, kNetDefaultPort);
    RegisterStringParameter(pin_info(kFilter).name(m_texts.filterName).description(m_texts.filterDescription), "");
    RegisterBoolParameter(pin_info(kShowWindow).name(m_texts.windowName).description(m_texts.windowDescription),
                          false);
    BindLinkParameters();
}

void CNetLinkBlock::BindLinkParameters()
{
    m_port = GetParameterDatatype<IInt>(kPort);
    m_filter = GetParameterDatatype<IString>(kFilter);
    m_showWindow = GetParameterDatatype<IBool>(kShowWindow);
}

void CNetLinkBlock::OnChangedParameter(const std::string& id)
{
    if (id == kShowWindow && m_showWindow)
        m_log.SetShown(m_showWindow->GetValue());
}

void CNetLinkBlock::OpenSocketLog()
{
    ILogger* logger = nullptr;
    try {
        logger = PatchModelServices(GetKernelServices()).GetLogger();
    } catch (const IException&) {
    }
    sockets::CSocketLog::KernelLog kernelLog;
    if (logger)
        kernelLog = [logger](int level, const std::string& line) { logger->Log(level, line.c_str()); };
    m_log.Open(WindowShown(), std::move(kernelLog));
}

std::int32_t CNetLinkBlock::Port() const { return m_port ? m_port->GetValue() : kNetDefaultPort; }

std::string CNetLinkBlock::FilterText() const
{
    const char* text = m_filter ? m_filter->GetValue() : nullptr;
    return text ? text : "";
}

bool CNetLinkBlock::WindowShown() const { return m_showWindow && m_showWindow->GetValue(); }

void CNetLinkBlock::PostFailure(const sockets::IoResult& result, const char* direction)
{
    if (result.status == sockets::IoStatus::Failed)
        NotifyDebug("Socket Error - Code : %d (%s)\n", result.error, sockets::DescribeFailure(result).c_str());
    else
        NotifyDebug("%s::%s: Error %s data\n", m_blockName, direction, direction[0] == 'R' ? "receiving" : "sending");
}

patch_link::SerializedBlock CNetLinkBlock::ReceiveData(int socket, std::uint64_t cap, int timeoutMilliseconds,
                                                       int abortDescriptor, bool* orderly, std::string* failed)
{
    // The time-out holds for the whole message, not for each of its parts.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    patch_link::ReadFailure failure;
    patch_link::SerializedBlock block = patch_link::ReadMessage(
        [&](void* data, std::size_t size) {
            int left = timeoutMilliseconds;
            if (timeoutMilliseconds >= 0)
                left = static_cast<int>(std::max<std::chrono::milliseconds::rep>(
                    0, std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count()));
            return sockets::ReceiveExact(socket, data, size, left, abortDescriptor);
        },
        cap, failure);
    if (block)
        return block;
    if (orderly && failure.AtBoundary()) {
        *orderly = true;
        return {};
    }
    if (failed)
        *failed = failure.io.status == sockets::IoStatus::Closed && !failure.AtBoundary()
                      ? "the connection closed in the middle of a value"
                      : failure.Describe();
    if (failure.refusedLength != 0)
        NotifyError("%s::ReceiveData: message of %llu bytes refused (the largest taken is %llu bytes)\n", m_blockName,
                    static_cast<unsigned long long>(failure.refusedLength), static_cast<unsigned long long>(cap));
    else
        PostFailure(failure.io, "ReceiveData");
    Log("ReceiveData (Error)\r\n");
    return {};
}

bool CNetLinkBlock::SendData(int socket, const SERIALIZATION_BUFFER* block)
{
    const sockets::IoResult sent = sockets::SendAll(socket, block, sizeof(SERIALIZATION_BUFFER) + block->size);
    if (sent)
        return true;
    PostFailure(sent, "SendData");
    Log("SendData (Error)\r\n");
    return false;
}

}  // namespace Qev::system
