#include "catalogs/system/network/broker/broker_items.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Qev::system::broker {

namespace {

constexpr ItemTypeRecord kItemTypes[kItemTypeCount] = {
    {ItemType::Boolean, "Boolean", "kernel", "bool"},   {ItemType::Byte, "Byte", "kernel", "byte"},
    {ItemType::Short, "Short", "kernel", "int"},        {ItemType::Char, "Char", "kernel", "string"},
    {ItemType::Integer, "Integer", "kernel", "int"},    {ItemType::Long, "Long", "kernel", "int"},
    {ItemType::Float, "Float", "kernel", "double"},     {ItemType::Double, "Double", "kernel", "double"},
    {ItemType::String, "String", "kernel", "string"},   {ItemType::Bytes, "Vector of bytes", "kernel", "string"},
};

// A pin's text ends at its first zero byte.
std::string PinText(std::string text)
{
    text.resize(std::strlen(text.c_str()));
    return text;
}

template <class Pin>
const Pin& PinAs(const PinValue& value)
{
    if (const Pin* pin = std::get_if<Pin>(&value)) return *pin;
    throw std::logic_error("The pin's value is not of the datatype of the feature's item type.");
}

template <ItemType Code>
class Converter : public ItemConverter {
public:
    ItemType Type() const override { return Code; }

    PinValue Read(const MapBody& map, const std::string& label) const override
    {
        if constexpr (Code == ItemType::Boolean) return map.GetBoolean(label);
        if constexpr (Code == ItemType::Byte) return map.GetByte(label);
        if constexpr (Code == ItemType::Short) return static_cast<std::int32_t>(map.GetShort(label));
        if constexpr (Code == ItemType::Char) return PinText(std::string(1, map.GetChar(label)));
        if constexpr (Code == ItemType::Integer) return map.GetInt(label);
        if constexpr (Code == ItemType::Long) {
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(map.GetLong(label)));
        }
        if constexpr (Code == ItemType::Float) return static_cast<double>(map.GetFloat(label));
        if constexpr (Code == ItemType::Double) return map.GetDouble(label);
        if constexpr (Code == ItemType::String) return PinText(map.GetString(label));
        if constexpr (Code == ItemType::Bytes) {
            const Bytes bytes = map.GetBytes(label);
            return PinText(std::string(bytes.begin(), bytes.end()));
        }
    }

    void Write(const PinValue& value, MapBody& map, const std::string& label) const override
    {
        if constexpr (Code == ItemType::Boolean) map.Set(label, PinAs<bool>(value));
        if constexpr (Code == ItemType::Byte) map.Set(label, PinAs<unsigned char>(value));
        if constexpr (Code == ItemType::Short) {
            map.Set(label, static_cast<std::int16_t>(static_cast<std::uint16_t>(PinAs<std::int32_t>(value))));
        }
        if constexpr (Code == ItemType::Char) map.Set(label, PinAs<std::string>(value).c_str()[0]);
        if constexpr (Code == ItemType::Integer) map.Set(label, PinAs<std::int32_t>(value));
        if constexpr (Code == ItemType::Long) map.Set(label, static_cast<std::int64_t>(PinAs<std::int32_t>(value)));
        if constexpr (Code == ItemType::Float) map.Set(label, static_cast<float>(PinAs<double>(value)));
        if constexpr (Code == ItemType::Double) map.Set(label, PinAs<double>(value));
        if constexpr (Code == ItemType::String) map.Set(label, PinText(PinAs<std::string>(value)));
        if constexpr (Code == ItemType::Bytes) {
            const std::string text = PinText(PinAs<std::string>(value));
            map.Set(label, Bytes(text.begin(), text.end()));
        }
    }
};

struct FactoryRow {
    int code;
    const ItemConverter* converter;
};

template <ItemType Code>
const ItemConverter* Instance()
{
    static const Converter<Code> converter;
    return &converter;
}

}  // namespace

const ItemTypeRecord& ItemTypeOf(int code)
{
    if (code < 0 || code >= kItemTypeCount) throw std::logic_error(kUnsupportedItemType);
    return kItemTypes[code];
}

const ItemConverter& ConverterFor(int code)
{
    static const FactoryRow kFactories[kItemTypeCount] = {
        {0, Instance<ItemType::Boolean>()}, {1, Instance<ItemType::Byte>()},   {2, Instance<ItemType::Short>()},
        {4, Instance<ItemType::Integer>()}, {5, Instance<ItemType::Long>()},   {6, Instance<ItemType::Float>()},
        {7, Instance<ItemType::Double>()},  {3, Instance<ItemType::Char>()},   {8, Instance<ItemType::String>()},
        {9, Instance<ItemType::Bytes>()},
    };
    const auto* row = std::find_if(std::begin(kFactories), std::end(kFactories),
                                   [code](const FactoryRow& r) { return r.code == code; });
    if (row == std::end(kFactories)) throw std::logic_error(kUnsupportedItemType);
    return *row->converter;
}

}  // namespace Qev::system::broker
