#pragma once
// Patch storages: the classes that read and write patches in one format, and
// the storages they make.
#include <cstdint>

#include "qev/ICollection.h"
#include "qev/IObject.h"
#include "qev/IObjectClass.h"

namespace Qev {

class IBlock;
class IPatch;

// A buffer of a binary patch form.
struct PATCH_BINARY_BUFFER {
    void* buffer = nullptr;
    std::int32_t size = 0;
};

// The class of a patch storage.
class QEV_EXPORT IPatchStorageClass : public ISignedObjectClass {
public:
    virtual const char* GetFileExtensions() const = 0;
    virtual bool IsTextFormat() const = 0;
    virtual bool CanLoad() const = 0;
    virtual bool CanSave() const = 0;

protected:
    ~IPatchStorageClass() = default;
};

// Reads and writes patches in one format; made by a catalog.
class QEV_EXPORT IPatchStorage : public IObject {
public:
    virtual bool CanLoadFile(const char* pathname) = 0;
    virtual bool CanLoadText(const char* text) = 0;
    virtual bool CanLoadBinary(const void* buffer, std::int32_t size) = 0;
    virtual void LoadPatch(IPatch* patch, const char* pathname) = 0;
    virtual void SavePatch(IPatch* patch, const char* pathname) = 0;
    virtual char* SavePatchToText(IPatch* patch, ICollection<IBlock>* selection) = 0;
    virtual void LoadPatchFromText(IPatch* patch, const char* text, ICollection<IBlock>* blocks) = 0;
    virtual void SavePatchToBinary(PATCH_BINARY_BUFFER* buffer, IPatch* patch, ICollection<IBlock>* selection) = 0;
    virtual void LoadPatchFromBinary(IPatch* patch, const void* buffer, std::int32_t size,
                                     ICollection<IBlock>* blocks) = 0;
    virtual void FreeTextBuffer(char* text) = 0;
    virtual void FreeBinaryBuffer(void* buffer, std::int32_t size) = 0;

protected:
    ~IPatchStorage() = default;
};

}  // namespace Qev
