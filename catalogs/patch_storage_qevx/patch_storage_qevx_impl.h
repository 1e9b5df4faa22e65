#pragma once
// The XML patch storage: loads and saves patch files and the text form of a
// patch (or of a selection) that hosts copy and paste. Every operation makes
// its own parser, serializer and document.
#include <functional>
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

private:
    // Posts the error's description (at most 511 characters) as a debug-level
    // message of the patch.
    void Post(IPatch* patch, const IException& error);

    XmlPlatform m_xml;
    KernelFolderLookup m_kernelFolder;
};

}  // namespace Qev::qevx
