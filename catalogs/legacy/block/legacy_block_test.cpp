// Parameter values between the kernel's datatypes and the component's legacy
// parameter values, by type code, with clamping and the cast failures.
#include <string>

#include <gtest/gtest.h>

#include "catalogs/legacy/block/legacy_block.h"
#include "catalogs/legacy/legacy_messages.h"
#include "kernel/datatypes/floating_datatypes.h"
#include "kernel/datatypes/interval_domains.h"
#include "kernel/datatypes/scalar_datatypes.h"
#include "kernel/datatypes/string_datatypes.h"
#include "kernel/datatypes/test_support.h"
#include "kernel/objects/module.h"

namespace Qev::legacy {
namespace {

using Qev::testing::Held;
using Qev::testing::ThrownText;

class LegacyParameterValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        services.Register<CIntImpl>("kernel", "int");
        services.Register<CDoubleImpl>("kernel", "double");
        services.Register<CBoolImpl>("kernel", "bool");
        services.Register<CStringImpl>("kernel", "string");
        services.Register<CTriggerImpl>("kernel", "trigger");
        SetModuleStringTable(&LookUpLegacyMessage);
    }
    Held<IDatatype> Make(std::int32_t type)
    {
        return Held<IDatatype>(services.CreateDatatype("kernel", ParameterTypeOf(type).datatype));
    }

    Qev::testing::FakeDatatypeServices services;
};

TEST_F(LegacyParameterValues, GoBothWaysByTypeCode)
{
    for (const std::int32_t type : {PARAMETER_INT, PARAMETER_DOUBLE, PARAMETER_BOOL, PARAMETER_COMBO,
                                    PARAMETER_STRING, PARAMETER_TRIGGER, PARAMETER_FILE_NAME}) {
        LegacyParameterValue given;
        given.kind = ParameterValueKindOf(type);
        switch (given.kind) {
        case VALUE_INTEGER:
            given.value.integer = type == PARAMETER_BOOL ? 7 : -42;
            break;
        case VALUE_DOUBLE:
            given.value.real = 2.25;
            break;
        case VALUE_STRING:
            given.value.text = "100% of C:\\\\data";
            break;
        default:
            break;
        }
        const Held<IDatatype> datatype = Make(type);
        ASSERT_TRUE(datatype.get()) << type;
        SetParameterDatatype(type, given, *datatype, nullptr);
        const LegacyParameterValue read = ParameterValueOf(type, *datatype);
        EXPECT_EQ(read.kind, given.kind) << type;
        EXPECT_EQ(read.zero, 0u);
        switch (read.kind) {
        case VALUE_INTEGER:
            EXPECT_EQ(read.value.integer, type == PARAMETER_BOOL ? 1 : -42) << "a bool is 0 or 1";
            break;
        case VALUE_DOUBLE:
            EXPECT_EQ(read.value.real, 2.25);
            break;
        case VALUE_STRING:
            EXPECT_STREQ(read.value.text, "100% of C:\\\\data");
            break;
        default:
            break;
        }
    }
}

TEST_F(LegacyParameterValues, TheDomainClampsWhatTheComponentGives)
{
    const Held<IDatatype> datatype = Make(PARAMETER_DOUBLE);
    const Held<CDoubleDomainImpl> domain(services.MakeObject<CDoubleDomainImpl>());
    domain->SetBounds(0.0, 1, 1.0, 1);
    LegacyParameterValue given;
    given.kind = VALUE_DOUBLE;
    given.value.real = 3.5;
    SetParameterDatatype(PARAMETER_DOUBLE, given, *datatype, domain.get());
    EXPECT_EQ(ParameterValueOf(PARAMETER_DOUBLE, *datatype).value.real, 1.0);
}

TEST_F(LegacyParameterValues, AnotherDatatypeOrAnUnknownCodeIsAnInvalidCast)
{
    const Held<IDatatype> text = Make(PARAMETER_STRING);
    LegacyParameterValue value;
    const std::int32_t types[] = {PARAMETER_INT, PARAMETER_DOUBLE, PARAMETER_BOOL, 9, -1};
    for (const std::int32_t type : types) {
        EXPECT_EQ(ThrownText([&] { ParameterValueOf(type, *text); }), "Invalid legacy parameter cast.") << type;
        EXPECT_EQ(ThrownText([&] { SetParameterDatatype(type, value, *text, nullptr); }),
                  "Invalid legacy parameter cast.")
            << type;
    }
}

}  // namespace
}  // namespace Qev::legacy
