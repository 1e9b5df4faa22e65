#pragma once
// The XML patch storage: loads and saves patch files and the text form of a
// patch (or of a selection) that hosts copy and paste. Every operation makes
// its own parser, serializer and document, except that a load takes the
// document its storage's CanLoadFile parsed from the unchanged file.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "catalogs/patch_storage_qevx/xml_io.h"
#include "kernel/objects/object_impl.h"
#include "qev/IPatch.h"

namespace Qev::qevx {

class CPatchStorageQevxImpl final : public CObjectImpl<IPatchStorage, IPatchStorageClass> {
public:
    // The folder against which relative patch paths are resolved, for the
    // kernel that owns a patch.
    using KernelFolderLookup = std::function<std::string(IPatch* patch)>;

    CPatchStorageQevxImpl(const OBJECT_CREATIONCTX* context, KernelFolderLookup kernelFolder);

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

    // The path made absolute against the kernel folder of the patch.
    std::string ResolvePath(IPatch* patch, const char* pathname) const;

    // One state of a file: the same file, unchanged since it was looked at.
    struct FileIdentity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modified = 0;  // ns
        std::int64_t changed = 0;   // ns
        bool operator==(const FileIdentity&) const = default;
    };

private:
    // The document of the file that the last CanLoadFile found loadable, kept
    // for the LoadPatch that follows it on the storage the kernel picked: a
    // patch file opened without a storage class is parsed once.
    struct CheckedFile {
        std::string path;
        FileIdentity identity;
        ParsedDocument document;
    };

    // Posts the error's description (at most 511 characters) as a debug-level
    // message of the patch.
    void Post(IPatch* patch, const IException& error);

    KernelFolderLookup m_kernelFolder;
    // Hosts may check and load from several threads at once.
    std::mutex m_checkedLock;
    std::optional<CheckedFile> m_checked;
};

}  // namespace Qev::qevx
