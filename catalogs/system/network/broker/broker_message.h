#pragma once
// Messages of the message broker: map messages (named, typed items) and text
// messages, each with a message type and string properties, and the text
// form a map message travels in.
//
// A map body is one line per item, "code:name:value\n", the code being the
// item type's code; name and value carry STOMP's header escapes ("\\" "\n"
// "\r" ":" as \\ \n \r \c). Integers are decimal (Long 64 bits), Char is the
// decimal code of its byte, Float and Double are hexadecimal floating text
// (read back exactly), Boolean is "true" or "false" and a byte vector is its
// bytes in lower-case hex. Such a body goes with the content type
// kMapContentType.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Qev::system::broker {

// A failure of the broker client (connecting, a lost connection, a malformed
// frame or map body, a missing or mistyped map item); what() is the text
// the blocks report.
class BrokerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The ten item types; the value is the type's code (the index of the item
// type combos, and the index of the alternative in ItemValue).
enum class ItemType : int {
    Boolean = 0,
    Byte = 1,
    Short = 2,
    Char = 3,
    Integer = 4,
    Long = 5,
    Float = 6,
    Double = 7,
    String = 8,
    Bytes = 9,
};
inline constexpr int kItemTypeCount = 10;

using Bytes = std::vector<unsigned char>;
// One item's value, in code order.
using ItemValue = std::variant<bool, unsigned char, std::int16_t, char, std::int32_t, std::int64_t, float, double,
                               std::string, Bytes>;

inline ItemType TypeOf(const ItemValue& value) { return static_cast<ItemType>(value.index()); }

// The items of a map message, in the order they were first set; setting a
// name again replaces its value (and type) in place.
class MapBody {
public:
    void Set(const std::string& name, ItemValue value);
    bool Has(const std::string& name) const;
    const ItemValue* Find(const std::string& name) const;
    const std::vector<std::pair<std::string, ItemValue>>& Items() const { return items_; }

    // The typed getters: the item as stored, or widened the way a map
    // message allows (Byte to Short, Integer and Long; Short to Integer and
    // Long; Integer to Long; Float to Double). BrokerError when the name is
    // missing or the item has another type.
    bool GetBoolean(const std::string& name) const;
    unsigned char GetByte(const std::string& name) const;
    std::int16_t GetShort(const std::string& name) const;
    char GetChar(const std::string& name) const;
    std::int32_t GetInt(const std::string& name) const;
    std::int64_t GetLong(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    double GetDouble(const std::string& name) const;
    std::string GetString(const std::string& name) const;
    Bytes GetBytes(const std::string& name) const;

private:
    const ItemValue& Item(const std::string& name) const;
    std::vector<std::pair<std::string, ItemValue>> items_;
};

inline constexpr const char* kMapContentType = "application/x-qevra-map";

struct BrokerMessage {
    enum class Kind { Map, Text };
    Kind kind = Kind::Text;
    // The message type ("Map" or "Text" for the blocks' messages).
    std::string type;
    // Properties in the order set (names unique).
    std::vector<std::pair<std::string, std::string>> properties;
    MapBody map;
    std::string text;

    void SetProperty(const std::string& name, const std::string& value);
    // Null when the message has no such property.
    const std::string* Property(const std::string& name) const;
};

// STOMP's header escapes, both ways; Unescape throws BrokerError on an
// escape STOMP does not define.
std::string EscapeHeader(std::string_view text);
std::string UnescapeHeader(std::string_view text);

std::string EncodeMapBody(const MapBody& map);
// BrokerError on a malformed line (unknown code, missing separator, a value
// that is not of its type's form).
MapBody DecodeMapBody(std::string_view body);

}  // namespace Qev::system::broker
