#include "catalogs/patch_storage_qevx/patch_serializer.h"

#include <new>

#include "catalogs/patch_storage_qevx/patch_reader.h"
#include "catalogs/patch_storage_qevx/patch_writer.h"
#include "catalogs/patch_storage_qevx/storage_messages.h"

namespace Qev::qevx {

CPatchSerializer::CPatchSerializer(IKernelServices* services, int version) : m_services(services), m_version(version)
{
}

WrittenDocument CPatchSerializer::Serialize(IPatch* patch, const std::string& path, IPatchObjectCollection* selection)
{
    if (m_version != kCurrentVersion)
        throw CLogicExceptionImpl("Patch documents of version %d are only read.\n", m_version);
    return PatchWriter(m_services, path, selection).Write(patch);
}

void CPatchSerializer::Deserialize(IPatch* patch, XmlElement* root, const std::string& path, const ReadScope& scope)
{
    PatchReader(m_services, m_version, path, scope).Read(patch, root);
}

std::unique_ptr<CPatchSerializer> CreatePatchSerializer(IKernelServices* services, const std::string& version)
{
    int number = 0;
    if (version.empty())
        number = kCurrentVersion;
    else if (version.size() == 1 && version[0] >= '1' && version[0] <= '6')
        number = version[0] - '0';
    else
        throw StorageError(MSG_UNKNOWN_VERSION);
    try {
        return std::make_unique<CPatchSerializer>(services, number);
    } catch (const std::bad_alloc&) {
        throw StorageError(MSG_OUT_OF_MEMORY);
    }
}

std::unique_ptr<CPatchSerializer> CreatePatchSerializer(IKernelServices* services, const XmlElement* root)
{
    return CreatePatchSerializer(services, ReadDocumentVersion(root));
}

namespace {

// The version of a patch document's root element; empty for another element.
std::string VersionOfRoot(std::string_view name, std::string_view version)
{
    return name == "MainPatch" || name == "Patch" ? std::string(version) : std::string();
}

}  // namespace

std::string ReadDocumentVersion(const XmlElement* root)
{
    return root ? VersionOfRoot(root->Name(), root->Attribute("version")) : std::string();
}

}  // namespace Qev::qevx
