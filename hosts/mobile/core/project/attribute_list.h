#pragma once
// Reading and writing a model object's own attributes (a sheet item's, the
// project's properties) from one list per class: the list names each
// attribute key with its field, in the order the file holds them, and serves
// both directions.
//
//   template <> struct AttributeList<MicInputItem> {
//       static void visit(auto& item, auto&& visit) { visit("state", item.state); .. }
//   };
#include "hosts/mobile/core/project/value_text.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace Qev::mobile {

template <typename Item>
struct AttributeList;

// Each listed attribute that the element holds sets its field; absent ones keep it.
template <typename Item>
void readAttributeList(const juce::XmlElement& element, Item& item)
{
    AttributeList<Item>::visit(item, [&element](const char* key, auto& field) { readAttribute(element, key, field); });
}

// Sets every listed attribute, in list order.
template <typename Item>
void writeAttributeList(juce::XmlElement& element, const Item& item)
{
    AttributeList<Item>::visit(item,
                               [&element](const char* key, const auto& field) { writeAttribute(element, key, field); });
}

// An item reader's usual shape: its base part's result, then (when that read)
// the item's own list; `return readWithAttributes(Base::readFromElement(e, v), e, *this);`
template <typename Item>
bool readWithAttributes(bool basePartRead, const juce::XmlElement& element, Item& item)
{
    if (basePartRead)
        readAttributeList(element, item);
    return basePartRead;
}

// The base part's element with the item's own list added.
template <typename Item>
std::unique_ptr<juce::XmlElement> withAttributes(std::unique_ptr<juce::XmlElement> element, const Item& item)
{
    writeAttributeList(*element, item);
    return element;
}

// A style attribute that must be there and lie in 0..`highest`: false, the
// style unchanged, otherwise.
bool readRequiredStyle(const juce::XmlElement& element, int highest, int& style);

}  // namespace Qev::mobile
