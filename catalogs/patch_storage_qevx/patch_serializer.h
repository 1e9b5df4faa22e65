#pragma once
// Patch serializers: one per document version, chosen by the version text of
// the document. Every version reads its own documents; only the current
// version, 6, writes.
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/patch_storage_qevx/xml_io.h"
#include "qev/IKernelServices.h"
#include "qev/IPatch.h"

namespace Qev::qevx {

inline constexpr int kCurrentVersion = 6;

// What a reading pass may touch besides what it reads itself.
struct ReadScope {
    // Receives every block, patch pin, custom object and link read directly
    // under the top-level patch, as it is made; may be null.
    IPatchObjectCollection* created = nullptr;
    // Instance ids that a link end given as an instance id may not reach (the
    // objects a patch held before a file was loaded into it).
    const std::set<INST_ID>* hidden = nullptr;
    // Receives each top-level block with the label that the document asks for.
    std::vector<std::pair<IBlock*, std::string>>* labels = nullptr;
};

class CPatchSerializer {
public:
    CPatchSerializer(IKernelServices* services, int version);
    virtual ~CPatchSerializer() = default;
    CPatchSerializer(const CPatchSerializer&) = delete;
    CPatchSerializer& operator=(const CPatchSerializer&) = delete;

    int GetVersionNumber() const { return m_version; }
    // "1" to "6".
    std::string GetVersion() const { return std::to_string(m_version); }

    // The document of the patch (of the selected objects when a selection is
    // given); file names are made relative to the folder of the path. Only
    // the current version writes.
    WrittenDocument Serialize(IPatch* patch, const std::string& path, IPatchObjectCollection* selection);

    // Adds the document's objects to the patch; relative file names start at
    // the folder of the path (none for an empty path). A document that holds
    // no patch of this version throws message 105.
    void Deserialize(IPatch* patch, XmlElement* root, const std::string& path, const ReadScope& scope);

private:
    IKernelServices* m_services;
    int m_version;
};

// The serializer of the version text: "" and "6" the current one, "1" to "5"
// the older ones, anything else message 105.
std::unique_ptr<CPatchSerializer> CreatePatchSerializer(IKernelServices* services, const std::string& version);
std::unique_ptr<CPatchSerializer> CreatePatchSerializer(IKernelServices* services, const XmlElement* root);

// The "version" of a document element named "MainPatch" or "Patch"; "" otherwise.
std::string ReadDocumentVersion(const XmlElement* root);

}  // namespace Qev::qevx
