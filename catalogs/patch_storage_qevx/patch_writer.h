#pragma once
// Writes a patch as a version-6 document: MainPatch > Patch with its property
// sets, blocks, patch pins, custom objects and links, nested patches of
// subpatch blocks included.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "catalogs/patch_storage_qevx/xml_io.h"
#include "qev/IKernelServices.h"
#include "qev/IPatch.h"

namespace Qev::qevx {

class PatchWriter {
public:
    // Relative file names start at the folder of the path (none for "").
    PatchWriter(IKernelServices* services, const std::string& path, IPatchObjectCollection* selection);

    WrittenDocument Write(IPatch* patch);

private:
    // Names what is being written (a block, a pin, a property) for as long as
    // it lives; a text that a document cannot hold is refused with the names.
    class Place {
    public:
        Place(PatchWriter& writer, std::string name);
        ~Place();
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;

    private:
        PatchWriter& m_writer;
    };

    // Throws when the text holds a character that a document cannot hold.
    void CheckText(const char* what, const std::string& text) const;
    WrittenElement* Append(WrittenElement* parent, const char* name);
    void SetAttribute(WrittenElement* element, const char* name, const std::string& value);
    void SetText(WrittenElement* element, const std::string& text);

    bool Selected(const IObject* object) const;
    void WritePatch(WrittenElement* parent, IPatch* patch, bool selected);
    void WriteProperties(WrittenElement* parent, IObject* object);
    void WriteBlock(WrittenElement* parent, IPatch* patch, IBlock* block);
    void WriteBlockAttributes(WrittenElement* element, IPatch* patch, IBlock* block);
    void WriteParameters(WrittenElement* parent, IBlock* block);
    void WriteInputs(WrittenElement* parent, IBlock* block);
    void WriteOutputs(WrittenElement* parent, IBlock* block);
    void WriteLink(WrittenElement* parent, ILink* link);
    void WritePinEnd(WrittenElement* element, IPin* pin, bool target);
    std::string ValueText(IBlock* block, IParameterPinSignature* parameter);
    // The catalog id of a class, asked of the kernel services once per class.
    const std::string& CatalogOf(const IObjectClass* objectClass);

    IKernelServices* m_services;
    std::string m_folder;
    std::optional<std::set<INST_ID>> m_selection;
    bool m_relativeNames;
    std::map<const IObjectClass*, std::string> m_catalogs;
    std::vector<std::string> m_places;
    int m_nesting = 0;  // subpatch levels around the patch being written
};

}  // namespace Qev::qevx
