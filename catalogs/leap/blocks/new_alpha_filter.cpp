#include "catalogs/leap/blocks/new_alpha_filter.h"

namespace Qev::leap {

namespace {

constexpr const char* kInput = "input";
constexpr const char* kOutput = "output";
constexpr const char* kAlpha = "alpha";
constexpr const char* kReset = "reset";

}  // namespace

CNewAlphaFilter::CNewAlphaFilter(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) { ActivateOn({kInput}); }

void CNewAlphaFilter::InitSignature()
{
    RegisterKernelInput(pin_info(kInput).name("Input").description("Unfiltered input data"), "double");
    RegisterOutput(pin_info(kOutput).name("Output").description("Filtered output data").inplace_id(kInput));
    pin_info alpha(kAlpha);
    alpha.name("Alpha").description(
        "This parameter let you tune the bandwidth of your filter.\nThe minimum is 0.0, which means that the filter "
        "stalls at the latest predicted output. Input is completely ignored\nThe maximum is 1.0, which means that the "
        "input signal is left unchanged.\nOf course, with higher values of alpha noise is not removed. Howerver, lower "
        "values might also remove significant part of the signal.");
    alpha.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    m_alpha = RegisterDoubleParameter(alpha, kDefaultAlpha);
    m_reset = RegisterBoolParameter(
        pin_info(kReset).name("Reset Mode")
            .description("If set to TRUE, give the chance to reset the output if the inputvalue is 0"),
        kDefaultReset);
}

void CNewAlphaFilter::CheckSignature()
{
    m_alpha = GetParameterDatatype<IDouble>(kAlpha);
    m_reset = GetParameterDatatype<IBool>(kReset);
    GetOutputSignature(kOutput);
    GetInputSignature(kInput);
}

void CNewAlphaFilter::DoneSignature()
{
    m_alpha = nullptr;
    m_reset = nullptr;
}

bool CNewAlphaFilter::OnInit()
{
    return PostingAsDebug(
        *this,
        [this] {
            m_input = GetInputDatatype<IDouble>(kInput);
            m_previous = 0;
            return true;
        },
        false);
}

bool CNewAlphaFilter::OnExecute()
{
    const double x = m_input->GetValue();
    const double alpha = m_alpha->GetValue();
    // An exact comparison: 0 and -0 reset, a NaN does not.
    const double y = m_reset->GetValue() && x == 0 ? 0.0 : (x - m_previous) * alpha + m_previous;
    m_input->SetValue(y);
    Stamp(m_input);
    m_previous = y;
    return true;
}

void CNewAlphaFilter::OnDone() { m_input = nullptr; }

}  // namespace Qev::leap
