#pragma once
// What ties a sheet item (or a control menu item) to the patch.
//
// ItemBinding: a boolean property of the item (enabled, visible) that either
// follows the output `id` of the block labelled `label`, or is the constant
// `id` "True" or "False" when one of the two is empty.
//   XML: <QevItemBind{property} label=".." id=".."/>, both attributes always written.
//
// ItemLink: the patch element a control, input or output item works on.
//   XML: <QevItemLink type="1" label="generator" id="value"/>; label is written
//   only for the block links (types 1, 3, 5).
#include "hosts/mobile/core/project/patch_outline.h"

#include <juce_core/juce_core.h>

namespace Qev::mobile {

struct ItemBinding {
    // True when both texts are non-empty (the property follows an output).
    bool isBound() const { return id.isNotEmpty() && label.isNotEmpty(); }

    juce::String label;
    juce::String id = "True";

    bool operator==(const ItemBinding&) const = default;
};

// The label and id attributes of the child `name` of `element` (each empty
// when missing); false, both unchanged, when there is no such child.
bool readLabelAndId(const juce::XmlElement& element, const juce::String& name, juce::String& label, juce::String& id);

// From the child QevItemBind{property} of `element`: false, and the binding
// unchanged, when there is none; a missing attribute reads as empty.
bool readItemBinding(const juce::XmlElement& element, juce::StringRef property, ItemBinding& binding);
// Appends the child QevItemBind{property}.
void writeItemBinding(juce::XmlElement& element, juce::StringRef property, const ItemBinding& binding);

enum class LinkType : int {
    NotLinked = 0,
    BlockParameter = 1,     // label: block label, id: parameter id
    SubpatchParameter = 2,  // id: parameter pin of the patch
    BlockOutput = 3,
    SubpatchOutput = 4,
    BlockInput = 5,
    SubpatchInput = 6,
};

struct ItemLink {
    static constexpr const char* kElementName = "QevItemLink";

    // From the child QevItemLink of `element`: false when it is missing or its
    // type lies outside 0..6 (the link then keeps its value).
    bool read(const juce::XmlElement& element);
    // Appends the child QevItemLink.
    void write(juce::XmlElement& element) const;

    // Whether the outline has the block and pin (or the patch pin) the link
    // names; never for a link that is not linked.
    bool isValidIn(const ImportedPatchOutline& outline) const;

    // The name a logged value goes by: "Not Linked"; the pin id for the patch's
    // pins; the block label, '_' and the id for a block's; each blank then an
    // underscore ("Mixer 2" and "out level" give "Mixer_2_out_level").
    juce::String getDescription() const;

    bool isBlockLink() const;

    LinkType type = LinkType::NotLinked;
    juce::String label;
    juce::String id;

    bool operator==(const ItemLink&) const = default;
    // By type, then label, then id: the order of every binding map.
    bool operator<(const ItemLink& other) const
    {
        if (type != other.type)
            return type < other.type;
        if (label != other.label)
            return label < other.label;
        return id < other.id;
    }
};

}  // namespace Qev::mobile
