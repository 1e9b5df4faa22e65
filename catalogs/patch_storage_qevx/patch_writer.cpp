#include "catalogs/patch_storage_qevx/patch_writer.h"

#include <cstdio>
#include <string_view>

#include "catalogs/patch_storage_qevx/patch_serializer.h"
#include "catalogs/patch_storage_qevx/relative_paths.h"
#include "catalogs/patch_storage_qevx/serializer_support.h"
#include "catalogs/patch_storage_qevx/standard_attributes.h"
#include "catalogs/patch_storage_qevx/storage_messages.h"
#include "common/text/xml_text.h"
#include "qev/IStringDatatypes.h"

namespace Qev::qevx {

namespace {

// The instance ids of a selection.
std::set<INST_ID> SelectionIDs(IPatchObjectCollection* selection)
{
    std::set<INST_ID> ids;
    for (std::int32_t i = 0; i < selection->GetCount(); ++i)
        if (const IObject* object = selection->GetAt(i))
            ids.insert(object->GetInstanceID());
    return ids;
}

bool IsFileNameLayout(IKernelServices* services, const IObjectClass* layoutClass)
{
    return IsClass(services, layoutClass, kKernelCatalog, "filename") ||
           IsClass(services, layoutClass, kKernelCatalog, "foldername");
}

// "U+0007" for a code point.
std::string CodePointName(char32_t code)
{
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    return name;
}

// The text with every character that a document cannot hold shown as U+XXXX.
std::string Shown(std::string_view text)
{
    std::string shown;
    while (const std::optional<tqc::XmlForbiddenChar> found = tqc::FindXmlForbiddenChar(text)) {
        shown.append(text.substr(0, found->offset));
        shown += CodePointName(found->code);
        text.remove_prefix(found->offset + (found->code < 0x80 ? 1 : 3));
    }
    return shown.append(text);
}

}  // namespace

PatchWriter::Place::Place(PatchWriter& writer, std::string name) : m_writer(writer)
{
    m_writer.m_places.push_back(std::move(name));
}

PatchWriter::Place::~Place() { m_writer.m_places.pop_back(); }

void PatchWriter::CheckText(const char* what, const std::string& text) const
{
    const std::optional<tqc::XmlForbiddenChar> found = tqc::FindXmlForbiddenChar(text);
    if (!found)
        return;
    std::string place;
    for (const std::string& name : m_places)
        place += (place.empty() ? "" : ", ") + name;
    throw CLogicExceptionImpl("%s", ("The patch cannot be saved: " + (place.empty() ? "the patch" : place) + ", " +
                                     what + " holds the character " + CodePointName(found->code) + " at byte " +
                                     std::to_string(found->offset) + ", which a patch file cannot hold.\n")
                                        .c_str());
}

PatchWriter::PatchWriter(IKernelServices* services, const std::string& path, IPatchObjectCollection* selection)
    : m_services(services),
      m_folder(ParentFolder(path)),
      m_relativeNames(KernelFlag(services, "use_relative_pathnames"))
{
    if (selection)
        m_selection = SelectionIDs(selection);
}

WrittenDocument PatchWriter::Write(IPatch* patch)
{
    WrittenDocument document = WrittenDocument::Create("MainPatch");
    WrittenElement* root = document.Root();
    SetAttribute(root, "version", std::to_string(kCurrentVersion));
    WritePatch(root, patch, true);
    return document;
}

WrittenElement* PatchWriter::Append(WrittenElement* parent, const char* name)
{
    return tqc::xml::AppendElement(parent, name);
}

void PatchWriter::SetAttribute(WrittenElement* element, const char* name, const std::string& value)
{
    CheckText(name, value);
    tqc::xml::SetAttributeUnchecked(element, name, value);
}

void PatchWriter::SetText(WrittenElement* element, const std::string& text)
{
    if (!tqc::FindXmlForbiddenChar(text))
        tqc::xml::AppendTextUnchecked(element, text);
    else
        CheckText(tqc::xml::GetNodeName(element).c_str(), text);
}

const std::string& PatchWriter::CatalogOf(const IObjectClass* objectClass)
{
    auto found = m_catalogs.find(objectClass);
    if (found == m_catalogs.end())
        found = m_catalogs.emplace(objectClass, CatalogIDOf(m_services, objectClass)).first;
    return found->second;
}

bool PatchWriter::Selected(const IObject* object) const
{
    return !m_selection || m_selection->count(object->GetInstanceID()) != 0;
}

void PatchWriter::WritePatch(WrittenElement* parent, IPatch* patch, bool selected)
{
    // Nested patches are written whole, whatever the selection.
    std::optional<std::set<INST_ID>> selection;
    if (!selected)
        std::swap(selection, m_selection);

    WrittenElement* element = Append(parent, "Patch");
    WriteProperties(element, patch);

    WrittenElement* blocks = Append(element, "Blocks");
    IObjectCollection<IBlock>* blockList = patch->GetBlocks();
    for (std::int32_t i = 0; i < blockList->GetCount(); ++i)
        if (IBlock* block = blockList->GetAt(i); Selected(block))
            WriteBlock(blocks, patch, block);

    WrittenElement* pins = Append(element, "PatchPins");
    IObjectCollection<IPatchPin>* pinList = patch->GetPatchPins();
    for (std::int32_t i = 0; i < pinList->GetCount(); ++i) {
        IPatchPin* pin = pinList->GetAt(i);
        if (!Selected(pin))
            continue;
        const Place place(*this, "patch pin \"" + Shown(pin->GetName() ? pin->GetName() : "") + "\"");
        WrittenElement* pinElement = Append(pins, "PatchPin");
        SetAttribute(pinElement, "id", std::to_string(pin->GetInstanceID()));
        SetAttribute(pinElement, "name", pin->GetName() ? pin->GetName() : "");
        WriteProperties(pinElement, pin);
    }

    WrittenElement* customObjects = Append(element, "CustomObjects");
    ICollection<ICustomObject>* objectList = patch->GetCustomObjects();
    for (std::int32_t i = 0; i < objectList->GetCount(); ++i)
        if (ICustomObject* object = objectList->GetAt(i); Selected(object))
            WriteProperties(Append(customObjects, "CustomObject"), object);

    WrittenElement* links = Append(element, "Links");
    ILinkCollection* linkList = patch->GetLinks();
    for (std::int32_t i = 0; i < linkList->GetCount(); ++i) {
        ILink* link = linkList->GetAt(i);
        if (!Selected(link))
            continue;
        if (auto* target = dynamic_cast<IBlockPin*>(link->GetTargetPin());
            target && dynamic_cast<IInputPinSignature*>(target->GetPinSignature()) && !Selected(target->GetBlock()))
            continue;
        WriteLink(links, link);
    }

    if (!selected)
        std::swap(selection, m_selection);
}

void PatchWriter::WriteProperties(WrittenElement* parent, IObject* object)
{
    WrittenElement* element = Append(parent, "Properties");
    IPropertyContainer& container = PropertiesOf(object);
    for (std::int32_t s = 0; s < container.GetPropertySetCount(); ++s) {
        IPropertyCollection* set = container.GetPropertySetAt(s);
        if (!set)
            continue;
        WrittenElement* setElement = Append(element, "PropertySet");
        SetAttribute(setElement, "name", set->GetName() ? set->GetName() : "");
        for (std::int32_t p = 0; p < set->GetCount(); ++p) {
            const IProperty* property = set->GetAt(p);
            if (!property)
                continue;
            const std::string name = property->GetName() ? property->GetName() : "";
            const Place place(*this, "property \"" + Shown(set->GetName() ? set->GetName() : "") + "/" + Shown(name) +
                                         "\"");
            WrittenElement* propertyElement = Append(setElement, "Property");
            SetAttribute(propertyElement, "name", name);
            const std::int32_t length = property->GetValueAsText(nullptr, 0);
            if (length > 1) {
                std::string text(static_cast<std::size_t>(length), '\0');
                property->GetValueAsText(text.data(), length);
                text.resize(text.find('\0'));
                SetText(propertyElement, text);
            }
        }
    }
}

void PatchWriter::WriteBlock(WrittenElement* parent, IPatch* patch, IBlock* block)
{
    const char* label = patch->GetBlockLabel(block);
    const Place place(*this, "block \"" + Shown(label ? label : "") + "\"");
    WrittenElement* element = Append(parent, "Block");
    WriteBlockAttributes(element, patch, block);
    WriteProperties(element, block);

    const std::string catalogID = CatalogOf(block->GetClass());
    if (IsSubpatchClass(catalogID, ClassIDOf(block->GetClass()))) {
        ISubpatchBlockOperations& subpatch = *MustCast<ISubpatchBlockOperations>(block);
        if (subpatch.HasPatch()) {
            if (m_nesting == kMaxSubpatchNesting)
                throw NestingTooDeep(label ? label : "");
            ++m_nesting;
            WritePatch(element, subpatch.GetPatch(), false);
            --m_nesting;
        }
        return;
    }
    WriteParameters(element, block);
    WriteInputs(element, block);
    WriteOutputs(element, block);
    SetText(Append(element, "PrivateData"), ObjectText(BlockOperations(block).GetPrivateData()));
}

void PatchWriter::WriteBlockAttributes(WrittenElement* element, IPatch* patch, IBlock* block)
{
    std::string catalogID = CatalogOf(block->GetClass());
    std::string classID = ClassIDOf(block->GetClass());
    if (catalogID == kKernelCatalog && classID == kPlaceholderClass) {
        IPropertyContainer& properties = PropertiesOf(block);
        if (properties.HasProperty(kKernelSet, kOriginalCatalogProperty) &&
            properties.HasProperty(kKernelSet, kOriginalClassProperty)) {
            catalogID = PropertyText(properties, kKernelSet, kOriginalCatalogProperty);
            classID = PropertyText(properties, kKernelSet, kOriginalClassProperty);
        }
    }
    SetAttribute(element, "id", std::to_string(block->GetInstanceID()));
    SetAttribute(element, "catalog", catalogID);
    SetAttribute(element, "class-id", classID);
    const char* label = patch->GetBlockLabel(block);
    SetAttribute(element, "label", label ? label : "");

    IBlockSignatureOperations& signature = SignatureOf(block);
    auto write = [&](std::span<const StandardAttribute> attributes) {
        std::string text;
        for (const StandardAttribute& attribute : attributes)
            if (StandardValueText(signature, attribute, text))
                SetAttribute(element, attribute.name, text);
    };
    write(RunTimeAttributes());
    if (BlockOperations(block).IsOwnerDrawn())
        write(WindowAttributes());
}

std::string PatchWriter::ValueText(IBlock* block, IParameterPinSignature* parameter)
{
    IDatatype* value = parameter->GetDatatype();
    if (!value)
        throw StorageError(MSG_NULL_DATATYPE);
    std::string text = ObjectText(value);
    if (!m_relativeNames || m_folder.empty() || text.empty() ||
        !IsClass(m_services, parameter->GetDatatypeClass(), kKernelCatalog, "string"))
        return text;
    IBlockLayoutOperations* layout = LayoutOf(block);
    IDatatypeLayout* parameterLayout = layout ? layout->GetParameterLayout(parameter->GetID()) : nullptr;
    if (!parameterLayout || !IsFileNameLayout(m_services, parameterLayout->GetClass()))
        return text;
    // The text form of a string is its value; the relative name is written the same way.
    const auto* string = dynamic_cast<const IString*>(value);
    const std::string name = string && string->GetValue() ? string->GetValue() : text;
    return MakeRelativeName(name, m_folder);
}

void PatchWriter::WriteParameters(WrittenElement* parent, IBlock* block)
{
    WrittenElement* list = Append(parent, "Parameters");
    IBlockSignatureOperations& signature = SignatureOf(block);
    const bool withTexts = !signature.GetClassTexts();
    IBlockLayoutOperations* layout = LayoutOf(block);
    IPinSignatureCollection<IParameterPinSignature>* parameters = signature.GetParameters();
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i) {
        IParameterPinSignature* parameter = parameters->GetAt(i);
        const Place place(*this, "parameter \"" + Shown(parameter->GetID() ? parameter->GetID() : "") + "\"");
        WrittenElement* element = Append(list, "Parameter");
        SetAttribute(element, "catalog", CatalogOf(parameter->GetDatatypeClass()));
        SetAttribute(element, "class-id", ClassIDOf(parameter->GetDatatypeClass()));
        SetAttribute(element, "id", parameter->GetID());
        if (withTexts) {
            SetAttribute(element, "name", parameter->GetName() ? parameter->GetName() : "");
            SetAttribute(element, "description", parameter->GetDescription() ? parameter->GetDescription() : "");
        }
        SetAttribute(element, "design-time", BoolText(parameter->IsDesignTime()));
        SetAttribute(element, "run-time", BoolText(parameter->IsRunTime()));
        SetAttribute(element, "enabled", BoolText(parameter->IsEnabled()));
        SetAttribute(element, "group_index", std::to_string(parameter->GetGroupIndex()));

        SetText(Append(element, "Value"), ValueText(block, parameter));
        WrittenElement* domain = Append(element, "Domain");
        if (IDatatypeDomain* object = parameter->GetDomain()) {
            SetAttribute(domain, "catalog", CatalogOf(object->GetClass()));
            SetAttribute(domain, "class-id", ClassIDOf(object->GetClass()));
            SetText(domain, ObjectText(object));
        }
        WrittenElement* layoutElement = Append(element, "Layout");
        if (IDatatypeLayout* object = layout ? layout->GetParameterLayout(parameter->GetID()) : nullptr) {
            SetAttribute(layoutElement, "catalog", CatalogOf(object->GetClass()));
            SetAttribute(layoutElement, "class-id", ClassIDOf(object->GetClass()));
            SetText(layoutElement, ObjectText(object));
        }
        SetText(Append(element, "InitInfo"), ObjectText(parameter->GetDatatype()->GetInitInfo()));
    }
}

void PatchWriter::WriteInputs(WrittenElement* parent, IBlock* block)
{
    WrittenElement* list = Append(parent, "Inputs");
    IBlockSignatureOperations& signature = SignatureOf(block);
    const bool withTexts = !signature.GetClassTexts();
    IPinSignatureCollection<IInputPinSignature>* inputs = signature.GetInputs();
    for (std::int32_t i = 0; i < inputs->GetCount(); ++i) {
        IInputPinSignature* input = inputs->GetAt(i);
        const Place place(*this, "input \"" + Shown(input->GetID() ? input->GetID() : "") + "\"");
        WrittenElement* element = Append(list, "Input");
        SetAttribute(element, "id", input->GetID());
        if (withTexts) {
            SetAttribute(element, "name", input->GetName() ? input->GetName() : "");
            SetAttribute(element, "description", input->GetDescription() ? input->GetDescription() : "");
        }
        SetAttribute(element, "required_for_initialization", BoolText(input->IsRequiredForInitialization()));
        SetAttribute(element, "required_for_execution", BoolText(input->IsRequiredForExecution()));
        SetAttribute(element, "read-write", BoolText(input->IsReadWrite()));
        SetAttribute(element, "group_index", std::to_string(input->GetGroupIndex()));
        SetAttribute(element, "catalog", CatalogOf(input->GetDatatypeClass()));
        SetAttribute(element, "class-id", ClassIDOf(input->GetDatatypeClass()));
        WrittenElement* interfaces = Append(element, "RequiredInterfaces");
        if (const IObjectClassReferenceCollection* required = input->GetRequiredInterfaces()) {
            for (std::int32_t r = 0; r < required->GetCount(); ++r) {
                const IObjectClassReference* reference = required->GetAt(r);
                WrittenElement* entry = Append(interfaces, "RequiredInterface");
                SetAttribute(entry, "catalog", reference->GetCatalogID() ? reference->GetCatalogID() : "");
                SetAttribute(entry, "class-id", reference->GetClassID() ? reference->GetClassID() : "");
            }
        }
    }
}

void PatchWriter::WriteOutputs(WrittenElement* parent, IBlock* block)
{
    WrittenElement* list = Append(parent, "Outputs");
    IBlockSignatureOperations& signature = SignatureOf(block);
    const bool withTexts = !signature.GetClassTexts();
    IPinSignatureCollection<IOutputPinSignature>* outputs = signature.GetOutputs();
    for (std::int32_t i = 0; i < outputs->GetCount(); ++i) {
        IOutputPinSignature* output = outputs->GetAt(i);
        const Place place(*this, "output \"" + Shown(output->GetID() ? output->GetID() : "") + "\"");
        WrittenElement* element = Append(list, "Output");
        SetAttribute(element, "catalog", CatalogOf(output->GetDatatypeClass()));
        SetAttribute(element, "class-id", ClassIDOf(output->GetDatatypeClass()));
        SetAttribute(element, "id", output->GetID());
        if (withTexts) {
            SetAttribute(element, "name", output->GetName() ? output->GetName() : "");
            SetAttribute(element, "description", output->GetDescription() ? output->GetDescription() : "");
        }
        SetAttribute(element, "inplace-id", output->HasInPlaceId() ? output->GetInPlaceId() : "");
        SetAttribute(element, "inherited-id", output->HasInheritedId() ? output->GetInheritedId() : "");
        SetAttribute(element, "group_index", std::to_string(output->GetGroupIndex()));
    }
}

void PatchWriter::WriteLink(WrittenElement* parent, ILink* link)
{
    IPin* source = link->GetSourcePin();
    IPin* target = link->GetTargetPin();
    if (!source || !target)
        throw StorageError(MSG_NULL_PIN);
    WrittenElement* element = Append(parent, "Link");
    WrittenElement* sourceElement = Append(element, "Pin");
    SetAttribute(sourceElement, "type", "source");
    WritePinEnd(sourceElement, source, false);
    WrittenElement* targetElement = Append(element, "Pin");
    SetAttribute(targetElement, "type", "target");
    WritePinEnd(targetElement, target, true);
    WriteProperties(element, link);
}

void PatchWriter::WritePinEnd(WrittenElement* element, IPin* pin, bool target)
{
    if (auto* patchPin = dynamic_cast<IPatchPin*>(pin)) {
        SetAttribute(element, "patchpin", std::to_string(patchPin->GetInstanceID()));
        return;
    }
    IBlockPin& blockPin = *MustCast<IBlockPin>(pin);
    IBlockPinSignature* signature = blockPin.GetPinSignature();
    SetAttribute(element, "block", std::to_string(blockPin.GetBlock()->GetInstanceID()));
    SetAttribute(element, "id", signature->GetID());
    if (!target)
        return;
    if (dynamic_cast<IInputPinSignature*>(signature))
        SetAttribute(element, "target_type", "input");
    else if (dynamic_cast<IParameterPinSignature*>(signature))
        SetAttribute(element, "target_type", "parameter");
    else if (dynamic_cast<ISyncInPinSignature*>(signature))
        SetAttribute(element, "target_type", "sync-in");
    else
        throw CLogicExceptionImpl();
}

}  // namespace Qev::qevx
