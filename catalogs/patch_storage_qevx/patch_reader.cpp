#include "catalogs/patch_storage_qevx/patch_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogs/patch_storage_qevx/relative_paths.h"
#include "catalogs/patch_storage_qevx/serializer_support.h"
#include "catalogs/patch_storage_qevx/standard_attributes.h"
#include "catalogs/patch_storage_qevx/storage_messages.h"
#include "kernel/patch/parameter_bounds.h"
#include "kernel/patch/patch_model_support.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IKernel.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace Qev::qevx {

namespace {

// Appends the text with every backslash doubled and every semicolon escaped.
void AppendKeyPart(std::string& key, std::string_view text)
{
    for (char c : text) {
        if (c == '\\' || c == ';')
            key += '\\';
        key += c;
    }
}

// The key of a class in the reader's tables of answers: catalog id, NUL, class id.
std::string ClassKey(std::string_view catalogID, std::string_view classID)
{
    std::string key;
    key.reserve(catalogID.size() + 1 + classID.size());
    key += catalogID;
    key += '\0';
    key += classID;
    return key;
}

// The decimal integer at the start of the text, non-zero meaning true.
bool LeadingFlag(const tqc::XmlText& text) { return std::strtol(text.c_str(), nullptr, 10) != 0; }

// Only "0" clears a parameter flag.
bool ParameterFlag(std::string_view text) { return text != "0"; }

template <class... Args>
std::string Format(const char* format, const Args&... args)
{
    const int length = std::snprintf(nullptr, 0, format, args.c_str()...);
    if (length <= 0)
        return {};
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::snprintf(buffer.data(), buffer.size(), format, args.c_str()...);
    return std::string(buffer.data());
}

// The kernel pin blocks of the legacy subpatch pin lists, each cast to the
// interface of its kind.
struct LegacyPinList {
    const char* list;
    const char* element;
    const char* classID;
    ISubpatchPinBlock* (*cast)(IBlock* block);
};
template <class T>
ISubpatchPinBlock* CastPinBlock(IBlock* block)
{
    return MustCast<T>(block);
}
constexpr LegacyPinList kLegacyPinLists[] = {
    {"SubpatchInputPins", "SubpatchInputPin", "subpatch_input_pin", &CastPinBlock<ISubpatchInputPinBlock>},
    {"SubpatchOutputPins", "SubpatchOutputPin", "subpatch_output_pin", &CastPinBlock<ISubpatchOutputPinBlock>},
    {"SubpatchParameterPins", "SubpatchParameterPin", "subpatch_parameter_pin",
     &CastPinBlock<ISubpatchParameterPinBlock>},
};

// The legacy link end attributes and the pin of the pin block they name.
struct LegacyEnd {
    const char* attribute;
    bool input;  // the block's input "input"; else its output "output"
};
constexpr LegacyEnd kLegacyEnds[] = {
    {"SubpatchInputPin", false},
    {"SubpatchOutputPin", true},
    {"SubpatchParameterPin", false},
};

}  // namespace

PatchReader::PatchReader(IKernelServices* services, int version, const std::string& path, const ReadScope& scope)
    : m_services(services),
      m_version(version),
      m_folder(ParentFolder(path)),
      m_scope(scope),
      m_usePlaceholder(KernelFlag(services, "use_placeholder")),
      m_relativeNames(KernelFlag(services, "use_relative_pathnames"))
{
}

void PatchReader::Read(IPatch* patch, XmlElement* root)
{
    const char* rootName = m_version >= 3 ? "MainPatch" : "Patch";
    // A document without the element of its version holds no patch.
    XmlElement* top = FirstElementFrom(root, rootName);
    if (!top || Attribute(top, "version") != std::to_string(m_version))
        throw StorageError(MSG_UNKNOWN_VERSION);
    m_blockTable.clear();
    m_patchPinTable.clear();
    m_initInfoClasses.clear();
    m_storedFormClasses.clear();
    m_root = patch;
    if (m_version >= 3) {
        // Elements of no kind the reader knows, however many, are no patch:
        // a load of it would run as an empty patch without a word.
        top = Child(top, "Patch");
        if (!top)
            throw StorageError(MSG_NOT_A_PATCH);
    }
    if (top)
        ReadPatch(patch, top, true);
}

const tqc::XmlText& PatchReader::Attribute(const XmlElement* element, const char* name)
{
    static const tqc::XmlText kNone;
    return element ? element->Attribute(name) : kNone;
}

namespace {

// The reader's names are mostly the same constant texts: the entry of the
// same address is looked for first, then the entry of the same characters.
template <class Entries>
auto FindName(Entries& entries, const char* name) -> decltype(&entries.front())
{
    for (auto& entry : entries)
        if (entry.first == name)
            return &entry;
    for (auto& entry : entries)
        if (entry.first[0] == name[0] && std::strcmp(entry.first, name) == 0)
            return &entry;
    return nullptr;
}

}  // namespace

const tqc::XmlText& PatchReader::Attributes::operator[](const char* name) const
{
    const Entry* entry = FindName(m_entries, name);
    return entry ? entry->second : Attribute(nullptr, name);
}

void PatchReader::Attributes::Set(const char* name, tqc::XmlText value)
{
    if (Entry* entry = FindName(m_entries, name))
        entry->second = value;
    else
        m_entries.emplace_back(name, value);
}

void PatchReader::Attributes::Add(const char* name, tqc::XmlText value) { m_entries.emplace_back(name, value); }

void PatchReader::Attributes::Reserve(std::size_t count) { m_entries.reserve(count); }

const tqc::XmlText& PatchReader::Attributes::at(const char* name) const
{
    if (const Entry* entry = FindName(m_entries, name))
        return entry->second;
    throw std::out_of_range(name);
}

std::vector<std::pair<const char*, std::string_view>> PatchReader::Attributes::Sorted() const
{
    std::vector<std::pair<const char*, std::string_view>> sorted;
    sorted.reserve(m_entries.size());
    for (const auto& [name, value] : m_entries)
        sorted.emplace_back(name, value);
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return std::strcmp(a.first, b.first) < 0; });
    return sorted;
}

PatchReader::Attributes PatchReader::AttributeMap(const XmlElement* element,
                                                  std::initializer_list<const char*> names, std::size_t more)
{
    Attributes attributes;
    // Allocated once, at the size the reader fills: a small list comes from
    // the allocator's quick bins, where a list of 32 entries did not.
    attributes.Reserve(names.size() + more);
    for (const char* name : names)  // each name once
        attributes.Add(name, Attribute(element, name));
    return attributes;
}

const tqc::XmlText& PatchReader::Text(const XmlElement* element)
{
    static const tqc::XmlText kNone;
    return element ? element->Text() : kNone;
}

XmlElement* PatchReader::Child(const XmlElement* parent, const char* name) { return FirstChildElement(parent, name); }

XmlElement* PatchReader::Next(const XmlElement* element, const char* name)
{
    return NextSiblingElement(element, name);
}

std::string PatchReader::Key(IPatch* patch, std::string_view id)
{
    // Made in one string: the key of every block and of both ends of every link.
    char number[24];
    const std::size_t digits = static_cast<std::size_t>(
        std::to_chars(number, number + sizeof number, static_cast<unsigned long long>(patch->GetInstanceID())).ptr -
        number);
    std::string key;
    key.reserve(digits + id.size() + 2);
    AppendKeyPart(key, std::string_view(number, digits));
    key += ';';
    AppendKeyPart(key, id);
    if (id.empty())
        key += ';';
    return key;
}

void PatchReader::Warn(IPatch* patch, const std::string& text)
{
    try {
        if (IEventDispatcher* dispatcher = PatchModelServices(m_services).GetEventDispatcher())
            dispatcher->FireMessage(MessageSource(patch), MESSAGE_LEVEL_WARNING, text.c_str());
    } catch (...) {
    }
}

void PatchReader::AddCreated(IObject* object, bool topLevel)
{
    if (topLevel && m_scope.created)
        m_scope.created->Add(object);
}

void PatchReader::AddCreatedBlock(IBlock* block, std::string_view label, bool topLevel)
{
    AddCreated(block, topLevel);
    if (topLevel && m_scope.labels)
        m_scope.labels->emplace_back(block, std::string(label));
}

// ---- Patches and property sets -----------------------------------------------

void PatchReader::ReadPatch(IPatch* patch, XmlElement* element, bool topLevel)
{
    UpdateScope scope(patch);
    ReadProperties(patch, element->FirstChild());
    ReadBlocks(patch, element, topLevel);
    if (m_version >= 2)
        ReadPatchPins(patch, element, topLevel);
    if (m_version >= 3 && m_version <= 5)
        ReadLegacyPinLists(patch, element, topLevel);
    if (m_version >= 2)
        ReadCustomObjects(patch, element, topLevel);
    ReadLinks(patch, element, topLevel);
}

void PatchReader::ReadProperties(IObject* object, XmlElement* first)
{
    const XmlElement* properties = FirstElementFrom(first, "Properties");
    if (!properties)
        return;
    IPropertyContainer& container = Properties(object);
    for (XmlElement* set = Child(properties, "PropertySet"); set; set = Next(set, "PropertySet")) {
        const tqc::XmlText& setName = Attribute(set, "name");
        for (XmlElement* property = Child(set, "Property"); property; property = Next(property, "Property"))
            container.SetPropertyValueFromText(setName.c_str(), Attribute(property, "name").c_str(),
                                               Text(property).c_str());
    }
}

// ---- Blocks ---------------------------------------------------------------------

void PatchReader::ReadBlocks(IPatch* patch, XmlElement* patchElement, bool topLevel)
{
    // The elements read stay whole: the storage takes the tree apart on a
    // thread of its own once the patch is read, so that its pieces are not
    // the next allocations of the objects the patch is made of.
    XmlElement* blocks = Child(patchElement, "Blocks");
    for (XmlElement* element = Child(blocks, "Block"); element; element = Next(element, "Block")) {
        // A load cancelled from another thread ends before its next block.
        if (m_root && m_root->IsLoadCancelled())
            throw StorageError(MSG_LOAD_CANCELLED);
        ReadBlock(patch, element, topLevel);
    }
}

counted<IBlock> PatchReader::ReadBlock(IPatch* patch, XmlElement* element, bool topLevel)
{
    // Versions 1 to 4 know only the identity attributes.
    Attributes attributes =
        AttributeMap(element, {"id", "catalog", "class-id", "label"},
                     m_version >= 5 ? RunTimeAttributes().size() + WindowAttributes().size() : 0);
    if (m_version >= 5) {
        // Names of their own, apart from the identity attributes.
        for (const StandardAttribute& attribute : RunTimeAttributes())
            attributes.Add(attribute.name, Attribute(element, attribute.name));
        for (const StandardAttribute& attribute : WindowAttributes())
            attributes.Add(attribute.name, Attribute(element, attribute.name));
    }

    counted<IBlock>& made = ClaimBlockID(patch, attributes.at("id"),
                                         {attributes.at("label"), attributes.at("catalog"), attributes.at("class-id")});
    m_placeheld.reset();
    counted<IBlock> block = CreateBlock(patch, element, attributes);
    IBlockOperations& operations = Operations(block.get());
    const tqc::XmlText& label = attributes.at("label");
    ReadProperties(block.get(), element->FirstChild());
    if (m_version >= 3 && IsSubpatchClass(attributes.at("catalog"), attributes.at("class-id"))) {
        m_placeheld.reset();
        ReadNestedPatch(patch, block.get(), element, label);
    } else {
        InitializeBlock(patch, block.get(), operations, element, attributes);
    }
    if (const std::optional<Placeheld> placeheld = std::exchange(m_placeheld, std::nullopt))
        Warn(patch, Format(StorageMessage(MSG_BLOCK_PLACEHELD), placeheld->description, placeheld->error));

    patch->AddBlock(block.get(), label.c_str());
    made = block;
    if (m_version >= 5)
        ApplyStandardAttributes(operations, attributes);
    AddCreatedBlock(block.get(), label, topLevel);
    return block;
}

counted<IBlock>& PatchReader::ClaimBlockID(IPatch* patch, std::string_view id, const BlockNames& names)
{
    // The table's nodes stay where they are as it grows.
    const auto [taken, claimed] = m_blockTable.try_emplace(Key(patch, id), TableBlock{names, {}});
    if (claimed)
        return taken->second.block;
    const auto described = [](const BlockNames& block) {
        return "\"" + tqc::QuotedValue(block.label) + "\" (" + tqc::QuotedValue(block.catalogID) + ", " +
               tqc::QuotedValue(block.classID) + ")";
    };
    throw CLogicExceptionImpl("%s", Format(StorageMessage(MSG_DUPLICATE_BLOCK_ID), tqc::QuotedValue(id),
                                           described(taken->second.names), described(names))
                                        .c_str());
}

counted<IBlock> PatchReader::CreateBlock(IPatch* patch, XmlElement* element, const Attributes& attributes)
{
    const tqc::XmlText& catalogID = attributes.at("catalog");
    const tqc::XmlText& classID = attributes.at("class-id");
    const char* madeCatalogID = catalogID.c_str();
    const char* madeClassID = classID.c_str();
    if (!m_model)
        m_model = &PatchModelServices(m_services);
    IPatchModelServices& model = *m_model;
    const auto toldByAPin = [&] {
        for (const auto& [list, item] :
             {std::pair{"Parameters", "Parameter"}, {"Inputs", "Input"}, {"Outputs", "Output"}})
            for (XmlElement* pin = Child(Child(element, list), item); pin; pin = Next(pin, item))
                if (model.FindStoredBlockClass(catalogID.c_str(), classID.c_str(), Attribute(pin, "id").c_str(),
                                               &madeCatalogID, &madeClassID))
                    return true;
        return false;
    };
    // Whether any pin can tell is a class's answer, asked once a read.
    std::string key = ClassKey(catalogID, classID);
    auto storedForms = m_storedFormClasses.find(key);
    if (storedForms == m_storedFormClasses.end())
        storedForms =
            m_storedFormClasses.emplace(std::move(key), model.HasStoredBlockForms(catalogID.c_str(), classID.c_str()))
                .first;
    if (storedForms->second)
        toldByAPin();
    try {
        return counted<IBlock>(m_services->CreateBlock(madeCatalogID, madeClassID));
    } catch (const IException& e) {
        if (!m_usePlaceholder)
            throw;
        // The reason stays with the user (a class that is not installed, or a
        // module whose code cannot be loaded), once the placeholder holds the
        // block's stored pins.
        m_placeheld = Placeheld{DescribeAttributes(attributes.Sorted()), e.GetDescription() ? e.GetDescription() : ""};
    }
    counted<IBlock> placeholder(m_services->CreateBlock(kKernelCatalog, kPlaceholderClass));
    IPropertyContainer& properties = Properties(placeholder.get());
    properties.SetPropertyValueFromText(kKernelSet, kOriginalCatalogProperty, catalogID.c_str());
    properties.SetPropertyValueFromText(kKernelSet, kOriginalClassProperty, classID.c_str());
    return placeholder;
}

void PatchReader::ReadNestedPatch(IPatch* patch, IBlock* block, XmlElement* element, std::string_view label)
{
    if (m_nesting == kMaxSubpatchNesting)
        throw NestingTooDeep(std::string(label));
    ISubpatchBlockOperations& subpatch = *MustCast<ISubpatchBlockOperations>(block);
    IKernel* kernel = patch->GetKernel();
    if (!kernel)
        throw CLogicExceptionImpl("The patch has no kernel to make the inner patch of a subpatch.\n");
    counted<IPatch> inner(kernel->CreatePatch());
    if (XmlElement* patchElement = Child(element, "Patch")) {
        // A failure ends the whole read, so the count needs no unwinding.
        ++m_nesting;
        ReadPatch(inner.get(), patchElement, false);
        --m_nesting;
    }
    subpatch.SetPatch(inner.get());
}

void PatchReader::InitializeBlock(IPatch* patch, IBlock* block, IBlockOperations& operations, XmlElement* element,
                                  const Attributes& attributes)
{
    counted<IBlockSignature> signature(m_services->CreateBlockSignature(block));
    counted<IBlockLayout> layout(m_services->CreateBlockLayout(block));
    IBlockSignatureOperations& newSignature = Signature(signature.get());
    if (IBlockSignatureOperations* current = m_signatures(operations.GetSignature()))
        newSignature.SetClassTexts(current->GetClassTexts());

    const tqc::XmlText& label = attributes.at("label");
    const BlockContext context{patch, block, newSignature, m_layouts(layout.get()), label};
    if (XmlElement* list = Child(element, "Parameters"))
        for (XmlElement* parameter = Child(list, "Parameter"); parameter; parameter = Next(parameter, "Parameter"))
            ReadPinElement(context, parameter, "parameter", &PatchReader::ReadParameter);
    XmlElement* inputs = Child(element, "Inputs");
    XmlElement* outputs = Child(element, "Outputs");
    if (inputs)
        for (XmlElement* input = Child(inputs, "Input"); input; input = Next(input, "Input"))
            ReadPinElement(context, input, "input", &PatchReader::ReadInput);
    if (outputs)
        for (XmlElement* output = Child(outputs, "Output"); output; output = Next(output, "Output"))
            ReadPinElement(context, output, "output", &PatchReader::ReadOutput);
    // Every writer stores both lists, empty or not: a block with neither was
    // written by hand and holds the values it sets.
    newSignature.SetValuesAlone(!inputs && !outputs);
    if (auto* kernel = dynamic_cast<CBlockSignatureImpl*>(signature.get()))
        kernel->SetReadFromAFile(true);
    const tqc::XmlText& privateData = Text(Child(element, "PrivateData"));
    // A value outside its domain is refused as a set refuses it: the
    // parameter keeps the default of its class.
    RefuseValuesOutsideDomains(context, attributes);

    try {
        operations.InitInstance(signature.get(), layout.get(), privateData.c_str());
    } catch (const IException& e) {
        if (m_version >= 3)
            Warn(patch, Format(StorageMessage(MSG_BLOCK_INIT_FAILED), DescribeAttributes(attributes.Sorted()),
                               std::string(e.GetDescription() ? e.GetDescription() : "")));
        throw;
    }
    WarnParametersNotKept(context, operations);
}

void PatchReader::ReadPinElement(const BlockContext& context, XmlElement* element, const char* kind,
                                 void (PatchReader::*read)(const BlockContext&, XmlElement*))
{
    std::string error;
    try {
        (this->*read)(context, element);
        return;
    } catch (const IException& e) {
        error = e.GetDescription() ? e.GetDescription() : "";
    }
    // Only a class that no catalog has is left out: any other failure of the
    // element ends the read as it did.
    const tqc::XmlText& catalogID = Attribute(element, "catalog");
    const tqc::XmlText& classID = Attribute(element, "class-id");
    bool known = true;
    try {
        known = counted<IDatatype>(m_services->CreateDatatype(catalogID.c_str(), classID.c_str())).get() != nullptr;
    } catch (const IException&) {
        known = false;
    }
    if (known)
        throw CLogicExceptionImpl("%s", error.c_str());
    // The read ends (a placeholder keeps its stored pins whole, or nothing):
    // the error names the block, the pin and the class.
    while (!error.empty() && (error.back() == '\n' || error.back() == '.'))
        error.pop_back();
    if (const std::optional<Placeheld> placeheld = std::exchange(m_placeheld, std::nullopt)) {
        // No placeholder holds the block: the read ends, saying what the
        // user can load for the patch to open.
        std::string made = placeheld->error;
        while (!made.empty() && (made.back() == '\n' || made.back() == '.'))
            made.pop_back();
        std::string family = "QEV_" + std::string(catalogID.c_str()) + "_SIMULATED";
        for (char& c : family) {
            const auto byte = static_cast<unsigned char>(c);
            c = std::isalnum(byte) ? static_cast<char>(std::toupper(byte)) : '_';
        }
        throw CLogicExceptionImpl("%s", Format(StorageMessage(MSG_BLOCK_NOT_PLACEHELD), tqc::QuotedValue(context.label),
                                               std::string(kind), tqc::QuotedValue(Attribute(element, "id")),
                                               tqc::QuotedValue(catalogID), tqc::QuotedValue(classID), family,
                                               placeheld->description, made)
                                            .c_str());
    }
    throw CLogicExceptionImpl("%s", Format(StorageMessage(MSG_PIN_CLASS_UNKNOWN), std::string(kind),
                                           tqc::QuotedValue(Attribute(element, "id")), tqc::QuotedValue(context.label),
                                           tqc::QuotedValue(catalogID), tqc::QuotedValue(classID), error + ".")
                                        .c_str());
}

void PatchReader::WarnParametersNotKept(const BlockContext& context, IBlockOperations& operations)
{
    IBlockSignatureOperations* kept = m_signatures(operations.GetSignature());
    if (!kept || &context.signature == kept)
        return;
    IPinSignatureCollection<IParameterPinSignature>* stored = context.signature.GetParameters();
    IPinSignatureCollection<IParameterPinSignature>* own = kept->GetParameters();
    std::string ids;
    for (std::int32_t i = 0; i < stored->GetCount(); ++i) {
        IParameterPinSignature* parameter = stored->GetAt(i);
        const char* id = parameter->GetID();
        if (!id || std::strncmp(id, "kernel::", 8) == 0 || own->Contains(id))
            continue;
        if (ids.empty())
            for (std::int32_t k = 0; k < own->GetCount(); ++k)
                if (const char* ownID = own->GetAt(k)->GetID(); ownID && std::strncmp(ownID, "kernel::", 8) != 0)
                    ids += (ids.empty() ? "\"" : ", \"") + tqc::QuotedValue(ownID) + "\"";
        Warn(context.patch, Format(StorageMessage(MSG_PARAMETER_NOT_KEPT), tqc::QuotedValue(id),
                                   tqc::QuotedValue(context.label), tqc::QuotedValue(ObjectText(parameter->GetDatatype())),
                                   ids.empty() ? std::string("none") : ids));
    }
}

void PatchReader::ApplyStandardAttributes(IBlockOperations& operations, const Attributes& attributes)
{
    IBlockSignatureOperations& signature = Signature(operations.GetSignature());
    auto apply = [&](std::span<const StandardAttribute> list) {
        for (const StandardAttribute& attribute : list) {
            const tqc::XmlText& text = attributes.at(attribute.name);
            if (!text.empty())
                SetStandardValue(signature, attribute, std::string(text));
        }
    };
    apply(RunTimeAttributes());
    // Window attributes are written for display blocks only and read on the same condition.
    if (operations.IsOwnerDrawn())
        apply(WindowAttributes());
}

// ---- Parameters, inputs and outputs -----------------------------------------------

IParameterPinSignature* PatchReader::DeclareParameter(const BlockContext& context, XmlElement* element)
{
    Attributes a =
        AttributeMap(element, {"id", "catalog", "class-id", "design-time", "run-time", "enabled", "group_index"});
    const XmlElement* domain = Child(element, "Domain");
    const tqc::XmlText& domainCatalog = Attribute(domain, "catalog");
    const tqc::XmlText& domainClass = Attribute(domain, "class-id");
    const std::int32_t group = ParseInt(a["group_index"], 0);
    IParameterPinSignature* parameter = nullptr;
    if (m_version == 1 && context.signature.GetClassTexts()) {
        parameter = context.signature.AddParameter(a["id"].c_str(), a["catalog"].c_str(), a["class-id"].c_str(),
                                                   domainCatalog.c_str(), domainClass.c_str(), nullptr, group);
    } else {
        // Version 1 stores no init infos.
        const counted<IDatatypeInitInfo> initInfo =
            m_version == 1 ? counted<IDatatypeInitInfo>()
                           : ReadInitInfo(context, a["id"].c_str(), a["catalog"], a["class-id"], element);
        // The texts are passed as the element holds them, without a copy.
        parameter = context.signature.AddParameterEx(a["id"].c_str(), Attribute(element, "name").c_str(),
                                                     Attribute(element, "description").c_str(),
                                                     a["catalog"].c_str(), a["class-id"].c_str(),
                                                     domainCatalog.c_str(), domainClass.c_str(), initInfo.get(), group);
    }
    parameter->SetDesignTime(ParameterFlag(a["design-time"]));
    parameter->SetRunTime(ParameterFlag(a["run-time"]));
    parameter->SetEnabled(ParameterFlag(a["enabled"]));
    if (!parameter->GetDatatype())
        throw StorageError(MSG_NULL_DATATYPE);
    return parameter;
}

void PatchReader::ReadParameter(const BlockContext& context, XmlElement* element)
{
    IParameterPinSignature* parameter = DeclareParameter(context, element);
    if (m_version == 1) {
        // The value is the parameter element's own text; nothing else is stored.
        ReadValue(context, parameter, element);
        return;
    }
    if (const XmlElement* value = Child(element, "Value"))
        ReadValue(context, parameter, value);
    ReadDomain(parameter, element);
    ReadLayout(context, parameter, element);
}

namespace {

// The bounds of a parameter: those its stored domain has, and of the bounds
// it lacks those its class declares today (a patch file written before the
// parameter had a domain, or before its domain had that bound).
struct Limits {
    double minimum = 0, maximum = 0;
    std::int32_t minimumKind = DOMAIN_BOUND_NONE, maximumKind = DOMAIN_BOUND_NONE;

    void Take(IDatatypeDomain* domain, bool missingOnly)
    {
        double low = 0, high = 0;
        std::int32_t lowKind = DOMAIN_BOUND_NONE, highKind = DOMAIN_BOUND_NONE;
        if (auto* ints = dynamic_cast<IIntDomain*>(domain)) {
            std::int32_t a = 0, b = 0;
            ints->GetBounds(&a, &lowKind, &b, &highKind);
            low = a;
            high = b;
        } else if (auto* reals = dynamic_cast<IDoubleDomain*>(domain)) {
            reals->GetBounds(&low, &lowKind, &high, &highKind);
        } else {
            return;
        }
        if (lowKind != DOMAIN_BOUND_NONE && (!missingOnly || minimumKind == DOMAIN_BOUND_NONE)) {
            minimum = low;
            minimumKind = lowKind;
        }
        if (highKind != DOMAIN_BOUND_NONE && (!missingOnly || maximumKind == DOMAIN_BOUND_NONE)) {
            maximum = high;
            maximumKind = highKind;
        }
    }
    // As a parameter takes values: an exclusive bound is not admitted, not a
    // number lies outside any bound (the double domain's epsilon aside). The
    // value is the parameter's number, an integer or not.
    bool Admit(double v, bool integer) const
    {
        if (std::isnan(v))
            return minimumKind == DOMAIN_BOUND_NONE && maximumKind == DOMAIN_BOUND_NONE;
        const double epsilon = integer ? 0.0 : std::numeric_limits<double>::epsilon();
        if (minimumKind == DOMAIN_BOUND_INCLUSIVE && v < minimum)
            return false;
        if (minimumKind == DOMAIN_BOUND_EXCLUSIVE && (integer ? v <= minimum : v < minimum + epsilon))
            return false;
        if (maximumKind == DOMAIN_BOUND_INCLUSIVE && v > maximum)
            return false;
        if (maximumKind == DOMAIN_BOUND_EXCLUSIVE && (integer ? v >= maximum : v > maximum - epsilon))
            return false;
        return true;
    }
};

}  // namespace

IBlockSignatureOperations* PatchReader::DeclaredSignature(const tqc::XmlText& catalogID, const tqc::XmlText& classID)
{
    std::string key = ClassKey(catalogID, classID);
    auto found = m_declaredClasses.find(key);
    if (found == m_declaredClasses.end()) {
        counted<IBlock> reference;
        try {
            reference.reset(m_services->CreateBlock(catalogID.c_str(), classID.c_str()));
            Operations(reference.get()).InitInstance(nullptr, nullptr, nullptr);
        } catch (const IException&) {
            reference.reset();  // a placeholder keeps what was stored
        }
        found = m_declaredClasses.emplace(std::move(key), std::move(reference)).first;
    }
    return found->second ? m_signatures(Operations(found->second.get()).GetSignature()) : nullptr;
}

void PatchReader::RefuseValuesOutsideDomains(const BlockContext& context, const Attributes& attributes)
{
    IBlockSignatureOperations* declaredSignature = DeclaredSignature(attributes.at("catalog"), attributes.at("class-id"));
    if (!declaredSignature)
        return;
    IPinSignatureCollection<IParameterPinSignature>* declared = declaredSignature->GetParameters();
    IPinSignatureCollection<IParameterPinSignature>* stored = context.signature.GetParameters();
    for (std::int32_t i = 0; i < stored->GetCount(); ++i) {
        IParameterPinSignature* parameter = stored->GetAt(i);
        IDatatype* value = parameter->GetDatatype();
        // Only numbers have bounds: the value is cast once, before any lookup.
        double number = 0;
        bool integer = false;
        if (auto* whole = dynamic_cast<IInt*>(value)) {
            number = whole->GetValue();
            integer = true;
        } else if (auto* real = dynamic_cast<IDouble*>(value)) {
            number = real->GetValue();
        } else if (auto* time = dynamic_cast<ITime*>(value)) {
            // A time has no domain, but may bound what its block keeps.
            number = static_cast<double>(time->GetValue());
            integer = true;
        } else {
            continue;
        }
        // A parameter the class no longer declares (the earlier form of one)
        // is the block's to read.
        if (!declared->Contains(parameter->GetID()))
            continue;
        IParameterPinSignature* own = declared->GetItem(parameter->GetID());
        if (!own->GetDatatype() || !SameClass(m_services, parameter->GetDatatypeClass(), own->GetDatatypeClass()))
            continue;
        // The bound the class declares for the number (qev/IParameterBounds.h)
        // is the stored parameter's too, and a "no limit" is replaced as the
        // bound says, whatever the stored domain admits.
        if (const std::optional<ParameterBound> bound = DeclaredBoundOf(declaredSignature, parameter->GetID())) {
            if (auto* storedBounds = dynamic_cast<IParameterBounds*>(&context.signature))
                storedBounds->SetParameterBound(parameter->GetID(), *bound);
            // A number past the largest is the domain's to refuse, below; a
            // time, which has no domain, is kept at the largest.
            const bool noDomain = !dynamic_cast<IIntDomain*>(own->GetDomain()) &&
                                  !dynamic_cast<IDoubleDomain*>(own->GetDomain());
            if (const std::optional<double> kept = ReplacedByBound(*bound, number);
                kept && (bound->IsNoLimit(number) || noDomain)) {
                const std::string given = ObjectText(value);
                SetNumber(value, *kept);
                Warn(context.patch, Format(StorageMessage(MSG_VALUE_PAST_BOUND), tqc::QuotedValue(parameter->GetID()),
                                           tqc::QuotedValue(context.label), tqc::QuotedValue(given),
                                           BoundReason(*bound, number), tqc::QuotedValue(ObjectText(value))));
                continue;
            }
        }
        Limits bounds;
        bounds.Take(parameter->GetDomain(), false);
        bounds.Take(own->GetDomain(), true);
        if (bounds.Admit(number, integer))
            continue;
        Warn(context.patch, Format(StorageMessage(MSG_VALUE_OUT_OF_DOMAIN), tqc::QuotedValue(parameter->GetID()),
                                   tqc::QuotedValue(context.label), tqc::QuotedValue(ObjectText(value)),
                                   tqc::QuotedValue(ObjectText(own->GetDatatype()))));
        value->CopyFrom(own->GetDatatype());
    }
}

void PatchReader::EndDeclaredClasses() noexcept
{
    for (auto& [key, reference] : m_declaredClasses)
        try {
            if (reference)
                Operations(reference.get()).DoneInstance();
        } catch (...) {
        }
    m_declaredClasses.clear();
}

void PatchReader::ReadValue(const BlockContext& context, IParameterPinSignature* parameter,
                            const XmlElement* valueElement)
{
    const tqc::XmlText& text = Text(valueElement);
    if (!ReadObjectText(parameter->GetDatatype(), text)) {
        if (!text.empty())
            Warn(context.patch, Format(StorageMessage(MSG_VALUE_REFUSED), tqc::QuotedValue(parameter->GetID()),
                                       tqc::QuotedValue(context.label), tqc::QuotedValue(text),
                                       tqc::QuotedValue(ObjectText(parameter->GetDatatype()))));
        return;
    }
    // A colour's channels lie in 0 to 1: one outside is clamped to it, where
    // the drawing would take its value modulo 256.
    if (auto* colour = dynamic_cast<IRGBColor*>(parameter->GetDatatype())) {
        RGB_COLOR_VALUE value = *colour->GetValue();
        const auto clamp = [](double& channel) {
            const double kept = std::isnan(channel) ? 0.0 : std::clamp(channel, 0.0, 1.0);
            const bool changed = kept != channel || std::isnan(channel);
            channel = kept;
            return changed;
        };
        const bool red = clamp(value.red), green = clamp(value.green), blue = clamp(value.blue);
        if (red || green || blue) {
            colour->SetValue(&value);
            Warn(context.patch, Format(StorageMessage(MSG_VALUE_PAST_BOUND), tqc::QuotedValue(parameter->GetID()),
                                       tqc::QuotedValue(context.label), tqc::QuotedValue(text),
                                       std::string("each channel of a colour lies in 0 to 1"),
                                       tqc::QuotedValue(ObjectText(colour))));
        }
    }
}

counted<IDatatypeInitInfo> PatchReader::ReadInitInfo(const BlockContext& context, const char* parameterID,
                                                     const tqc::XmlText& catalogID, const tqc::XmlText& classID,
                                                     XmlElement* parameterElement)
{
    const XmlElement* element = Child(parameterElement, "InitInfo");
    if (!element || catalogID.empty() || classID.empty())
        return {};
    counted<IDatatypeInitInfo> initInfo;
    try {
        // Most classes make no init info: asking first spares the exception
        // that making one would throw. The answer is a class's, asked once a read.
        std::string name = ClassKey(catalogID, classID);
        auto known = m_initInfoClasses.find(name);
        if (known == m_initInfoClasses.end()) {
            bool has = false;
            try {
                has = m_services->DatatypeHasInitInfo(catalogID.c_str(), classID.c_str());
            } catch (const IException&) {
            }
            known = m_initInfoClasses.emplace(std::move(name), has).first;
        }
        if (!known->second)
            return {};
        initInfo.reset(m_services->CreateDatatypeInitInfo(catalogID.c_str(), classID.c_str()));
        if (initInfo && !initInfo->UnserializeFromText(Text(element).c_str())) {
            initInfo.reset();
            const tqc::XmlText& text = Text(element);
            Warn(context.patch, Format(StorageMessage(MSG_INIT_INFO_REFUSED), tqc::QuotedValue(parameterID),
                                       tqc::QuotedValue(context.label), tqc::QuotedValue(text),
                                       std::string(text.empty() ? "it is empty" : "its class does not read it"),
                                       std::string("the class's own")));
        }
    } catch (const IException&) {
    }
    return initInfo;
}

void PatchReader::ReadDomain(IParameterPinSignature* parameter, XmlElement* parameterElement)
{
    const XmlElement* element = Child(parameterElement, "Domain");
    IDatatypeDomain* domain = parameter->GetDomain();
    if (element && domain)
        ReadObjectText(domain, Text(element));
}

void PatchReader::ReadLayout(const BlockContext& context, IParameterPinSignature* parameter,
                             XmlElement* parameterElement)
{
    const XmlElement* element = Child(parameterElement, "Layout");
    if (!element || !context.layout)
        return;
    const Attributes a = AttributeMap(element, {"catalog", "class-id"});
    if (a.at("catalog").empty() || a.at("class-id").empty())
        return;
    IDatatypeLayout* layout =
        context.layout->CreateParameterLayout(parameter->GetID(), a.at("catalog").c_str(), a.at("class-id").c_str());
    if (!layout)
        return;
    ReadObjectText(layout, Text(element));

    if (!m_relativeNames || m_folder.empty() ||
        !IsClass(m_services, parameter->GetDatatypeClass(), kKernelCatalog, "string") ||
        !(IsClass(m_services, layout->GetClass(), kKernelCatalog, "filename") ||
          IsClass(m_services, layout->GetClass(), kKernelCatalog, "foldername")))
        return;
    auto* value = dynamic_cast<IString*>(parameter->GetDatatype());
    const std::string stored = value && value->GetValue() ? value->GetValue() : "";
    if (stored.empty())
        return;
    const std::string absolute = MakeAbsoluteName(stored, m_folder);
    if (absolute != stored)
        value->SetValue(absolute.c_str());
}

void PatchReader::ReadInput(const BlockContext& context, XmlElement* element)
{
    const bool withTexts = !context.signature.GetClassTexts();
    // Room for the texts and the two requirements added below.
    Attributes a = AttributeMap(element, {"id", "catalog", "class-id", "read-write", "group_index"}, 4);
    if (withTexts) {
        a.Set("name", Attribute(element, "name"));
        a.Set("description", Attribute(element, "description"));
    }
    if (const tqc::XmlText& required = Attribute(element, "required"); !required.empty()) {
        a.Set("required_for_initialization", required);
        a.Set("required_for_execution", required);
    } else {
        a.Set("required_for_initialization", Attribute(element, "required_for_initialization"));
        a.Set("required_for_execution", Attribute(element, "required_for_execution"));
    }
    const bool forInit = LeadingFlag(a["required_for_initialization"]);
    const bool forExecution = LeadingFlag(a["required_for_execution"]);
    const bool readWrite = LeadingFlag(a["read-write"]);
    const std::int32_t group = ParseInt(a["group_index"], 0);
    IInputPinSignature* input =
        withTexts ? context.signature.AddInputEx(a["id"].c_str(), a["name"].c_str(), a["description"].c_str(),
                                                 a["catalog"].c_str(), a["class-id"].c_str(), forInit,
                                                 forExecution, readWrite, group)
                  : context.signature.AddInput(a["id"].c_str(), a["catalog"].c_str(), a["class-id"].c_str(),
                                               forInit, forExecution, readWrite, group);
    if (m_version < 3 || !input)
        return;
    IObjectClassReferenceCollection* required = input->GetRequiredInterfaces();
    const XmlElement* list = Child(element, "RequiredInterfaces");
    for (XmlElement* entry = Child(list, "RequiredInterface"); entry && required;
         entry = Next(entry, "RequiredInterface"))
        required->Add(Attribute(entry, "catalog").c_str(), Attribute(entry, "class-id").c_str());
}

void PatchReader::ReadOutput(const BlockContext& context, XmlElement* element)
{
    const bool withTexts = !context.signature.GetClassTexts();
    Attributes a = AttributeMap(element, {"id", "catalog", "class-id", "inplace-id", "inherited-id", "group_index"});
    const std::int32_t group = ParseInt(a["group_index"], 0);
    if (withTexts)
        context.signature.AddOutputEx(a["id"].c_str(), Attribute(element, "name").c_str(),
                                      Attribute(element, "description").c_str(), a["catalog"].c_str(),
                                      a["class-id"].c_str(), a["inplace-id"].c_str(), a["inherited-id"].c_str(),
                                      group);
    else
        context.signature.AddOutput(a["id"].c_str(), a["catalog"].c_str(), a["class-id"].c_str(),
                                    a["inplace-id"].c_str(), a["inherited-id"].c_str(), group);
}

// ---- Patch pins, custom objects, legacy pin blocks ------------------------------------

void PatchReader::ReadPatchPins(IPatch* patch, XmlElement* patchElement, bool topLevel)
{
    const XmlElement* list = Child(patchElement, "PatchPins");
    for (XmlElement* element = Child(list, "PatchPin"); element; element = Next(element, "PatchPin")) {
        IPatchPin* pin = patch->AddPatchPin();
        pin->SetName(Attribute(element, "name").c_str());
        ReadProperties(pin, element->FirstChild());
        m_patchPinTable[Key(patch, Attribute(element, "id"))] = counted<IPatchPin>(pin);
        AddCreated(pin, topLevel);
    }
}

void PatchReader::ReadCustomObjects(IPatch* patch, XmlElement* patchElement, bool topLevel)
{
    const XmlElement* list = Child(patchElement, "CustomObjects");
    for (XmlElement* element = Child(list, "CustomObject"); element; element = Next(element, "CustomObject")) {
        ICustomObject* object = patch->AddCustomObject();
        ReadProperties(object, element->FirstChild());
        AddCreated(object, topLevel);
    }
}

void PatchReader::ReadLegacyPinLists(IPatch* patch, XmlElement* patchElement, bool topLevel)
{
    for (const LegacyPinList& kind : kLegacyPinLists) {
        const XmlElement* list = Child(patchElement, kind.list);
        for (XmlElement* element = Child(list, kind.element); element; element = Next(element, kind.element)) {
            const Attributes a = AttributeMap(element, {"id", "SubpatchPinId", "SubpatchPinName",
                                                        "SubpatchPinDescription"});
            counted<IBlock>& made =
                ClaimBlockID(patch, a.at("id"), {a.at("SubpatchPinId"), kKernelCatalog, kind.classID});
            counted<IBlock> block(m_services->CreateBlock(kKernelCatalog, kind.classID));
            ISubpatchPinBlock& pinBlock = *kind.cast(block.get());
            pinBlock.InitInstance(nullptr, nullptr, nullptr);
            pinBlock.SetPinID(a.at("SubpatchPinId").c_str());
            pinBlock.SetPinName(a.at("SubpatchPinName").c_str());
            pinBlock.SetPinDescription(a.at("SubpatchPinDescription").c_str());
            ReadProperties(block.get(), element->FirstChild());
            patch->AddBlock(block.get(), a.at("SubpatchPinId").c_str());
            made = block;
            AddCreatedBlock(block.get(), a.at("SubpatchPinId"), topLevel);
        }
    }
}

// ---- Links ---------------------------------------------------------------------

void PatchReader::ReadLinks(IPatch* patch, XmlElement* patchElement, bool topLevel)
{
    const XmlElement* list = Child(patchElement, "Links");
    for (XmlElement* element = Child(list, "Link"); element; element = Next(element, "Link")) {
        bool made = false;
        std::string thrown;
        try {
            if (ILink* link = ReadLink(patch, element)) {
                AddCreated(link, topLevel);
                made = true;
            }
        } catch (const IException& e) {
            thrown = e.GetDescription() ? e.GetDescription() : "";
        }
        if (!made)
            Warn(patch, Format(StorageMessage(MSG_LINK_DROPPED),
                               DescribeLink(element) + ": " + LinkRefusal(patch, element, thrown)));
    }
}

std::string PatchReader::DescribeLink(const XmlElement* element)
{
    std::string description;
    int count = 0;
    for (XmlElement* pin = Child(element, "Pin"); pin && count < 2; pin = Next(pin, "Pin"), ++count) {
        std::string end = tqc::QuotedValue(Attribute(pin, "type")) + " ";
        end += tqc::QuotedValue(Attribute(pin, "block"));
        end += tqc::QuotedValue(Attribute(pin, "patchpin"));
        if (const tqc::XmlText& id = Attribute(pin, "id"); !id.empty()) {
            end += ':';
            end += tqc::QuotedValue(id);
        }
        description += (description.empty() ? "" : " -> ") + end;
    }
    return description;
}

namespace {

std::string ClassOf(IKernelServices* services, IPinSignature* pin)
{
    const IObjectClass* datatypeClass = pin ? pin->GetDatatypeClass() : nullptr;
    if (!datatypeClass)
        return "no datatype";
    return "(" + CatalogIDOf(services, datatypeClass) + ", " + TextOrEmpty(datatypeClass->GetID()) + ")";
}

template <class Pin>
std::string IdsOf(IPinSignatureCollection<Pin>* pins)
{
    std::string ids;
    for (std::int32_t i = 0; pins && i < pins->GetCount(); ++i)
        if (const char* id = pins->GetAt(i)->GetID(); id && std::strncmp(id, "kernel::", 8) != 0)
            ids += (ids.empty() ? "\"" : ", \"") + tqc::QuotedValue(id) + "\"";
    return ids.empty() ? "none" : ids;
}

}  // namespace

std::string PatchReader::LinkRefusal(IPatch* patch, const XmlElement* element, const std::string& thrown)
{
    std::string why;
    IPinSignature* ends[2] = {nullptr, nullptr};
    int count = 0;
    for (XmlElement* pin = Child(element, "Pin"); pin && count < 2; pin = Next(pin, "Pin"), ++count) {
        const std::string type(Attribute(pin, "type"));
        const tqc::XmlText& blockID = Attribute(pin, "block");
        if (blockID.empty())
            continue;  // a patch pin's end: the kernel's refusal says it
        IBlock* block = FindBlock(patch, blockID);
        if (!block) {
            why += (why.empty() ? "" : "; ") + std::string("the patch has no block ") + tqc::QuotedValue(blockID);
            continue;
        }
        const std::string label = TextOrEmpty(patch->GetBlockLabel(block));
        IBlockSignatureOperations& signature = SignatureOf(block);
        const std::string id(Attribute(pin, "id"));
        const std::string targetType(Attribute(pin, "target_type"));
        IPinSignature* found = nullptr;
        std::string kind;
        std::string ids;
        if (type == "source") {
            kind = "output";
            if (signature.GetOutputs()->Contains(id.c_str()))
                found = signature.GetOutputs()->GetItem(id.c_str());
            ids = IdsOf(signature.GetOutputs());
        } else if (targetType == "parameter") {
            kind = "parameter";
            if (signature.GetParameters()->Contains(id.c_str()))
                found = signature.GetParameters()->GetItem(id.c_str());
            ids = IdsOf(signature.GetParameters());
        } else {
            kind = "input";
            if (signature.GetInputs()->Contains(id.c_str()))
                found = signature.GetInputs()->GetItem(id.c_str());
            ids = IdsOf(signature.GetInputs());
        }
        if (id.rfind("kernel::", 0) == 0)
            continue;  // the sync pins: the kernel's refusal says it
        if (!found) {
            why += (why.empty() ? "" : "; ") + std::string("the block \"") + tqc::QuotedValue(label) + "\" has no " +
                   kind + " \"" + tqc::QuotedValue(id) + "\" (its " + kind + "s: " + ids + ")";
            continue;
        }
        ends[type == "source" ? 0 : 1] = found;
    }
    bool hasSource = false, hasTarget = false;
    count = 0;
    for (XmlElement* pin = Child(element, "Pin"); pin && count < 2; pin = Next(pin, "Pin"), ++count) {
        hasSource = hasSource || Attribute(pin, "type") == "source";
        hasTarget = hasTarget || Attribute(pin, "type") == "target";
    }
    if (!hasSource || !hasTarget)
        why += (why.empty() ? "" : "; ") + std::string(hasSource ? "the link names no target" : "the link names no source");
    if (!why.empty())
        return why;
    std::string text = thrown;
    while (!text.empty() && (text.back() == '\n' || text.back() == '.'))
        text.pop_back();
    if (ends[0] && ends[1]) {
        why = "the source's datatype is " + ClassOf(m_services, ends[0]) + ", the target's " +
              ClassOf(m_services, ends[1]);
        bool linkable = false;
        try {
            linkable = patch->CanLink(ends[0]->GetPin(), ends[1]->GetPin());
        } catch (const IException&) {
        }
        why += linkable ? "" : ", and the kernel does not link them (no conversion leads from one to the other, or the target is linked already)";
    }
    if (!text.empty())
        why += (why.empty() ? "" : "; ") + text;
    return why.empty() ? "the kernel gave no reason" : why;
}

ILink* PatchReader::ReadLink(IPatch* patch, XmlElement* element)
{
    IPin* source = nullptr;
    IPin* target = nullptr;
    bool legacySource = false;
    XmlElement* last = nullptr;
    int count = 0;
    for (XmlElement* pin = Child(element, "Pin"); pin && count < 2; pin = Next(pin, "Pin"), ++count) {
        last = pin;
        m_legacyEnd = false;
        const auto [end, type] = ReadPin(patch, pin);
        if (type == "source") {
            source = end;
            legacySource = m_legacyEnd;
        } else if (type == "target") {
            target = end;
        }
    }
    if (!source || !target)
        return nullptr;
    ILink* link = patch->Link(source, target);
    if (!link)
        throw CLogicExceptionImpl("A link cannot be established");
    ReadProperties(link, last->NextSibling());
    if (legacySource) {
        IPropertyContainer& properties = Properties(link);
        for (const char* name : {"Private.SrcPinDelta", "Private.DstPinDelta"})
            if (properties.HasProperty("gui-mdi", name))
                properties.SetPropertyValueFromText("gui-mdi", name, "0;0");
    }
    return link;
}

IBlock* PatchReader::FindBlock(IPatch* patch, std::string_view id)
{
    const auto found = m_blockTable.find(Key(patch, id));
    if (found != m_blockTable.end() && found->second.block)
        return found->second.block.get();
    INST_ID instanceID = 0;
    if (ParseInstanceID(id, instanceID) && patch->GetBlocks()->Contains(instanceID) &&
        !(m_scope.hidden && m_scope.hidden->count(instanceID)))
        return patch->GetBlocks()->GetByInstID(instanceID);
    return nullptr;
}

IPin* PatchReader::FindBlockPin(IBlock* block, const Attributes& a)
{
    IBlockSignatureOperations& signature = SignatureOf(block);
    const tqc::XmlText& type = a.at("type");
    const tqc::XmlText& id = a.at("id");
    const tqc::XmlText& targetType = a.at("target_type");
    if (type == "source") {
        if (m_version >= 2 && id == "kernel::sync_out")
            return signature.GetSyncOutSignature() ? signature.GetSyncOutSignature()->GetPin() : nullptr;
        return signature.GetOutputs()->GetItem(id.c_str())->GetPin();
    }
    if (type != "target")
        return nullptr;
    if (targetType == "parameter") {
        IParameterPinSignature* parameter = m_version >= 2 ? signature.GetParameter(id.c_str())
                                                           : signature.GetParameters()->GetItem(id.c_str());
        return parameter->GetPin();
    }
    if (m_version >= 2 && targetType == "sync-in")
        return signature.GetSyncInSignature() ? signature.GetSyncInSignature()->GetPin() : nullptr;
    return signature.GetInputs()->Contains(id.c_str()) ? signature.GetInputs()->GetItem(id.c_str())->GetPin()
                                                       : nullptr;
}

std::pair<IPin*, std::string> PatchReader::ReadPin(IPatch* patch, XmlElement* element)
{
    Attributes a = AttributeMap(element, {"type", "block", "patchpin"}, 2);  // and the two below
    // Only a block's end has a pin id and a target type.
    const XmlElement* blockEnd = a["block"].empty() ? nullptr : element;
    a.Set("id", Attribute(blockEnd, "id"));
    a.Set("target_type", Attribute(blockEnd, "target_type"));
    const std::string type(a["type"]);

    if (!a["block"].empty()) {
        IBlock* block = FindBlock(patch, a["block"]);
        return {block ? FindBlockPin(block, a) : nullptr, type};
    }
    if (m_version >= 2 && !a["patchpin"].empty()) {
        const auto found = m_patchPinTable.find(Key(patch, a["patchpin"]));
        if (found != m_patchPinTable.end())
            return {found->second.get(), type};
        INST_ID instanceID = 0;
        IObjectCollection<IPatchPin>* pins = patch->GetPatchPins();
        if (ParseInstanceID(a["patchpin"], instanceID) && pins->Contains(instanceID) &&
            !(m_scope.hidden && m_scope.hidden->count(instanceID)))
            return {pins->GetByInstID(instanceID), type};
        return {nullptr, type};
    }
    if (m_version < 3)
        return {nullptr, type};
    for (const LegacyEnd& end : kLegacyEnds) {
        const tqc::XmlText& id = Attribute(element, end.attribute);
        if (id.empty())
            continue;
        const auto found = m_blockTable.find(Key(patch, id));
        if (found == m_blockTable.end() || !found->second.block)
            return {nullptr, type};
        IBlockSignatureOperations& signature = SignatureOf(found->second.block.get());
        m_legacyEnd = true;
        return {end.input ? signature.GetInputs()->GetItem("input")->GetPin()
                          : signature.GetOutputs()->GetItem("output")->GetPin(),
                type};
    }
    return {nullptr, type};
}

}  // namespace Qev::qevx
