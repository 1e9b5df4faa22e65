// Outputs of datatypes that travel untyped: an image as its JPEG stream of the
// channel's quality, any other datatype as its serialized bytes; and the times
// of a written output.
#include "kernel/remote/datatype_conversion.h"

#include <cstring>

#include <gtest/gtest.h>

#include "kernel/objects/serialize_impl.h"
#include "kernel/objects/test_fixtures/fake_datatype.h"
#include "qev/IImage.h"

namespace Qev::remote {
namespace datatype_conversion_test {

using testing::FakeDatatype;
using testing::ObjectModelServices;

// An image that encodes itself as a few bytes of a JPEG start, and records
// what it was asked.
class FakeImage final : public FakeDatatype, public IImageExchangeFormat {
public:
    using FakeDatatype::FakeDatatype;
    void Destroy() override { FakeDatatype::Destroy(); }
    SIZE_2D_INT LoadFileRegion(const char*, std::int32_t, const ROI_2D_INT&) override { return {}; }
    SIZE_2D_INT LoadFile(const char*, std::int32_t) override { return {}; }
    SIZE_2D_INT LoadMemoryConverted(const SERIALIZATION_BUFFER*) override { return {}; }
    SIZE_2D_INT LoadMemory(const SERIALIZATION_BUFFER*) override { return {}; }
    std::int32_t GetFileFormat(const char*, IDatatypeInitInfo*) override { return 0; }
    std::int32_t GetMemoryFormat(const SERIALIZATION_BUFFER*, IDatatypeInitInfo*) override { return 0; }
    void SaveFile(std::int32_t, double, const char*) override {}
    SERIALIZATION_BUFFER* SaveMemory(std::int32_t format, double option) override
    {
        askedFormat = format;
        askedQuality = option;
        const std::uint8_t jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0};
        SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(sizeof jpeg);
        std::memcpy(SerializationBufferData(buffer), jpeg, sizeof jpeg);
        return buffer;
    }
    void FreeMemory(SERIALIZATION_BUFFER* block) override
    {
        ++freed;
        FreeSerializationBuffer(&block);
    }
    std::int32_t askedFormat = -1;
    double askedQuality = 0;
    int freed = 0;
};

class DatatypeConversionTest : public ::testing::Test {
protected:
    template <class T>
    T* Make()
    {
        auto* datatype = new T(services.Context(&services.valueClass));
        datatype->AddRef();
        made.push_back(datatype);
        return datatype;
    }
    ~DatatypeConversionTest() override
    {
        for (FakeDatatype* datatype : made)
            datatype->Release();
    }
    ObjectModelServices services;
    std::vector<FakeDatatype*> made;
};

TEST_F(DatatypeConversionTest, AnImageTravelsAsItsJpegStreamOfTheChannelsQuality)
{
    auto* image = Make<FakeImage>();
    const output_value value = ToOutputValue(image, 0.65);
    ASSERT_EQ(value.which(), WIRE_MEMORY_BLOCK);
    EXPECT_EQ(boost::get<memory_block>(value).bytes, (std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xE0}));
    EXPECT_EQ(image->askedFormat, 0);
    EXPECT_EQ(image->askedQuality, 0.65);
    EXPECT_EQ(image->freed, 1);
    // As a parameter an image is no wire value.
    EXPECT_EQ(ToParameterValue(image).which(), WIRE_TRIGGER);
    EXPECT_FALSE(IsScalarDatatype(image));
}

TEST_F(DatatypeConversionTest, AnUnlistedDatatypeTravelsAsItsSerializedBytes)
{
    auto* datatype = Make<FakeDatatype>();
    datatype->value = 1234;
    SERIALIZATION_BUFFER* expected = datatype->Serialize();
    const std::vector<std::uint8_t> bytes(SerializationBufferData(expected),
                                          SerializationBufferData(expected) + expected->size);
    datatype->FreeSerializeBuffer(expected);
    ASSERT_FALSE(bytes.empty());

    const output_value value = ToOutputValue(datatype);
    ASSERT_EQ(value.which(), WIRE_MEMORY_BLOCK);
    EXPECT_EQ(boost::get<memory_block>(value).bytes, bytes);
    EXPECT_EQ(ToParameterValue(datatype).which(), WIRE_TRIGGER);
    EXPECT_THROW(ToOutputValue(nullptr), std::runtime_error);
}

TEST_F(DatatypeConversionTest, TheTimesOfAWrittenOutput)
{
    auto* datatype = Make<FakeDatatype>();
    const struct {
        TIME creation, presentation, media, duration;
        std::int64_t presentationUs, mediaUs;
    } cases[] = {
        // All known: as they are.
        {1'000'000, 2'000'000, 3'000'000, 400'000, 200'000, 300'000},
        // Unknown presentation: the creation time to the nearest multiple of the duration.
        {1'230'000, TIME_UNKNOWN, TIME_UNKNOWN, 1'000'000, 100'000, 123'000},
        {1'600'000, TIME_UNKNOWN, 50, 1'000'000, 200'000, 5},
        // A duration of one tick or less: the creation time.
        {1'230'000, TIME_UNKNOWN, 0, 1, 123'000, 0},
    };
    for (const auto& c : cases) {
        datatype->creation = c.creation;
        datatype->presentation = c.presentation;
        datatype->media = c.media;
        datatype->duration = c.duration;
        const datatype_info info = DatatypeInfo(*datatype, 12'345'678);
        EXPECT_EQ(info.step_time.total_microseconds(), 1'234'567);
        EXPECT_EQ(info.creation_time.total_microseconds(), c.creation / 10);
        EXPECT_EQ(info.presentation_time.total_microseconds(), c.presentationUs) << c.creation;
        EXPECT_EQ(info.media_time.total_microseconds(), c.mediaUs) << c.creation;
        EXPECT_EQ(info.duration.total_microseconds(), c.duration / 10);
    }
}

}  // namespace datatype_conversion_test
}  // namespace Qev::remote
