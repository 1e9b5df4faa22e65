// The conversions between feature pins and map items, both directions, and
// the item type table.
#include "catalogs/system/network/broker/broker_items.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace Qev::system::broker {
namespace broker_items_test {

struct ReadCase {
    const char* what;
    ItemValue item;
    ItemType type;
    PinValue expected;
};

class ReceivedItem : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReceivedItem, ArrivesAsThePinValue)
{
    const ReadCase& c = GetParam();
    MapBody map;
    map.Set("x", c.item);
    EXPECT_EQ(ConverterFor(static_cast<int>(c.type)).Read(map, "x"), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, ReceivedItem,
    ::testing::Values(ReadCase{"Short -2", std::int16_t{-2}, ItemType::Short, std::int32_t{-2}},
                      ReadCase{"Long 2^32+1", std::int64_t{4294967297}, ItemType::Long, std::int32_t{1}},
                      ReadCase{"Char A", 'A', ItemType::Char, std::string("A")},
                      ReadCase{"bytes 61 00 62", Bytes{0x61, 0x00, 0x62}, ItemType::Bytes, std::string("a")},
                      ReadCase{"String cut at zero", std::string("ab\0c", 4), ItemType::String, std::string("ab")},
                      ReadCase{"Boolean", true, ItemType::Boolean, true},
                      ReadCase{"Byte 255", static_cast<unsigned char>(255), ItemType::Byte,
                               static_cast<unsigned char>(255)},
                      ReadCase{"Integer", std::int32_t{-7}, ItemType::Integer, std::int32_t{-7}},
                      ReadCase{"Double", 0.1, ItemType::Double, 0.1},
                      ReadCase{"Integer read as Long", std::int32_t{-9}, ItemType::Long, std::int32_t{-9}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

struct WriteCase {
    const char* what;
    PinValue pin;
    ItemType type;
    ItemValue expected;
};

class SentItem : public ::testing::TestWithParam<WriteCase> {};

TEST_P(SentItem, LeavesAsTheItem)
{
    const WriteCase& c = GetParam();
    MapBody map;
    ConverterFor(static_cast<int>(c.type)).Write(c.pin, map, "x");
    ASSERT_NE(map.Find("x"), nullptr);
    EXPECT_EQ(*map.Find("x"), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, SentItem,
    ::testing::Values(WriteCase{"Short 70000", std::int32_t{70000}, ItemType::Short, std::int16_t{4464}},
                      WriteCase{"Long -5", std::int32_t{-5}, ItemType::Long, std::int64_t{-5}},
                      WriteCase{"Char xyz", std::string("xyz"), ItemType::Char, 'x'},
                      WriteCase{"Char empty", std::string(), ItemType::Char, '\0'},
                      WriteCase{"bytes abc", std::string("abc"), ItemType::Bytes, Bytes{0x61, 0x62, 0x63}},
                      WriteCase{"Float 0.1", 0.1, ItemType::Float, 0.1f},
                      WriteCase{"Integer", std::int32_t{123456}, ItemType::Integer, std::int32_t{123456}},
                      WriteCase{"Boolean", false, ItemType::Boolean, false},
                      WriteCase{"String", std::string("Qevra"), ItemType::String, std::string("Qevra")}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(SentItem, FloatComesBackNotExactly)
{
    MapBody map;
    ConverterFor(static_cast<int>(ItemType::Float)).Write(0.1, map, "x");
    const PinValue back = ConverterFor(static_cast<int>(ItemType::Float)).Read(map, "x");
    EXPECT_EQ(std::get<double>(back), static_cast<double>(0.1f));
    EXPECT_NE(std::get<double>(back), 0.1);
}

TEST(ItemTypes, CodesOutsideTheTableAreUnsupported)
{
    for (int code : {-1, 10, 1000}) {
        try {
            ConverterFor(code);
            ADD_FAILURE() << code;
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), "Unsupported ActiveMQ type.");
        }
        EXPECT_THROW(ItemTypeOf(code), std::logic_error);
    }
}

TEST(ItemTypes, EveryCodeHasItsConverterTextAndPin)
{
    struct Row {
        const char* text;
        const char* pinClass;
    };
    const Row rows[kItemTypeCount] = {{"Boolean", "bool"},  {"Byte", "byte"},     {"Short", "int"},
                                      {"Char", "string"},   {"Integer", "int"},   {"Long", "int"},
                                      {"Float", "double"},  {"Double", "double"}, {"String", "string"},
                                      {"Vector of bytes", "string"}};
    for (int code = 0; code < kItemTypeCount; ++code) {
        EXPECT_EQ(static_cast<int>(ConverterFor(code).Type()), code);
        EXPECT_STREQ(ItemTypeOf(code).text, rows[code].text);
        EXPECT_STREQ(ItemTypeOf(code).pinCatalog, "kernel");
        EXPECT_STREQ(ItemTypeOf(code).pinClass, rows[code].pinClass);
    }
    EXPECT_STREQ(ItemTypeOf(kDefaultItemType).text, "Double");
}

TEST(ItemConversions, MissingAndMistypedItemsAreErrors)
{
    MapBody map;
    map.Set("x", std::string("text"));
    EXPECT_THROW(ConverterFor(4).Read(map, "y"), BrokerError);
    EXPECT_THROW(ConverterFor(4).Read(map, "x"), BrokerError);
    EXPECT_THROW(ConverterFor(4).Write(std::string("1"), map, "x"), std::logic_error);
}

}  // namespace broker_items_test
}  // namespace Qev::system::broker
