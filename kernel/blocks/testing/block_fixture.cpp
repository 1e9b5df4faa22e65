#include "kernel/blocks/testing/block_fixture.h"

#include <stdexcept>

#include "kernel/blocks/block_messages.h"
#include "kernel/blocks/block_registry.h"
#include "kernel/datatypes/datatype_messages.h"
#include "kernel/datatypes/date_datatypes.h"
#include "kernel/datatypes/matrix_datatypes.h"
#include "kernel/datatypes/string_datatypes.h"
#include "kernel/datatypes/user_interface_datatypes.h"
#include "kernel/objects/init_info_impl.h"
#include "kernel/objects/module.h"
#include "kernel/patch/block_pins.h"
#include "kernel/patch/patch_messages.h"

namespace Qev::testing {

namespace {

const char* TestStringTable(unsigned id, std::uint16_t language)
{
    if (const char* text = block_messages::Lookup(id, language))
        return text;
    if (const char* text = patch_messages::Lookup(id, language))
        return text;
    return datatype_messages::Lookup(id, language);
}

}  // namespace

BlockFixture::BlockFixture()
{
    SetModuleStringTable(&TestStringTable);
    services.RegisterDatatype<CIntMatrixImpl>("kernel", "int-matrix");
    services.RegisterDatatype<CDoubleMatrixImpl>("kernel", "double-matrix");
    services.RegisterDatatype<CStringImpl>("kernel", "string");
    services.RegisterDatatype<CDateTimeImpl>("kernel", "datetime");
    services.RegisterDatatype<CAcceleratorKeyImpl>("kernel", "acceleratorkey");
}

BlockFixture::~BlockFixture()
{
    for (auto& block : m_blocks) {
        block->Stop();
        block->Done();
        Scheduling(block.get()).AttachEngine(nullptr);
        block->DoneInstance();
    }
}

void BlockFixture::MarkNewValue(IBlockOperations* block, const char* inputID, bool changed)
{
    dynamic_cast<CBlockInputPinImpl&>(*Pins(block).GetInputs()->GetItem(inputID)->GetPin()).SetChanged(changed);
}

IBlockOperations* BlockFixture::Make(const std::string& classID) { return Make(classID, nullptr, nullptr); }

IBlockOperations* BlockFixture::Make(const std::string& classID, IBlockSignature* stored, IBlockLayout* layout)
{
    const kernel_block_row* entry = FindKernelBlock(classID.c_str());
    if (!entry)
        throw std::invalid_argument("no kernel block " + classID);
    auto& blockClass = m_classes[classID];
    if (!blockClass)
        blockClass = std::make_unique<FakeBlockClass>(classID);
    OBJECT_CREATIONCTX context;
    context.instanceID = services.NewInstanceID();
    context.objectClass = blockClass.get();
    context.kernelServices = &services;
    static int kernelToken;
    auto* block = dynamic_cast<IBlockOperations*>(entry->create(&context, reinterpret_cast<IKernel*>(&kernelToken)));
    m_blocks.emplace_back(block);
    block->InitInstance(stored, layout, nullptr);
    CBlockSchedulingInfoImpl& scheduling = Scheduling(block);
    scheduling.AttachEngine(&engine);
    scheduling.SetActive(false);
    // The engine gives outputs of a fixed class their objects; generic ones get
    // theirs from the test.
    auto* outputs = Pins(block).GetOutputs();
    for (std::int32_t i = 0; i < outputs->GetCount(); ++i) {
        IOutputPinSignature* output = outputs->GetAt(i);
        const std::string outputClass = output->GetDatatypeClass()->GetID();
        if (outputClass != "generic_datatype")
            GiveOutput(block, output->GetID(), outputClass.c_str());
    }
    return block;
}

void BlockFixture::Link(IBlockOperations* from, const char* outputID, IBlockOperations* to, const char* inputID)
{
    Pins(to).GetInputs()->GetItem(inputID)->SetDatatype(Output(from, outputID));
    ShareInPlace(to, inputID);
}

void BlockFixture::ShareInPlace(IBlockOperations* block, const char* inputID)
{
    auto* outputs = Pins(block).GetOutputs();
    for (std::int32_t i = 0; i < outputs->GetCount(); ++i)
        if (IOutputPinSignature* output = outputs->GetAt(i); std::string(output->GetInPlaceId()) == inputID)
            output->SetDatatype(Input(block, inputID));
}

IDatatype* BlockFixture::Feed(IBlockOperations* block, const char* inputID, const char* classID)
{
    IDatatype* datatype = services.CreateDatatype("kernel", classID);
    m_datatypes.emplace_back(datatype);
    BlockFixture::Pins(block).GetInputs()->GetItem(inputID)->SetDatatype(datatype);
    ShareInPlace(block, inputID);
    return datatype;
}

IDatatype* BlockFixture::FeedIntMatrix(IBlockOperations* block, const char* inputID, int rows, int columns,
                                       const std::vector<int>& values)
{
    OBJECT_CREATIONCTX context;
    context.instanceID = services.NewInstanceID();
    context.kernelServices = &services;
    counted<IDatatypeInitInfo> size(new CIntMatrixInitInfoImpl(&context));
    auto* shape = dynamic_cast<IMatrixInitInfo*>(size.get());
    shape->rows = rows;
    shape->columns = columns;
    IDatatype* matrix = Feed(block, inputID, "int-matrix");
    matrix->Init(size.get());
    dynamic_cast<IMatrix<int>*>(matrix)->SetData(values.data());
    return matrix;
}

IDatatype* BlockFixture::GiveOutput(IBlockOperations* block, const char* outputID, const char* classID)
{
    IDatatype* datatype = services.CreateDatatype("kernel", classID);
    m_datatypes.emplace_back(datatype);
    BlockFixture::Pins(block).GetOutputs()->GetItem(outputID)->SetDatatype(datatype);
    return datatype;
}

bool BlockFixture::SetParameter(IBlockOperations* block, const char* id, const std::string& text)
{
    IParameterPinSignature* parameter = BlockFixture::Pins(block).GetParameters()->GetItem(id);
    counted<IDatatype> value(services.CreateDatatype("kernel", parameter->GetDatatypeClass()->GetID()));
    value->Init(parameter->GetDatatype()->GetInitInfo());
    value->UnserializeFromText(text.c_str());
    return block->SetParameterValue(parameter, value.get());
}

IDatatype* BlockFixture::Parameter(IBlockOperations* block, const char* id)
{
    return BlockFixture::Pins(block).GetParameters()->GetItem(id)->GetDatatype();
}

IDatatype* BlockFixture::Output(IBlockOperations* block, const char* id)
{
    return BlockFixture::Pins(block).GetOutputs()->GetItem(id)->GetDatatype();
}

IDatatype* BlockFixture::Input(IBlockOperations* block, const char* id)
{
    return BlockFixture::Pins(block).GetInputs()->GetItem(id)->GetDatatype();
}

CBlockSchedulingInfoImpl& BlockFixture::Scheduling(IBlockOperations* block)
{
    return *dynamic_cast<CBlockSchedulingInfoImpl*>(block->GetSchedulingInfo());
}

bool BlockFixture::HasKernelEvent(IBlockOperations* block, const char* eventID)
{
    IBlockSchedulingInfo* scheduling = block->GetSchedulingInfo();
    return scheduling->IsEventBasedActivation() &&
           scheduling->GetEventBasedActivationInfo()->GetEventIDs()->Contains("kernel", eventID);
}

std::vector<std::string> BlockFixture::Messages(std::int32_t level) const
{
    std::vector<std::string> texts;
    for (const auto& message : services.events.messages)
        if (message.level == level)
            texts.push_back(message.text);
    return texts;
}

void BlockFixture::ClearEvents()
{
    services.events.messages.clear();
    services.events.bitmapChanges.clear();
    services.events.signatureChanges.clear();
}

}  // namespace Qev::testing
