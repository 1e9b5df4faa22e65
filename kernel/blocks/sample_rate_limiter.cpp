#include "kernel/blocks/sample_rate_limiter.h"

#include "kernel/blocks/operation_support.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IEngineServices.h"

namespace Qev {

namespace {

constexpr const char* kModeID = "mode";
constexpr const char* kMinPeriodID = "min_period";
constexpr const char* kClockModeID = "clock_mode";
constexpr const char* kSamplesID = "num_samples";
constexpr const char* kInputID = "input";
constexpr const char* kOutputID = "output";

enum : std::int32_t { kTimeBased = 0 };
enum : std::int32_t { kCreationTime = 0, kPresentationTime = 1, kStepTime = 2 };

constexpr operation_item kModes[] = {{"Time-based", 0}, {"Sample-based", 0}};
constexpr operation_item kClockModes[] = {
    {"Creation time", 0}, {"Presentation time", 0}, {"Step time", 0}, {"Current time", 0}};

}  // namespace

CSampleRateLimiterImpl::CSampleRateLimiterImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel)
    : CKernelBlock(context, kernel)
{
    ActivateOnInputs({kInputID});
}

void CSampleRateLimiterImpl::InitSignature()
{
    SetOperationDomain(
        RegisterParameter(OperationParameter(
            kModeID, "Mode",
            "Specifies whether the sample-rate limitation is performed basing on time (in such case parameters "
            "clock-mode and min-period are used) or basing on the number of samples (in such case the parameter "
            "number-of-samples is used).",
            kModes)),
        static_cast<int>(std::size(kModes)));
    RegisterParameter(pin_info(kMinPeriodID)
                          .name("Min period")
                          .description("This param represent the minimun time that may elapse between consecutive "
                                       "outputs of this block.")
                          .type_catalog_id(kKernelCatalogID)
                          .type_class_id("time"));
    SetOperationDomain(RegisterParameter(OperationParameter(
                           kClockModeID, "Clock mode",
                           "Specifies which type of clock is used to compute the time elapsed between adjacent "
                           "datatypes.",
                           kClockModes)),
                       static_cast<int>(std::size(kClockModes)));
    IParameterPinSignature* samples =
        RegisterParameter(pin_info(kSamplesID)
                              .name("Number of samples")
                              .description("Specifies the inverse of the frequency. I.e., if this value is N, then, "
                                           "only 1 output is given every N input values.")
                              .type_catalog_id(kKernelCatalogID)
                              .type_class_id("int")
                              .domain_catalog_id(kKernelCatalogID)
                              .domain_class_id("int-domain"));
    interface_cast<IIntDomain>(samples->GetDomain())->SetBounds(1, DOMAIN_BOUND_INCLUSIVE, 0, DOMAIN_BOUND_NONE);
    RegisterInput(pin_info(kInputID)
                      .name("Input")
                      .description("Input datatype. This ususally has an high framerate which has to be droppen "
                                   "down.")
                      .type_catalog_id(kKernelCatalogID)
                      .type_class_id("generic_datatype")
                      .required(true)
                      .read_write(true));
    RegisterOutput(pin_info(kOutputID)
                       .name("Output")
                       .description("Output datatype. This has a limited framerate.")
                       .type_catalog_id(kKernelCatalogID)
                       .type_class_id("generic_datatype")
                       .inherited_id(kInputID));
    Bind();
    m_mode->SetValue(kTimeBased);
    m_minPeriod->SetValue(kRateLimiterMinPeriodDefault);
    m_samples->SetValue(kRateLimiterSamplesDefault);
}

void CSampleRateLimiterImpl::Bind()
{
    m_mode.reset(GetParameterDatatype<IInt>(kModeID));
    m_minPeriod.reset(GetParameterDatatype<ITime>(kMinPeriodID));
    m_clockMode.reset(GetParameterDatatype<IInt>(kClockModeID));
    m_samples.reset(GetParameterDatatype<IInt>(kSamplesID));
}

void CSampleRateLimiterImpl::CheckSignature()
{
    Bind();
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
}

void CSampleRateLimiterImpl::DoneSignature()
{
    m_mode.reset();
    m_minPeriod.reset();
    m_clockMode.reset();
    m_samples.reset();
}

bool CSampleRateLimiterImpl::OnInit()
{
    return ReportingAllErrors([this] {
        m_input = interface_cast<IDatatype>(GetInputSignature(kInputID)->GetDatatype());
        m_output = interface_cast<IDatatype>(GetOutputSignature(kOutputID)->GetDatatype());
        m_output->Init(m_input->GetInitInfo());
        m_counter = 0;
    });
}

TIME CSampleRateLimiterImpl::ActivationTime()
{
    switch (m_clockMode->GetValue()) {
    case kCreationTime:
        return m_input->GetCreationTime();
    case kPresentationTime:
        return GetActualPresentationTime(m_input);
    case kStepTime:
        return GetEngineServices()->GetCurrentTime();
    default:
        return Now();
    }
}

bool CSampleRateLimiterImpl::OnExecute()
{
    return ReportingAllErrors([this] {
        ++m_counter;
        const TIME time = ActivationTime();
        if (m_mode->GetValue() == kTimeBased ? time - m_lastTime < m_minPeriod->GetValue()
                                              : m_counter < m_samples->GetValue())
            return;
        SwapDatatype(m_output, m_input);
        Stamp(m_output);
        m_counter = 0;
        m_lastTime = time;
    });
}

}  // namespace Qev
