#include "catalogs/system/network/socket_blocks/client_tcp.h"

#include "catalogs/system/system_messages.h"
#include "sdk/shared_parameters.h"

namespace Qev {

namespace {

using namespace system;

constexpr const char* kInput = "input_data";
constexpr const char* kHost = "Host";
constexpr const char* kPort = "TCP Port";
constexpr const char* kConnect = "Connect";

}  // namespace

CClientTCPImpl::CClientTCPImpl(const OBJECT_CREATIONCTX* context)
    : CTcpClientLink(context, "ClientTCP", "CClientTCPImpl")
{
    ActivateOn({kInput});
}

void CClientTCPImpl::InitSignature()
{
    RegisterKernelInput(pin_info(kInput).name(IDS_TCP_CLIENT_INPUT).description(IDS_TCP_CLIENT_INPUT_DESCRIPTION),
                        "string");
    m_host = RegisterStringParameter(
        pin_info(kHost).opens(OPENED_HOST).name(IDS_TCP_CLIENT_HOST).description(IDS_TCP_CLIENT_HOST_DESCRIPTION), kDefaultHost);
    pin_info port(kPort);
    port.name(IDS_TCP_CLIENT_PORT).description(IDS_TCP_CLIENT_PORT_DESCRIPTION);
    m_port = RegisterIntParameter(WithPortDomain(port), kDefaultPort);
    m_connect = RegisterBoolParameter(
        pin_info(kConnect).name(IDS_TCP_CLIENT_CONNECT).description(IDS_TCP_CLIENT_CONNECT_DESCRIPTION), false);
}

void CClientTCPImpl::CheckSignature()
{
    m_host = GetParameterDatatype<IString>(kHost);
    m_port = GetParameterDatatype<IInt>(kPort);
    m_connect = GetParameterDatatype<IBool>(kConnect);
    GetInputSignature(kInput);
}

std::string CClientTCPImpl::Host() const
{
    const char* host = m_host ? m_host->GetValue() : nullptr;
    return host ? host : "";
}

std::int32_t CClientTCPImpl::Port() const { return m_port ? m_port->GetValue() : kDefaultPort; }

bool CClientTCPImpl::OnInit()
{
    try {
        if (!OpenLink(m_connect && m_connect->GetValue())) {
            CloseLink();
            return false;
        }
        m_input = GetInputDatatype<IString>(kInput);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    CloseLink();
    return false;
}

bool CClientTCPImpl::OnExecute()
{
    try {
        const char* value = m_input ? m_input->GetValue() : nullptr;
        const std::string text = value ? value : "";
        SendData(text.data(), text.size());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CClientTCPImpl::OnDone()
{
    CloseLink();
    m_input = nullptr;
}

}  // namespace Qev
