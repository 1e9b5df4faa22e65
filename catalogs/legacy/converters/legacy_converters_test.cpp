// The legacy catalog's converters as the kernel makes them, over the test
// components registered in a private store (one store and one kernel for
// the program): the scalar rules with truncation and wrap, the string, the
// running stamp of trigger to bang, the two "any" converters and their
// failures, audio, MIDI, matrices and images both ways (a legacy image whose
// origin is bottom-left arriving mirrored), and a chain the kernel builds
// from double to a legacy scalar and back.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "catalogs/legacy/com/legacy_interfaces.h"
#include "catalogs/legacy/legacy_discovery.h"
#include "catalogs/legacy/testing/kernel_checks.h"
#include "catalogs/legacy/testing/registered_components.h"
#include "catalogs/legacy/testing/test_components.h"
#include "common/files/scoped_env.h"
#include "qev/ICatalog.h"
#include "qev/ICollection.h"
#include "qev/IAudioBuffer.h"
#include "qev/IException.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IMIDI.h"
#include "qev/IMatrix.h"
#include "qev/IInitInfos.h"
#include "qev/IKernelServices.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::legacy {
namespace {

using namespace Qev::testing;

using legacy::testing::Component;
using legacy::testing::Thrown;

constexpr const char* kCast = "Invalid type cast.\n";

class LegacyConverters : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        legacy::testing::RegisterForTheProgram({{legacy::testing::kScalarClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.Scalar.1",
                          "", Component("scalar.dll")},
                         {legacy::testing::kStringClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.String.1",
                          "", Component("string.dll")},
                         {legacy::testing::kBangClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.Bang.1", "",
                          Component("bang.dll")},
                         {legacy::testing::kAudioClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.Audio.1", "",
                          Component("audio.dll")},
                         {legacy::testing::kMIDIClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.MIDI.1", "",
                          Component("midi.dll")},
                         {legacy::testing::kMIDIBufferClsid, {com::CATID_LegacyDatatypes},
                          "Sorvel.Datatypes.MIDIBuffer.1", "", Component("midibuffer.dll")},
                         {legacy::testing::kImageClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.Image.1", "",
                          Component("image.dll")},
                         {legacy::testing::kMatrixClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.Matrix.1",
                          "", Component("matrix.dll")}});
    }

    void TearDown() override
    {
        for (IObject* object : made)
            Services().DestroyObject(object);
    }

    static ICatalog& Catalog()
    {
        ICatalog* catalog = dynamic_cast<IKernelCatalogs&>(Services()).GetCatalogs()->GetByID("legacy");
        EXPECT_TRUE(catalog->IsEnabled());
        return *catalog;
    }

    template <class T>
    T* Keep(T* object)
    {
        EXPECT_NE(object, nullptr);
        made.push_back(object);
        return object;
    }

    // An initialised legacy value of the class; a scalar of the kind given
    // (0 integer, 1 double) with that init data.
    IDatatype* Legacy(const char* classID, std::int32_t scalarKind = 0)
    {
        IDatatypeClass* type = Catalog().GetDatatypeClasses()->GetByID(classID);
        IDatatype* value = Keep(Catalog().CreateDatatype(type));
        IDatatypeInitInfo* info = Keep(Catalog().CreateDatatypeInitInfo(type));
        if (std::string(classID) == kScalar) {
            std::uint32_t block[2] = {4, static_cast<std::uint32_t>(scalarKind)};
            EXPECT_TRUE(info->Unserialize(reinterpret_cast<SERIALIZATION_BUFFER*>(block)));
        }
        value->Init(info);
        return value;
    }
    IDatatype* LegacyScalar(const char* text, std::int32_t kind)
    {
        IDatatype* value = Legacy(kScalar, kind);
        EXPECT_TRUE(value->UnserializeFromText(text)) << text;
        return value;
    }
    // A legacy init info whose init data is the words given (after their length).
    IDatatypeInitInfo* LegacyInfo(const char* classID, const std::vector<std::uint32_t>& words)
    {
        IDatatypeClass* type = Catalog().GetDatatypeClasses()->GetByID(classID);
        IDatatypeInitInfo* info = Keep(Catalog().CreateDatatypeInitInfo(type));
        std::vector<std::uint32_t> block{static_cast<std::uint32_t>(4 * words.size())};
        block.insert(block.end(), words.begin(), words.end());
        EXPECT_TRUE(info->Unserialize(reinterpret_cast<SERIALIZATION_BUFFER*>(block.data())));
        return info;
    }
    // A legacy value of that init info.
    IDatatype* LegacyWith(const char* classID, const std::vector<std::uint32_t>& words)
    {
        IDatatypeClass* type = Catalog().GetDatatypeClasses()->GetByID(classID);
        IDatatype* value = Keep(Catalog().CreateDatatype(type));
        value->Init(LegacyInfo(classID, words));
        return value;
    }
    // A base image init info of the models and size.
    IBaseImageInitInfo* ImageInfo(std::int32_t colorModel, std::int32_t pixelModel, std::int32_t width,
                                  std::int32_t height)
    {
        auto* info = dynamic_cast<IBaseImageInitInfo*>(Keep(Services().CreateDatatypeInitInfo("base", "image")));
        EXPECT_NE(info, nullptr);
        info->SetColorModel(colorModel);
        info->SetPixelModel(pixelModel);
        info->SetWidth(width);
        info->SetHeight(height);
        return info;
    }
    // A grey 8-bit base image whose pixels are the rows given.
    using Pixels = std::vector<std::vector<std::uint8_t>>;
    IImage* GreyImage(const Pixels& rows)
    {
        const auto height = static_cast<std::int32_t>(rows.size());
        const auto width = static_cast<std::int32_t>(rows.empty() ? 0 : rows[0].size());
        IDatatype* value = Keep(Services().CreateDatatype("base", "image"));
        value->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, width, height));
        auto* image = dynamic_cast<IImage*>(value);
        std::vector<std::uint8_t> packed;
        for (const auto& row : rows)
            packed.insert(packed.end(), row.begin(), row.end());
        image->CopyFromBuffer(packed.data(), static_cast<std::uint32_t>(width));
        return image;
    }
    static Pixels Rows(IImage* image)
    {
        const auto width = static_cast<std::size_t>(image->GetWidth());
        std::vector<std::uint8_t> packed(width * static_cast<std::size_t>(image->GetHeight()));
        image->CopyToBuffer(packed.data(), static_cast<std::uint32_t>(width));
        Pixels rows;
        for (std::size_t at = 0; at < packed.size(); at += width)
            rows.emplace_back(packed.begin() + static_cast<std::ptrdiff_t>(at),
                              packed.begin() + static_cast<std::ptrdiff_t>(at + width));
        return rows;
    }
    // The bytes of a legacy value's component (its serial form without the
    // length and the sequence number).
    static std::vector<std::uint8_t> ComponentBytes(IDatatype* value)
    {
        SERIALIZATION_BUFFER* serial = value->Serialize();
        EXPECT_NE(serial, nullptr);
        std::vector<std::uint8_t> bytes;
        if (serial) {
            const auto* at = reinterpret_cast<const std::uint8_t*>(serial);
            bytes.assign(at + 4, at + serial->size);
        }
        value->FreeSerializeBuffer(serial);
        return bytes;
    }
    // A base audio buffer of the shape, its samples channel * 1000 + index.
    IAudioBuffer* Audio(std::int32_t channels, std::int32_t samples)
    {
        IDatatypeInitInfo* info = Keep(Services().CreateDatatypeInitInfo("base", "audio_buffer"));
        auto* shape = dynamic_cast<ITimeSeriesInitInfo*>(info);
        shape->SetNumChannels(channels);
        shape->SetNumSamples(samples);
        shape->SetSamplingRate(44100.0);
        IDatatype* value = Keep(Services().CreateDatatype("base", "audio_buffer"));
        value->Init(info);
        auto* audio = dynamic_cast<IAudioBuffer*>(value);
        for (std::int32_t c = 0; c < channels; ++c) {
            std::vector<double> data(static_cast<std::size_t>(samples));
            for (std::int32_t i = 0; i < samples; ++i)
                data[static_cast<std::size_t>(i)] = c * 1000 + i;
            audio->SetChannelData(c, data.data());
        }
        return audio;
    }
    static std::vector<double> Channel(IAudioBuffer* audio, std::int32_t channel)
    {
        std::vector<double> data(static_cast<std::size_t>(dynamic_cast<ITimeSeries*>(audio)->GetNumSamples()));
        audio->GetChannelData(channel, data.data());
        return data;
    }
    IDatatype* Kernel(const char* classID) { return Keep(Services().CreateDatatype("kernel", classID)); }
    IDatatypeConverter* Converter(const char* classID)
    {
        return Keep(Services().CreateDatatypeConverter("legacy", classID));
    }

    static std::string Text(IDatatype* value)
    {
        char* text = value->SerializeAsText();
        const std::string result = text ? text : "(null)";
        value->FreeSerializeText(text);
        return result;
    }
    static std::int32_t Stamp(IDatatype* value)
    {
        SERIALIZATION_BUFFER* serial = value->Serialize();
        EXPECT_NE(serial, nullptr);
        std::int32_t number = -1;
        if (serial)
            std::memcpy(&number, reinterpret_cast<std::uint8_t*>(serial) + serial->size, sizeof number);
        value->FreeSerializeBuffer(serial);
        return number;
    }

    std::vector<IObject*> made;
};

TEST_F(LegacyConverters, ALegacyScalarBecomesTheKernelsScalarsByItsKind)
{
    struct Case {
        const char* legacy;
        std::int32_t kind;
        double asDouble;
        std::int32_t asInt;
        bool asBool;
        std::uint8_t asByte;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"5", 0, 5.0, 5, true, 5},
        {"0", 0, 0.0, 0, false, 0},
        {"-2.7", 1, -2.7, -2, true, 254},
        {"0", 1, 0.0, 0, false, 0},
        {"300.9", 1, 300.9, 300, true, 44},
        {"-1", 0, -1.0, -1, true, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.legacy) + (c.kind ? " double" : " int"));
        IDatatype* source = LegacyScalar(c.legacy, c.kind);
        IDatatype* d = Kernel("double");
        IDatatype* i = Kernel("int");
        IDatatype* b = Kernel("bool");
        IDatatype* y = Kernel("byte");
        Converter("legacyscalar_to_double")->Convert(source, d);
        Converter("legacyscalar_to_int")->Convert(source, i);
        Converter("legacyscalar-to-bool")->Convert(source, b);
        Converter("legacyscalar-to-byte")->Convert(source, y);
        EXPECT_DOUBLE_EQ(dynamic_cast<IDouble*>(d)->GetValue(), c.asDouble);
        EXPECT_EQ(dynamic_cast<IInt*>(i)->GetValue(), c.asInt);
        EXPECT_EQ(dynamic_cast<IBool*>(b)->GetValue(), c.asBool);
        EXPECT_EQ(dynamic_cast<IByte*>(y)->GetValue(), c.asByte);
    }
    // NaN (the component keeps it, its text "nan" being no number) is true.
    IDatatype* fromNaN = Legacy(kScalar, 1);
    IDatatype* d = Kernel("double");
    dynamic_cast<IDouble*>(d)->SetValue(nan);
    Converter("double-to-legacyscalar")->Convert(d, fromNaN);
    IDatatype* b = Kernel("bool");
    Converter("legacyscalar-to-bool")->Convert(fromNaN, b);
    EXPECT_TRUE(dynamic_cast<IBool*>(b)->GetValue());
    IDatatype* i = Kernel("int");
    Converter("legacyscalar_to_int")->Convert(fromNaN, i);
    EXPECT_EQ(dynamic_cast<IInt*>(i)->GetValue(), 0) << "no undefined conversion of NaN";
}

TEST_F(LegacyConverters, KernelScalarsBecomeLegacyScalarsOfTheKindInitGivesThem)
{
    struct Case {
        const char* converter;
        const char* kernel;
        std::function<void(IDatatype*)> set;
        const char* text;
        std::uint32_t kind;
    };
    const Case cases[] = {
        {"double-to-legacyscalar", "double", [](IDatatype* v) { dynamic_cast<IDouble*>(v)->SetValue(-2.5); }, "-2.5", 1},
        {"int-to-legacyscalar", "int", [](IDatatype* v) { dynamic_cast<IInt*>(v)->SetValue(-42); }, "-42", 0},
        {"bool-to-legacyscalar", "bool", [](IDatatype* v) { dynamic_cast<IBool*>(v)->SetValue(true); }, "1", 0},
        {"byte-to-legacyscalar", "byte", [](IDatatype* v) { dynamic_cast<IByte*>(v)->SetValue(255); }, "255", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.converter);
        IDatatypeConverter* converter = Converter(c.converter);
        IDatatypeClass* scalarClass = Catalog().GetDatatypeClasses()->GetByID(kScalar);
        IDatatypeInitInfo* info = Keep(Catalog().CreateDatatypeInitInfo(scalarClass));
        converter->Init(nullptr, info);
        SERIALIZATION_BUFFER* block = info->Serialize();
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(block->size, 4u);
        std::uint32_t kind = 99;
        std::memcpy(&kind, SerializationBufferData(block), 4);
        info->FreeSerializeBuffer(block);
        EXPECT_EQ(kind, c.kind);

        IDatatype* destination = Keep(Catalog().CreateDatatype(scalarClass));
        destination->Init(info);
        IDatatype* source = Kernel(c.kernel);
        c.set(source);
        source->SetCreationTime(11);
        source->SetMediaTime(22);
        source->SetDuration(33);
        converter->Convert(source, destination);
        EXPECT_EQ(Text(destination), c.text);
        EXPECT_EQ(Stamp(destination), 1);
        EXPECT_EQ(destination->GetCreationTime(), 11);
        EXPECT_EQ(destination->GetMediaTime(), 22);
        EXPECT_EQ(destination->GetDuration(), 33);
    }
}

TEST_F(LegacyConverters, TriggersStampTheirBangsOneAfterAnother)
{
    IDatatypeConverter* converter = Converter("trigger-to-legacybang");
    IDatatype* trigger = Kernel("trigger");
    IDatatype* bang = Legacy(kBang);
    for (std::int32_t expected : {1, 2, 3}) {
        converter->Convert(trigger, bang);
        EXPECT_EQ(Stamp(bang), expected);
    }
    // Back to a trigger: the times only.
    bang->SetMediaTime(77);
    IDatatype* back = Kernel("trigger");
    Converter("legacybang_to_trigger")->Convert(bang, back);
    EXPECT_EQ(back->GetMediaTime(), 77);
}

TEST_F(LegacyConverters, ALegacyStringGivesItsText)
{
    IDatatype* text = Legacy(kString);
    // The component's serial form: its bytes and a zero, then the stamp.
    const char bytes[] = "h\xc3\xa9llo";
    std::vector<std::uint8_t> serial(4 + sizeof bytes + 4, 0);
    const std::uint32_t n = sizeof bytes + 4;
    std::memcpy(serial.data(), &n, 4);
    std::memcpy(serial.data() + 4, bytes, sizeof bytes);
    ASSERT_TRUE(text->Unserialize(reinterpret_cast<SERIALIZATION_BUFFER*>(serial.data())));
    IDatatype* destination = Kernel("string");
    Converter("legacystring_to_string")->Convert(text, destination);
    EXPECT_STREQ(dynamic_cast<IString*>(destination)->GetValue(), bytes);
}

TEST_F(LegacyConverters, AValueOfTheWrongKindIsRefusedAndNothingIsWritten)
{
    IDatatype* integer = Kernel("int");
    dynamic_cast<IInt*>(integer)->SetValue(9);
    // A legacy string is no scalar, a legacy scalar no string: their texts.
    Converter("legacyscalar_to_int")->Convert(LegacyScalar("4", 0), integer);
    EXPECT_EQ(Thrown([&] { Converter("legacyscalar_to_int")->Convert(Legacy(kString), integer); }),
              "Legacy datatype converter failed because the input datatype is not a scalar.");
    EXPECT_EQ(dynamic_cast<IInt*>(integer)->GetValue(), 4);
    EXPECT_EQ(Thrown([&] { Converter("legacystring_to_string")->Convert(LegacyScalar("4", 0), Kernel("string")); }),
              "Legacy datatype converter failed because the input datatype is not a string.");
    // A kernel value of another interface, and a legacy "any" without a component.
    EXPECT_EQ(Thrown([&] { Converter("legacyscalar_to_int")->Convert(LegacyScalar("4", 0), Kernel("double")); }),
              kCast);
    EXPECT_EQ(Thrown([&] { Converter("int-to-legacyscalar")->Convert(integer, Kernel("int")); }), kCast);
    EXPECT_EQ(Thrown([&] { Converter("int-to-legacyscalar")->Convert(integer, Legacy(kAny)); }),
              "Legacy datatype converter failed because the input datatype is not a scalar.");
}

TEST_F(LegacyConverters, AnyToLegacyAnyFromAnIntBecomesAnIntegerScalar)
{
    IDatatypeConverter* converter = Keep(Services().CreateDirectConverter("kernel", "int", "legacy", kAny));
    IDatatypeClass* anyClass = Catalog().GetDatatypeClasses()->GetByID(kAny);
    IDatatypeInitInfo* info = Keep(Catalog().CreateDatatypeInitInfo(anyClass));
    converter->Init(nullptr, info);
    // The destination info now names the scalar, with integer init data.
    SERIALIZATION_BUFFER* block = info->Serialize();
    ASSERT_NE(block, nullptr);
    std::uint32_t kind = 99;
    std::memcpy(&kind, SerializationBufferData(block), 4);
    info->FreeSerializeBuffer(block);
    EXPECT_EQ(kind, 0u);

    IDatatype* destination = Keep(Catalog().CreateDatatype(anyClass));
    destination->Init(info);
    IDatatype* source = Kernel("int");
    dynamic_cast<IInt*>(source)->SetValue(1234);
    converter->Convert(source, destination);
    EXPECT_EQ(Text(destination), "1234");
    EXPECT_EQ(Stamp(destination), 1);
}

TEST_F(LegacyConverters, LegacyAnyToAnyLegacyNeedsAConcreteSourceType)
{
    IDatatypeClass* anyClass = Catalog().GetDatatypeClasses()->GetByID(kAny);
    IDatatypeInitInfo* anyInfo = Keep(Catalog().CreateDatatypeInitInfo(anyClass));
    IDatatypeInitInfo* destination = Keep(Catalog().CreateDatatypeInitInfo(anyClass));
    EXPECT_EQ(Thrown([&] { Converter("legacyany-to-anylegacy")->Init(anyInfo, destination); }),
              "Cannot deduce the type of the input legacy datatype.");

    // From a scalar: the destination takes its type, and values are copied with their stamp.
    IDatatypeClass* scalarClass = Catalog().GetDatatypeClasses()->GetByID(kScalar);
    IDatatypeInitInfo* scalarInfo = Keep(Catalog().CreateDatatypeInitInfo(scalarClass));
    IDatatypeConverter* converter = Converter("legacyany-to-anylegacy");
    converter->Init(scalarInfo, destination);
    IDatatype* copy = Keep(Catalog().CreateDatatype(anyClass));
    copy->Init(destination);
    IDatatype* source = LegacyScalar("17", 0);
    Converter("int-to-legacyscalar")->Convert(Kernel("int"), source);  // stamps 1
    source->SetDuration(5);
    ASSERT_TRUE(source->UnserializeFromText("17"));
    converter->Convert(source, copy);
    EXPECT_EQ(Text(copy), "17");
    EXPECT_EQ(Stamp(copy), 1);
    EXPECT_EQ(copy->GetDuration(), 5);
}

TEST_F(LegacyConverters, AudioCrossesBothWaysWhenChannelsAndSamplesMatch)
{
    // Init: the legacy buffer's words give the kernel buffer its shape, and back.
    IDatatypeClass* audioClass = Catalog().GetDatatypeClasses()->GetByID(kAudio);
    IDatatypeInitInfo* legacyInfo = Keep(Catalog().CreateDatatypeInitInfo(audioClass));
    IDatatypeInitInfo* kernelInfo = Keep(Services().CreateDatatypeInitInfo("base", "audio_buffer"));
    Converter("legacyaudio-to-audio")->Init(legacyInfo, kernelInfo);
    auto* shape = dynamic_cast<ITimeSeriesInitInfo*>(kernelInfo);
    EXPECT_EQ(shape->GetNumSamples(), 256);
    EXPECT_EQ(shape->GetNumChannels(), 1);
    EXPECT_EQ(shape->GetSamplingRate(), 44100.0);
    shape->SetNumSamples(512);
    shape->SetNumChannels(2);
    shape->SetSamplingRate(48000.7);
    IDatatypeInitInfo* made = Keep(Catalog().CreateDatatypeInitInfo(audioClass));
    Converter("audio-to-legacyaudio")->Init(kernelInfo, made);
    SERIALIZATION_BUFFER* block = made->Serialize();
    ASSERT_NE(block, nullptr);
    const std::uint32_t expected[4] = {12, 512, 2, 48000};
    EXPECT_EQ(std::memcmp(block, expected, sizeof expected), 0);
    made->FreeSerializeBuffer(block);

    // Values: there and back, sample for sample, the legacy value stamped.
    IAudioBuffer* source = Audio(2, 512);
    IDatatype* legacy = LegacyWith(kAudio, {512, 2, 48000});
    Converter("audio-to-legacyaudio")->Convert(source, legacy);
    EXPECT_EQ(Stamp(legacy), 1);
    IAudioBuffer* back = Audio(2, 512);
    for (std::int32_t c = 0; c < 2; ++c) {
        std::vector<double> zeros(512, 0.0);
        back->SetChannelData(c, zeros.data());
    }
    Converter("legacyaudio-to-audio")->Convert(legacy, back);
    EXPECT_EQ(Channel(back, 0), Channel(source, 0));
    EXPECT_EQ(Channel(back, 1), Channel(source, 1));
}

TEST_F(LegacyConverters, AudioOfAnotherShapeIsRefusedAndNothingIsWritten)
{
    struct Case {
        std::uint32_t legacyChannels;
        std::uint32_t legacySamples;
        std::int32_t channels;
        std::int32_t samples;
        const char* thrown;
    };
    const char* channels = "The num of audio channels in source and destination buffers mismatches.";
    const char* samples = "The num of audio samples in source and destination buffers mismatches.";
    const Case cases[] = {
        {2, 256, 1, 256, channels},
        {1, 256, 2, 256, channels},
        {1, 512, 1, 256, samples},
        {1, 256, 1, 512, samples},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.legacyChannels) + "x" + std::to_string(c.legacySamples));
        IDatatype* legacy = LegacyWith(kAudio, {c.legacySamples, c.legacyChannels, 44100});
        IAudioBuffer* audio = Audio(c.channels, c.samples);
        const std::vector<double> before = Channel(audio, 0);
        EXPECT_EQ(Thrown([&] { Converter("legacyaudio-to-audio")->Convert(legacy, audio); }), c.thrown);
        EXPECT_EQ(Channel(audio, 0), before);
        EXPECT_EQ(Thrown([&] { Converter("audio-to-legacyaudio")->Convert(audio, legacy); }), c.thrown);
    }
    EXPECT_EQ(Thrown([&] { Converter("legacyaudio-to-audio")->Convert(LegacyScalar("1", 0), Audio(1, 256)); }),
              "The specified datatype is not and audio buffer.");
}

TEST_F(LegacyConverters, MIDIMessagesAndBuffersCrossBothWaysWithTheirTimes)
{
    IDatatype* message = Keep(Services().CreateDatatype("base", "midi"));
    dynamic_cast<IMIDI*>(message)->SetMessageWord(0xAB457F91u);  // the fourth byte does not cross
    IDatatype* legacy = Legacy(kMidi);
    Converter("midi-to-legacymidi")->Convert(message, legacy);
    EXPECT_EQ(Stamp(legacy), 1);
    IDatatype* back = Keep(Services().CreateDatatype("base", "midi"));
    Converter("legacymidi-to-midi")->Convert(legacy, back);
    EXPECT_EQ(dynamic_cast<IMIDI*>(back)->GetMessageWord(), 0x00457F91u);

    IDatatype* buffer = Keep(Services().CreateDatatype("base", "midibuffer"));
    auto* events = dynamic_cast<IMIDIBUFFER*>(buffer);
    events->AddEvent(0x90, 60, 100, -5);
    events->AddEvent(0x80, 60, 0, 2147483647);
    events->AddEvent(0xB3, 7, 127, 0);
    IDatatype* legacyBuffer = Legacy(kMidiBuffer);
    Converter("midibuffer-to-legacymidibuffer")->Convert(buffer, legacyBuffer);
    IDatatype* again = Keep(Services().CreateDatatype("base", "midibuffer"));
    dynamic_cast<IMIDIBUFFER*>(again)->AddEvent(0xF8, 0, 0, 1);  // cleared first
    Converter("legacymidibuffer-to-midibuffer")->Convert(legacyBuffer, again);
    auto* out = dynamic_cast<IMIDIBUFFER*>(again);
    ASSERT_EQ(out->GetCount(), 3);
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(out->GetAt(i)->message, events->GetAt(i)->message) << i;
        EXPECT_EQ(out->GetAt(i)->time, events->GetAt(i)->time) << i;
    }
    // Converting again replaces the legacy buffer's events.
    Converter("midibuffer-to-legacymidibuffer")->Convert(buffer, legacyBuffer);
    Converter("legacymidibuffer-to-midibuffer")->Convert(legacyBuffer, again);
    EXPECT_EQ(out->GetCount(), 3);

    // A value of another legacy kind: its text, the destination kept.
    EXPECT_EQ(Thrown([&] { Converter("legacymidibuffer-to-midibuffer")->Convert(LegacyScalar("1", 0), again); }),
              "The specified datatype is not a MIDI buffer.");
    EXPECT_EQ(out->GetCount(), 3);
    EXPECT_EQ(Thrown([&] { Converter("legacymidi-to-midi")->Convert(legacyBuffer, back); }),
              "The specified datatype is not a MIDI.");
}

TEST_F(LegacyConverters, MatricesCrossBothWaysByTheShapeInitRecorded)
{
    struct Case {
        const char* there;
        const char* back;
        const char* kernel;
        std::uint32_t legacyType;
    };
    const Case cases[] = {
        {"doublematrix-to-legacymatrix", "legacymatrix-to-doublematrix", "double-matrix", 1},
        {"intmatrix-to-legacymatrix", "legacymatrix-to-intmatrix", "int-matrix", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.there);
        IDatatypeInitInfo* shape = Keep(Services().CreateDatatypeInitInfo("kernel", c.kernel));
        dynamic_cast<IMatrixInitInfo*>(shape)->rows = 2;
        dynamic_cast<IMatrixInitInfo*>(shape)->columns = 3;
        IDatatypeClass* matrixClass = Catalog().GetDatatypeClasses()->GetByID(kMatrix);
        IDatatypeInitInfo* legacyInfo = Keep(Catalog().CreateDatatypeInitInfo(matrixClass));
        IDatatypeConverter* there = Converter(c.there);
        ASSERT_EQ(Thrown([&] { there->Init(shape, legacyInfo); }), "");
        SERIALIZATION_BUFFER* block = legacyInfo->Serialize();
        ASSERT_NE(block, nullptr);
        const std::uint32_t words[4] = {12, c.legacyType, 2, 3};
        EXPECT_EQ(std::memcmp(block, words, sizeof words), 0);
        legacyInfo->FreeSerializeBuffer(block);

        IDatatype* source = Keep(Services().CreateDatatype("kernel", c.kernel));
        source->Init(shape);
        IDatatype* legacy = Keep(Catalog().CreateDatatype(matrixClass));
        legacy->Init(legacyInfo);
        IDatatype* back = Keep(Services().CreateDatatype("kernel", c.kernel));
        IDatatypeInitInfo* backShape = Keep(Services().CreateDatatypeInitInfo("kernel", c.kernel));
        IDatatypeConverter* returning = Converter(c.back);
        returning->Init(legacyInfo, backShape);
        EXPECT_EQ(dynamic_cast<IMatrixInitInfo*>(backShape)->rows, 2);
        EXPECT_EQ(dynamic_cast<IMatrixInitInfo*>(backShape)->columns, 3);
        back->Init(backShape);
        if (c.legacyType == 1) {
            auto* m = dynamic_cast<IMatrix<double>*>(source);
            for (std::int32_t i = 0; i < 6; ++i)
                m->SetValue(i / 3, i % 3, i * 1.5 - 2.0);
        } else {
            auto* m = dynamic_cast<IMatrix<std::int32_t>*>(source);
            for (std::int32_t i = 0; i < 6; ++i)
                m->SetValue(i / 3, i % 3, i * 7 - 20);
        }
        ASSERT_EQ(Thrown([&] { there->Convert(source, legacy); }), "");
        EXPECT_EQ(Stamp(legacy), 1);
        returning->Convert(legacy, back);
        EXPECT_EQ(Text(back), Text(source));

        // Another shape than Init recorded: 2044, nothing written.
        IDatatypeInitInfo* wide = Keep(Services().CreateDatatypeInitInfo("kernel", c.kernel));
        dynamic_cast<IMatrixInitInfo*>(wide)->rows = 3;
        dynamic_cast<IMatrixInitInfo*>(wide)->columns = 3;
        IDatatype* other = Keep(Services().CreateDatatype("kernel", c.kernel));
        other->Init(wide);
        EXPECT_EQ(Thrown([&] { returning->Convert(legacy, other); }), "The matrices sizes mismatch.");
        EXPECT_EQ(Thrown([&] { there->Convert(other, legacy); }), "The matrices sizes mismatch.");
        returning->Convert(legacy, back);
        EXPECT_EQ(Text(back), Text(source));
    }
}

TEST_F(LegacyConverters, LegacyMatricesOfTheOtherElementTypeConvertElementByElement)
{
    // A double legacy matrix to an int matrix truncates toward zero, an int one widens.
    IDatatype* legacyDouble = LegacyWith(kMatrix, {1, 1, 3});
    IDatatypeInitInfo* doubleInfo = Keep(Services().CreateDatatypeInitInfo("kernel", "double-matrix"));
    dynamic_cast<IMatrixInitInfo*>(doubleInfo)->rows = 1;
    dynamic_cast<IMatrixInitInfo*>(doubleInfo)->columns = 3;
    IDatatype* doubles = Keep(Services().CreateDatatype("kernel", "double-matrix"));
    doubles->Init(doubleInfo);
    auto* d = dynamic_cast<IMatrix<double>*>(doubles);
    d->SetValue(0, 0, -2.7);
    d->SetValue(0, 1, 2.7);
    d->SetValue(0, 2, 1e12);
    IDatatypeConverter* fill = Converter("doublematrix-to-legacymatrix");
    fill->Init(doubleInfo, Keep(Catalog().CreateDatatypeInitInfo(Catalog().GetDatatypeClasses()->GetByID(kMatrix))));
    fill->Convert(doubles, legacyDouble);

    IDatatypeConverter* toInt = Converter("legacymatrix-to-intmatrix");
    IDatatypeInitInfo* intInfo = Keep(Services().CreateDatatypeInitInfo("kernel", "int-matrix"));
    toInt->Init(legacyDouble->GetInitInfo(), intInfo);
    IDatatype* ints = Keep(Services().CreateDatatype("kernel", "int-matrix"));
    ints->Init(intInfo);
    toInt->Convert(legacyDouble, ints);
    auto* i = dynamic_cast<IMatrix<std::int32_t>*>(ints);
    EXPECT_EQ(i->GetValue(0, 0), -2);
    EXPECT_EQ(i->GetValue(0, 1), 2);

    IDatatype* legacyInt = LegacyWith(kMatrix, {0, 1, 3});
    IDatatypeConverter* fillInt = Converter("intmatrix-to-legacymatrix");
    fillInt->Init(intInfo, Keep(Catalog().CreateDatatypeInitInfo(Catalog().GetDatatypeClasses()->GetByID(kMatrix))));
    i->SetValue(0, 2, -9);
    fillInt->Convert(ints, legacyInt);
    IDatatypeConverter* toDouble = Converter("legacymatrix-to-doublematrix");
    toDouble->Init(legacyInt->GetInitInfo(), doubleInfo);
    toDouble->Convert(legacyInt, doubles);
    EXPECT_EQ(d->GetValue(0, 0), -2.0);
    EXPECT_EQ(d->GetValue(0, 1), 2.0);
    EXPECT_EQ(d->GetValue(0, 2), -9.0);

    // A scalar is no matrix.
    EXPECT_EQ(Thrown([&] { toDouble->Convert(LegacyScalar("3", 0), doubles); }),
              "Legacy datatype converter failed because the input datatype is not a matrix.");
}

TEST_F(LegacyConverters, LegacyImageWordsGiveTheImageItsShapeAndModels)
{
    struct Case {
        std::uint32_t depth;
        std::uint32_t legacyModel;
        std::int32_t pixelModel;
        std::int32_t colorModel;
    };
    const Case cases[] = {
        {8, 1, PIXEL_MODEL_8U, COLOR_MODEL_RGB},
        {16, 0, PIXEL_MODEL_16U, COLOR_MODEL_BGR},
        {0x80000010u, 2, PIXEL_MODEL_16S, COLOR_MODEL_BW},
        {32, 6, PIXEL_MODEL_32F, COLOR_MODEL_YUV},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " " + std::to_string(c.legacyModel));
        IBaseImageInitInfo* to = ImageInfo(COLOR_MODEL_NONE, PIXEL_MODEL_NONE, 0, 0);
        Converter("legacyimage-to-image")->Init(LegacyInfo(kImage, {7, 5, c.depth, 3, c.legacyModel, 0, 0, 1, 0}), to);
        EXPECT_EQ(to->GetWidth(), 7);
        EXPECT_EQ(to->GetHeight(), 5);
        EXPECT_EQ(to->GetPixelModel(), c.pixelModel);
        EXPECT_EQ(to->GetColorModel(), c.colorModel);
    }

    // Refused at Init, the destination's fields left as they were.
    struct Refusal {
        std::vector<std::uint32_t> words;
        const char* thrown;
    };
    const Refusal refusals[] = {
        {{7, 5, 12, 3, 0, 0, 0, 1, 0}, "The color depth is not known."},
        {{7, 5, 8, 3, 3, 0, 0, 1, 0}, "The color model is not known."},
        {{7, 5, 8, 4, 0, 1, 0, 1, 0}, "Alpha channel is not supported."},
        {{7, 5, 8, 3, 0, 0, 0, 0, 0}, "Plane order is not supported."},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.thrown);
        IBaseImageInitInfo* to = ImageInfo(COLOR_MODEL_NONE, PIXEL_MODEL_NONE, 2, 2);
        EXPECT_EQ(Thrown([&] { Converter("legacyimage-to-image")->Init(LegacyInfo(kImage, r.words), to); }),
                  r.thrown);
        EXPECT_EQ(to->GetWidth(), 2);
        EXPECT_EQ(to->GetColorModel(), COLOR_MODEL_NONE);
    }
}

TEST_F(LegacyConverters, AnImageGivesTheLegacyImageItsWords)
{
    struct Case {
        std::int32_t colorModel;
        std::int32_t pixelModel;
        std::vector<std::uint32_t> words;  // 0 for a refusal
        const char* thrown;
    };
    const Case cases[] = {
        {COLOR_MODEL_BW, PIXEL_MODEL_16S, {6, 2, 0x80000010u, 1, 2, 0, 0, 1, 0}, ""},
        {COLOR_MODEL_RGB, PIXEL_MODEL_8U, {6, 2, 8, 3, 1, 0, 0, 1, 0}, ""},
        {COLOR_MODEL_BGR, PIXEL_MODEL_16U, {6, 2, 16, 3, 0, 0, 0, 1, 0}, ""},
        {COLOR_MODEL_YUV, PIXEL_MODEL_32F, {6, 2, 32, 3, 6, 0, 0, 1, 0}, ""},
        {COLOR_MODEL_RGBA, PIXEL_MODEL_8U, {}, "The color model is not known."},
        {COLOR_MODEL_BW, PIXEL_MODEL_NONE, {}, "The color depth is not known."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.colorModel) + " " + std::to_string(c.pixelModel));
        IDatatypeInitInfo* legacy = LegacyInfo(kImage, {4, 3, 8, 3, 0, 0, 0, 1, 0});
        EXPECT_EQ(Thrown([&] {
                      Converter("image-to-legacyimage")->Init(ImageInfo(c.colorModel, c.pixelModel, 6, 2), legacy);
                  }),
                  c.thrown);
        std::vector<std::uint32_t> expected{36};
        expected.insert(expected.end(), c.words.begin(), c.words.end());
        if (c.words.empty())
            expected = {36, 4, 3, 8, 3, 0, 0, 0, 1, 0};
        SERIALIZATION_BUFFER* block = legacy->Serialize();
        ASSERT_NE(block, nullptr);
        std::vector<std::uint32_t> words(10);
        std::memcpy(words.data(), block, 40);
        legacy->FreeSerializeBuffer(block);
        EXPECT_EQ(words, expected);
    }
}

TEST_F(LegacyConverters, ALegacyImageWithItsOriginAtTheBottomArrivesMirrored)
{
    const Pixels rows{{1, 2, 3}, {4, 5, 6}};
    for (std::uint32_t origin : {0u, 1u}) {
        SCOPED_TRACE(origin);
        const std::vector<std::uint32_t> words{3, 2, 8, 1, 2, 0, origin, 1, 0};
        IImage* source = GreyImage(rows);
        IDatatype* legacy = LegacyWith(kImage, words);
        Converter("image-to-legacyimage")->Convert(source, legacy);
        EXPECT_EQ(Stamp(legacy), 1);
        // The legacy rows are 4-byte steps, the top row first.
        const std::vector<std::uint8_t> bytes = ComponentBytes(legacy);
        ASSERT_EQ(bytes.size(), 36u + 8u);
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 36, bytes.end()),
                  (std::vector<std::uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}));

        IDatatypeConverter* back = Converter("legacyimage-to-image");
        IBaseImageInitInfo* info = ImageInfo(COLOR_MODEL_NONE, PIXEL_MODEL_NONE, 0, 0);
        back->Init(LegacyInfo(kImage, words), info);
        IDatatype* arrived = Keep(Services().CreateDatatype("base", "image"));
        arrived->Init(info);
        EXPECT_EQ(Thrown([&] { back->Convert(legacy, arrived); }), "");
        const Pixels mirrored{rows[1], rows[0]};
        EXPECT_EQ(Rows(dynamic_cast<IImage*>(arrived)), origin == 1 ? mirrored : rows);
    }
}

TEST_F(LegacyConverters, ImagesOfAnotherSizeOrKindAreRefusedAndNothingIsWritten)
{
    IDatatype* legacy = LegacyWith(kImage, {3, 2, 8, 1, 2, 0, 0, 1, 0});
    Converter("image-to-legacyimage")->Convert(GreyImage({{1, 2, 3}, {4, 5, 6}}), legacy);
    const std::vector<std::uint8_t> before = ComponentBytes(legacy);
    IImage* wider = GreyImage({{9, 9, 9, 9}, {9, 9, 9, 9}});
    const char* noHeader = "Failed to get the IPL image info.";
    EXPECT_EQ(Thrown([&] { Converter("image-to-legacyimage")->Convert(wider, legacy); }), noHeader);
    EXPECT_EQ(ComponentBytes(legacy), before);
    EXPECT_EQ(Thrown([&] { Converter("legacyimage-to-image")->Convert(legacy, wider); }), noHeader);
    EXPECT_EQ(Rows(wider), (Pixels{{9, 9, 9, 9}, {9, 9, 9, 9}}));

    const char* notAnImage = "The specified datatype is not an image buffer.";
    EXPECT_EQ(Thrown([&] { Converter("legacyimage-to-image")->Convert(LegacyScalar("1", 0), wider); }), notAnImage);
    EXPECT_EQ(Thrown([&] { Converter("image-to-legacyimage")->Convert(wider, LegacyScalar("1", 0)); }), notAnImage);
    EXPECT_EQ(Thrown([&] { Converter("legacyimage-to-image")->Convert(legacy, Kernel("int")); }), kCast);
}

TEST_F(LegacyConverters, AnyToLegacyAnyFromAnImageBecomesALegacyImage)
{
    IDatatypeConverter* converter = Keep(Services().CreateDirectConverter("base", "image", "legacy", kAny));
    IDatatypeClass* anyClass = Catalog().GetDatatypeClasses()->GetByID(kAny);
    IDatatypeInitInfo* info = Keep(Catalog().CreateDatatypeInitInfo(anyClass));
    converter->Init(nullptr, info);
    IDatatype* destination = Keep(Catalog().CreateDatatype(anyClass));
    destination->Init(info);
    // The default legacy image, 4 x 3 BGR: a 1 x 1 image is of another size.
    EXPECT_EQ(Thrown([&] { converter->Convert(GreyImage({{1}}), destination); }),
              "Failed to get the IPL image info.");
    EXPECT_EQ(ComponentBytes(destination).size(), 36u + 3u * 12u);
}

TEST_F(LegacyConverters, TheKernelChainsDoubleThroughALegacyScalarAndBack)
{
    Held<ICollection<IDatatypeConverter>> there(
        Services().CreateConverterCollection("kernel", "double", "legacy", kScalar));
    Held<ICollection<IDatatypeConverter>> back(Services().CreateConverterCollection("legacy", kScalar, "kernel", "double"));
    ASSERT_NE(there.get(), nullptr);
    ASSERT_NE(back.get(), nullptr);
    ASSERT_EQ(there->GetSize(), 1);
    ASSERT_EQ(back->GetSize(), 1);

    IDatatypeClass* scalarClass = Catalog().GetDatatypeClasses()->GetByID(kScalar);
    IDatatypeInitInfo* info = Keep(Catalog().CreateDatatypeInitInfo(scalarClass));
    there->GetAt(0)->Init(nullptr, info);
    back->GetAt(0)->Init(info, nullptr);
    IDatatype* middle = Keep(Catalog().CreateDatatype(scalarClass));
    middle->Init(info);
    for (double value : {0.1, -2.5e300, 1.0 / 3.0, 7.0}) {
        IDatatype* source = Kernel("double");
        dynamic_cast<IDouble*>(source)->SetValue(value);
        IDatatype* result = Kernel("double");
        there->GetAt(0)->Convert(source, middle);
        back->GetAt(0)->Convert(middle, result);
        EXPECT_EQ(dynamic_cast<IDouble*>(result)->GetValue(), value);
    }
}

}  // namespace
}  // namespace Qev::legacy
