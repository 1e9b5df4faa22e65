#include "catalogs/patch_storage_qevx/testing/storage_fixture.h"

#include <fstream>
#include <cctype>
#include <cstring>
#include <sstream>

#include "catalogs/patch_storage_qevx/serializer_support.h"
#include "kernel/datatypes/string_datatypes.h"
#include "kernel/patch/block_signature_impl.h"

namespace Qev::qevx::testing {

namespace {

// A subpatch block of the tests: it holds the inner patch it is given.
class FakeSubpatchBlock final : public CBlockImplBase<ISubpatchBlockOperations> {
public:
    explicit FakeSubpatchBlock(const OBJECT_CREATIONCTX* context) : CBlockImplBase(context) {}

    IPatch* GetInnerPatch() override { return m_patch.get(); }
    void OnInnerParameterChanged(IBlock*, IParameterPinSignature*) override {}
    bool HasPatch() const override { return static_cast<bool>(m_patch); }
    IPatch* GetPatch() override
    {
        if (!m_patch)
            throw CLogicExceptionImpl("No inner patch.\n");
        return m_patch.get();
    }
    void SetPatch(IPatch* patch) override { m_patch.reset(patch); }

private:
    counted<IPatch> m_patch;
};

// The pin blocks of the tests: the texts of the pin they stand for, and the
// pin "output" (input and parameter pin blocks) or "input" (output pin blocks).
template <class I>
class FakePinBlock : public CBlockImplBase<I> {
public:
    FakePinBlock(const OBJECT_CREATIONCTX* context, bool hasInput) : CBlockImplBase<I>(context), m_hasInput(hasInput) {}

    const char* GetPinID() const override { return m_id.c_str(); }
    void SetPinID(const char* id) override { m_id = id ? id : ""; }
    const char* GetPinName() const override { return m_name.c_str(); }
    void SetPinName(const char* name) override { m_name = name ? name : ""; }
    const char* GetPinDescription() const override { return m_description.c_str(); }
    void SetPinDescription(const char* description) override { m_description = description ? description : ""; }
    bool InheritsID() const override { return false; }
    bool InheritsName() const override { return false; }
    bool InheritsDescription() const override { return false; }
    IObjectClass* GetPinDatatypeClass() const override { return nullptr; }
    void SetPinDatatypeClass(IObjectClass*) override {}

protected:
    void InitSignature() override
    {
        if (m_hasInput)
            this->Signature().AddInput("input", "kernel", "generic_datatype", false, false, 0);
        else
            this->Signature().AddOutput("output", "kernel", "generic_datatype", nullptr, nullptr, 0);
    }

private:
    bool m_hasInput;
    std::string m_id;
    std::string m_name;
    std::string m_description;
};

class FakeInputPinBlock final : public FakePinBlock<ISubpatchInputPinBlock> {
public:
    explicit FakeInputPinBlock(const OBJECT_CREATIONCTX* context) : FakePinBlock(context, false) {}
    void SetRequiredInterfaces(const IObjectClassReferenceCollection*) override {}
    bool InheritsRequiredForInitialization() const override { return false; }
    bool InheritsRequiredForExecution() const override { return false; }
    bool InheritsActivatesSubpatch() const override { return false; }
    void TakeRequiredForInitialization(bool) override {}
    void TakeRequiredForExecution(bool) override {}
    void TakeActivatesSubpatch(bool) override {}
    void SetOutputPinBlocks(ICollection<IBlock>*) override {}
    void OnOutputPinBlockRelabelled(IBlock*) override {}
};

class FakeOutputPinBlock final : public FakePinBlock<ISubpatchOutputPinBlock> {
public:
    explicit FakeOutputPinBlock(const OBJECT_CREATIONCTX* context) : FakePinBlock(context, true) {}
};

class FakeParameterPinBlock final : public FakePinBlock<ISubpatchParameterPinBlock> {
public:
    explicit FakeParameterPinBlock(const OBJECT_CREATIONCTX* context) : FakePinBlock(context, false) {}
    void Configure(IParameterPinSignature*, bool) override {}
};

// A block that refuses every stored signature.
class RefusingBlock final : public FakeBlock {
public:
    using FakeBlock::FakeBlock;
    void InitInstance(IBlockSignature* signature, IBlockLayout* layout, const char* privateData) override
    {
        if (signature)
            throw CLogicExceptionImpl("The signature is refused.");
        FakeBlock::InitInstance(signature, layout, privateData);
    }
};

std::string Text(IPropertyContainer& container, const char* set, const char* name)
{
    return PropertyText(container, set, name);
}

void DescribeProperties(std::ostream& out, IObject* object, const std::string& indent)
{
    IPropertyContainer& container = PropertiesOf(object);
    for (std::int32_t s = 0; s < container.GetPropertySetCount(); ++s) {
        IPropertyCollection* set = container.GetPropertySetAt(s);
        for (std::int32_t p = 0; p < set->GetCount(); ++p)
            out << indent << "  property " << set->GetName() << "/" << set->GetAt(p)->GetName() << " = "
                << Text(container, set->GetName(), set->GetAt(p)->GetName()) << "\n";
    }
}

std::string PinText(IPatch* patch, IPin* pin)
{
    if (auto* patchPin = dynamic_cast<IPatchPin*>(pin))
        return std::string("@") + patchPin->GetName();
    auto* blockPin = dynamic_cast<IBlockPin*>(pin);
    return std::string(patch->GetBlockLabel(blockPin->GetBlock())) + "." + blockPin->GetPinSignature()->GetID();
}

void DescribePatch(std::ostream& out, IPatch* patch, const std::string& indent)
{
    DescribeProperties(out, patch, indent);
    IObjectCollection<IBlock>* blocks = patch->GetBlocks();
    for (std::int32_t i = 0; i < blocks->GetCount(); ++i) {
        IBlock* block = blocks->GetAt(i);
        IBlockSignatureOperations& signature = SignatureOf(block);
        out << indent << "block " << patch->GetBlockLabel(block) << " "
            << CatalogIDOf(patch->GetKernelServices(), block->GetClass()) << ":" << ClassIDOf(block->GetClass());
        std::vector<IParameterPinSignature*> standards = {signature.GetActiveStatusParameter(),
                                                          signature.GetRunLevelParameter(),
                                                          signature.GetLogLevelParameter()};
        if (BlockOperations(block).IsOwnerDrawn())
            standards.insert(standards.end(), {signature.GetWindowTitleParameter(), signature.GetWindowZoomParameter(),
                                               signature.GetWindowRectXParameter(),
                                               signature.GetWindowRefreshRateMinIntervalParameter()});
        for (IParameterPinSignature* standard : standards)
            if (standard)
                out << " " << standard->GetID() << "=" << Qev::testing::ValueText(standard->GetDatatype());
        if (auto* pinBlock = dynamic_cast<ISubpatchPinBlock*>(block))
            out << " pin " << pinBlock->GetPinID() << "/" << pinBlock->GetPinName() << "/"
                << pinBlock->GetPinDescription();
        out << "\n";
        DescribeProperties(out, block, indent);
        for (std::int32_t p = 0; p < signature.GetParameters()->GetCount(); ++p) {
            IParameterPinSignature* parameter = signature.GetParameters()->GetAt(p);
            out << indent << "  parameter " << parameter->GetID() << " = "
                << Qev::testing::ValueText(parameter->GetDatatype()) << " [" << (parameter->IsDesignTime() ? "d" : "-")
                << (parameter->IsRunTime() ? "r" : "-") << (parameter->IsEnabled() ? "e" : "-") << "]\n";
        }
        for (std::int32_t p = 0; p < signature.GetInputs()->GetCount(); ++p) {
            IInputPinSignature* input = signature.GetInputs()->GetAt(p);
            out << indent << "  input " << input->GetID() << " [" << (input->IsRequiredForInitialization() ? "i" : "-")
                << (input->IsRequiredForExecution() ? "x" : "-") << (input->IsReadWrite() ? "w" : "-") << "]";
            for (std::int32_t r = 0; r < input->GetRequiredInterfaces()->GetCount(); ++r)
                out << " " << input->GetRequiredInterfaces()->GetAt(r)->GetCatalogID() << ":"
                    << input->GetRequiredInterfaces()->GetAt(r)->GetClassID();
            out << "\n";
        }
        for (std::int32_t p = 0; p < signature.GetOutputs()->GetCount(); ++p)
            out << indent << "  output " << signature.GetOutputs()->GetAt(p)->GetID() << "\n";
        if (auto* subpatch = dynamic_cast<ISubpatchBlockOperations*>(block); subpatch && subpatch->HasPatch())
            DescribePatch(out, subpatch->GetPatch(), indent + "    ");
    }
    for (std::int32_t i = 0; i < patch->GetPatchPins()->GetCount(); ++i) {
        IPatchPin* pin = patch->GetPatchPins()->GetAt(i);
        out << indent << "patch pin " << pin->GetName() << "\n";
        DescribeProperties(out, pin, indent);
    }
    for (std::int32_t i = 0; i < patch->GetCustomObjects()->GetCount(); ++i) {
        out << indent << "custom object\n";
        DescribeProperties(out, patch->GetCustomObjects()->GetAt(i), indent);
    }
    for (std::int32_t i = 0; i < patch->GetLinks()->GetCount(); ++i) {
        ILink* link = patch->GetLinks()->GetAt(i);
        out << indent << "link " << PinText(patch, link->GetSourcePin()) << " -> "
            << PinText(patch, link->GetTargetPin()) << "\n";
        DescribeProperties(out, link, indent);
    }
}

}  // namespace

StorageServices::StorageServices()
{
    inner.RegisterDatatype<CStringImpl>("kernel", "string");
    SetKernelProperty("use_placeholder", "1");
    SetKernelProperty("use_relative_pathnames", "1");
}

void StorageServices::AddBlockClass(const std::string& catalogID, const std::string& classID, Kind kind)
{
    BlockClass& entry = m_blockClasses[{catalogID, classID}];
    entry.catalogID = catalogID;
    entry.kind = kind;
    entry.objectClass = std::make_unique<FakeBlockClass>(classID);
}

IBlock* StorageServices::CreateBlock(const char* catalogID, const char* classID)
{
    const auto found = m_blockClasses.find({catalogID ? catalogID : "", classID ? classID : ""});
    if (found == m_blockClasses.end())
        throw CCollectionExceptionImpl(classID ? classID : "");
    FakeBlockClass& objectClass = *found->second.objectClass;
    OBJECT_CREATIONCTX context;
    context.instanceID = inner.NewInstanceID();
    context.objectClass = &objectClass;
    context.kernelServices = &inner;
    switch (found->second.kind) {
    case Kind::Subpatch:
        return new FakeSubpatchBlock(&context);
    case Kind::InputPin:
        return new FakeInputPinBlock(&context);
    case Kind::OutputPin:
        return new FakeOutputPinBlock(&context);
    case Kind::ParameterPin:
        return new FakeParameterPinBlock(&context);
    case Kind::Display:
        return new FakeBlock(inner, objectClass, true);
    case Kind::Refusing:
        return new RefusingBlock(inner, objectClass);
    case Kind::Plain:
        break;
    }
    return new FakeBlock(inner, objectClass);
}

const char* StorageServices::GetClassCatalogID(const IObjectClass* objectClass)
{
    for (const auto& [key, entry] : m_blockClasses)
        if (entry.objectClass.get() == objectClass)
            return entry.catalogID.c_str();
    return inner.GetClassCatalogID(objectClass);
}

IPatchStorage* StorageServices::CreatePatchStorage(const char*, const char*)
{
    OBJECT_CREATIONCTX context;
    context.instanceID = NewInstanceID();
    context.objectClass = &storageClass;
    context.kernelServices = this;
    return new CPatchStorageQevxImpl(&context, [this](IPatch*) { return kernelFolder; });
}

IPatchStorage* StorageServices::FindPatchStorageForFile(const char* pathname)
{
    IPatchStorage* storage = CreatePatchStorage("base", "qevx");
    if (storage->CanLoadFile(pathname))
        return storage;
    storage->Destroy();
    return nullptr;
}

IPatchStorage* StorageServices::FindPatchStorageForText(const char* text)
{
    IPatchStorage* storage = CreatePatchStorage("base", "qevx");
    if (storage->CanLoadText(text))
        return storage;
    storage->Destroy();
    return nullptr;
}

StorageTest::StorageTest()
{
    services.AddBlockClass("tests", "adder");
    services.AddBlockClass("tests", "display", StorageServices::Kind::Display);
    services.AddBlockClass("kernel", "subpatch", StorageServices::Kind::Subpatch);
    services.AddBlockClass("kernel", "block_placeholder");
    services.AddBlockClass("tests", "refusing", StorageServices::Kind::Refusing);
    services.AddBlockClass("kernel", "subpatch_input_pin", StorageServices::Kind::InputPin);
    services.AddBlockClass("kernel", "subpatch_output_pin", StorageServices::Kind::OutputPin);
    services.AddBlockClass("kernel", "subpatch_parameter_pin", StorageServices::Kind::ParameterPin);
    patch = NewPatch();
    storage.reset(static_cast<CPatchStorageQevxImpl*>(services.CreatePatchStorage("base", "qevx")));
}

StorageTest::~StorageTest()
{
    storage.reset();
    patch.reset();
}

counted<CPatchImpl> StorageTest::NewPatch() { return counted<CPatchImpl>(new CPatchImpl(&services, &kernel)); }

IBlockOperations* StorageTest::AddBlock(IPatch* target, const char* classID, const char* label)
{
    const char* catalogID = std::string(classID) == "subpatch" ? "kernel" : "tests";
    counted<IBlock> block(services.CreateBlock(catalogID, classID));
    IBlockOperations& operations = BlockOperations(block.get());
    operations.InitInstance(nullptr, nullptr, nullptr);
    target->AddBlock(block.get(), label);
    return &operations;
}

std::vector<std::string> StorageTest::Messages(std::int32_t level) const
{
    std::vector<std::string> texts;
    for (const auto& message : services.inner.events.messages)
        if (message.level == level)
            texts.push_back(message.text);
    return texts;
}

std::string Describe(IPatch* patch)
{
    std::ostringstream out;
    DescribePatch(out, patch, "");
    return out.str();
}

std::string WithoutInstanceIDs(const std::string& document)
{
    std::map<std::string, int> order;
    std::string result;
    std::size_t at = 0;
    while (at < document.size()) {
        // The next attribute value that follows one of the id names.
        std::size_t next = std::string::npos;
        std::size_t valueStart = 0;
        for (const char* name : {" id=\"", " block=\"", " patchpin=\""}) {
            const std::size_t found = document.find(name, at);
            if (found < next) {
                next = found;
                valueStart = found + std::strlen(name);
            }
        }
        if (next == std::string::npos)
            break;
        std::size_t valueEnd = valueStart;
        while (valueEnd < document.size() && std::isdigit(static_cast<unsigned char>(document[valueEnd])))
            ++valueEnd;
        result.append(document, at, valueStart - at);
        if (valueEnd > valueStart && valueEnd < document.size() && document[valueEnd] == '"') {
            const auto inserted =
                order.emplace(document.substr(valueStart, valueEnd - valueStart), static_cast<int>(order.size()) + 1);
            result += "#" + std::to_string(inserted.first->second);
        } else {
            result.append(document, valueStart, valueEnd - valueStart);
        }
        at = valueEnd;
    }
    result.append(document, at, std::string::npos);
    return result;
}

std::string FixturePath(const std::string& name) { return std::string(QEVX_TEST_DATA_DIR) + "/" + name; }

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

}  // namespace Qev::qevx::testing
