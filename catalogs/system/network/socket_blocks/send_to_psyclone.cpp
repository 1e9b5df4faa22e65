#include "catalogs/system/network/socket_blocks/send_to_psyclone.h"

#include <charconv>
#include "sdk/shared_parameters.h"

namespace Qev {

namespace {

using namespace system;

constexpr const char* kSpc = "sendpsyclone_SPC";
constexpr const char* kTmp = "sendpsyclone_TMP";
constexpr const char* kFld = "sendpsyclone_FLD";
constexpr const char* kPwr = "sendpsyclone_PWR";
constexpr const char* kWhiteboard = "sendpsyclone_whiteboard";
constexpr const char* kHost = "sendpsyclone_host";
constexpr const char* kPort = "sendpsyclone_port";
constexpr const char* kType = "sendpsyclone_type";
constexpr const char* kConnect = "sendpsyclone_connect";

// A double as a default-formatted stream writes it (%g, 6 significant
// digits), whatever the locale.
void AppendValue(std::string& text, double value)
{
    char digits[32];
    const std::to_chars_result written =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6);
    text.append(digits, written.ptr);
}

void AppendElement(std::string& text, const char* name, double value)
{
    text += "<";
    text += name;
    text += ">";
    AppendValue(text, value);
    text += "</";
    text += name;
    text += ">";
}

std::string Text(const IString* value)
{
    const char* text = value ? value->GetValue() : nullptr;
    return text ? text : "";
}

}  // namespace

std::string PsycloneMessage(const std::string& whiteboard, std::int32_t sequence, std::int32_t type,
                            const Expressivity& values)
{
    std::string text = "POST /postmessage?radiobutton=Qevra&checkbox_WB_";
    text += whiteboard;
    text += "=";
    text += whiteboard;
    text += "&messagetype=Greta.Data.expressivity&messagecontent=<expressivity>";
    text += "<sequence>" + std::to_string(sequence) + "</sequence>";
    text += "<type>" + std::to_string(type) + "</type>";
    AppendElement(text, "SPC.value", values.spc);
    AppendElement(text, "TMP.value", values.tmp);
    AppendElement(text, "FLD.value", values.fld);
    AppendElement(text, "PWR.value", values.pwr);
    text += "</expressivity>&post=post HTTP/1.1\n\n";
    return text;
}

CSendToPsycloneImpl::CSendToPsycloneImpl(const OBJECT_CREATIONCTX* context)
    : CTcpClientLink(context, "SendToPsyclone", "CSendToPsycloneImpl")
{
    ActivateOn({kSpc, kTmp, kFld, kPwr});
}

void CSendToPsycloneImpl::InitSignature()
{
    const struct {
        const char* id;
        const char* text;
    } inputs[] = {{kSpc, "Input SPC"}, {kTmp, "Input TMP"}, {kFld, "Input FLD"}, {kPwr, "Input PWR"}};
    for (const auto& input : inputs)
        RegisterKernelInput(pin_info(input.id).name(input.text).description(input.text), "double");
    m_whiteboard = RegisterStringParameter(
        pin_info(kWhiteboard).name("Whiteboard").description("The name of the Psyclone whiteboard").run_time(false),
        kDefaultWhiteboard);
    m_host = RegisterStringParameter(
        pin_info(kHost).opens(OPENED_HOST)
            .name("Psyclone host")
            .description("The IP address of the computer on which Psyclone is running")
            .run_time(false),
        kDefaultHost);
    pin_info port(kPort);
    port.name("Psyclone port").description("The port on which Psyclone is running").run_time(false);
    m_port = RegisterIntParameter(WithPortDomain(port), kDefaultPort);
    pin_info type(kType);
    type.name("Type")
        .description("Type indicates whether the send data refers to an periodic (0) or non-periodic (1) value")
        .run_time(true);
    type.combo({"periodic", "non-periodic"}, true, true);
    m_type = RegisterIntParameter(type, kNonPeriodic);
    m_connect = RegisterBoolParameter(pin_info(kConnect).name("Connect").description("Connect"), false);
}

void CSendToPsycloneImpl::Bind()
{
    m_whiteboard = GetParameterDatatype<IString>(kWhiteboard);
    m_host = GetParameterDatatype<IString>(kHost);
    m_port = GetParameterDatatype<IInt>(kPort);
    m_type = GetParameterDatatype<IInt>(kType);
    m_connect = GetParameterDatatype<IBool>(kConnect);
}

void CSendToPsycloneImpl::CheckSignature()
{
    Bind();
    for (const char* input : {kSpc, kTmp, kFld, kPwr}) GetInputSignature(input);
}

std::string CSendToPsycloneImpl::Host() const { return Text(m_host); }

std::int32_t CSendToPsycloneImpl::Port() const { return m_port ? m_port->GetValue() : kDefaultPort; }

bool CSendToPsycloneImpl::OnInit()
{
    try {
        if (!OpenLink(m_connect && m_connect->GetValue())) {
            CloseLink();
            return false;
        }
        Bind();
        m_spc = GetInputDatatype<IDouble>(kSpc);
        m_tmp = GetInputDatatype<IDouble>(kTmp);
        m_fld = GetInputDatatype<IDouble>(kFld);
        m_pwr = GetInputDatatype<IDouble>(kPwr);
        m_sequence = 0;
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    CloseLink();
    return false;
}

bool CSendToPsycloneImpl::OnExecute()
{
    try {
        Expressivity values;
        values.spc = m_spc ? m_spc->GetValue() : 0.0;
        values.tmp = m_tmp ? m_tmp->GetValue() : 0.0;
        values.fld = m_fld ? m_fld->GetValue() : 0.0;
        values.pwr = m_pwr ? m_pwr->GetValue() : 0.0;
        const std::string message =
            PsycloneMessage(Text(m_whiteboard), m_sequence, m_type ? m_type->GetValue() : kNonPeriodic, values);
        SendData(message.data(), message.size());
        m_sequence = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_sequence) + 1u);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CSendToPsycloneImpl::OnDone()
{
    CloseLink();
    m_spc = m_tmp = m_fld = m_pwr = nullptr;
}

}  // namespace Qev
