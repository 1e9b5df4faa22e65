// The legacy datatype wrapper over the test components registered in a
// private store: the scalar's text forms, the serial form with its sequence
// number, Init once, the "any" value and its CLSID, Done, copies and the
// failures of Init and CopyFrom.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "catalogs/legacy/datatype/legacy_datatype.h"
#include "catalogs/legacy/legacy_discovery.h"
#include "catalogs/legacy/legacy_messages.h"
#include "catalogs/legacy/testing/fake_clock_services.h"
#include "catalogs/legacy/testing/registered_components.h"
#include "catalogs/legacy/testing/test_components.h"
#include "common/base/exceptions.h"
#include "kernel/objects/module.h"
#include "kernel/objects/object_class_impl.h"
#include "qev/IException.h"

namespace Qev::legacy {
namespace {

class LegacyDatatypeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test program stands for the module: its texts are the module's.
        SetModuleStringTable(&LookUpLegacyMessage);
        const std::string folder = QEV_LEGACY_TEST_COMPONENTS;
        registry.Write({{testing::kScalarClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.Scalar.1", "",
                         folder + "/scalar.so"},
                        {testing::kStringClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.String.1", "",
                         folder + "/string.so"}});
    }

    // A wrapper of the class, held.
    counted_ref<CLegacyDatatypeImpl> Make(const char* classID)
    {
        classes.emplace_back(std::make_unique<CDatatypeClassImpl>(nullptr, classID, "", ""));
        OBJECT_CREATIONCTX context{};
        context.instanceID = services.NewInstanceID();
        context.kernelServices = &services;
        context.objectClass = classes.back().get();
        return counted_ref<CLegacyDatatypeImpl>(new CLegacyDatatypeImpl(&context));
    }
    // An init info of the class with the component's default init data.
    counted_ref<CLegacyDatatypeInitInfoImpl> InitInfo(const com::CLSID& clsid, bool withData)
    {
        OBJECT_CREATIONCTX context{};
        context.instanceID = services.NewInstanceID();
        context.kernelServices = &services;
        counted_ref<CLegacyDatatypeInitInfoImpl> info(new CLegacyDatatypeInitInfoImpl(&context));
        info->SetCLSID(clsid);
        if (withData)
            info->SetInitData(testing::kScalarInitData, sizeof testing::kScalarInitData);
        return info;
    }
    static std::string Text(CLegacyDatatypeImpl& value)
    {
        char* text = value.SerializeAsText();
        const std::string result = text ? text : "(null)";
        value.FreeSerializeText(text);
        return result;
    }
    static std::int32_t Int(CLegacyDatatypeImpl& value)
    {
        com::com_ptr<com::ILegacyCOMScalar> scalar;
        EXPECT_EQ(value.GetLegacyObject()->QueryInterface(com::IID_ILegacyCOMScalar, scalar.out()), S_OK);
        std::int32_t result = -1;
        EXPECT_EQ(scalar->GetInt(&result), S_OK);
        return result;
    }

    testing::RegisteredComponents registry;
    testing::ClockServices services;
    std::vector<std::unique_ptr<CDatatypeClassImpl>> classes;
};

TEST_F(LegacyDatatypeTest, AnIntegerScalarHasItsDecimalText)
{
    auto scalar = Make(kScalar);
    scalar->Init(InitInfo(testing::kScalarClsid, true).get());
    ASSERT_NE(scalar->GetLegacyObject(), nullptr);
    ASSERT_TRUE(scalar->UnserializeFromText("42"));
    EXPECT_EQ(Text(*scalar.get()), "42");
    ASSERT_TRUE(scalar->UnserializeFromText("7"));
    EXPECT_EQ(Int(*scalar.get()), 7);
    for (const char* bad : {"", "7.5", "x", "99999999999"})
        EXPECT_FALSE(scalar->UnserializeFromText(bad)) << bad;
    EXPECT_EQ(Int(*scalar.get()), 7) << "nothing written by a refused text";
}

TEST_F(LegacyDatatypeTest, AWrapperWithoutAComponentSerialisesToItsSequenceNumber)
{
    auto any = Make(kAny);
    any->Init(nullptr);
    any->SetSequenceNumber(0x01020304);
    SERIALIZATION_BUFFER* serial = any->Serialize();
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->size, 4u);
    const std::uint32_t expected[2] = {4, 0x01020304};
    EXPECT_EQ(std::memcmp(serial, expected, 8), 0);
    any->FreeSerializeBuffer(serial);
}

TEST_F(LegacyDatatypeTest, SerialFormsRoundTripByteForByteWithTheSequenceNumber)
{
    auto a = Make(kScalar);
    auto b = Make(kScalar);
    a->Init(InitInfo(testing::kScalarClsid, true).get());
    b->Init(InitInfo(testing::kScalarClsid, true).get());
    ASSERT_TRUE(a->UnserializeFromText("-12"));
    a->SetSequenceNumber(99);
    SERIALIZATION_BUFFER* first = a->Serialize();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(b->Unserialize(first));
    EXPECT_EQ(b->GetSequenceNumber(), 99);
    EXPECT_EQ(Text(*b.get()), "-12");
    SERIALIZATION_BUFFER* second = b->Serialize();
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(first->size, second->size);
    EXPECT_EQ(std::memcmp(first, second, 4 + first->size), 0);
    a->FreeSerializeBuffer(first);
    b->FreeSerializeBuffer(second);
}

TEST_F(LegacyDatatypeTest, ASecondInitChangesNothing)
{
    auto scalar = Make(kScalar);
    scalar->Init(InitInfo(testing::kScalarClsid, true).get());
    com::ILegacyCOMDatatype* object = scalar->GetLegacyObject();
    ASSERT_TRUE(scalar->UnserializeFromText("5"));
    scalar->Init(InitInfo(testing::kScalarClsid, true).get());
    EXPECT_EQ(scalar->GetLegacyObject(), object);
    EXPECT_EQ(Text(*scalar.get()), "5");
}

TEST_F(LegacyDatatypeTest, AnAnyValueTakesItsClsidOnlyAfterDoneAndAConcreteInit)
{
    auto any = Make(kAny);
    any->Init(InitInfo(com::kNullGuid, false).get());
    EXPECT_TRUE(any->IsInitialised());
    EXPECT_EQ(any->GetLegacyObject(), nullptr);
    any->SetCLSID(testing::kScalarClsid);
    any->Init(InitInfo(com::kNullGuid, false).get());
    EXPECT_EQ(any->GetLegacyObject(), nullptr) << "an initialised value makes no component";

    any->Done();
    EXPECT_TRUE(com::IsNullGuid(any->GetCLSID()));
    any->Init(InitInfo(testing::kScalarClsid, true).get());
    ASSERT_NE(any->GetLegacyObject(), nullptr);
    EXPECT_EQ(com::GuidText(any->GetCLSID()), kScalar);
    ASSERT_TRUE(any->UnserializeFromText("3"));
    EXPECT_EQ(Text(*any.get()), "3");

    any->Done();
    any->Init(nullptr);
    EXPECT_TRUE(any->IsInitialised());
    EXPECT_EQ(any->GetLegacyObject(), nullptr);
}

TEST_F(LegacyDatatypeTest, InitFailsWith370WhenTheComponentCannotBeMade)
{
    registry.Write({});
    auto scalar = Make(kScalar);
    try {
        scalar->Init(InitInfo(testing::kScalarClsid, true).get());
        FAIL() << "no component registered";
    } catch (const IException& e) {
        EXPECT_STREQ(e.GetDescription(), "Legacy datatype initialization failed.");
    }
    EXPECT_FALSE(scalar->IsInitialised());
    EXPECT_EQ(scalar->GetLegacyObject(), nullptr);
}

TEST_F(LegacyDatatypeTest, CopyFromNeedsAComponentOnBothSidesOrNeither)
{
    auto scalar = Make(kScalar);
    auto other = Make(kScalar);
    auto any = Make(kAny);
    scalar->Init(InitInfo(testing::kScalarClsid, true).get());
    other->Init(InitInfo(testing::kScalarClsid, true).get());
    any->Init(nullptr);
    ASSERT_TRUE(scalar->UnserializeFromText("11"));
    scalar->SetSequenceNumber(4);
    other->CopyFrom(scalar.get());
    EXPECT_EQ(Text(*other.get()), "11");
    EXPECT_EQ(other->GetSequenceNumber(), 4);
    try {
        any->CopyFrom(scalar.get());
        FAIL() << "one side without a component";
    } catch (const IException& e) {
        const std::string text = e.GetDescription();
        EXPECT_EQ(text.rfind("Error while trying to copy legacy datatypes. Destination pointer is 0x", 0), 0u) << text;
    }
}

TEST_F(LegacyDatatypeTest, AClassIdThatIsNoClsidIsRefused)
{
    EXPECT_THROW(Make("scalar"), CTQLogicException);
}

}  // namespace
}  // namespace Qev::legacy
