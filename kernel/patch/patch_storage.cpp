// The storage half of the patch object: loading and saving through patch
// storages chosen by class ids, remembered ids or a search.
#include "kernel/objects/remembered_cast.h"
#include "kernel/patch/block_signature_impl.h"
#include "kernel/patch/patch_impl.h"
#include "kernel/patch/patch_model_support.h"
#include "qev/ICatalog.h"
#include "qev/IClassInfo.h"

namespace Qev {

namespace {

std::string StorageCall(const char* operation, const char* pathname, const char* catalogID, const char* classID)
{
    return std::string(operation) + "( pathname = \"" + TextOrEmpty(pathname) + "\", patchStorageCatalogId_ = \"" +
           TextOrEmpty(catalogID) + "\", patchStorageClassId_ = \"" + TextOrEmpty(classID) + "\" )";
}

IBlockOperations* OperationsOf(IBlock* block) { return CheckCastResult(remembered_cast<IBlockOperations>(block)); }

}  // namespace

void CPatchImpl::Log(std::int32_t level, const std::string& text)
{
    if (ILogger* logger = PatchModelServices(GetKernelServices()).GetLogger())
        logger->Log(level, text.c_str());
}

void CPatchImpl::ResolveStorageIDs(const char*& catalogID, const char*& classID) const
{
    if (!IsEmptyText(catalogID) && !IsEmptyText(classID))
        return;
    catalogID = m_storageCatalogID.c_str();
    classID = m_storageClassID.c_str();
}

counted<IPatchStorage> CPatchImpl::StorageForLoading(const char* catalogID, const char* classID,
                                                     IPatchStorage* (IPatchModelServices::*search)(const char*),
                                                     const char* input)
{
    IPatchModelServices& services = PatchModelServices(GetKernelServices());
    counted<IPatchStorage> storage;
    if (!IsEmptyText(catalogID) && !IsEmptyText(classID)) {
        IPatchStorageClass* storageClass = services.GetPatchStorageClass(catalogID, classID);
        if (storageClass && storageClass->CanLoad())
            storage.reset(services.CreatePatchStorage(catalogID, classID));
    } else if (search) {
        storage.reset((services.*search)(input));
    }
    return storage;
}

counted<IPatchStorage> CPatchImpl::StorageForSaving(const char*& catalogID, const char*& classID)
{
    ResolveStorageIDs(catalogID, classID);
    IPatchModelServices& services = PatchModelServices(GetKernelServices());
    const bool named = !IsEmptyText(catalogID) && !IsEmptyText(classID);
    IPatchStorageClass* storageClass =
        named ? services.GetPatchStorageClass(catalogID, classID) : services.GetDefaultPatchStorageClass();
    counted<IPatchStorage> storage;
    if (storageClass && storageClass->CanSave())
        storage.reset(services.CreatePatchStorage(catalogID, classID));
    return storage;
}

void CPatchImpl::LoadPatch(const char* pathname, const char* storageCatalogID, const char* storageClassID)
{
    Bracket bracket(*this);
    m_loadCancelled.store(false, std::memory_order_release);
    const std::string call = StorageCall("LoadPatch", pathname, storageCatalogID, storageClassID);
    Log(MESSAGE_LEVEL_MESSAGE, call + "\n");
    const char* catalogID = storageCatalogID;
    const char* classID = storageClassID;
    ResolveStorageIDs(catalogID, classID);
    counted<IPatchStorage> storage =
        StorageForLoading(catalogID, classID, &IPatchModelServices::FindPatchStorageForFile, pathname);
    // No storage took the file (a damaged one, say): the default storage
    // loads it, or says what is wrong with it (the syntax error and its line).
    if (!storage && IsEmptyText(catalogID) && IsEmptyText(classID)) {
        IPatchModelServices& services = PatchModelServices(GetKernelServices());
        IPatchStorageClass* fallback = services.GetDefaultPatchStorageClass();
        const IObjectClass* catalog = fallback ? fallback->GetCatalog() : nullptr;
        if (fallback && catalog && fallback->CanLoad())
            storage.reset(services.CreatePatchStorage(catalog->GetID(), fallback->GetID()));
    }
    if (!storage) {
        const std::string failure = call + " -- no suitable patchstorage found\n";
        Log(MESSAGE_LEVEL_ERROR, failure);
        throw CLogicExceptionImpl("%s", failure.c_str());
    }
    storage->LoadPatch(this, pathname);
    RememberPatchStorage(storage.get());
    ApplyStandardParameters(nullptr);
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_pathname = TextOrEmpty(pathname);
    }
}

void CPatchImpl::SavePatch(const char* pathname, const char* storageCatalogID, const char* storageClassID)
{
    const char* catalogID = storageCatalogID;
    const char* classID = storageClassID;
    counted<IPatchStorage> storage = StorageForSaving(catalogID, classID);
    if (!storage)
        throw CLogicExceptionImpl(
            "%s", (StorageCall("SavePatch", pathname, storageCatalogID, storageClassID) +
                   " -- no suitable patchstorage found\n").c_str());
    storage->SavePatch(this, pathname);
    RememberPatchStorage(storage.get());
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_pathname = TextOrEmpty(pathname);
    }
}

char* CPatchImpl::SavePatchToText(IPatchObjectCollection* selection, const char* storageCatalogID,
                                  const char* storageClassID)
{
    counted<IPatchStorage> storage = StorageForSaving(storageCatalogID, storageClassID);
    if (!storage)
        throw CLogicExceptionImpl("SavePatchToText -- no suitable patchstorage found\n");
    return storage->SavePatchToText(this, selection);
}

void CPatchImpl::LoadPatchFromText(const char* text, IPatchObjectCollection* created, const char* storageCatalogID,
                                   const char* storageClassID)
{
    Bracket bracket(*this);
    counted<IPatchStorage> storage =
        StorageForLoading(storageCatalogID, storageClassID, &IPatchModelServices::FindPatchStorageForText, text);
    if (!storage)
        throw CLogicExceptionImpl("LoadPatchFromText -- no suitable patchstorage found\n");
    storage->LoadPatchFromText(this, text, created);
    ApplyStandardParameters(created);
}

void CPatchImpl::FreeTextBuffer(char* text, const char* storageCatalogID, const char* storageClassID)
{
    ResolveStorageIDs(storageCatalogID, storageClassID);
    counted<IPatchStorage> storage(
        PatchModelServices(GetKernelServices()).CreatePatchStorage(storageCatalogID, storageClassID));
    if (storage)
        storage->FreeTextBuffer(text);
}

PATCH_BINARY_BUFFER CPatchImpl::SavePatchToBinary(IPatchObjectCollection* selection, const char* storageCatalogID,
                                                  const char* storageClassID)
{
    PATCH_BINARY_BUFFER buffer;
    ResolveStorageIDs(storageCatalogID, storageClassID);
    if (IsEmptyText(storageCatalogID) || IsEmptyText(storageClassID))
        throw CLogicExceptionImpl("SavePatchToBinary -- no suitable patchstorage found\n");
    counted<IPatchStorage> storage = StorageForSaving(storageCatalogID, storageClassID);
    if (!storage)
        throw CLogicExceptionImpl("SavePatchToBinary -- no suitable patchstorage found\n");
    storage->SavePatchToBinary(&buffer, this, selection);
    return buffer;
}

void CPatchImpl::LoadPatchFromBinary(const void* buffer, std::int32_t size, IPatchObjectCollection* created,
                                     const char* storageCatalogID, const char* storageClassID)
{
    Bracket bracket(*this);
    if ((!buffer && size != 0) || size < 0)
        throw CLogicExceptionImpl("LoadPatchFromBinary -- no suitable patchstorage found\n");  // no buffer to read
    IPatchModelServices& services = PatchModelServices(GetKernelServices());
    counted<IPatchStorage> storage;
    if (!IsEmptyText(storageCatalogID) && !IsEmptyText(storageClassID)) {
        storage = StorageForLoading(storageCatalogID, storageClassID, nullptr, nullptr);
    } else {
        storage.reset(services.FindPatchStorageForBinary(buffer, size));
    }
    if (!storage)
        throw CLogicExceptionImpl("LoadPatchFromBinary -- no suitable patchstorage found\n");
    storage->LoadPatchFromBinary(this, buffer, size, created);
    ApplyStandardParameters(created);
}

void CPatchImpl::FreeBinaryBuffer(void* buffer, std::int32_t size, const char* storageCatalogID,
                                  const char* storageClassID)
{
    ResolveStorageIDs(storageCatalogID, storageClassID);
    counted<IPatchStorage> storage(
        PatchModelServices(GetKernelServices()).CreatePatchStorage(storageCatalogID, storageClassID));
    if (storage)
        storage->FreeBinaryBuffer(buffer, size);
}

void CPatchImpl::RememberPatchStorage(IPatchStorage* storage)
{
    const auto* storageClass = remembered_cast<const IPatchStorageClass>(storage->GetClass());
    if (storageClass && storageClass->CanLoad() && storageClass->CanSave()) {
        m_storageCatalogID = CatalogIDOf(GetKernelServices(), storageClass);
        m_storageClassID = TextOrEmpty(storageClass->GetID());
    }
    for (std::int32_t i = 0; i < m_blocks->GetCount(); ++i)
        if (auto* subpatch = remembered_cast<ISubpatchBlockOperations>(m_blocks->GetAt(i)))
            if (auto* inner = remembered_cast<CPatchImpl>(subpatch->GetInnerPatch()))
                inner->RememberPatchStorage(storage);
}

void CPatchImpl::ApplyStandardParameters(IPatchObjectCollection* filter)
{
    for (std::int32_t i = 0; i < m_blocks->GetCount(); ++i) {
        IBlock* block = m_blocks->GetAt(i);
        if (!filter || filter->Contains(block))
            CheckCastResult(remembered_cast<CBlockSignatureImpl>(OperationsOf(block)->GetSignature()))
                ->ApplySchedulingParameters();
        if (auto* subpatch = remembered_cast<ISubpatchBlockOperations>(block))
            if (auto* inner = remembered_cast<CPatchImpl>(subpatch->GetInnerPatch()))
                inner->ApplyStandardParameters(filter);
    }
}

}  // namespace Qev
