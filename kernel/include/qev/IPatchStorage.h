#pragma once
// Patch storages: the classes that read and write patches in one format, and
// the storages they make.
#include <cstdint>

#include "qev/ICollection.h"
#include "qev/IObject.h"
#include "qev/IObjectClass.h"

namespace Qev {

class IPatch;

// A collection of patch objects: blocks, patch pins, links and custom objects
// of one patch level, told apart by interface (dynamic_cast to IBlock,
// IPatchPin, ILink or ICustomObject). Elements are the objects' IObject parts;
// the collection holds one reference to each. The patch hands both uses to
// its storage unchanged:
// - a selection (the save operations) names the objects to write, by instance
//   id; null means the whole patch. The XML storage writes a link only when the
//   selection holds the link itself, and not when the link ends at an input of
//   a block that the selection does not hold; patches inside selected subpatch
//   blocks are written whole.
// - the created objects (the load operations) receive every block, patch pin,
//   link and custom object that the load makes directly in the loaded patch,
//   in the order made, and nothing of the patches inside its subpatch blocks.
//   It may be null; the caller owns it. The XML storage takes a failed load
//   back, from the patch and from this collection.
using IPatchObjectCollection = ICollection<IObject>;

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
    // The text of the selected objects (null: the whole patch).
    virtual char* SavePatchToText(IPatch* patch, IPatchObjectCollection* selection) = 0;
    // Adds the text's objects to the patch and each of them to created.
    virtual void LoadPatchFromText(IPatch* patch, const char* text, IPatchObjectCollection* created) = 0;
    virtual void SavePatchToBinary(PATCH_BINARY_BUFFER* buffer, IPatch* patch,
                                   IPatchObjectCollection* selection) = 0;
    virtual void LoadPatchFromBinary(IPatch* patch, const void* buffer, std::int32_t size,
                                     IPatchObjectCollection* created) = 0;
    virtual void FreeTextBuffer(char* text) = 0;
    virtual void FreeBinaryBuffer(void* buffer, std::int32_t size) = 0;

protected:
    ~IPatchStorage() = default;
};

}  // namespace Qev
