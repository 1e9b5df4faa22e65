#include "kernel/blocks/vector_block.h"

#include <cstdint>

#include "kernel/blocks/operation_support.h"
#include "qev/IDatatypeDomains.h"

namespace Qev {

namespace {

constexpr const char* kSizeID = "size";
constexpr const char* kResetID = "reset";
constexpr const char* kEnableReadID = "enable_read";
constexpr const char* kPriorityID = "read_write_priority";
constexpr const char* kReadModeID = "invalid_read_position_mode";
constexpr const char* kReadPositionID = "read_position";
constexpr const char* kEnableWriteID = "enable_write";
constexpr const char* kWriteModeID = "invalid_write_position_mode";
constexpr const char* kWritePositionID = "write_position";
constexpr const char* kInputID = "input";
constexpr const char* kOutputID = "output";

enum : std::int32_t { kWrap = 0, kIgnore = 1, kBound = 2 };
enum : std::int32_t { kReadFirst = 0, kWriteFirst = 1 };

}  // namespace

std::int32_t NormalisedVectorPosition(bool enabled, std::int32_t position, std::int32_t count, std::int32_t mode)
{
    if (!enabled || count <= 0)
        return kVectorInvalidPosition;
    if (position >= 0 && position < count)
        return position;
    switch (mode) {
    case kWrap:
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(position) % static_cast<std::uint32_t>(count));
    case kBound:
        return position < 0 ? 0 : count - 1;
    default:
        return kVectorInvalidPosition;
    }
}

CVectorImpl::CVectorImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel) : CKernelBlock(context, kernel)
{
    ActivateOnInputs({kInputID});
}

void CVectorImpl::InitSignature()
{
    IParameterPinSignature* size = RegisterParameter(KernelPin(kSizeID, "size", "The size of the internal array", "int")
                                                         .domain_catalog_id(kKernelCatalogID)
                                                         .domain_class_id("int-domain")
                                                         .bounds(BOUNDED_MEMORY, kVectorSizeMax));
    // An upper bound keeps a stored or remote size from exhausting memory.
    interface_cast<IIntDomain>(size->GetDomain())
        ->SetBounds(1, DOMAIN_BOUND_INCLUSIVE, kVectorSizeMax, DOMAIN_BOUND_INCLUSIVE);
    RegisterParameter(KernelPin(kResetID, "Reset", "reset all internal datatypes to thei defaul values", "trigger"));
    RegisterParameter(KernelPin(kEnableReadID, "Enable Read",
                                "Specifies whether reading (i.e., copying to output) is enabled", "bool"));
    SetOperationDomain(
        RegisterParameter(ComboPin(kPriorityID, "Read/Write Priority",
                                "Specifies which operation is performed first, whether the read operation or the "
                                "write operation. When read and write position are the same, the order of the "
                                "operations affects the result.",
                                {"First Read, Then Write", "First Write, Then Read"})),
        2);
    SetOperationDomain(RegisterParameter(ComboPin(kReadModeID, "Invalid Read Position Mode",
                                               "Specifies the behaviour of the block when the read position is not "
                                               "valid",
                                               {"Wrap", "Ignore", "Bound"})),
                       3);
    RegisterParameter(KernelPin(kReadPositionID, "Read Position",
                                "The position in the internal array of the datatype copied to the output pin", "int"));
    RegisterParameter(KernelPin(kEnableWriteID, "Enable Write", "Specifies whether writing is enabled", "bool"));
    SetOperationDomain(RegisterParameter(ComboPin(kWriteModeID, "Invalid Write Position Mode",
                                               "Specifies the behaviour of the block when the write position is not "
                                               "valid",
                                               {"wrap", "ignore", "bound"})),
                       3);
    RegisterParameter(KernelPin(kWritePositionID, "Write Position",
                                "Position in the internal array where the input datatype will be copied", "int"));
    RegisterInput(KernelPin(kInputID, "Input",
                            "The input datatype, which is stored in the vector at the user-specified position",
                            "generic_datatype")
                      .required(true));
    RegisterOutput(KernelPin(kOutputID, "Output",
                             "The output datatype, which is read from the user-specified position in the vector",
                             "generic_datatype")
                       .inherited_id(kInputID));
    Bind();
    m_size->SetValue(kVectorSizeDefault);
    m_enableRead->SetValue(true);
    m_priority->SetValue(kWriteFirst);
    m_readMode->SetValue(kWrap);
    m_readPosition->SetValue(0);
    m_enableWrite->SetValue(true);
    m_writeMode->SetValue(kWrap);
    m_writePosition->SetValue(0);
}

void CVectorImpl::Bind()
{
    m_size.reset(GetParameterDatatype<IInt>(kSizeID));
    GetParameterDatatype<ITrigger>(kResetID);
    m_enableRead.reset(GetParameterDatatype<IBool>(kEnableReadID));
    m_priority.reset(GetParameterDatatype<IInt>(kPriorityID));
    m_readMode.reset(GetParameterDatatype<IInt>(kReadModeID));
    m_readPosition.reset(GetParameterDatatype<IInt>(kReadPositionID));
    m_enableWrite.reset(GetParameterDatatype<IBool>(kEnableWriteID));
    m_writeMode.reset(GetParameterDatatype<IInt>(kWriteModeID));
    m_writePosition.reset(GetParameterDatatype<IInt>(kWritePositionID));
}

void CVectorImpl::CheckSignature()
{
    Bind();
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
}

void CVectorImpl::DoneSignature()
{
    for (counted<IInt>* binding : {&m_size, &m_readPosition, &m_writePosition, &m_priority, &m_readMode, &m_writeMode})
        binding->reset();
    m_enableRead.reset();
    m_enableWrite.reset();
}

void CVectorImpl::OnChangedParameter(const std::string& id)
{
    if ((id == kResetID || id == kSizeID) && IsRunning())
        m_resizeRequested = true;
}

void CVectorImpl::Resize()
{
    const std::int32_t wanted = m_size->GetValue();
    if (wanted < 0 || wanted > kVectorSizeMax)
        throw CLogicExceptionImpl(Formatted("The vector size %d is outside 1 ... %d.\n", wanted, kVectorSizeMax));
    const std::size_t size = static_cast<std::size_t>(wanted);
    if (size < m_elements.size())
        m_elements.resize(size);
    while (m_elements.size() < size)
        m_elements.emplace_back(CreateDatatypeLike(GetKernelServices(), m_input));
}

bool CVectorImpl::OnInit()
{
    m_input = interface_cast<IDatatype>(GetInputSignature(kInputID)->GetDatatype());
    m_output = interface_cast<IDatatype>(GetOutputSignature(kOutputID)->GetDatatype());
    m_output->Init(m_input->GetInitInfo());
    m_elements.clear();
    m_resizeRequested = false;
    Resize();
    return true;
}

bool CVectorImpl::OnExecute()
{
    if (m_resizeRequested.exchange(false))
        Resize();
    const auto count = static_cast<std::int32_t>(m_elements.size());
    const std::int32_t write =
        NormalisedVectorPosition(m_enableWrite->GetValue(), m_writePosition->GetValue(), count, m_writeMode->GetValue());
    const std::int32_t read =
        NormalisedVectorPosition(m_enableRead->GetValue(), m_readPosition->GetValue(), count, m_readMode->GetValue());
    auto doWrite = [&] {
        if (write != kVectorInvalidPosition)
            m_elements[static_cast<std::size_t>(write)]->CopyFrom(m_input);
    };
    auto doRead = [&] {
        if (read == kVectorInvalidPosition)
            return;
        m_output->CopyFrom(m_elements[static_cast<std::size_t>(read)].get());
        Stamp(m_output);
    };
    switch (m_priority->GetValue()) {
    case kWriteFirst:
        doWrite();
        doRead();
        break;
    case kReadFirst:
        doRead();
        doWrite();
        break;
    default:
        break;
    }
    return true;
}

void CVectorImpl::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
    m_elements.clear();
}

}  // namespace Qev
