#pragma once
// The patch: blocks with unique labels, the links between their pins, patch
// pins, custom objects, and loading and saving through patch storages. The
// operation order is fixed: catalog modules call these interfaces by position.
#include <cstdint>

#include "qev/IBlockOperations.h"
#include "qev/IObjectClass.h"
#include "qev/IPatchModelServices.h"
#include "qev/IPatchStorage.h"
#include "qev/IPins.h"

namespace Qev {

class IKernel;
class IPatch;

// A property bag of a patch that only the editor interprets.
class QEV_EXPORT ICustomObject : public IPropertyObject {
protected:
    ~ICustomObject() = default;
};

class QEV_EXPORT IPatch : public IPropertyObject, public IEventSource {
public:
    // Structural edits are bracketed: one PatchTopologyChanged when the outermost
    // bracket closes.
    virtual void Clear() = 0;
    virtual IKernel* GetKernel() = 0;
    virtual const IKernel* GetKernel() const = 0;
    virtual bool CanLink(IPin* source, IPin* target) = 0;
    // The new link, lent: the patch holds it.
    virtual ILink* Link(IPin* source, IPin* target) = 0;
    virtual ILinkCollection* GetLinks() = 0;
    virtual const ILinkCollection* GetLinks() const = 0;
    virtual void Unlink(IPin* source, IPin* target) = 0;
    virtual IPatchPin* AddPatchPin() = 0;
    virtual void RemovePatchPin(IPatchPin* pin) = 0;
    virtual IObjectCollection<IPatchPin>* GetPatchPins() = 0;
    virtual IPatch* BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual ICustomObject* AddCustomObject() = 0;
    virtual void RemoveCustomObject(ICustomObject* object) = 0;
    virtual ICollection<ICustomObject>* GetCustomObjects() = 0;
    virtual void LoadPatch(const char* pathname, const char* storageCatalogID, const char* storageClassID) = 0;
    virtual void SavePatch(const char* pathname, const char* storageCatalogID, const char* storageClassID) = 0;
    // Copy and paste: the text (or binary form) of the selected blocks, patch
    // pins, links and custom objects (null: the whole patch), and the objects
    // of a text added to this patch, each also to created (may be null). See
    // IPatchObjectCollection. Texts and buffers go back to FreeTextBuffer and
    // FreeBinaryBuffer with the ids they were made with.
    virtual char* SavePatchToText(IPatchObjectCollection* selection, const char* storageCatalogID,
                                  const char* storageClassID) = 0;
    virtual void LoadPatchFromText(const char* text, IPatchObjectCollection* created, const char* storageCatalogID,
                                   const char* storageClassID) = 0;
    virtual void FreeTextBuffer(char* text, const char* storageCatalogID, const char* storageClassID) = 0;
    virtual PATCH_BINARY_BUFFER SavePatchToBinary(IPatchObjectCollection* selection, const char* storageCatalogID,
                                                  const char* storageClassID) = 0;
    virtual void LoadPatchFromBinary(const void* buffer, std::int32_t size, IPatchObjectCollection* created,
                                     const char* storageCatalogID, const char* storageClassID) = 0;
    virtual void FreeBinaryBuffer(void* buffer, std::int32_t size, const char* storageCatalogID,
                                  const char* storageClassID) = 0;
    virtual void AddBlock(IBlock* block, const char* label) = 0;
    virtual void RemoveBlock(IBlock* block) = 0;
    virtual IObjectCollection<IBlock>* GetBlocks() = 0;
    virtual const char* GetBlockLabel(IBlock* block) = 0;
    virtual void SetBlockLabel(IBlock* block, const char* label) = 0;
    virtual IBlock* GetBlock(const char* label) = 0;
    virtual const IBlock* GetBlock(const char* label) const = 0;
    virtual bool HasBlock(const char* label) const = 0;
    virtual bool SetBlockParameterValue(IBlock* block, const char* parameterID, IDatatype* value) = 0;
    virtual bool SetBlockParameterValue(IBlock* block, IParameterPinSignature* parameter, IDatatype* value) = 0;
    virtual bool SetBlockParameterValue(IBlock* block, IParameterPinSignature* parameter, IDatatype* value,
                                        IPatchModelEvents::IParameterValueChangedCallback* originator) = 0;
    // From any thread, while LoadPatch runs on another: the load ends before
    // its next block, failing with "The load of the patch was cancelled".
    // Each load starts without the request.
    virtual void CancelLoad() {}
    // Read by the patch storages as they load.
    virtual bool IsLoadCancelled() const { return false; }

protected:
    ~IPatch() = default;
};

}  // namespace Qev
