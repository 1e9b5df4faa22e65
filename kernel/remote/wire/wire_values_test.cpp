#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include <boost/archive/xml_oarchive.hpp>
#include <gtest/gtest.h>

#include "qev/remote/RemoteProtocol.h"

namespace Qev::remote {
namespace wire_values_test {

template <class T>
std::string Write(const T& value)
{
    WireOArchive out;
    out << value;
    return out.Bytes();
}

template <class T>
T Read(const std::string& bytes)
{
    MessageBuffer buffer(bytes);
    WireIArchive in(buffer);
    T value{};
    in >> value;
    return value;
}

template <class T>
T RoundTrip(const T& value)
{
    return Read<T>(Write(value));
}

// A message's first object starts with the archive's class preamble.
constexpr std::size_t WHICH_AT = 9;

std::int32_t Int32At(const std::string& bytes, std::size_t at)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

TEST(WireValuesTest, RectangleKeepsItsRegionAndWritesAZeroAngle)
{
    rect<double, 2> r;
    r.region.origin.values = {1.25, -3.5};
    r.region.extent.values = {640.0, 480.5};
    EXPECT_TRUE(RoundTrip(r) == r);
    const std::string bytes = Write(r);
    // The last 16 bytes are the angle's two doubles.
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(bytes.substr(bytes.size() - 16), std::string(16, '\0'));
}

TEST(WireValuesTest, EmptyMatrixWritesItsSizesOnlyAndElementsAreNamedByRowAndColumn)
{
    const int_matrix empty(0, 0);
    const std::string emptyBytes = Write(empty);
    int_matrix row(1, 3);
    row(0, 0) = 7;
    row(0, 1) = -8;
    row(0, 2) = 9;
    const std::string rowBytes = Write(row);
    EXPECT_EQ(rowBytes.size() - emptyBytes.size(), 3 * sizeof(int));
    EXPECT_TRUE(RoundTrip(row) == row);

    std::ostringstream xml;
    {
        boost::archive::xml_oarchive archive(xml, boost::archive::no_header);
        archive << boost::serialization::make_nvp("m", row);
    }
    EXPECT_NE(xml.str().find("<size1>1</size1>"), std::string::npos) << xml.str();
    EXPECT_NE(xml.str().find("<size2>3</size2>"), std::string::npos);
}

TEST(WireValuesTest, VariantIndicesFollowTheTables)
{
    // "which" is written first: a 32-bit index.
    struct Case {
        std::string bytes;
        std::int32_t which;
    };
    const Case cases[] = {
        {Write(input_value(true)), 0},
        {Write(parameter_value(true)), 1},
        {Write(parameter_value(trigger{})), 0},
        {Write(parameter_value(std::string("x"))), 4},
        {Write(output_value(memory_block{{1, 2}})), 11},
        {Write(parameter_value(point_value(point<double, 2>{}))), 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Int32At(c.bytes, WHICH_AT), c.which);
    // After its index a trigger writes only its class preamble (zeros).
    const std::string triggerBytes = Write(parameter_value(trigger{}));
    EXPECT_EQ(triggerBytes.substr(WHICH_AT), std::string(triggerBytes.size() - WHICH_AT, '\0'));
}

TEST(WireValuesTest, EveryAlternativeRoundTrips)
{
    double_matrix m(2, 3);
    for (unsigned r = 0; r < 2; ++r)
        for (unsigned c = 0; c < 3; ++c)
            m(r, c) = r * 10.0 + c + 0.5;
    roi<int, 2> region;
    region.origin.values = {3, 4};
    region.extent.values = {5, 6};
    const output_value values[] = {
        trigger{},
        true,
        -42,
        2.5,
        std::string("text with \0 inside", 18),
        time_duration(1, 2, 3) + boost::posix_time::microseconds(456),
        matrix_value(m),
        point_value(point<int, 3>{{{1, 2, 3}}}),
        size_value(size<double, 2>{{{4.5, 5.5}}}),
        rect_value(rect<int, 2>{}),
        roi_value(region),
        memory_block{{0, 255, 7}},
    };
    for (const output_value& value : values) {
        try {
            EXPECT_TRUE(RoundTrip(value) == value) << value.which();
        } catch (const std::exception& e) {
            ADD_FAILURE() << value.which() << ": " << e.what();
        }
    }

    std::list<output_info> outputs(1);
    outputs.front().identifier = block_output_identifier{"A", "out"};
    outputs.front().value = 3.0;
    outputs.front().info.step_time = boost::posix_time::microseconds(1234567);
    EXPECT_TRUE(RoundTrip(outputs) == outputs);
    const std::set<std::uint64_t> ids{1, 42, ~0ull};
    EXPECT_EQ(RoundTrip(ids), ids);
}

// ---- Malformed and truncated input --------------------------------------------------

void PatchUInt64(std::string& bytes, std::size_t at, std::uint64_t value) { std::memcpy(bytes.data() + at, &value, 8); }

TEST(WireValuesTest, HugeCountsAreRefusedBeforeAnythingIsAllocated)
{
    // A string whose length says 2^60 bytes.
    std::string text = Write(std::string("abc"));
    PatchUInt64(text, 0, 1ull << 60);
    EXPECT_THROW(Read<std::string>(text), boost::archive::archive_exception);

    // A byte vector and a set whose counts exceed the message.
    std::string block = Write(memory_block{{1, 2, 3}});
    const std::size_t countAt = block.size() - 3 - 8;
    PatchUInt64(block, countAt, 1ull << 40);
    EXPECT_THROW(Read<memory_block>(block), boost::archive::archive_exception);
    std::string set = Write(std::set<std::uint64_t>{1});
    PatchUInt64(set, 0, 1ull << 50);
    EXPECT_THROW(Read<std::set<std::uint64_t>>(set), boost::archive::archive_exception);

    // A matrix of 65536 x 65536 doubles in a few bytes.
    std::string matrix = Write(double_matrix(1, 1));
    const std::size_t sizesAt = matrix.size() - 8 - 8;
    const std::uint32_t big = 65536;
    std::memcpy(matrix.data() + sizesAt, &big, 4);
    std::memcpy(matrix.data() + sizesAt + 4, &big, 4);
    EXPECT_THROW(Read<double_matrix>(matrix), boost::archive::archive_exception);
    // 4294967295 rows of no columns read at once, with nothing to read.
    const std::uint32_t rows = 0xFFFFFFFFu, none = 0;
    std::memcpy(matrix.data() + sizesAt, &rows, 4);
    std::memcpy(matrix.data() + sizesAt + 4, &none, 4);
    EXPECT_EQ(Read<double_matrix>(matrix.substr(0, sizesAt + 8)).size2(), 0u);
}

TEST(WireValuesTest, BadIndicesCountsAndTruncationFailTheRead)
{
    std::string variant = Write(parameter_value(1));
    const std::int32_t which = 11;  // parameter_value has 11 alternatives
    for (const std::int32_t bad : {which, -1, std::numeric_limits<std::int32_t>::min()}) {
        std::memcpy(variant.data() + WHICH_AT, &bad, 4);
        EXPECT_THROW(Read<parameter_value>(variant), boost::archive::archive_exception) << bad;
    }

    // A boolean byte that is neither 0 nor 1.
    std::string boolean = Write(parameter_value(true));
    boolean.back() = 'o';
    EXPECT_THROW(Read<parameter_value>(boolean), boost::archive::archive_exception);

    // A time whose hours overflow a time's range.
    std::string time = Write(time_duration(1, 0, 0));
    const std::size_t hoursAt = time.size() - 4 * 8;
    PatchUInt64(time, hoursAt, 1ull << 62);
    EXPECT_THROW(Read<time_duration>(time), boost::archive::archive_exception);
    EXPECT_TRUE(RoundTrip(time_duration(-5, 59, 58) + boost::posix_time::microseconds(1)) ==
                time_duration(-5, 59, 58) + boost::posix_time::microseconds(1));
    EXPECT_TRUE(RoundTrip(time_duration(boost::posix_time::not_a_date_time)).is_not_a_date_time());

    // A point whose stored count is above its dimension.
    std::string point3 = Write(point<int, 3>{{{1, 2, 3}}});
    EXPECT_THROW((Read<point<int, 2>>(point3)), boost::archive::archive_exception);

    const std::string whole = Write(parameter_value(std::string("a longer text value")));
    for (std::size_t cut = 0; cut < whole.size(); ++cut)
        EXPECT_ANY_THROW(Read<parameter_value>(whole.substr(0, cut))) << cut;
}

TEST(WireValuesTest, DispatchErrorsFollowTheFunctionID)
{
    struct Case {
        const char* interfaceName;
        std::int32_t function;
        const char* error;  // null: declared
    };
    const Case cases[] = {
        {KERNEL_SERVICES_INTERFACE, 4, nullptr},
        {KERNEL_SERVICES_INTERFACE, 5, DISPATCH_ID_DOES_NOT_EXIST},
        {KERNEL_SERVICES_INTERFACE, 26, INVALID_FUNCTION_ID},
        {PATCH_CONTROL_CHANNEL_INTERFACE, 25, nullptr},
        {PATCH_CONTROL_CHANNEL_INTERFACE, 26, INVALID_FUNCTION_ID},
        {PATCH_NOTIFICATION_CHANNEL_INTERFACE, 8, DISPATCH_ID_DOES_NOT_EXIST},
        {PATCH_NOTIFICATION_CHANNEL_INTERFACE, -1, INVALID_FUNCTION_ID},
    };
    for (const Case& c : cases) {
        const std::int32_t count = DeclaredMethodCount(c.interfaceName);
        if (!c.error) {
            EXPECT_NO_THROW(CheckFunctionID(count, c.function));
            continue;
        }
        try {
            CheckFunctionID(count, c.function);
            ADD_FAILURE() << c.interfaceName << " " << c.function;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

}  // namespace wire_values_test
}  // namespace Qev::remote
