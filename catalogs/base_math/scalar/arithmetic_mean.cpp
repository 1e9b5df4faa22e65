#include "catalogs/base_math/scalar/arithmetic_mean.h"

#include <algorithm>
#include <limits>

#include "kernel/objects/datatype_helpers.h"
#include "qev/IOperators.h"
#include "sdk/block_limits.h"

namespace Qev {

CArithmeticMean::CArithmeticMean(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) { ActivateOn({}); }

void CArithmeticMean::InitSignature()
{
    pin_info input("input_value");
    input.name("InputMean").description("Input on wich the block evaluates mean.").required(true).read_write(false);
    input.required_interfaces(true).add("kernel", "arith_op").add("kernel", "scalar_arith_op_int");
    RegisterKernelInput(input, "generic_datatype");
    SetActivatingInput("input_value", true);
    RegisterKernelOutput(
        pin_info("output_value").name("OutputMean").description("Mean of input.").inherited_id("input_value"),
        "generic_datatype");
    pin_info mode("buffer_mode");
    mode.name("BufferMode")
        .description("This parameter specifies if the block computes mean using a limited sliding buffer or an "
                     "infinite one. The mean is evaluated on the buffer size.")
        .design_time(true)
        .run_time(true)
        .combo({"SlidingWindow", "InfiniteWindow"}, true, true);
    RegisterIntParameter(mode, kSlidingWindow);
    pin_info length("buffer_lenght");
    length.bounds(BOUNDED_HISTORY, limits::kMaxWindowLength);
    length.name("BufferLenght")
        .description("Maximum lenght of buffer. It's used only if BufferMode is SlidingWindow.")
        .design_time(true)
        .run_time(true);
    length.int_domain(true).lower_bound(1, true);
    RegisterIntParameter(length, kDefaultLength);
    pin_info sum("sum_mode");
    sum.name("AddMode")
        .description("It specifies how the block evaluates mean. \nAddSubtract: first adds the new value to the mean, "
                     "then, if maximum size of buffer is reached, subtracts the oldest.\nSubtractAdd: If maximum size "
                     "of buffer is reached first subtracts the oldest value to the mean and then add the newer "
                     "one.\nReset: each time the mean is recalculated.\nEach method, at the end, divides the new value "
                     "by the buffer size.")
        .design_time(true)
        .run_time(true)
        .combo({"AddSubtract", "SubtractAdd", "Reset"}, true, true);
    RegisterIntParameter(sum, kAddSubtract);
    RegisterParameter(pin_info("reset")
                          .name("Reset")
                          .description("Reset accumulator of mean value.")
                          .type_catalog_id("kernel")
                          .type_class_id("trigger")
                          .design_time(true)
                          .run_time(true));
    TakeParameters();
}

void CArithmeticMean::TakeParameters()
{
    m_bufferMode = GetParameterDatatype<IInt>("buffer_mode");
    m_length = GetParameterDatatype<IInt>("buffer_lenght");
    m_sumMode = GetParameterDatatype<IInt>("sum_mode");
    GetParameterDatatype<ITrigger>("reset");
}

void CArithmeticMean::CheckSignature()
{
    GetOutputSignature("output_value");
    GetInputSignature("input_value");
    TakeParameters();
    SetActivatingInput("input_value", true);
}

void CArithmeticMean::Restart()
{
    m_count = 0;
    m_window.clear();
    if (m_accumulator)
        interface_cast<IScalarArithOpInt>(m_accumulator.get())->SetInt(0);
    m_restart = true;
}

void CArithmeticMean::Resum()
{
    interface_cast<IScalarArithOpInt>(m_accumulator.get())->SetInt(0);
    auto* sum = interface_cast<IArithOp>(m_accumulator.get());
    for (const counted<IDatatype>& value : m_window)
        sum->Add(value.get());
}

void CArithmeticMean::OnChangedParameter(const std::string& id)
{
    if (!IsRunning() || !m_accumulator)
        return;
    if (id == "reset" || id == "buffer_mode") {
        Restart();
    } else if (id == "buffer_lenght" && m_bufferMode->GetValue() == kSlidingWindow) {
        const auto length = static_cast<std::size_t>(std::max(m_length->GetValue(), 1));
        if (length < m_window.size()) {
            m_window.resize(length);  // the newest stay
            Resum();
        }
    }
}

bool CArithmeticMean::OnInit()
{
    m_input = GetInputDatatype<IDatatype>("input_value");
    m_output = GetOutputDatatype<IDatatype>("output_value");
    m_accumulator = counted<IDatatype>(CloneDatatype(GetKernelServices(), m_input));
    interface_cast<IArithOp>(m_accumulator.get());
    interface_cast<IScalarArithOpInt>(m_accumulator.get())->SetInt(0);
    m_window.clear();
    m_count = 0;
    m_output->Init(m_input->GetInitInfo());
    m_restart = true;
    return true;
}

bool CArithmeticMean::OnExecute()
{
    auto* sum = interface_cast<IArithOp>(m_accumulator.get());
    // A patch file may hold a length the domain refuses.
    const std::int32_t length = std::max(m_length->GetValue(), 1);
    if (m_restart)
        m_accumulator->CopyFrom(m_input);
    std::int64_t divisor = 1;
    if (m_bufferMode->GetValue() != kSlidingWindow) {
        ++m_count;
        if (!m_restart)
            sum->Add(m_input);
        divisor = m_count;
    } else {
        m_window.push_front(counted<IDatatype>(CloneDatatype(GetKernelServices(), m_input)));
        const bool full = m_window.size() > static_cast<std::size_t>(length);
        if (!m_restart) {
            switch (m_sumMode->GetValue()) {
            case kAddSubtract:
                sum->Add(m_window.front().get());
                if (full) {
                    sum->Subtract(m_window.back().get());
                    m_window.pop_back();
                }
                break;
            case kSubtractAdd:
                if (full) {
                    sum->Subtract(m_window.back().get());
                    m_window.pop_back();
                }
                sum->Add(m_window.front().get());
                break;
            case kResum:
                if (full)
                    m_window.pop_back();
                Resum();
                break;
            default: break;
            }
        } else if (full) {
            m_window.pop_back();
        }
        divisor = std::min<std::int64_t>(length, static_cast<std::int64_t>(m_window.size()));
    }
    m_output->CopyFrom(m_accumulator.get());
    interface_cast<IScalarArithOpInt>(m_output)->DivideInt(
        static_cast<std::int32_t>(std::min<std::int64_t>(divisor, std::numeric_limits<std::int32_t>::max())));
    if (m_bufferMode->GetValue() == kSlidingWindow && std::string(m_input->GetClass()->GetID()) == "physical_double") {
        std::int32_t scale = std::numeric_limits<std::int32_t>::max();
        for (const counted<IDatatype>& value : m_window)
            scale = std::min(scale, interface_cast<IPhysicalDouble>(value.get())->GetScale());
        interface_cast<IPhysicalDouble>(m_output)->SetScale(scale);
    }
    m_restart = false;
    Stamp(m_output);
    return true;
}

void CArithmeticMean::OnDone()
{
    m_window.clear();
    m_accumulator = counted<IDatatype>();
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
