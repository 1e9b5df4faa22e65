#include "catalogs/base/demux.h"

#include <cstdio>

#include "catalogs/base/base_messages.h"

namespace Qev {

using namespace base;

CDemux::CDemux(const OBJECT_CREATIONCTX* context) : CBaseBlock(context) { ActivateOn({"Input"}); }

std::string CDemux::OutputID(std::int32_t index)
{
    char id[32];
    std::snprintf(id, sizeof id, "Output%03d", index);
    return id;
}

void CDemux::DeclareOutput(std::int32_t index)
{
    RegisterKernelOutput(
        pin_info(OutputID(index)).name(IDS_DEMUX_OUTPUT).description(IDS_DEMUX_OUTPUT_DESCRIPTION),
        "generic_datatype");
}

void CDemux::InitSignature()
{
    RegisterKernelInput(pin_info("Input").name(IDS_DEMUX_INPUT).description(IDS_DEMUX_INPUT_DESCRIPTION),
                        "generic_datatype");
    SetActivatingInput("Input", true);
    m_outputs = kDefaultOutputs;
    m_mode = kInputChanging;
    m_static = 0;
    m_current = 0;
    for (std::int32_t i = 0; i < m_outputs; ++i)
        DeclareOutput(i);
    pin_info count("NOutput");
    count.name(IDS_DEMUX_COUNT)
        .description(IDS_DEMUX_COUNT_DESCRIPTION)
        .run_time(false)
        .int_domain(true)
        .lower_bound(kMinOutputs, true)
        .upper_bound(kMaxOutputs, true)
        .bounds(BOUNDED_COUNT, kMaxOutputs);
    RegisterIntParameter(count, m_outputs);
    pin_info mode("TypeDemux");
    mode.name(IDS_DEMUX_TYPE)
        .description(IDS_DEMUX_TYPE_DESCRIPTION)
        .run_time(false)
        .combo({"Input Changing", "Time Demultiplexing", "Static Demultiplexing", "Tick Demultiplexing"}, true, true);
    RegisterIntParameter(mode, m_mode);
    pin_info time("TimeDemux");
    time.name(IDS_DEMUX_TIME).description(IDS_DEMUX_TIME_DESCRIPTION).run_time(false).int_domain(true).lower_bound(0,
                                                                                                              true);
    RegisterIntParameter(time, kDefaultTime);
    RegisterIntParameter(pin_info("StatiDemux").name(IDS_DEMUX_STATIC).description(IDS_DEMUX_STATIC_DESCRIPTION),
                         m_static);
    RegisterParameter(pin_info("TickDemux")
                          .name(IDS_DEMUX_TICK)
                          .description(IDS_DEMUX_TICK_DESCRIPTION)
                          .trigger_type()
                          .design_time(false));
}

void CDemux::CheckSignature()
{
    Checked([&] {
        const std::int32_t outputs = GetParameterDatatype<IInt>("NOutput")->GetValue();
        if (outputs < kMinOutputs || outputs > kMaxOutputs)
            throw CLogicExceptionImpl("The number of outputs is out of range.\n");
        m_outputs = outputs;
        m_mode = GetParameterDatatype<IInt>("TypeDemux")->GetValue();
        GetParameterDatatype<IInt>("TimeDemux");
        m_static = GetParameterDatatype<IInt>("StatiDemux")->GetValue();
        GetParameterDatatype<ITrigger>("TickDemux");
        GetInputSignature("Input");
        for (std::int32_t i = 0; i < m_outputs; ++i)
            GetOutputSignature(OutputID(i).c_str());
        // Outputs past the count: a stored signature that does not hold together.
        if (FindOutputSignature(OutputID(m_outputs).c_str()))
            throw CLogicExceptionImpl("The stored outputs do not match the number of outputs.\n");
    });
}

void CDemux::OnChangedParameter(const std::string& id)
{
    try {
        if (id == "NOutput") {
            const std::int32_t outputs = GetParameterDatatype<IInt>("NOutput")->GetValue();
            if (outputs == m_outputs)
                return;
            for (std::int32_t i = outputs; i < m_outputs; ++i)
                Signature().RemoveOutput(OutputID(i).c_str());
            for (std::int32_t i = m_outputs; i < outputs; ++i)
                DeclareOutput(i);
            m_outputs = outputs;
            FireSignatureChanged();
        } else if (id == "TypeDemux") {
            m_mode = GetParameterDatatype<IInt>("TypeDemux")->GetValue();
        } else if (id == "StatiDemux") {
            m_static = GetParameterDatatype<IInt>("StatiDemux")->GetValue();
            m_current = m_static >= 0 && m_static < m_outputs ? m_static : -1;
        } else if (id == "TickDemux") {
            m_current = (m_current + 1) % m_outputs;
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CDemux::OnInit()
{
    return Guarded(
        [&] {
            m_current = 0;
            m_input = GetInputSignature("Input")->GetDatatype();
            for (std::int32_t i = 0; i < m_outputs; ++i)
                TakeClassOf(OutputID(i).c_str(), m_input);
            if (m_mode == kTimeDemultiplexing)
                NotifyWarning("%s", "Time demultiplexing is not available: the block forwards nothing.");
            return true;
        },
        false);
}

void CDemux::Forward(std::int32_t index)
{
    if (index < 0 || index >= m_outputs)
        throw CLogicExceptionImpl("The output index names no output.\n");
    IDatatype* output = GetOutputSignature(OutputID(index).c_str())->GetDatatype();
    if (!output || !m_input)
        throw CLogicExceptionImpl();
    output->CopyFrom(m_input);
    Stamp(output);
}

bool CDemux::OnExecute()
{
    return Guarded(
        [&] {
            switch (m_mode) {
            case kInputChanging:
                Forward(m_current);
                m_current = (m_current + 1) % m_outputs;
                break;
            case kStaticDemultiplexing:
            case kTickDemultiplexing:
                if (m_current >= 0)
                    Forward(m_current);
                break;
            default:
                break;
            }
            return true;
        },
        true);
}

void CDemux::OnDone() { m_input = nullptr; }

}  // namespace Qev
