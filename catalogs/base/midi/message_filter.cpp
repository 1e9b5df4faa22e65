#include "catalogs/base/midi/message_filter.h"

#include <string>
#include <vector>

namespace Qev {

using namespace base;

namespace {

constexpr const char* kInput = "Input";
constexpr const char* kOutput = "Output";
constexpr const char* kMode = "Filter Mode";
// The criteria, in the order of their test: switch id, value id, the value's
// upper bound and the texts of the pins.
struct Criterion {
    const char* use;
    const char* value;
    std::int32_t top;
    const char* useText;
    const char* valueText;
};
constexpr Criterion kCriteria[] = {
    {"Channel/RT function", "Channel", 15, "Message Filter Channel RT", "Message Filter Channel"},
    {"Message Type", "Message Type Val", 7, "Message Filter Message Type", "Message Filter Message Type Val"},
    {"Bite 1", "Bite 1 Val", 127, "Message Filter Bite 1", "Message Filter Bite 1 Val"},
    {"Bite 2", "Bite 2 Val", 127, "Message Filter Bite 2", "Message Filter Bite 2 Val"},
};

pin_info Parameter(const char* id, const char* name)
{
    pin_info info(id);
    info.name(name).description(std::string(name) + " Description").design_time(true).run_time(true);
    return info;
}

}  // namespace

CMessageFilter::CMessageFilter(const OBJECT_CREATIONCTX* context) : CBaseBlock(context) { ActivateOn({kInput}); }

bool CMessageFilter::Passes(const Settings& settings, const std::uint8_t* bytes)
{
    if (settings.mode == kFilterAll)
        return false;
    if (settings.mode == kFilterNothing)
        return true;
    const std::int32_t fields[4] = {bytes[0] & 0x0F, (bytes[0] >> 4) & 7, bytes[1], bytes[2]};
    for (int i = 0; i < 4; ++i)
        if (settings.use[i] != 0) {
            const bool matches = settings.value[i] == fields[i];
            return settings.mode == kPassMatching ? matches : !matches;
        }
    return true;
}

void CMessageFilter::InitSignature()
{
    RegisterInput(pin_info(kInput)
                      .name("Message Filter Input")
                      .description("Message Filter Input Description")
                      .required(true)
                      .midi_type());
    RegisterOutput(
        pin_info(kOutput).name("Message Filter Output").description("Message Filter Output Description").midi_type());
    pin_info mode = Parameter(kMode, "Message Filter Filter Mode");
    mode.combo({"Filter Matching", "Pass Matching", "Filter All", "Filter Nothing"}, true, true);
    m_mode = RegisterIntParameter(mode, 0);
    const std::vector<std::string> ignoreUse = {"Ignore", "Use"};
    for (int i = 0; i < 4; ++i) {
        const Criterion& c = kCriteria[i];
        pin_info use = Parameter(c.use, c.useText);
        use.combo(ignoreUse, true, true);
        m_use[i] = RegisterIntParameter(use, 0);
        pin_info value = Parameter(c.value, c.valueText);
        if (i == 1)
            value.combo({"Note Off", "Note On", "Key After Touch", "Control Change", "Program Change",
                         "Chan After Touch", "Pitch Bend", "Real Time Message"},
                        true, true);
        else
            value.int_domain(true).lower_bound(0, true).upper_bound(c.top, true);
        m_value[i] = RegisterIntParameter(value, 0);
    }
}

void CMessageFilter::BindParameters()
{
    for (int i = 0; i < 4; ++i) {
        m_use[i] = GetParameterDatatype<IInt>(kCriteria[i].use);
        m_value[i] = GetParameterDatatype<IInt>(kCriteria[i].value);
    }
    m_mode = GetParameterDatatype<IInt>(kMode);
}

void CMessageFilter::CheckSignature()
{
    Checked([&] {
        BindParameters();
        GetInputSignature(kInput);
        GetOutputSignature(kOutput);
    });
}

bool CMessageFilter::OnInit()
{
    return Guarded(
        [&] {
            m_input = GetInputDatatype<IMIDI>(kInput);
            m_output = GetOutputDatatype<IMIDI>(kOutput);
            return true;
        },
        false);
}

bool CMessageFilter::OnExecute()
{
    return Guarded(
        [&] {
            if (!m_input || !m_output || !m_mode)
                throw CLogicExceptionImpl();
            Settings settings;
            settings.mode = m_mode->GetValue();
            for (int i = 0; i < 4; ++i) {
                settings.use[i] = m_use[i]->GetValue();
                settings.value[i] = m_value[i]->GetValue();
            }
            if (Passes(settings, m_input->GetMessageBytes())) {
                m_output->SetMessageBytes(m_input->GetMessageBytes());
                Stamp(m_output);
            }
            return true;
        },
        true);
}

void CMessageFilter::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
