#include "kernel/blocks/subpatch/testing/subpatch_fixture.h"

#include <stdexcept>

#include "kernel/blocks/block_registry.h"
#include "kernel/blocks/subpatch/subpatch_registry.h"
#include "kernel/engine/engine_impl.h"
#include "qev/IStringDatatypes.h"

namespace Qev::testing {

namespace {

const kernel_block_row* FindRegistration(const std::string& classID)
{
    for (const kernel_block_row& entry : SubpatchBlockRows())
        if (classID == entry.classID)
            return &entry;
    return FindKernelBlock(classID.c_str());
}

}  // namespace

IEngine* EngineKernel::CreateEngine()
{
    CEngineEnvironment environment;
    environment.kernel = this;
    environment.services = Services();
    environment.converters = dynamic_cast<IConverterChainFactory*>(Services());
    return Qev::CreateEngine(environment);
}

SubpatchFixture::SubpatchFixture()
{
    // The operator interfaces that the operation blocks' inputs require.
    IObjectClassReferenceCollection* interfaces = services.GetDatatypeClass("kernel", "int")->GetInterfaces();
    for (const char* id : {"arith_op", "scalar_arith_op_int", "scalar_arith_op_double", "comparison_op"})
        interfaces->Add("kernel", id);
}

SubpatchFixture::~SubpatchFixture()
{
    StopPatch();
    for (auto& patch : m_patches)
        patch->Clear();
    for (auto& block : m_blocks)
        if (auto* subpatch = dynamic_cast<ISubpatchBlockOperations*>(block.get()))
            subpatch->SetPatch(nullptr);
    for (auto& block : m_blocks)
        block->DoneInstance();
}

CPatchImpl* SubpatchFixture::NewPatch()
{
    m_patches.emplace_back(new CPatchImpl(&services, &kernel));
    return m_patches.back().get();
}

IBlockOperations* SubpatchFixture::Add(CPatchImpl* patch, const std::string& classID, const std::string& label)
{
    auto& blockClass = m_classes[classID];
    if (!blockClass)
        blockClass = std::make_unique<FakeBlockClass>(classID);
    OBJECT_CREATIONCTX context;
    context.instanceID = services.NewInstanceID();
    context.objectClass = blockClass.get();
    context.kernelServices = &services;
    IBlockOperations* block = nullptr;
    if (classID == "probe") {
        block = new CProbeBlock(&context, &kernel);
    } else {
        const kernel_block_row* entry = FindRegistration(classID);
        if (!entry)
            throw std::invalid_argument("no kernel block " + classID);
        block = dynamic_cast<IBlockOperations*>(entry->create(&context, &kernel));
    }
    m_blocks.emplace_back(block);
    block->InitInstance(nullptr, nullptr, nullptr);
    patch->AddBlock(block, label.c_str());
    services.labels[block] = patch->GetBlockLabel(block);
    return block;
}

void SubpatchFixture::Link(CPatchImpl* patch, IBlockOperations* from, const char* outputID, IBlockOperations* to,
                           const char* inputID)
{
    auto& source = *dynamic_cast<IBlockSignatureOperations*>(from->GetSignature());
    auto& target = *dynamic_cast<IBlockSignatureOperations*>(to->GetSignature());
    IBlockPinSignature* targetPin = target.GetInputs()->Contains(inputID)
                                        ? static_cast<IBlockPinSignature*>(target.GetInputs()->GetItem(inputID))
                                        : target.GetParameter(inputID);
    patch->Link(source.GetOutputs()->GetItem(outputID)->GetPin(), targetPin->GetPin());
}

bool SubpatchFixture::SetParameter(CPatchImpl* patch, IBlockOperations* block, const char* id,
                                   const std::string& text)
{
    IParameterPinSignature* parameter =
        dynamic_cast<IBlockSignatureOperations*>(block->GetSignature())->GetParameter(id);
    counted<IDatatype> value(services.CreateDatatype(CatalogIDOf(&services, parameter->GetDatatypeClass()).c_str(),
                                                     parameter->GetDatatypeClass()->GetID()));
    value->Init(parameter->GetDatatype()->GetInitInfo());
    value->UnserializeFromText(text.c_str());
    return patch->SetBlockParameterValue(block, parameter, value.get());
}

bool SubpatchFixture::StartPatch(CPatchImpl* patch)
{
    m_engine.reset(kernel.CreateEngine());
    return m_engine->Initialize(patch, &clock, RUN_LEVEL_DESIGN, 0) && m_engine->Check() && m_engine->Start();
}

bool SubpatchFixture::Pass(std::int32_t kind)
{
    return dynamic_cast<IEngineNesting*>(m_engine.get())->RunPass(kind);
}

// An engine whose Initialize failed has de-initialised itself: its Stop throws.
void SubpatchFixture::StopPatch()
{
    if (!m_engine)
        return;
    try {
        m_engine->Stop();
        m_engine->Deinitialize();
    } catch (const std::exception&) {
    } catch (const IException&) {
    }
    m_engine.reset();
}

std::string SubpatchFixture::ParameterText(IBlockOperations* block, const char* id)
{
    IDatatype* value =
        dynamic_cast<IBlockSignatureOperations*>(block->GetSignature())->GetParameter(id)->GetDatatype();
    if (auto* text = dynamic_cast<IString*>(value))
        return text->GetValue();
    return ValueText(value);
}

std::vector<std::string> SubpatchFixture::Messages(std::int32_t level) const
{
    std::vector<std::string> texts;
    for (const auto& message : services.events.messages)
        if (message.level == level)
            texts.push_back(message.text);
    return texts;
}

}  // namespace Qev::testing
