#include "kernel/patch/testing/fake_patch_services.h"

#include <algorithm>
#include <deque>

#include "kernel/datatypes/datatype_layouts.h"
#include "kernel/datatypes/datatype_messages.h"
#include "kernel/datatypes/floating_datatypes.h"
#include "kernel/datatypes/interval_domains.h"
#include "kernel/datatypes/scalar_datatypes.h"
#include "kernel/datatypes/time_datatype.h"
#include "kernel/objects/module.h"
#include "kernel/patch/block_layout_impl.h"
#include "kernel/patch/block_signature_impl.h"
#include "kernel/patch/patch_messages.h"
#include "kernel/patch/scheduling_info_impl.h"

namespace Qev::testing {

namespace {

const char* KernelMessages(unsigned id, std::uint16_t language)
{
    if (const char* text = patch_messages::Lookup(id, language))
        return text;
    return datatype_messages::Lookup(id, language);
}

std::string Step(const char* catalogID, const char* classID)
{
    return std::string(catalogID ? catalogID : "") + ":" + (classID ? classID : "");
}

}  // namespace

void FakeEvents::FireParameterValueChanged(IObject* source, IParameterPinSignature* parameter, IDatatype* value,
                                           IParameterValueChangedCallback* originator)
{
    parameterChanges.push_back({source, parameter ? parameter->GetID() : "", value ? ValueText(value) : "",
                                originator});
}

FakePatchServices::FakePatchServices()
{
    SetModuleStringTable(&KernelMessages);
    RegisterDatatype<CTriggerImpl>("kernel", "trigger");
    RegisterDatatype<CBoolImpl>("kernel", "bool");
    RegisterDatatype<CIntImpl>("kernel", "int");
    RegisterDatatype<CDoubleImpl>("kernel", "double");
    RegisterDatatype<CTimeImpl>("kernel", "time");
    RegisterDatatype<CTriggerImpl>("kernel", "string");
    RegisterDatatype<CTriggerImpl>("kernel", "generic_datatype");
    RegisterDomain<CIntDomainImpl>("kernel", "int-domain");
    RegisterDomain<CDoubleDomainImpl>("kernel", "double-domain");
    RegisterLayout<CComboDatatypeLayoutImpl>("kernel", "combo");
    RegisterLayout<CFilenameDatatypeLayoutImpl>("kernel", "filename");
    RegisterLayout<CFoldernameDatatypeLayoutImpl>("kernel", "foldername");
    RegisterLayout<CDatatypeSelectorComboLayoutImpl>("kernel", "datatype_selector_combo");
}

FakeClass& FakePatchServices::Register(std::map<Key, Entry>& registry, const std::string& catalogID,
                                       const std::string& classID,
                                       std::function<IObject*(const OBJECT_CREATIONCTX*)> create)
{
    Entry& entry = registry[{catalogID, classID}];
    // A class registered again takes the place of the one it replaces.
    IDatatypeClass* replaced = entry.objectClass.get();
    entry.objectClass = std::make_unique<FakeClass>(catalogID, classID);
    entry.create = std::move(create);
    if (&registry == &m_datatypes) {
        const auto place = std::find(m_order.begin(), m_order.end(), replaced);
        if (replaced && place != m_order.end())
            *place = entry.objectClass.get();
        else
            m_order.push_back(entry.objectClass.get());
    }
    return *entry.objectClass;
}

IObject* FakePatchServices::Create(std::map<Key, Entry>& registry, const char* catalogID, const char* classID)
{
    const auto found = registry.find({catalogID ? catalogID : "", classID ? classID : ""});
    if (found == registry.end())
        throw CCollectionExceptionImpl(classID ? classID : "");
    OBJECT_CREATIONCTX context;
    context.instanceID = NewInstanceID();
    context.objectClass = found->second.objectClass.get();
    context.kernelServices = this;
    return found->second.create(&context);
}

IDatatype* FakePatchServices::CreateDatatype(const char* catalogID, const char* classID)
{
    return dynamic_cast<IDatatype*>(Create(m_datatypes, catalogID, classID));
}

IDatatypeDomain* FakePatchServices::CreateDatatypeDomain(const char* catalogID, const char* classID)
{
    return dynamic_cast<IDatatypeDomain*>(Create(m_domains, catalogID, classID));
}

IDatatypeLayout* FakePatchServices::CreateDatatypeLayout(const char* catalogID, const char* classID)
{
    return dynamic_cast<IDatatypeLayout*>(Create(m_layouts, catalogID, classID));
}

IBlockSignature* FakePatchServices::CreateBlockSignature(IBlock* block) { return new CBlockSignatureImpl(block); }

IBlockLayout* FakePatchServices::CreateBlockLayout(IBlock* block)
{
    return makeLayouts ? new CBlockLayoutImpl(block) : nullptr;
}

IBlockSchedulingInfo* FakePatchServices::CreateBlockSchedulingInfo(IBlock* block)
{
    return new CBlockSchedulingInfoImpl(this, block);
}

IDatatypeClass* FakePatchServices::GetDatatypeClass(const char* catalogID, const char* classID)
{
    const auto found = m_datatypes.find({catalogID ? catalogID : "", classID ? classID : ""});
    return found == m_datatypes.end() ? nullptr : found->second.objectClass.get();
}

const char* FakePatchServices::GetClassCatalogID(const IObjectClass* objectClass)
{
    for (const StorageEntry& entry : storages)
        if (entry.storageClass.get() == objectClass)
            return entry.catalogID.c_str();
    if (const auto* blockClass = dynamic_cast<const FakeBlockClass*>(objectClass))
        return blockClass->CatalogID().c_str();
    const auto* fake = dynamic_cast<const FakeClass*>(objectClass);
    return fake ? fake->CatalogID().c_str() : "";
}

IBlock* FakePatchServices::CreateBlock(const char*, const char* classID)
{
    const auto found = blockClasses.find(classID ? classID : "");
    if (found == blockClasses.end())
        throw CCollectionExceptionImpl(classID ? classID : "");
    return new FakeBlock(*this, *found->second, false);
}

IPatchStorageClass* FakePatchServices::GetPatchStorageClass(const char* catalogID, const char* classID)
{
    for (const StorageEntry& entry : storages)
        if (entry.catalogID == (catalogID ? catalogID : "") && entry.classID == (classID ? classID : ""))
            return entry.storageClass.get();
    throw CCollectionExceptionImpl(classID ? classID : "");
}

IPatchStorage* FakePatchServices::CreatePatchStorage(const char* catalogID, const char* classID)
{
    if (!catalogID || !*catalogID || !classID || !*classID) {
        catalogID = defaultStorageCatalogID.c_str();
        classID = defaultStorageClassID.c_str();
    }
    for (const StorageEntry& entry : storages) {
        if (entry.catalogID != catalogID || entry.classID != classID)
            continue;
        OBJECT_CREATIONCTX context;
        context.instanceID = NewInstanceID();
        context.objectClass = entry.storageClass.get();
        context.kernelServices = this;
        return entry.create(&context);
    }
    throw CCollectionExceptionImpl(classID);
}

namespace {

template <class F>
IPatchStorage* FindStorage(FakePatchServices& services, F&& canLoad)
{
    for (const auto& entry : services.storages) {
        // Handed out uncounted, as a creator does; the others are destroyed.
        IPatchStorage* storage = services.CreatePatchStorage(entry.catalogID.c_str(), entry.classID.c_str());
        if (canLoad(*storage))
            return storage;
        storage->Destroy();
    }
    return nullptr;
}

}  // namespace

IPatchStorage* FakePatchServices::FindPatchStorageForFile(const char* pathname)
{
    return FindStorage(*this, [&](IPatchStorage& storage) { return storage.CanLoadFile(pathname); });
}

IPatchStorage* FakePatchServices::FindPatchStorageForText(const char* text)
{
    return FindStorage(*this, [&](IPatchStorage& storage) { return storage.CanLoadText(text); });
}

IPatchStorage* FakePatchServices::FindPatchStorageForBinary(const void* buffer, std::int32_t size)
{
    return FindStorage(*this, [&](IPatchStorage& storage) { return storage.CanLoadBinary(buffer, size); });
}

bool FakePatchServices::CanConvert(const char* sourceCatalogID, const char* sourceClassID,
                                   const char* targetCatalogID, const char* targetClassID)
{
    const std::string target = Step(targetCatalogID, targetClassID);
    if (target == "kernel:trigger")
        return true;
    // Chains of at most three registered steps.
    std::deque<std::pair<std::string, int>> open{{Step(sourceCatalogID, sourceClassID), 0}};
    while (!open.empty()) {
        const auto [from, depth] = open.front();
        open.pop_front();
        if (depth == 3)
            continue;
        for (const auto& [source, next] : m_converters) {
            if (source != from)
                continue;
            if (next == target)
                return true;
            open.emplace_back(next, depth + 1);
        }
    }
    return false;
}

namespace {

OBJECT_CREATIONCTX BlockContext(FakePatchServices& services, FakeBlockClass& blockClass)
{
    OBJECT_CREATIONCTX context;
    context.instanceID = services.NewInstanceID();
    context.objectClass = &blockClass;
    context.kernelServices = &services;
    return context;
}

}  // namespace

FakeBlock::FakeBlock(FakePatchServices& services, FakeBlockClass& blockClass, bool ownerDrawn, bool ownerDrawnFlag)
    : CBlockImplBase(&static_cast<const OBJECT_CREATIONCTX&>(BlockContext(services, blockClass)))
{
    m_ownerDrawn = ownerDrawn;
    m_ownerDrawnFlag = ownerDrawnFlag;
}

void FakeBlock::InitSignature()
{
    IBlockSignatureOperations& signature = Signature();
    signature.AddInput("a", "kernel", "int", true, false, 0);
    signature.AddInput("b", "kernel", "double", false, false, 0);
    signature.AddInput("any", "kernel", "generic_datatype", false, false, 0);
    signature.AddInput("follow", "kernel", "generic_datatype", false, false, 0);
    signature.AddOutput("out", "kernel", "int", nullptr, nullptr, 0);
    signature.AddOutput("real", "kernel", "double", nullptr, nullptr, 0);
    signature.AddOutput("same", "kernel", "generic_datatype", "follow", nullptr, 0);
    signature.AddParameter("gain", "kernel", "int", "", "", nullptr, 0);
    signature.AddParameter("fixed", "kernel", "int", "", "", nullptr, 1)->SetRunTime(false);
}

void FakeBlock::OnChangedParameter(const std::string& id)
{
    if (id == "gain" && afterGainChanged)
        afterGainChanged();
}

std::string ValueText(IDatatype* datatype)
{
    char* text = datatype->SerializeAsText();
    if (!text)
        return "<null>";
    std::string result = text;
    datatype->FreeSerializeText(text);
    return result;
}

}  // namespace Qev::testing
