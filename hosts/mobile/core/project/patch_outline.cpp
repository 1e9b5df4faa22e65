#include "hosts/mobile/core/project/patch_outline.h"

#include "hosts/mobile/core/project/value_text.h"
#include "hosts/mobile/core/project/xml_files.h"

namespace Qev::mobile {

namespace {

constexpr OutlineDatatype kOutlineDatatypes[] = {
    {0, "kernel", "generic_datatype"},
    {1, "kernel", "bool"},
    {2, "kernel", "trigger"},
    {3, "kernel", "string"},
    {4, "kernel", "int"},
    {5, "kernel", "double"},
    {6, "base", "image"},
    {7, "kernel", "int-matrix"},
    {8, "kernel", "double-matrix"},
    {9, "base", "pcm_audio_buffer"},
    {10, "", ""},
};

constexpr const char* kTypeAttribute = "type";

// A domain or layout text cut at every ';', the parts that are empty or blank
// dropped and the others trimmed.
juce::StringArray splitOutlineText(const juce::String& text)
{
    juce::StringArray parts;
    parts.addTokens(text, ";", "");
    parts.trim();
    parts.removeEmptyStrings(true);
    return parts;
}

int typeOf(const juce::XmlElement& element)
{
    int type = -1;
    readAttribute(element, kTypeAttribute, type);
    return type;
}

// A domain number as the attributes hold numbers (doubles in their shortest form).
template <typename T>
juce::String numberToText(T value)
{
    return juce::var(value).toString();
}

template <typename T>
T numberFromText(const juce::String& text)
{
    if constexpr (std::is_same_v<T, int>)
        return intFromText(text);
    else
        return text.getDoubleValue();
}

// A bound kind of the one-line form: exactly 0, 1 or 2, else kBoundNotRead.
int boundKindFromText(const juce::String& text)
{
    if (text == "0" || text == "1" || text == "2")
        return text.getIntValue();
    return kBoundNotRead;
}

void readPin(const juce::XmlElement& element, PinOutline& pin)
{
    pin.id = element.getStringAttribute("id");
    pin.name = element.getStringAttribute("name");
    pin.descr = element.getStringAttribute("descr");
    if (const auto* datatype = findChild(element, "Datatype"))
        pin.datatype = findOutlineDatatype(typeOf(*datatype));
}

void readParameter(const juce::XmlElement& element, ParameterOutline& parameter, int version)
{
    readPin(element, parameter);
    if (const auto* domainElement = findChild(element, "Domain")) {
        std::unique_ptr<ParameterDomain> domain;
        switch (typeOf(*domainElement)) {
        case 0:
            domain = std::make_unique<IntegerParameterDomain>();
            break;
        case 1:
            domain = std::make_unique<DoubleParameterDomain>();
            break;
        default:
            break;
        }
        if (domain != nullptr && domain->readFromElement(*domainElement, version))
            parameter.domain = std::move(domain);
    }
    if (const auto* layoutElement = findChild(element, "Layout"); layoutElement != nullptr && typeOf(*layoutElement) == 0) {
        auto layout = std::make_unique<ComboParameterLayout>();
        if (layout->readFromElement(*layoutElement, version))
            parameter.layout = std::move(layout);
    }
}

// Reads every child of the list element `listName` of `parent` as an entry
// named `entryName`: false when the list is missing, holds anything else or
// `read` (given each entry's element) fails on an entry.
template <typename Read>
bool readList(const juce::XmlElement& parent, const char* listName, const char* entryName, Read&& read)
{
    const auto* list = findChild(parent, listName);
    if (list == nullptr)
        return false;
    for (const auto* entry : childElements(*list))
        if (entry->getTagName() != entryName || !read(*entry))
            return false;
    return true;
}

// A new pin, of `owner` when it is a block's.
template <typename Pin>
std::unique_ptr<Pin> makePin(BlockOutline* owner)
{
    if constexpr (std::is_constructible_v<Pin, BlockOutline&>)
        return std::make_unique<Pin>(*owner);
    else
        return std::make_unique<Pin>();
}

// Reads a list of pins (or parameters) into `pins`.
template <typename Pin>
bool readPins(const juce::XmlElement& parent, const char* listName, const char* entryName, int version,
              std::vector<std::unique_ptr<Pin>>& pins, BlockOutline* owner = nullptr)
{
    pins.clear();
    return readList(parent, listName, entryName, [&](const juce::XmlElement& element) {
        auto pin = makePin<Pin>(owner);
        if constexpr (std::is_base_of_v<ParameterOutline, Pin>)
            readParameter(element, *pin, version);
        else
            readPin(element, *pin);
        if constexpr (std::is_same_v<Pin, BlockParameterOutline>)
            pin->exported = boolFromText(element.getStringAttribute("exported"));
        pins.push_back(std::move(pin));
        return true;
    });
}

bool readBlock(const juce::XmlElement& element, int version, BlockOutline& block)
{
    block.label = element.getStringAttribute("label");
    block.catalogId = element.getStringAttribute("catalog");
    block.classId = element.getStringAttribute("class_id");
    return readPins(element, "Parameters", "Parameter", version, block.parameters, &block) &&
           readPins(element, "Outputs", "Output", version, block.outputs, &block) &&
           readPins(element, "Inputs", "Input", version, block.inputs, &block);
}

template <typename Entry, typename Key>
const Entry* findFirst(const std::vector<std::unique_ptr<Entry>>& entries, Key key, const juce::String& wanted)
{
    for (const auto& entry : entries)
        if ((*entry).*key == wanted)
            return entry.get();
    return nullptr;
}

}  // namespace

const OutlineDatatype* findOutlineDatatype(int code)
{
    for (const auto& datatype : kOutlineDatatypes)
        if (datatype.code == code)
            return &datatype;
    return nullptr;
}

template <typename T, int Type>
bool BoundedParameterDomain<T, Type>::readFromText(const juce::XmlElement& element)
{
    const auto parts = splitOutlineText(element.getAllSubText());
    if (parts.size() != 4)
        return false;
    lower = numberFromText<T>(parts[0]);
    lowerKind = boundKindFromText(parts[1]);
    upper = numberFromText<T>(parts[2]);
    upperKind = boundKindFromText(parts[3]);
    return lowerKind != kBoundNotRead && upperKind != kBoundNotRead;
}

template <typename T, int Type>
bool BoundedParameterDomain<T, Type>::readFromElement(const juce::XmlElement& element, int)
{
    const auto parts = splitOutlineText(element.getAllSubText());
    if (parts.size() != 4)
        return false;
    lowerKind = intFromText(parts[0]);
    lower = numberFromText<T>(parts[1]);
    upperKind = intFromText(parts[2]);
    upper = numberFromText<T>(parts[3]);
    return true;
}

template <typename T, int Type>
void BoundedParameterDomain<T, Type>::writeToElement(juce::XmlElement& parent) const
{
    auto* element = parent.createNewChildElement("Domain");
    writeAttribute(*element, kTypeAttribute, Type);
    element->addTextElement(juce::String(lowerKind) + ";" + numberToText(lower) + ";" + juce::String(upperKind) + ";" +
                            numberToText(upper));
}

template class BoundedParameterDomain<int, 0>;
template class BoundedParameterDomain<double, 1>;

bool ComboParameterLayout::readFromText(const juce::XmlElement& element)
{
    labels = splitOutlineText(element.getAllSubText());
    return true;
}

bool ComboParameterLayout::readFromElement(const juce::XmlElement& element, int)
{
    labels.clear();
    for (const auto* label : childElements(element))
        labels.add(label->getAllSubText());
    return true;
}

void ComboParameterLayout::writeToElement(juce::XmlElement& parent) const
{
    auto* element = parent.createNewChildElement("Layout");
    writeAttribute(*element, kTypeAttribute, getType());
    for (const auto& label : labels)
        appendText(*element->createNewChildElement("Label"), label);
}

const BlockParameterOutline* BlockOutline::findParameter(const juce::String& id) const
{
    return findFirst(parameters, &PinOutline::id, id);
}

const BlockOutputOutline* BlockOutline::findOutput(const juce::String& id) const
{
    return findFirst(outputs, &PinOutline::id, id);
}

const BlockInputOutline* BlockOutline::findInput(const juce::String& id) const
{
    return findFirst(inputs, &PinOutline::id, id);
}

bool ImportedPatchOutline::load(const juce::XmlElement& holder, int version)
{
    const auto* outline = findChild(holder, "PatchOutline");
    if (outline == nullptr)
        return false;
    importedPatch = outline->getStringAttribute("imported_patch");

    blocks.clear();
    const bool blocksRead = readList(*outline, "Blocks", "Block", [&](const juce::XmlElement& element) {
        auto block = std::make_unique<BlockOutline>();
        if (!readBlock(element, version, *block))
            return false;
        blocks.push_back(std::move(block));
        return true;
    });
    return blocksRead &&
           readPins(*outline, "SubpatchParamPins", "SubpatchParameterPin", version, subpatchParameterPins) &&
           readPins(*outline, "SubpatchOutputPins", "SubpatchOutputPin", version, subpatchOutputPins) &&
           readPins(*outline, "SubpatchInputPins", "SubpatchInputPin", version, subpatchInputPins);
}

const BlockOutline* ImportedPatchOutline::findBlock(const juce::String& label) const
{
    return findFirst(blocks, &BlockOutline::label, label);
}

const SubpatchParameterPinOutline* ImportedPatchOutline::findSubpatchParameterPin(const juce::String& id) const
{
    return findFirst(subpatchParameterPins, &PinOutline::id, id);
}

const SubpatchOutputPinOutline* ImportedPatchOutline::findSubpatchOutputPin(const juce::String& id) const
{
    return findFirst(subpatchOutputPins, &PinOutline::id, id);
}

const SubpatchInputPinOutline* ImportedPatchOutline::findSubpatchInputPin(const juce::String& id) const
{
    return findFirst(subpatchInputPins, &PinOutline::id, id);
}

}  // namespace Qev::mobile
