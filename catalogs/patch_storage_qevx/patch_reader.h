#pragma once
// Reads a patch document of one version into a patch: property sets, blocks
// (placeholders for classes that cannot be made), their pins, parameters and
// private data, patch pins, custom objects, links, nested patches of subpatch
// blocks and, in versions 3 to 5, the lists of subpatch pin blocks.
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

#include "catalogs/patch_storage_qevx/patch_serializer.h"
#include "kernel/patch/counted.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockOperations.h"

namespace Qev::qevx {

class PatchReader {
public:
    PatchReader(IKernelServices* services, int version, const std::string& path, const ReadScope& scope);

    // Version errors throw message 105; errors of the XML library the IO exception.
    void Read(IPatch* patch, DOMDocument* document);

private:
    using Attributes = std::map<std::string, std::string>;
    // What the block reader hands to the pin readers.
    struct BlockContext {
        IPatch* patch;
        IBlock* block;
        IBlockSignatureOperations& signature;
        IBlockLayoutOperations* layout;
        const std::string& label;
    };

    void ReadDocument(IPatch* patch, DOMDocument* document);
    std::string Attribute(const DOMElement* element, const char* name);
    Attributes AttributeMap(const DOMElement* element, std::initializer_list<const char*> names);
    std::string Text(const DOMElement* element);
    DOMElement* Child(const DOMNode* parent, const char* name);
    DOMElement* Next(const DOMNode* node, const char* name);
    static std::string Key(IPatch* patch, const std::string& id);
    void Warn(IPatch* patch, const std::string& text);
    // Hands an object of the top-level patch to the scope's collection, and a
    // block also to its label list.
    void AddCreated(IObject* object, bool topLevel);
    void AddCreatedBlock(IBlock* block, const std::string& label, bool topLevel);

    void ReadPatch(IPatch* patch, DOMElement* element, bool topLevel);
    void ReadProperties(IObject* object, const DOMNode* first);
    void ReadBlocks(IPatch* patch, DOMElement* patchElement, bool topLevel);
    counted<IBlock> ReadBlock(IPatch* patch, DOMElement* element, bool topLevel);
    counted<IBlock> CreateBlock(const Attributes& attributes);
    void InitializeBlock(IPatch* patch, IBlock* block, DOMElement* element, const Attributes& attributes);
    void ReadNestedPatch(IPatch* patch, IBlock* block, DOMElement* element, const std::string& label);
    void ApplyStandardAttributes(IBlock* block, const Attributes& attributes);

    // Adds the parameter to the new signature with its flags.
    IParameterPinSignature* DeclareParameter(const BlockContext& context, DOMElement* element);
    void ReadParameter(const BlockContext& context, DOMElement* element);
    void ReadValue(const BlockContext& context, IParameterPinSignature* parameter, const DOMElement* valueElement);
    counted<IDatatypeInitInfo> ReadInitInfo(const std::string& catalogID, const std::string& classID,
                                            DOMElement* parameterElement);
    void ReadDomain(IParameterPinSignature* parameter, DOMElement* parameterElement);
    void ReadLayout(const BlockContext& context, IParameterPinSignature* parameter, DOMElement* parameterElement);
    void ReadInput(const BlockContext& context, DOMElement* element);
    void ReadOutput(const BlockContext& context, DOMElement* element);

    void ReadPatchPins(IPatch* patch, DOMElement* patchElement, bool topLevel);
    void ReadCustomObjects(IPatch* patch, DOMElement* patchElement, bool topLevel);
    void ReadLegacyPinLists(IPatch* patch, DOMElement* patchElement, bool topLevel);
    void ReadLinks(IPatch* patch, DOMElement* patchElement, bool topLevel);
    ILink* ReadLink(IPatch* patch, DOMElement* element);
    // "source <block>:<pin> -> target <block>:<pin>" of a link's two ends.
    std::string DescribeLink(const DOMElement* element);
    // The end and its type ("source", "target" or another text).
    std::pair<IPin*, std::string> ReadPin(IPatch* patch, DOMElement* element);
    IBlock* FindBlock(IPatch* patch, const std::string& id);
    IPin* FindBlockPin(IBlock* block, const Attributes& attributes);

    IKernelServices* m_services;
    int m_version;
    std::string m_folder;
    ReadScope m_scope;
    bool m_usePlaceholder;
    bool m_relativeNames;
    bool m_legacyEnd = false;
    int m_nesting = 0;  // subpatch levels around the patch being read
    std::map<std::string, counted<IBlock>> m_blockTable;
    std::map<std::string, counted<IPatchPin>> m_patchPinTable;
    XmlNames m_names;
};

}  // namespace Qev::qevx
