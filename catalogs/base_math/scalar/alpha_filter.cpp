#include "catalogs/base_math/scalar/alpha_filter.h"

#include "kernel/objects/datatype_helpers.h"
#include "qev/IOperators.h"

namespace Qev {

CAlphaFilter::CAlphaFilter(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) { ActivateOn({}); }

void CAlphaFilter::InitSignature()
{
    pin_info input("Input");
    input.name("Input").description("Input value to be filtered");
    input.required_interfaces(true).add("kernel", "scalar_arith_op_double").add("kernel", "arith_op");
    RegisterKernelInput(input, "generic_datatype");
    SetActivatingInput("Input", true);
    RegisterKernelOutput(pin_info("Output").name("Output").description("Filtered output").inplace_id("Input"),
                         "generic_datatype");
    pin_info alpha("AlfaFilter");
    alpha.name("Filtering coefficent")
        .description("Alpha coefficent used in the filtering formula (see block description )")
        .design_time(true)
        .run_time(true);
    alpha.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    m_alpha = RegisterDoubleParameter(alpha, kDefaultAlpha);
    RegisterParameter(pin_info("Reset")
                          .name("Reset")
                          .description("Reset the filter internal state")
                          .type_catalog_id("kernel")
                          .type_class_id("trigger")
                          .design_time(false)
                          .run_time(true));
}

void CAlphaFilter::CheckSignature()
{
    GetInputSignature("Input");
    GetInPlaceOutputSignature("Output", "Input");
    m_alpha = GetParameterDatatype<IDouble>("AlfaFilter");
    GetParameterDatatype<ITrigger>("Reset");
    SetActivatingInput("Input", true);
}

void CAlphaFilter::OnChangedParameter(const std::string& id)
{
    if (id == "Reset")
        m_restart = true;
}

bool CAlphaFilter::OnInit()
{
    m_input = GetInputDatatype<IDatatype>("Input");
    m_memory = counted<IDatatype>(CloneDatatype(GetKernelServices(), m_input));
    m_scalarOps = interface_cast<IScalarArithOpDouble>(m_input);
    m_arithmetic = interface_cast<IArithOp>(m_input);
    m_restart = true;
    return true;
}

bool CAlphaFilter::OnExecute()
{
    const double alpha = m_alpha->GetValue();
    if (m_restart) {
        m_restart = false;  // y(k) = u(k)
    } else {
        // memory + alpha * (u - memory), in the input's own arithmetic.
        m_arithmetic->Subtract(m_memory.get());
        m_scalarOps->MultiplyDouble(alpha);
        m_arithmetic->Add(m_memory.get());
    }
    m_memory->CopyFrom(m_input);
    return true;
}

}  // namespace Qev
