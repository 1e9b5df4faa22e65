#include "catalogs/freeframe/freeframe_catalog.h"

#include "catalogs/freeframe/cpu_hosts.h"
#include "catalogs/freeframe/gpu_hosts.h"
#include "catalogs/freeframe/plugin_discovery.h"
#include "common/system/module_path.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IPatchModelServices.h"

namespace Qev::freeframe {

namespace {

// The infos of one collection of the signature, a null entry thrown with the text.
template <class Info, class F>
void ForEachInfo(IObjectClassCollection<Info>* infos, const char* nullEntry, F&& add)
{
    for (std::int32_t i = 0; infos && i < infos->GetSize(); ++i) {
        Info* info = infos->GetAt(i);
        if (!info)
            throw CLogicExceptionImpl("%s", nullEntry);
        add(*info);
    }
}

template <class C, class Info>
counted_ref<C> ClassOf(ICatalog* catalog, const Info& info)
{
    return counted_ref<C>(new C(catalog, info.GetID(), info.GetName(), info.GetDescription()));
}

// A class of the catalog that a block class names; it must be a plain object class.
CPlainObjectClassImpl* NamedPlainClass(IObjectClassCollection<IObjectClass>* classes, const char* id)
{
    auto* plain = dynamic_cast<CPlainObjectClassImpl*>(classes->GetByID(id));
    if (!plain)
        throw CCastExceptionImpl();
    return plain;
}

// A note of the scan in the kernel's log, as a warning.
ScanNote KernelLogNote(IKernelServices* services)
{
    return [services](const std::string& text) {
        if (auto* model = dynamic_cast<IPatchModelServices*>(services))
            if (ILogger* logger = model->GetLogger())
                logger->Log(MESSAGE_LEVEL_WARNING, text.c_str());
    };
}

}  // namespace

CFreeFramesCatalogImpl::CFreeFramesCatalogImpl(IKernelServices* services, const std::string& id,
                                               const std::string& name, const std::string& description,
                                               const std::string& moduleFolder)
    : COlderCatalogImpl(services, id, name, description),
      m_signature(GetDllSignatureWithFallback(GetModuleLanguage()))
{
    SetBitmap(kCatalogBitmap);
    if (!m_signature)
        throw CLogicExceptionImpl("%s", "Null pointer to signature of Free Frame catalog.\n");
    AddSignatureClasses();
    ScanPluginFolders(*this, GetPluginFolders(moduleFolder), KernelLogNote(services));
}

void CFreeFramesCatalogImpl::AddSignatureClasses()
{
    ForEachInfo(m_signature->GetCompanyInfos(), "Null pointer to company info.\n", [&](IObjectClassInfo& info) {
        AddCompanyClass(ClassOf<CPlainObjectClassImpl>(this, info).get());
    });
    ForEachInfo(m_signature->GetAuthorInfos(), "Null pointer to author info.\n", [&](IObjectClassInfo& info) {
        AddAuthorClass(ClassOf<CPlainObjectClassImpl>(this, info).get());
    });
    ForEachInfo(m_signature->GetLicenceInfos(), "Null pointer to license info.\n", [&](IObjectClassInfo& info) {
        AddLicenceClass(ClassOf<CPlainObjectClassImpl>(this, info).get());
    });
    ForEachInfo(m_signature->GetDatatypeClassInfos(), "Null pointer to datatype info.\n",
                [&](IDatatypeClassInfo& info) { AddDatatypeClass(ClassOf<CDatatypeClassImpl>(this, info).get()); });
    ForEachInfo(m_signature->GetDatatypeDomainClassInfos(), "Null pointer to datatype domain info.\n",
                [&](ISignedObjectClassInfo& info) {
                    AddDatatypeDomainClass(ClassOf<CDatatypeDomainClassImpl>(this, info).get());
                });
    ForEachInfo(m_signature->GetDatatypeLayoutClassInfos(), "Null pointer to datatype layout info.\n",
                [&](ISignedObjectClassInfo& info) {
                    AddDatatypeLayoutClass(ClassOf<CDatatypeLayoutClassImpl>(this, info).get());
                });
    ForEachInfo(m_signature->GetBlockClassInfos(), "Null pointer to block info.\n",
                [&](ILibraryObjectClassInfo& info) { AddSignatureBlockClass(info); });
    ForEachInfo(m_signature->GetDeviceClassInfos(), "Null pointer to device info.\n",
                [&](ISignedObjectClassInfo& info) {
                    IObjectClassCollection<IDeviceEnumeratorInfo>* enumerators = m_signature->GetDeviceEnumeratorInfos();
                    if (!enumerators || !enumerators->Contains(info.GetID()))
                        throw CLogicExceptionImpl("%s", "Null pointer to device info.\n");
                    const bool shared = enumerators->GetByID(info.GetID())->GetFlag();
                    AddDeviceClass(counted_ref<CDeviceClassImpl>(
                                       new CDeviceClassImpl(this, info.GetID(), info.GetName(), info.GetDescription(),
                                                            shared))
                                       .get());
                });
}

void CFreeFramesCatalogImpl::AddSignatureBlockClass(ILibraryObjectClassInfo& info)
{
    const counted_ref<CBlockClassImpl> blockClass = ClassOf<CBlockClassImpl>(this, info);
    if (const STRING_ARRAY* authors = info.GetAuthors())
        for (std::int32_t i = 0; i < authors->count; ++i) {
            const char* author = authors->items[i];
            if (!GetAuthorClasses()->Contains(author))
                throw CLogicExceptionImpl(
                    "A block declares '%s' as an author, but it cannot be found in the authors list.\n", author);
            blockClass->Authors().Add(NamedPlainClass(GetAuthorClasses(), author));
        }
    if (const char* company = info.GetCompany(); company && *company)
        blockClass->SetCompany(NamedPlainClass(GetCompanyClasses(), company));
    if (const char* licence = info.GetLicence(); licence && *licence)
        blockClass->SetLicence(NamedPlainClass(GetLicenceClasses(), licence));
    if (info.GetBitmap() != 0)
        blockClass->SetBitmap(static_cast<std::uint32_t>(info.GetBitmap()));
    AddBlockClass(blockClass.get(), info.GetLibrary());
}

bool CFreeFramesCatalogImpl::DatatypeHasInitInfo(IDatatypeClass* datatypeClass)
{
    return datatypeClass && m_signature->DatatypeHasInitInfo(datatypeClass->GetID());
}

template <class R, class C>
R* CFreeFramesCatalogImpl::FromSignature(R* (IDllSignature::*create)(const char*, const OBJECT_CREATIONCTX*),
                                         IKernelServices* services, C* objectClass)
{
    if (!objectClass)
        return nullptr;
    OBJECT_CREATIONCTX context;
    MakeCreationContext(&context, services, objectClass);
    return (m_signature->*create)(objectClass->GetID(), &context);
}

IBlock* CFreeFramesCatalogImpl::InstantiateBlock(IKernelServices* services, IBlockClass* blockClass)
{
    // The host of the class's kind; every other class is the signature's.
    if (dynamic_cast<CFreeFrameCPUSourceBlockClass*>(blockClass))
        return MakeCatalogObject<CFreeFrameCPUSourceHost>(services, blockClass);
    if (dynamic_cast<CFreeFrameCPUEffectBlockClass*>(blockClass))
        return MakeCatalogObject<CFreeFrameCPUEffectHost>(services, blockClass);
    if (dynamic_cast<CFreeFrameGPUSourceBlockClass*>(blockClass))
        return MakeCatalogObject<CFreeFrameGPUSourceHost>(services, blockClass);
    if (dynamic_cast<CFreeFrameGPUEffectBlockClass*>(blockClass))
        return MakeCatalogObject<CFreeFrameGPUEffectHost>(services, blockClass);
    return FromSignature(&IDllSignature::CreateBlock, services, blockClass);
}

IBlock* CFreeFramesCatalogImpl::InstantiateSubpatch(IKernelServices* services, ISignedObjectClass* subpatchClass)
{
    return FromSignature(&IDllSignature::CreateSubpatch, services, subpatchClass);
}

IDatatype* CFreeFramesCatalogImpl::InstantiateDatatype(IKernelServices* services, IDatatypeClass* datatypeClass)
{
    return FromSignature(&IDllSignature::CreateDatatype, services, datatypeClass);
}

IDatatypeInitInfo* CFreeFramesCatalogImpl::InstantiateDatatypeInitInfo(IKernelServices* services,
                                                                       IDatatypeClass* datatypeClass)
{
    return FromSignature(&IDllSignature::CreateDatatypeInitInfo, services, datatypeClass);
}

IDatatypeDomain* CFreeFramesCatalogImpl::InstantiateDatatypeDomain(IKernelServices* services,
                                                                   IDatatypeDomainClass* domainClass)
{
    return FromSignature(&IDllSignature::CreateDatatypeDomain, services, domainClass);
}

IDatatypeLayout* CFreeFramesCatalogImpl::InstantiateDatatypeLayout(IKernelServices* services,
                                                                   IDatatypeLayoutClass* layoutClass)
{
    return FromSignature(&IDllSignature::CreateDatatypeLayout, services, layoutClass);
}

IDatatypeConverter* CFreeFramesCatalogImpl::InstantiateDatatypeConverter(IKernelServices* services,
                                                                         IDatatypeConverterClass* converterClass)
{
    return FromSignature(&IDllSignature::CreateDatatypeConverter, services, converterClass);
}

IDevice* CFreeFramesCatalogImpl::InstantiateDevice(IKernelServices* services, IDeviceClass* deviceClass)
{
    return FromSignature(&IDllSignature::CreateDevice, services, deviceClass);
}

IDeviceEnumerator* CFreeFramesCatalogImpl::InstantiateDeviceEnumerator(IKernelServices* services,
                                                                       IDeviceClass* deviceClass)
{
    return FromSignature(&IDllSignature::CreateDeviceEnumerator, services, deviceClass);
}

IClock* CFreeFramesCatalogImpl::InstantiateClock(IKernelServices* services, ISignedObjectClass* clockClass)
{
    return FromSignature(&IDllSignature::CreateClock, services, clockClass);
}

IPatchStorage* CFreeFramesCatalogImpl::InstantiatePatchStorage(IKernelServices* services,
                                                               IPatchStorageClass* storageClass)
{
    return FromSignature(&IDllSignature::CreatePatchStorage, services, storageClass);
}

ICatalog* CreateFreeFramesCatalog(IKernelServices* services, const std::string& catalogID)
{
    std::string moduleFolder;
    try {
        moduleFolder = tqc::GetModuleFolderPath(GetThisModuleHandle()).string();
    } catch (const std::exception&) {
        // A module whose file cannot be told has no folder beside it.
    }
    return RethrowStdExceptions([&] {
        return new CFreeFramesCatalogImpl(services, catalogID, kCatalogName, kCatalogDescription, moduleFolder);
    });
}

}  // namespace Qev::freeframe
