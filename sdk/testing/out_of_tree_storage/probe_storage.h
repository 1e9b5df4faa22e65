#pragma once
// The patch storage "probe": a text of one line per object, "<kind> <instance
// id>", in the order of the patch's lists (blocks, patch pins, custom objects,
// links). It writes the selected objects of a patch's own level (null: all of
// them) and reads nothing.
#include "kernel/objects/object_impl.h"
#include "qev/IPatch.h"

namespace sdk_storage_probe {

class CProbeStorage final : public Qev::CObjectImpl<Qev::IPatchStorage, Qev::IPatchStorageClass> {
public:
    explicit CProbeStorage(const Qev::OBJECT_CREATIONCTX* context) : CObjectImpl(context) {}

    bool CanLoadFile(const char*) override { return false; }
    bool CanLoadText(const char*) override { return false; }
    bool CanLoadBinary(const void*, std::int32_t) override { return false; }
    void LoadPatch(Qev::IPatch* patch, const char* pathname) override;
    void SavePatch(Qev::IPatch* patch, const char* pathname) override;
    char* SavePatchToText(Qev::IPatch* patch, Qev::IPatchObjectCollection* selection) override;
    void LoadPatchFromText(Qev::IPatch* patch, const char* text, Qev::IPatchObjectCollection* created) override;
    void SavePatchToBinary(Qev::PATCH_BINARY_BUFFER* buffer, Qev::IPatch* patch,
                           Qev::IPatchObjectCollection* selection) override;
    void LoadPatchFromBinary(Qev::IPatch* patch, const void* buffer, std::int32_t size,
                             Qev::IPatchObjectCollection* created) override;
    void FreeTextBuffer(char* text) override;
    void FreeBinaryBuffer(void* buffer, std::int32_t size) override;
};

}  // namespace sdk_storage_probe
