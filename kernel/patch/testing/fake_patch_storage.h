#pragma once
// A patch storage of the tests: a line-based text form of blocks (class, label,
// parameter values), patch pins and links, kept in memory by path name. It
// writes whole patches, whatever the selection, and hands every object it
// reads to the collection of created objects.
#include <map>
#include <memory>
#include <string>

#include "kernel/objects/object_impl.h"
#include "qev/IPatch.h"

namespace Qev::testing {

class FakePatchServices;

class FakePatchStorage final : public CObjectImpl<IPatchStorage, IObjectClass> {
public:
    // The files the storages of one test share.
    using Files = std::map<std::string, std::string>;

    FakePatchStorage(const OBJECT_CREATIONCTX* context, std::shared_ptr<Files> files, std::string magic);

    bool CanLoadFile(const char* pathname) override;
    bool CanLoadText(const char* text) override;
    bool CanLoadBinary(const void* buffer, std::int32_t size) override;
    void LoadPatch(IPatch* patch, const char* pathname) override;
    void SavePatch(IPatch* patch, const char* pathname) override;
    char* SavePatchToText(IPatch* patch, IPatchObjectCollection* selection) override;
    void LoadPatchFromText(IPatch* patch, const char* text, IPatchObjectCollection* created) override;
    void SavePatchToBinary(PATCH_BINARY_BUFFER* buffer, IPatch* patch, IPatchObjectCollection* selection) override;
    void LoadPatchFromBinary(IPatch* patch, const void* buffer, std::int32_t size,
                             IPatchObjectCollection* created) override;
    void FreeTextBuffer(char* text) override;
    void FreeBinaryBuffer(void* buffer, std::int32_t size) override;

    // The text form of a patch (its first line names the format).
    std::string Write(IPatch& patch);
    void Read(IPatch& patch, const std::string& text, IPatchObjectCollection* created);

private:
    std::shared_ptr<Files> m_files;
    std::string m_magic;
};

}  // namespace Qev::testing
