#include "kernel/catalogs/user_catalog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kernel/objects/module.h"

namespace Qev {

std::string CatalogPropertyText(IProperty* property)
{
    std::string value(static_cast<std::size_t>(std::max(property->GetValueAsText(nullptr, 0), 1)), '\0');
    property->GetValueAsText(value.data(), static_cast<std::int32_t>(value.size()));
    value.resize(std::strlen(value.c_str()));
    return value;
}

std::string CUserCatalogImpl::LanguageElementID(LANGID language)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(language));
    return text;
}

CUserDll* CUserCatalogImpl::FindModule(const std::string& kind, const std::string& classID) const
{
    ReadPart(KindIndex(kind));
    std::shared_ptr<ModuleEntry> held;
    {
        std::lock_guard table(m_tableLock);
        const auto found = m_moduleTable.find({kind, classID});
        if (found == m_moduleTable.end())
            return nullptr;
        held = found->second;
    }
    ModuleEntry& entry = *held;
    std::lock_guard guard(m_loadLock);
    if (!entry.module) {
        counted_ref<CUserDll> module(new CUserDll(entry.path, QEV_USERDLL_BASIC, "0"));
        // The classes are the cache's: the signatures' own descriptions are not kept.
        for (std::int32_t i = 0; i < module->GetDllLanguageIDCount(); ++i)
            if (IDllSignature* signature = module->GetDllSignature(module->GetDllLanguageID(i)))
                signature->ClearClassInfos();
        entry.module = module;
        m_modules.push_back(module);
    }
    return entry.module.get();
}

std::vector<counted_ref<CUserDll>> CUserCatalogImpl::GetModules() const
{
    std::lock_guard guard(m_loadLock);
    return m_modules;
}

void CUserCatalogImpl::KeepModule(const counted_ref<CUserDll>& module)
{
    std::lock_guard guard(m_loadLock);
    m_modules.push_back(module);
}

template <class T, class F>
T* CUserCatalogImpl::Instantiate(const char* kind, IKernelServices* services, IObjectClass* objectClass, F&& create)
{
    if (objectClass == nullptr)
        return nullptr;
    const counted_ref<CUserDll> module(FindModule(kind, objectClass->GetID()));
    if (!module)
        return nullptr;
    OBJECT_CREATIONCTX context;
    MakeCreationContext(&context, services, objectClass);
    IDllSignature* signature = module->GetDllSignature(LANGUAGE_ENGLISH);
    if (signature == nullptr)
        return nullptr;
    return create(signature, objectClass->GetID(), &context);
}

bool CUserCatalogImpl::DatatypeHasInitInfo(IDatatypeClass* datatypeClass)
{
    if (datatypeClass == nullptr)
        return false;
    try {
        const counted_ref<CUserDll> module(FindModule(kDatatypeClass, datatypeClass->GetID()));
        IDllSignature* signature = module ? module->GetDllSignature(LANGUAGE_ENGLISH) : nullptr;
        return signature && signature->DatatypeHasInitInfo(datatypeClass->GetID());
    } catch (const IException&) {
        return false;  // a module that cannot be loaded makes no init info either
    }
}

#define QEV_USER_CATALOG_HOOK(Hook, Result, Class, Kind, Create)                                             \
    Result* CUserCatalogImpl::Hook(IKernelServices* services, Class* objectClass)                            \
    {                                                                                                        \
        return Instantiate<Result>(Kind, services, objectClass,                                              \
                                   [](IDllSignature* signature, const char* id, const OBJECT_CREATIONCTX* c) { \
                                       return signature->Create(id, c);                                      \
                                   });                                                                       \
    }

QEV_USER_CATALOG_HOOK(InstantiateBlock, IBlock, IBlockClass, kBlockClass, CreateBlock)
QEV_USER_CATALOG_HOOK(InstantiateSubpatch, IBlock, ISignedObjectClass, kSubpatchClass, CreateSubpatch)
QEV_USER_CATALOG_HOOK(InstantiateDatatype, IDatatype, IDatatypeClass, kDatatypeClass, CreateDatatype)
QEV_USER_CATALOG_HOOK(InstantiateDatatypeInitInfo, IDatatypeInitInfo, IDatatypeClass, kDatatypeClass,
                      CreateDatatypeInitInfo)
QEV_USER_CATALOG_HOOK(InstantiateDatatypeDomain, IDatatypeDomain, IDatatypeDomainClass, kDatatypeClass,
                      CreateDatatypeDomain)
QEV_USER_CATALOG_HOOK(InstantiateDatatypeLayout, IDatatypeLayout, IDatatypeLayoutClass, kDatatypeClass,
                      CreateDatatypeLayout)
QEV_USER_CATALOG_HOOK(InstantiateDatatypeConverter, IDatatypeConverter, IDatatypeConverterClass,
                      kDatatypeConverterClass, CreateDatatypeConverter)
QEV_USER_CATALOG_HOOK(InstantiateDevice, IDevice, IDeviceClass, kDeviceClass, CreateDevice)
QEV_USER_CATALOG_HOOK(InstantiateDeviceEnumerator, IDeviceEnumerator, IDeviceClass, kDeviceClass,
                      CreateDeviceEnumerator)
QEV_USER_CATALOG_HOOK(InstantiateClock, IClock, ISignedObjectClass, kClockClass, CreateClock)
QEV_USER_CATALOG_HOOK(InstantiatePatchStorage, IPatchStorage, IPatchStorageClass, kPatchStorageClass,
                      CreatePatchStorage)
#undef QEV_USER_CATALOG_HOOK

}  // namespace Qev
