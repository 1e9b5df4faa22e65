#include "kernel/blocks/moving_arith_op.h"

#include <algorithm>

#include "kernel/blocks/operation_support.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/patch/patch_model_support.h"
#include "qev/IDatatypeDomains.h"

namespace Qev {

namespace {

constexpr const char* kOperationID = "op_type";
constexpr const char* kLengthID = "length";
constexpr const char* kResetID = "reset";
constexpr const char* kSaveID = "save";
constexpr const char* kInputID = "input";
constexpr const char* kOutputID = "output";
constexpr const char* kQueueSizeID = "queue_size";
constexpr const char* kArithInterface = "arith_op";

constexpr operation_item kItems[kMovingOpCount] = {
    {"Sum", 197}, {"Subtract", 268}, {"Multiply", 267}, {"Divide", 264},
    {"Max", 265}, {"Min", 266},      {"Subtract absolute", 262},
};

}  // namespace

CMovingArithOpImpl::CMovingArithOpImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel)
    : CKernelBlock(context, kernel), m_privateData(new CStoreDatatypePrivateData(context))
{
    ActivateOnInputs({kInputID});
}

void CMovingArithOpImpl::InitSignature()
{
    m_operationParameter = RegisterParameter(OperationParameter(
        kOperationID, "Operation type", "Select the type of operation that will be performed on the input datatype.",
        kItems));
    SetOperationDomain(m_operationParameter, kMovingOpCount);
    m_operation.reset(interface_cast<IInt>(m_operationParameter->GetDatatype()));
    m_operation->SetValue(kMovingOpDefault);
    IParameterPinSignature* length = RegisterParameter(
        KernelPin(kLengthID, "Window length", "Length of the time window. -1 means infinite length.", "int")
            .domain_catalog_id(kKernelCatalogID)
            .domain_class_id("int-domain")
            .bounds(BOUNDED_HISTORY, kMovingLengthMax));
    interface_cast<IIntDomain>(length->GetDomain())->SetBounds(-1, DOMAIN_BOUND_INCLUSIVE, kMovingLengthMax,
                                                                DOMAIN_BOUND_INCLUSIVE);
    m_length.reset(interface_cast<IInt>(length->GetDatatype()));
    m_length->SetValue(kMovingLengthDefault);
    m_resetParameter = RegisterParameter(
        KernelPin(kResetID, "Reset", "Reset the internal operand to its original value", "trigger")
            .design_time(false)
            .run_time(true));
    m_saveParameter =
        RegisterParameter(KernelPin(kSaveID, "Save", "If true saves the current value in the patch file.", "bool"));
    m_save.reset(interface_cast<IBool>(m_saveParameter->GetDatatype()));
    m_save->SetValue(kMovingSaveDefault);
    RegisterInput(KernelPin(kInputID, "Input", "Input value.", "generic_datatype").required(true).read_write(true))
        ->GetRequiredInterfaces()
        ->Add(kKernelCatalogID, kArithInterface);
    RegisterOutput(KernelPin(kOutputID, "Output", "Block output. It contains the result of the specified operation.",
                             "generic_datatype")
                       .inherited_id(kInputID));
    RegisterOutput(KernelPin(kQueueSizeID, "Queue size", "This output contains the actual queue size.", "int"));
    OnChangedParameter(m_operationParameter);
}

void CMovingArithOpImpl::CheckSignature()
{
    m_operation.reset(GetParameterDatatype<IInt>(kOperationID));
    m_length.reset(GetParameterDatatype<IInt>(kLengthID));
    m_save.reset(GetParameterDatatype<IBool>(kSaveID));
    m_resetParameter = GetParameterSignature(kResetID);
    m_operationParameter = GetParameterSignature(kOperationID);
    m_saveParameter = GetParameterSignature(kSaveID);
    GetParameterDatatype<ITrigger>(kResetID);
    RequireInterface(GetInputSignature(kInputID), kArithInterface);
    if (!GetOutputSignature(kOutputID)->HasInheritedId())
        throw CLogicExceptionImpl();
    GetOutputSignature(kQueueSizeID);
    OnChangedParameter(m_operationParameter);
}

void CMovingArithOpImpl::DoneSignature()
{
    m_operation.reset();
    m_length.reset();
    m_save.reset();
    m_operationParameter = m_resetParameter = m_saveParameter = nullptr;
}

void CMovingArithOpImpl::OnChangedParameter(IParameterPinSignature* parameter)
{
    if (parameter == m_resetParameter) {
        m_resetRequested = true;
    } else if (parameter == m_saveParameter) {
        if (!m_save)
            throw CLogicExceptionImpl();
        if (!m_save->GetValue())
            m_privateData->Clear();
    } else if (parameter == m_operationParameter) {
        const std::int32_t operation = m_operation->GetValue();
        if (IsOperation(operation, kMovingOpCount))
            SetBlockBitmap(kItems[operation].bitmap);
        NotifyBitmapChanged();
    }
}

bool CMovingArithOpImpl::OnInit()
{
    return ReportingErrors([this] {
        m_input.reset(interface_cast<IDatatype>(GetInputSignature(kInputID)->GetDatatype()));
        m_output.reset(interface_cast<IDatatype>(GetOutputSignature(kOutputID)->GetDatatype()));
        m_output->Init(m_input->GetInitInfo());
        IKernelServices* services = GetKernelServices();
        m_accumulator.reset(CreateDatatypeLike(services, m_input.get()));
        m_initialOperand.reset(CreateDatatypeLike(services, m_input.get()));
        interface_cast<IArithOp>(m_accumulator.get());
        // A saved accumulator starts the run when it is of the same class and shape.
        if (IDatatype* stored = m_privateData->Stored(); stored &&
            SameClass(services, stored->GetClass(), m_initialOperand->GetClass())) {
            IDatatypeInitInfo* storedShape = stored->GetInitInfo();
            IDatatypeInitInfo* shape = m_initialOperand->GetInitInfo();
            if ((!storedShape && !shape) || (storedShape && shape && storedShape->IsEqual(shape)))
                m_initialOperand->CopyFrom(stored);
        }
        m_physical = std::string(m_input->GetClass()->GetID()) == "physical_double";
        m_resetRequested = true;
        m_previousInfinite = m_length->GetValue() < 0;
        m_queueSize.reset(GetOutputDatatype<IInt>(kQueueSizeID));
    });
}

void CMovingArithOpImpl::Restart(std::int32_t operation)
{
    switch (operation) {
    case kSubtract:
        m_accumulator->CopyFrom(m_initialOperand.get());
        Accumulator().Subtract(m_input.get());
        break;
    case kSubtractAbsolute:
        m_accumulator->CopyFrom(m_initialOperand.get());
        Accumulator().SubtractAbsolute(m_input.get());
        break;
    case kSum:
    case kMultiply:
    case kDivide:
    case kMax:
    case kMin:
        m_accumulator->CopyFrom(m_input.get());
        break;
    default:
        break;
    }
    m_queue.clear();
    m_covered = 0;
}

void CMovingArithOpImpl::Accumulate(std::int32_t operation)
{
    IArithOp& accumulator = Accumulator();
    IDatatype* input = m_input.get();
    switch (operation) {
    case kSum: accumulator.Add(input); break;
    case kSubtract: accumulator.Subtract(input); break;
    case kMultiply: accumulator.Multiply(input); break;
    case kDivide: accumulator.Divide(input); break;
    case kSubtractAbsolute: accumulator.SubtractAbsolute(input); break;
    case kMax:
    case kMin: {
        const auto extreme = operation == kMax ? &IArithOp::Max : &IArithOp::Min;
        if (m_queue.empty()) {
            (accumulator.*extreme)(input);
        } else {
            m_accumulator->CopyFrom(input);
            for (const counted<IDatatype>& queued : m_queue)
                (accumulator.*extreme)(queued.get());
        }
        break;
    }
    default:
        break;
    }
}

void CMovingArithOpImpl::Remove(std::int32_t operation, IDatatype* oldest)
{
    IArithOp& accumulator = Accumulator();
    switch (operation) {
    case kSum: accumulator.Subtract(oldest); break;
    case kSubtract: accumulator.Add(oldest); break;
    case kMultiply: accumulator.Divide(oldest); break;
    case kDivide: accumulator.Multiply(oldest); break;
    case kSubtractAbsolute: accumulator.SubtractAbsolute(oldest); break;
    default: break;
    }
}

void CMovingArithOpImpl::Enqueue(counted<IDatatype> recycled)
{
    if (recycled) {
        // The removed object holds the new input, so a full window allocates nothing.
        SwapDatatype(m_input.get(), recycled.get());
        m_queue.push_back(std::move(recycled));
        return;
    }
    m_queue.emplace_back(CloneOf(GetKernelServices(), m_input.get()));
}

void CMovingArithOpImpl::ApplyScale()
{
    if (!m_physical)
        return;
    auto scaleOf = [](IDatatype* datatype) { return interface_cast<IPhysicalDouble>(datatype)->GetScale(); };
    std::int32_t scale = 0;
    if (m_queue.empty()) {
        // Without a window: the smallest scale of every input since the reset.
        const std::int32_t current = scaleOf(m_input.get());
        m_runningScale = m_covered == 1 ? current : std::min(m_runningScale, current);
        scale = m_runningScale;
    } else {
        scale = scaleOf(m_queue.front().get());
        for (const counted<IDatatype>& queued : m_queue)
            scale = std::min(scale, scaleOf(queued.get()));
    }
    interface_cast<IPhysicalDouble>(m_output.get())->SetScale(scale);
}

bool CMovingArithOpImpl::OnExecute()
{
    ReportingErrors([this] {
        // A stored length that no domain bounded holds no more than the longest window.
        const std::int32_t length = std::min(m_length->GetValue(), kMovingLengthMax);
        const bool infinite = length < 0;
        if (infinite && !m_previousInfinite)
            m_resetRequested = true;
        m_previousInfinite = infinite;
        if (length == 0) {
            // Pass-through; a pending reset waits for the next window.
            SwapDatatype(m_output.get(), m_input.get());
            m_queue.clear();
            m_covered = 0;
            m_queueSize->SetValue(0);
        } else {
            const std::int32_t operation = m_operation->GetValue();
            if (m_resetRequested.exchange(false))
                Restart(operation);
            else
                Accumulate(operation);
            m_output->CopyFrom(m_accumulator.get());
            counted<IDatatype> removed;
            if (!infinite && static_cast<std::int32_t>(m_queue.size()) >= length) {
                removed = std::move(m_queue.front());
                m_queue.pop_front();
                Remove(operation, removed.get());
            }
            if (infinite) {
                ++m_covered;
            } else if (static_cast<std::int32_t>(m_queue.size()) < length) {
                Enqueue(std::move(removed));
            }
            ApplyScale();
            m_queueSize->SetValue(infinite ? m_covered : static_cast<std::int32_t>(m_queue.size()));
        }
        Stamp(m_output.get());
        Stamp(m_queueSize.get());
    });
    return true;
}

void CMovingArithOpImpl::OnDone()
{
    if (!m_save)
        throw CLogicExceptionImpl();
    if (m_save->GetValue())
        m_privateData->Store(m_accumulator.get());
    m_input.reset();
    m_output.reset();
    m_initialOperand.reset();
    m_accumulator.reset();
    m_queueSize.reset();
    m_queue.clear();
}

}  // namespace Qev
