#pragma once
// The item types of the broker blocks' features: their combo texts, the
// kernel datatype of a feature's pin, and the conversion of one value
// between the pin and a map message item (the receiver reads an item into
// its output's value, the sender writes its input's value as an item).
#include <cstdint>
#include <string>
#include <variant>

#include "catalogs/system/network/broker/broker_message.h"

namespace Qev::system::broker {

// A feature's item type when created ("Double").
inline constexpr int kDefaultItemType = static_cast<int>(ItemType::Double);

// The value of a feature pin, by its kernel datatype: bool, byte, int,
// double, string.
using PinValue = std::variant<bool, unsigned char, std::int32_t, double, std::string>;

struct ItemTypeRecord {
    ItemType type;
    // The item type combo's text.
    const char* text;
    // The pin's datatype: catalog id and class id.
    const char* pinCatalog;
    const char* pinClass;
};

// The record of a type code; a code outside 0..9 raises std::logic_error
// "Unsupported ActiveMQ type.".
const ItemTypeRecord& ItemTypeOf(int code);
inline constexpr const char* kUnsupportedItemType = "Unsupported ActiveMQ type.";

// Moves one value of its item type between a pin and a map item.
class ItemConverter {
public:
    virtual ~ItemConverter() = default;
    virtual ItemType Type() const = 0;
    // The item under the label as the pin's value: Short sign-extended,
    // Long cut to its low 32 bits, Float widened, Char a text of that one
    // character, String and bytes as text up to their first zero byte.
    // BrokerError when the item is missing or of another type.
    virtual PinValue Read(const MapBody& map, const std::string& label) const = 0;
    // The pin's value as the item under the label: Short the low 16 bits,
    // Long sign-extended, Float the nearest float, Char the text's first
    // character (code 0 for an empty text), bytes the text's characters up
    // to its first zero. std::logic_error when the value is not of the
    // pin's datatype.
    virtual void Write(const PinValue& value, MapBody& map, const std::string& label) const = 0;
};

// The converter of a type code, from a table of ten rows kept in the order
// 0, 1, 2, 4, 5, 6, 7, 3, 8, 9; std::logic_error kUnsupportedItemType for
// a code that is not in it.
const ItemConverter& ConverterFor(int code);

}  // namespace Qev::system::broker
