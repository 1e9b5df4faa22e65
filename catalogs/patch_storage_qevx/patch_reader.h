#pragma once
// Reads a patch document of one version into a patch: property sets, blocks
// (placeholders for classes that cannot be made), their pins, parameters and
// private data, patch pins, custom objects, links, nested patches of subpatch
// blocks and, in versions 3 to 5, the lists of subpatch pin blocks.
#include <cstddef>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "catalogs/patch_storage_qevx/patch_serializer.h"
#include "catalogs/patch_storage_qevx/serializer_support.h"
#include "common/files/page_arena.h"
#include "kernel/patch/counted.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockOperations.h"
#include "qev/IPatchModelServices.h"

namespace Qev::qevx {

class PatchReader {
public:
    PatchReader(IKernelServices* services, int version, const std::string& path, const ReadScope& scope);
    ~PatchReader() { EndDeclaredClasses(); }
    PatchReader(const PatchReader&) = delete;
    PatchReader& operator=(const PatchReader&) = delete;

    // Reads the document whose element is the root; version errors throw
    // message 105.
    void Read(IPatch* patch, XmlElement* root);

private:
    // The attributes an element is read by: a dozen at most, so a short list,
    // filled without an allocation a name. The names are the reader's own
    // constant texts, and the values the document's own, never copied: the
    // document stays whole while it is read.
    class Attributes {
    public:
        using Entry = std::pair<const char*, tqc::XmlText>;
        // The value of the name; empty when it is not there.
        const tqc::XmlText& operator[](const char* name) const;
        // The name's value from now on, the name added when it is new.
        void Set(const char* name, tqc::XmlText value);
        // A name that is not there yet, with its value (as Set).
        void Add(const char* name, tqc::XmlText value);
        // Room for that many entries in all.
        void Reserve(std::size_t count);
        // The value of a name that is there; std::out_of_range otherwise.
        const tqc::XmlText& at(const char* name) const;
        // The entries in name order, as the messages list them.
        std::vector<std::pair<const char*, std::string_view>> Sorted() const;

    private:
        std::vector<Entry> m_entries;
    };
    // What the block reader hands to the pin readers.
    struct BlockContext {
        IPatch* patch;
        IBlock* block;
        IBlockSignatureOperations& signature;
        IBlockLayoutOperations* layout;
        const tqc::XmlText& label;
    };
    // A stored parameter, input or output read on its own: one whose datatype
    // class no loaded catalog has ends the read with an error that names the
    // block, the pin and the class (a placeholder keeps its stored pins whole
    // or the patch is not loaded: nothing saved is lost).
    void ReadPinElement(const BlockContext& context, XmlElement* element, const char* kind,
                        void (PatchReader::*read)(const BlockContext&, XmlElement*));
    // The stored parameters that the block did not keep (an id it has not),
    // said with the ids it has.
    void WarnParametersNotKept(const BlockContext& context, IBlockOperations& operations);
    // Why the stored link cannot be made: a block or pin its ends name that is
    // not there (with the pins there are), or the two pins' datatypes and the
    // kernel's refusal.
    std::string LinkRefusal(IPatch* patch, const XmlElement* element, const std::string& thrown);

    static const tqc::XmlText& Attribute(const XmlElement* element, const char* name);
    // The names' values; room for `more` entries besides.
    static Attributes AttributeMap(const XmlElement* element, std::initializer_list<const char*> names,
                                   std::size_t more = 0);
    static const tqc::XmlText& Text(const XmlElement* element);
    static XmlElement* Child(const XmlElement* parent, const char* name);
    static XmlElement* Next(const XmlElement* element, const char* name);
    static std::string Key(IPatch* patch, std::string_view id);
    // A block as the error of a second block of its id names it: its label,
    // catalog and class, in the texts of the document read (or the reader's
    // own), told only when the error is.
    struct BlockNames {
        std::string_view label;
        std::string_view catalogID;
        std::string_view classID;
    };
    // The block of an id in the table: empty from its claim until it is made.
    struct TableBlock {
        BlockNames names;
        counted<IBlock> block;
    };
    // Takes the id for the block in the patch, whose place in the table it
    // gives; a second block of the id fails the read, naming both.
    counted<IBlock>& ClaimBlockID(IPatch* patch, std::string_view id, const BlockNames& names);
    void Warn(IPatch* patch, const std::string& text);
    // Hands an object of the top-level patch to the scope's collection, and a
    // block also to its label list.
    void AddCreated(IObject* object, bool topLevel);
    void AddCreatedBlock(IBlock* block, std::string_view label, bool topLevel);

    void ReadPatch(IPatch* patch, XmlElement* element, bool topLevel);
    void ReadProperties(IObject* object, XmlElement* first);
    void ReadBlocks(IPatch* patch, XmlElement* patchElement, bool topLevel);
    counted<IBlock> ReadBlock(IPatch* patch, XmlElement* element, bool topLevel);
    // The stored element's block: of the stored ids, or of the class that
    // the kernel tells by a stored pin when the ids were once another
    // class's too.
    counted<IBlock> CreateBlock(IPatch* patch, XmlElement* element, const Attributes& attributes);
    void InitializeBlock(IPatch* patch, IBlock* block, IBlockOperations& operations, XmlElement* element,
                         const Attributes& attributes);
    void ReadNestedPatch(IPatch* patch, IBlock* block, XmlElement* element, std::string_view label);
    void ApplyStandardAttributes(IBlockOperations& operations, const Attributes& attributes);

    // Adds the parameter to the new signature with its flags.
    IParameterPinSignature* DeclareParameter(const BlockContext& context, XmlElement* element);
    void ReadParameter(const BlockContext& context, XmlElement* element);
    void ReadValue(const BlockContext& context, IParameterPinSignature* parameter, const XmlElement* valueElement);
    // The init info of a parameter's datatype; one stored that its class
    // does not read is said (block, parameter, text) and none is used.
    counted<IDatatypeInitInfo> ReadInitInfo(const BlockContext& context, const char* parameterID,
                                            const tqc::XmlText& catalogID, const tqc::XmlText& classID,
                                            XmlElement* parameterElement);
    void ReadDomain(IParameterPinSignature* parameter, XmlElement* parameterElement);
    // Each stored value outside its stored domain, or outside a bound its
    // class declares that the stored domain lacks (a patch file written
    // before the parameter had that bound), of a parameter the block's class
    // still declares, is refused with a warning, as a set would refuse it:
    // the parameter takes its class's default before the block reads it.
    void RefuseValuesOutsideDomains(const BlockContext& context, const Attributes& attributes);
    // The signature of a block of the class as it declares itself, made once
    // a read (null when the class cannot be made); ended with the read.
    IBlockSignatureOperations* DeclaredSignature(const tqc::XmlText& catalogID, const tqc::XmlText& classID);
    void EndDeclaredClasses() noexcept;
    void ReadLayout(const BlockContext& context, IParameterPinSignature* parameter, XmlElement* parameterElement);
    void ReadInput(const BlockContext& context, XmlElement* element);
    void ReadOutput(const BlockContext& context, XmlElement* element);

    void ReadPatchPins(IPatch* patch, XmlElement* patchElement, bool topLevel);
    void ReadCustomObjects(IPatch* patch, XmlElement* patchElement, bool topLevel);
    void ReadLegacyPinLists(IPatch* patch, XmlElement* patchElement, bool topLevel);
    void ReadLinks(IPatch* patch, XmlElement* patchElement, bool topLevel);
    ILink* ReadLink(IPatch* patch, XmlElement* element);
    // "source <block>:<pin> -> target <block>:<pin>" of a link's two ends.
    std::string DescribeLink(const XmlElement* element);
    // The end and its type ("source", "target" or another text).
    std::pair<IPin*, std::string> ReadPin(IPatch* patch, XmlElement* element);
    IBlock* FindBlock(IPatch* patch, std::string_view id);
    IPin* FindBlockPin(IBlock* block, const Attributes& attributes);

    // The casts every block and link needs, remembered for the read.
    IBlockOperations& Operations(IBlock* block) { return Required(m_operations(block)); }
    IBlockSignatureOperations& Signature(IBlockSignature* signature) { return Required(m_signatures(signature)); }
    IBlockSignatureOperations& SignatureOf(IBlock* block) { return Signature(Operations(block).GetSignature()); }
    IPropertyContainer& Properties(IObject* object) { return Required(m_properties(object)); }

    IKernelServices* m_services;
    int m_version;
    IPatch* m_root = nullptr;  // the patch a load fills (its cancellation)
    std::string m_folder;
    ReadScope m_scope;
    bool m_usePlaceholder;
    // The block being read stands as a placeholder: its description and why
    // it could not be made, told once the placeholder holds its stored pins.
    struct Placeheld {
        std::string description;
        std::string error;
    };
    std::optional<Placeheld> m_placeheld;
    bool m_relativeNames;
    bool m_legacyEnd = false;
    int m_nesting = 0;  // subpatch levels around the patch being read
    // The tables' nodes and buckets lie in memory of the read's own, given
    // back whole when it ends: a node for every block would otherwise stay
    // behind as a hole among the patch's objects.
    tqc::PageArena m_tableMemory;
    std::pmr::unordered_map<std::string, TableBlock> m_blockTable{&m_tableMemory};
    std::pmr::unordered_map<std::string, counted<IPatchPin>> m_patchPinTable{&m_tableMemory};
    // Whether the datatype class (catalog id, NUL, class id) makes init infos.
    std::unordered_map<std::string, bool> m_initInfoClasses;
    // Whether a stored pin may tell another class of the block (catalog id, NUL, class id).
    std::unordered_map<std::string, bool> m_storedFormClasses;
    IPatchModelServices* m_model = nullptr;  // taken at the first block
    std::unordered_map<std::string, counted<IBlock>> m_declaredClasses;
    RememberingCast<IBlockOperations, IBlock> m_operations;
    RememberingCast<IBlockSignatureOperations, IBlockSignature> m_signatures;
    RememberingCast<IBlockLayoutOperations, IBlockLayout> m_layouts;
    RememberingCast<IPropertyContainer, IObject> m_properties;
};

}  // namespace Qev::qevx
