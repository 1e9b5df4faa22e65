#include "kernel/blocks/queue_block.h"

#include "kernel/objects/datatype_helpers.h"
#include "kernel/patch/patch_model_support.h"
#include "qev/IDatatypeDomains.h"

namespace Qev {

namespace {

constexpr const char* kLengthID = "length";
constexpr const char* kFlushID = "flush";
constexpr const char* kInputID = "input";
constexpr const char* kOutputID = "output";

}  // namespace

CQueueImpl::CQueueImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel) : CKernelBlock(context, kernel)
{
    ActivateOnInputs({kInputID});
}

void CQueueImpl::InitSignature()
{
    IParameterPinSignature* length =
        RegisterParameter(pin_info(kLengthID)
                              .name("Length")
                              .description("Specifies the length of the queue (steps after wich the input is "
                                           "propagated)")
                              .type_catalog_id(kKernelCatalogID)
                              .type_class_id("int")
                              .domain_catalog_id(kKernelCatalogID)
                              .domain_class_id("int-domain")
                              .run_time(false)
                              .bounds(BOUNDED_HISTORY, kQueueLengthMax));
    // A non-positive length passes the input through; an upper bound keeps the
    // number of stored objects reasonable.
    interface_cast<IIntDomain>(length->GetDomain())
        ->SetBounds(0, DOMAIN_BOUND_NONE, kQueueLengthMax, DOMAIN_BOUND_INCLUSIVE);
    m_length.reset(interface_cast<IInt>(length->GetDatatype()));
    m_length->SetValue(kQueueLengthDefault);
    RegisterParameter(pin_info(kFlushID)
                          .name("Flush")
                          .description("Empties the queue")
                          .type_catalog_id(kKernelCatalogID)
                          .type_class_id("trigger"));
    RegisterInput(pin_info(kInputID)
                      .name("Input")
                      .description("It is propagated to the output after \"Lenght\" parameter steps.")
                      .type_catalog_id(kKernelCatalogID)
                      .type_class_id("generic_datatype")
                      .required(true)
                      .read_write(true));
    RegisterOutput(pin_info(kOutputID)
                       .name("Output")
                       .description("It is equal to the N-steps-before input.")
                       .type_catalog_id(kKernelCatalogID)
                       .type_class_id("generic_datatype")
                       .inherited_id(kInputID));
}

void CQueueImpl::CheckSignature()
{
    m_length.reset(GetParameterDatatype<IInt>(kLengthID));
    GetParameterSignature(kFlushID);
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
}

void CQueueImpl::OnChangedParameter(const std::string& id)
{
    if (id != kFlushID || !IsRunning())
        return;
    if (!m_length)
        throw CLogicExceptionImpl();
    m_flushPending = true;
}

void CQueueImpl::Refill()
{
    m_fifo.clear();
    const std::int32_t length = m_length->GetValue();
    if (length > kQueueLengthMax) {
        throw CLogicExceptionImpl(Formatted("The queue length %d is larger than %d.\n", length, kQueueLengthMax));
    }
    IKernelServices* services = GetKernelServices();
    for (std::int32_t i = 0; i < length; ++i) {
        counted<IDatatype> copy(NewDatatypeOfClass(services, m_input->GetClass(), m_input->GetInitInfo()));
        CopyDatatype(copy.get(), m_input);
        m_fifo.push_back(std::move(copy));
    }
}

bool CQueueImpl::OnInit()
{
    return ReportingErrors([this] {
        m_input = interface_cast<IDatatype>(GetInputSignature(kInputID)->GetDatatype());
        m_output = interface_cast<IDatatype>(GetOutputSignature(kOutputID)->GetDatatype());
        m_output->Init(m_input->GetInitInfo());
        m_flushPending = false;
        Refill();
    });
}

bool CQueueImpl::OnExecute()
{
    ReportingErrors([this] {
        // A flush takes effect here, on the engine's thread: the stored values
        // become copies of the value that has just arrived.
        if (m_flushPending.exchange(false))
            Refill();
        if (m_fifo.empty()) {
            SwapDatatype(m_output, m_input);
        } else {
            counted<IDatatype> oldest = std::move(m_fifo.front());
            m_fifo.pop_front();
            SwapDatatype(m_output, oldest.get());
            SwapDatatype(oldest.get(), m_input);
            m_fifo.push_back(std::move(oldest));
        }
        Stamp(m_output);
    });
    return true;
}

void CQueueImpl::OnDone()
{
    m_fifo.clear();
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
