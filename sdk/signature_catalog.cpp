#include "sdk/signature_catalog.h"

#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/exception_impl.h"

namespace Qev {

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

}  // namespace

CSignatureCatalogImpl::CSignatureCatalogImpl(IKernelServices* services, const std::string& id,
                                             const std::string& name, const std::string& description,
                                             const SignatureCatalogTexts& texts)
    : COlderCatalogImpl(services, id, name, description),
      m_signature(GetDllSignatureWithFallback(GetModuleLanguage()))
{
    if (!m_signature)
        throw CLogicExceptionImpl("%s", texts.nullSignature);
    AddSignatureClasses(texts);
}

void CSignatureCatalogImpl::AddSignatureClasses(const SignatureCatalogTexts& texts)
{
    ForEachInfo(m_signature->GetCompanyInfos(), texts.nullCompany, [&](IObjectClassInfo& info) {
        AddCompanyClass(ClassOf<CPlainObjectClassImpl>(this, info).get());
    });
    ForEachInfo(m_signature->GetAuthorInfos(), texts.nullAuthor, [&](IObjectClassInfo& info) {
        AddAuthorClass(ClassOf<CPlainObjectClassImpl>(this, info).get());
    });
    ForEachInfo(m_signature->GetLicenceInfos(), texts.nullLicence, [&](IObjectClassInfo& info) {
        AddLicenceClass(ClassOf<CPlainObjectClassImpl>(this, info).get());
    });
    if (texts.nullCategory)
        ForEachInfo(m_signature->GetCategoryClassInfos(), texts.nullCategory, [&](ICategoryClassInfo& info) {
            AddCategoryClass(ClassOf<CCategoryClassImpl>(this, info).get());
        });
    ForEachInfo(m_signature->GetDatatypeClassInfos(), texts.nullDatatype,
                [&](IDatatypeClassInfo& info) { AddDatatypeClass(ClassOf<CDatatypeClassImpl>(this, info).get()); });
    ForEachInfo(m_signature->GetDatatypeDomainClassInfos(), texts.nullDomain,
                [&](ISignedObjectClassInfo& info) {
                    AddDatatypeDomainClass(ClassOf<CDatatypeDomainClassImpl>(this, info).get());
                });
    ForEachInfo(m_signature->GetDatatypeLayoutClassInfos(), texts.nullLayout,
                [&](ISignedObjectClassInfo& info) {
                    AddDatatypeLayoutClass(ClassOf<CDatatypeLayoutClassImpl>(this, info).get());
                });
    ForEachInfo(m_signature->GetBlockClassInfos(), texts.nullBlock,
                [&](ILibraryObjectClassInfo& info) { AddSignatureBlockClass(info, texts); });
    ForEachInfo(m_signature->GetDeviceClassInfos(), texts.nullDevice,
                [&](ISignedObjectClassInfo& info) {
                    IObjectClassCollection<IDeviceEnumeratorInfo>* enumerators = m_signature->GetDeviceEnumeratorInfos();
                    if (!enumerators || !enumerators->Contains(info.GetID()))
                        throw CLogicExceptionImpl("%s", texts.nullDevice);
                    const bool shared = enumerators->GetByID(info.GetID())->GetFlag();
                    AddDeviceClass(counted_ref<CDeviceClassImpl>(
                                       new CDeviceClassImpl(this, info.GetID(), info.GetName(), info.GetDescription(),
                                                            shared))
                                       .get());
                });
}

void CSignatureCatalogImpl::AddSignatureBlockClass(ILibraryObjectClassInfo& info,
                                                   const SignatureCatalogTexts& texts)
{
    const counted_ref<CBlockClassImpl> blockClass = ClassOf<CBlockClassImpl>(this, info);
    if (const STRING_ARRAY* authors = info.GetAuthors())
        for (std::int32_t i = 0; i < authors->count; ++i) {
            const char* author = authors->items[i];
            if (!GetAuthorClasses()->Contains(author))
                throw CLogicExceptionImpl(texts.unknownAuthor, author);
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

bool CSignatureCatalogImpl::DatatypeHasInitInfo(IDatatypeClass* datatypeClass)
{
    return datatypeClass && m_signature->DatatypeHasInitInfo(datatypeClass->GetID());
}

template <class R, class C>
R* CSignatureCatalogImpl::FromSignature(R* (IDllSignature::*create)(const char*, const OBJECT_CREATIONCTX*),
                                         IKernelServices* services, C* objectClass)
{
    if (!objectClass)
        return nullptr;
    OBJECT_CREATIONCTX context;
    MakeCreationContext(&context, services, objectClass);
    return (m_signature->*create)(objectClass->GetID(), &context);
}

IBlock* CSignatureCatalogImpl::InstantiateBlock(IKernelServices* services, IBlockClass* blockClass)
{
    return FromSignature(&IDllSignature::CreateBlock, services, blockClass);
}

IBlock* CSignatureCatalogImpl::InstantiateSubpatch(IKernelServices* services, ISignedObjectClass* subpatchClass)
{
    return FromSignature(&IDllSignature::CreateSubpatch, services, subpatchClass);
}

IDatatype* CSignatureCatalogImpl::InstantiateDatatype(IKernelServices* services, IDatatypeClass* datatypeClass)
{
    return FromSignature(&IDllSignature::CreateDatatype, services, datatypeClass);
}

IDatatypeInitInfo* CSignatureCatalogImpl::InstantiateDatatypeInitInfo(IKernelServices* services,
                                                                       IDatatypeClass* datatypeClass)
{
    return FromSignature(&IDllSignature::CreateDatatypeInitInfo, services, datatypeClass);
}

IDatatypeDomain* CSignatureCatalogImpl::InstantiateDatatypeDomain(IKernelServices* services,
                                                                   IDatatypeDomainClass* domainClass)
{
    return FromSignature(&IDllSignature::CreateDatatypeDomain, services, domainClass);
}

IDatatypeLayout* CSignatureCatalogImpl::InstantiateDatatypeLayout(IKernelServices* services,
                                                                   IDatatypeLayoutClass* layoutClass)
{
    return FromSignature(&IDllSignature::CreateDatatypeLayout, services, layoutClass);
}

IDatatypeConverter* CSignatureCatalogImpl::InstantiateDatatypeConverter(IKernelServices* services,
                                                                         IDatatypeConverterClass* converterClass)
{
    return FromSignature(&IDllSignature::CreateDatatypeConverter, services, converterClass);
}

IDevice* CSignatureCatalogImpl::InstantiateDevice(IKernelServices* services, IDeviceClass* deviceClass)
{
    return FromSignature(&IDllSignature::CreateDevice, services, deviceClass);
}

IDeviceEnumerator* CSignatureCatalogImpl::InstantiateDeviceEnumerator(IKernelServices* services,
                                                                       IDeviceClass* deviceClass)
{
    return FromSignature(&IDllSignature::CreateDeviceEnumerator, services, deviceClass);
}

IClock* CSignatureCatalogImpl::InstantiateClock(IKernelServices* services, ISignedObjectClass* clockClass)
{
    return FromSignature(&IDllSignature::CreateClock, services, clockClass);
}

IPatchStorage* CSignatureCatalogImpl::InstantiatePatchStorage(IKernelServices* services,
                                                               IPatchStorageClass* storageClass)
{
    return FromSignature(&IDllSignature::CreatePatchStorage, services, storageClass);
}

}  // namespace Qev
