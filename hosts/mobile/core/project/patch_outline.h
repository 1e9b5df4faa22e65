#pragma once
// The outline of the patch a project drives on the remote kernel, as the
// designer saw it when it imported the patch: the patch's name, its blocks
// with their parameters, outputs and inputs, and the patch's own pins as a
// subpatch. The panel never loads the patch itself; the outline names the patch
// to open and answers whether an item's link names something the patch has.
//
// XML (a child of the project file's root, or of a Sheet that drives a patch
// of its own):
//
//   <PatchOutline imported_patch="demo.qevx">
//     <Blocks>
//       <Block label=".." catalog=".." class_id="..">
//         <Parameters>
//           <Parameter id=".." name=".." descr=".." exported="0">
//             <Datatype type="4"/>                      (optional)
//             <Domain type="0">1;-10;1;10</Domain>      (optional)
//             <Layout type="0"><Label>A</Label>..</Layout>  (optional)
//           </Parameter>
//         </Parameters>
//         <Outputs><Output id name descr><Datatype/></Output></Outputs>
//         <Inputs><Input id name descr><Datatype/></Input></Inputs>
//       </Block>
//     </Blocks>
//     <SubpatchParamPins><SubpatchParameterPin id name descr/>..</SubpatchParamPins>
//     <SubpatchOutputPins><SubpatchOutputPin id name descr/>..</SubpatchOutputPins>
//     <SubpatchInputPins><SubpatchInputPin id name descr/>..</SubpatchInputPins>
//   </PatchOutline>
//
// Every list element must be there (empty is fine) and hold only entries of
// its kind; a datatype, domain or layout that does not read leaves the pin
// without it.
#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace Qev::mobile {

// One entry of the fixed table of datatypes an outline names by code.
struct OutlineDatatype {
    int code;
    const char* catalogId;
    const char* datatypeId;
};

// The entry for a Datatype element's type code (0 generic_datatype ... 10
// empty); nullptr outside the table.
const OutlineDatatype* findOutlineDatatype(int code);

// Bound kinds of a parameter domain, the kernel's interval-domain kinds.
enum BoundKind : int {
    kBoundNotRead = -1,
    kUnbounded = 0,
    kInclusive = 1,
    kExclusive = 2,
};

class ParameterDomain {
public:
    virtual ~ParameterDomain() = default;
    // 0 integer, 1 double.
    virtual int getType() const = 0;
    // The one-line form of older outlines, "lower;lowerKind;upper;upperKind".
    virtual bool readFromText(const juce::XmlElement& element) = 0;
    // The text of a Domain element, "lowerKind;lower;upperKind;upper".
    virtual bool readFromElement(const juce::XmlElement& element, int version) = 0;
    // Appends a Domain child to `parent`.
    virtual void writeToElement(juce::XmlElement& parent) const = 0;

    int lowerKind = kUnbounded;
    int upperKind = kUnbounded;
};

template <typename T, int Type>
class BoundedParameterDomain final : public ParameterDomain {
public:
    int getType() const override { return Type; }
    bool readFromText(const juce::XmlElement& element) override;
    bool readFromElement(const juce::XmlElement& element, int version) override;
    void writeToElement(juce::XmlElement& parent) const override;

    T lower{};
    T upper{};
};

using IntegerParameterDomain = BoundedParameterDomain<int, 0>;
using DoubleParameterDomain = BoundedParameterDomain<double, 1>;

class ParameterLayout {
public:
    virtual ~ParameterLayout() = default;
    // 0 combo.
    virtual int getType() const = 0;
    virtual bool readFromText(const juce::XmlElement& element) = 0;
    virtual bool readFromElement(const juce::XmlElement& element, int version) = 0;
    virtual void writeToElement(juce::XmlElement& parent) const = 0;
};

// The entries offered for a parameter.
class ComboParameterLayout final : public ParameterLayout {
public:
    int getType() const override { return 0; }
    // Labels split at ';', empty and blank parts dropped, the others trimmed.
    bool readFromText(const juce::XmlElement& element) override;
    // The text of every child element, in order, whatever its name.
    bool readFromElement(const juce::XmlElement& element, int version) override;
    void writeToElement(juce::XmlElement& parent) const override;

    juce::StringArray labels;
};

class BlockOutline;

// What a parameter, an output and an input share: id, name, description and
// the datatype. getType is 0 for a block's pin, 1 for a pin of the patch.
class PinOutline {
public:
    virtual ~PinOutline() = default;
    virtual int getType() const = 0;

    juce::String id;
    juce::String name;
    juce::String descr;
    const OutlineDatatype* datatype = nullptr;
};

class ParameterOutline : public PinOutline {
public:
    std::unique_ptr<ParameterDomain> domain;
    std::unique_ptr<ParameterLayout> layout;
};

class BlockParameterOutline final : public ParameterOutline {
public:
    explicit BlockParameterOutline(BlockOutline& owner) : owner(owner) {}
    int getType() const override { return 0; }

    BlockOutline& owner;
    bool exported = false;
};

class SubpatchParameterPinOutline final : public ParameterOutline {
public:
    int getType() const override { return 1; }
};

class InputOutline : public PinOutline {};

class BlockInputOutline final : public InputOutline {
public:
    explicit BlockInputOutline(BlockOutline& owner) : owner(owner) {}
    int getType() const override { return 0; }

    BlockOutline& owner;
};

class SubpatchInputPinOutline final : public InputOutline {
public:
    int getType() const override { return 1; }
};

class OutputOutline : public PinOutline {};

class BlockOutputOutline final : public OutputOutline {
public:
    explicit BlockOutputOutline(BlockOutline& owner) : owner(owner) {}
    int getType() const override { return 0; }

    BlockOutline& owner;
};

class SubpatchOutputPinOutline final : public OutputOutline {
public:
    int getType() const override { return 1; }
};

class BlockOutline {
public:
    // The first entry with that id (case-sensitive), or nullptr.
    const BlockParameterOutline* findParameter(const juce::String& id) const;
    const BlockOutputOutline* findOutput(const juce::String& id) const;
    const BlockInputOutline* findInput(const juce::String& id) const;

    juce::String label;  // what links name the block by
    juce::String catalogId;
    juce::String classId;
    std::vector<std::unique_ptr<BlockParameterOutline>> parameters;
    std::vector<std::unique_ptr<BlockOutputOutline>> outputs;
    std::vector<std::unique_ptr<BlockInputOutline>> inputs;
};

class ImportedPatchOutline {
public:
    // Reads the PatchOutline child of `holder` (the project file's root or a
    // Sheet element). False at the first element that is missing or misnamed;
    // the caller then discards the outline.
    bool load(const juce::XmlElement& holder, int version);

    // The first block with that label, the first pin with that id, or nullptr.
    const BlockOutline* findBlock(const juce::String& label) const;
    const SubpatchParameterPinOutline* findSubpatchParameterPin(const juce::String& id) const;
    const SubpatchOutputPinOutline* findSubpatchOutputPin(const juce::String& id) const;
    const SubpatchInputPinOutline* findSubpatchInputPin(const juce::String& id) const;

    juce::String importedPatch;
    std::vector<std::unique_ptr<BlockOutline>> blocks;
    std::vector<std::unique_ptr<SubpatchParameterPinOutline>> subpatchParameterPins;
    std::vector<std::unique_ptr<SubpatchOutputPinOutline>> subpatchOutputPins;
    std::vector<std::unique_ptr<SubpatchInputPinOutline>> subpatchInputPins;
};

}  // namespace Qev::mobile
