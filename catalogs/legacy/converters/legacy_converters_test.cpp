// The legacy catalog's converters as the kernel makes them, over the test
// components registered in a private store (one store and one kernel for
// the program): the scalar rules with truncation and wrap, the string, the
// running stamp of trigger to bang, the two "any" converters and their
// failures, and a chain the kernel builds from double to a legacy scalar and
// back.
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
#include "qev/IException.h"
#include "qev/IKernelCatalogs.h"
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
        // Before the kernel starts: the store it reads, the stand-in in PATH.
        registry = new legacy::testing::RegisteredComponents();
        const std::string folder = QEV_LEGACY_TEST_COMPONENTS;
        const char* path = std::getenv("PATH");
        pathEnv = new tqc::testing::ScopedEnv("PATH", (std::string(path ? path : "") + ":" + folder).c_str());
        registry->Write({{legacy::testing::kScalarClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.Scalar.1",
                          "", Component("scalar.dll")},
                         {legacy::testing::kStringClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.String.1",
                          "", Component("string.dll")},
                         {legacy::testing::kBangClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.Bang.1", "",
                          Component("bang.dll")}},
                        folder);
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

    static legacy::testing::RegisteredComponents* registry;
    static tqc::testing::ScopedEnv* pathEnv;
    std::vector<IObject*> made;
};

legacy::testing::RegisteredComponents* LegacyConverters::registry = nullptr;
tqc::testing::ScopedEnv* LegacyConverters::pathEnv = nullptr;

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

TEST_F(LegacyConverters, TheKernelChainsDoubleThroughALegacyScalarAndBack)
{
    ICollection<IDatatypeConverter>* there = Services().CreateConverterCollection("kernel", "double", "legacy", kScalar);
    ICollection<IDatatypeConverter>* back = Services().CreateConverterCollection("legacy", kScalar, "kernel", "double");
    ASSERT_NE(there, nullptr);
    ASSERT_NE(back, nullptr);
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
    there->Release();
    back->Release();
}

}  // namespace
}  // namespace Qev::legacy
