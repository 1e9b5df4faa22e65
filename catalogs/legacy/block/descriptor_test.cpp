// The legacy block descriptor read into our copy, the parameter type codes,
// the icon index rules and the parameter value's layout.
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/legacy/block/descriptor.h"
#include "catalogs/legacy/testing/descriptor_writer.h"
#include "catalogs/legacy/legacy_messages.h"
#include "catalogs/legacy/testing/test_components.h"
#include "kernel/objects/module.h"
#include "qev/IException.h"

namespace Qev::legacy {
namespace {

using testing::DescriptorContent;
using testing::DescriptorWriter;

DescriptorContent Threshold()
{
    DescriptorContent content;
    content.flags = DESCRIPTOR_OWNER_DRAWN | DESCRIPTOR_CUSTOM_WINDOW;
    content.width = 320;
    content.height = 200;
    content.inputs = {{"In", testing::kScalarClsid, INPUT_REQUIRED | INPUT_REQUIRED_FOR_EXECUTION}};
    content.outputs = {{"Out", testing::kScalarClsid, 0, -1}};
    content.parameters = {
        {"Threshold", PARAMETER_DOUBLE, PARAMETER_DESIGN_TIME | PARAMETER_MINIMUM, -1.5, 10.0, std::nullopt,
         std::nullopt},
        {"Mode", PARAMETER_COMBO, PARAMETER_LAYOUT, 0, 0, std::vector<std::string>{"Above", "Below"}, std::nullopt},
        {"File", PARAMETER_FILE_NAME, PARAMETER_DISABLED, 0, 0, std::nullopt, "*.txt"},
    };
    content.icons = {0x10065, 102};
    content.text = "100% threshold";
    return content;
}

TEST(LegacyDescriptor, ReadsEveryRecordAndTextIntoItsOwnCopy)
{
    LegacyDescriptor copy;
    {
        const DescriptorWriter written(Threshold());
        copy = ReadDescriptor(written.data());
    }
    // The component's block is gone: the copy holds its own texts.
    EXPECT_EQ(copy.flags, DESCRIPTOR_OWNER_DRAWN | DESCRIPTOR_CUSTOM_WINDOW);
    EXPECT_EQ(copy.documentWidth, 320);
    EXPECT_EQ(copy.documentHeight, 200);
    ASSERT_EQ(copy.inputs.size(), 1u);
    EXPECT_EQ(copy.inputs[0].name, "In");
    EXPECT_EQ(com::GuidText(copy.inputs[0].clsid), com::GuidText(testing::kScalarClsid));
    EXPECT_EQ(copy.inputs[0].flags, 3u);
    ASSERT_EQ(copy.outputs.size(), 1u);
    EXPECT_EQ(copy.outputs[0].inPlaceInput, 0);
    EXPECT_EQ(copy.outputs[0].inheritedInput, -1);
    ASSERT_EQ(copy.parameters.size(), 3u);
    EXPECT_EQ(copy.parameters[0].name, "Threshold");
    EXPECT_EQ(copy.parameters[0].minimum, -1.5);
    EXPECT_EQ(copy.parameters[0].maximum, 10.0);
    EXPECT_EQ(copy.parameters[1].items, (std::vector<std::string>{"Above", "Below"}));
    EXPECT_EQ(copy.parameters[2].filter, "*.txt");
    EXPECT_EQ(copy.parameters[2].flags, PARAMETER_DISABLED);
    EXPECT_EQ(copy.icons, (std::vector<std::uint16_t>{0x65, 102})) << "the low 16 bits are the resource id";
    EXPECT_EQ(copy.text, "100% threshold");
}

TEST(LegacyDescriptor, MissingArraysAndCountsReadAsNoRecords)
{
    DescriptorContent negative;
    negative.inputs = {{"In", testing::kScalarClsid, 0}};
    negative.inputCount = -2;
    DescriptorContent nullArray;
    nullArray.inputCount = 3;
    nullArray.nullInputArray = true;
    DescriptorContent nullItems;
    nullItems.parameters = {{"Mode", PARAMETER_COMBO, 0, 0, 0, std::nullopt, std::nullopt, 4}};
    DescriptorContent nullNames;
    nullNames.parameters = {{std::nullopt, PARAMETER_INT, 0, 0, 0, std::nullopt, std::nullopt}};

    EXPECT_TRUE(ReadDescriptor(DescriptorWriter(negative).data()).inputs.empty());
    EXPECT_TRUE(ReadDescriptor(DescriptorWriter(nullArray).data()).inputs.empty());
    const LegacyDescriptor combo = ReadDescriptor(DescriptorWriter(nullItems).data());
    ASSERT_EQ(combo.parameters.size(), 1u);
    EXPECT_TRUE(combo.parameters[0].items.empty()) << "a combo of 4 items without an item array has none";
    const LegacyDescriptor unnamed = ReadDescriptor(DescriptorWriter(nullNames).data());
    EXPECT_EQ(unnamed.parameters.at(0).name, std::nullopt);
    EXPECT_EQ(unnamed.text, std::nullopt);
    EXPECT_TRUE(unnamed.icons.empty());
    EXPECT_TRUE(ReadDescriptor(nullptr).parameters.empty());
}

// Counts past their bounds are told before any record is read: the scan
// refuses such a component with the count, and a block is not made of it.
TEST(LegacyDescriptor, CountsPastTheirBoundsAreNamed)
{
    EXPECT_EQ(DescriptorPastLimits(DescriptorWriter(Threshold()).data()), "");
    EXPECT_EQ(DescriptorPastLimits(nullptr), "");
    testing::DescriptorContent huge = Threshold();
    huge.inputCount = 0x7FFFFFFF;
    EXPECT_EQ(DescriptorPastLimits(DescriptorWriter(huge).data()),
              "the number of its inputs is 2147483647, past the limit of 256");
    testing::DescriptorContent most = Threshold();
    most.inputCount = kMaxDescriptorRecords;
    most.nullInputArray = true;
    EXPECT_EQ(DescriptorPastLimits(DescriptorWriter(most).data()), "");
    testing::DescriptorContent items = Threshold();
    for (testing::ParameterContent& parameter : items.parameters)
        if (parameter.type == PARAMETER_COMBO)
            parameter.itemCount = kMaxComboItems + 1;
    EXPECT_EQ(DescriptorPastLimits(DescriptorWriter(items).data()),
              "the number of the items of its parameter 1 is 4097, past the limit of 4096");
}

TEST(LegacyDescriptor, ReadsOneParameterRecordAgain)
{
    const DescriptorWriter written(Threshold());
    EXPECT_EQ(ReadParameterRecord(written.data(), 1)->items.size(), 2u);
    EXPECT_EQ(ReadParameterRecord(written.data(), 3), std::nullopt);
    EXPECT_EQ(ReadParameterRecord(written.data(), -1), std::nullopt);
}

TEST(LegacyDescriptor, IconIndexRules)
{
    struct Case {
        std::int32_t index;
        std::size_t icons;
        std::int32_t fixed;
    };
    for (const Case c : {Case{0, 0, -1}, Case{3, 0, -1}, Case{5, 2, 0}, Case{2, 2, 0}, Case{1, 2, 1}, Case{-1, 2, 0}})
        EXPECT_EQ(FixIconIndex(c.index, c.icons), c.fixed) << c.index << " of " << c.icons;
}

TEST(LegacyDescriptor, ParameterTypeCodes)
{
    // The test program stands for the module: its texts are the module's.
    SetModuleStringTable(&LookUpLegacyMessage);
    struct Case {
        std::int32_t type;
        std::string datatype, domain, layout;
        std::int32_t kind;
    };
    const Case cases[] = {
        {0, "int", "int-domain", "", VALUE_INTEGER},   {1, "double", "double-domain", "", VALUE_DOUBLE},
        {2, "bool", "", "", VALUE_INTEGER},            {3, "int", "", "combo", VALUE_INTEGER},
        {4, "string", "", "", VALUE_STRING},           {5, "trigger", "", "", VALUE_BANG},
        {6, "string", "", "filename", VALUE_STRING},
    };
    for (const Case& c : cases) {
        const ParameterTypeInfo& info = ParameterTypeOf(c.type);
        EXPECT_EQ(info.datatype, c.datatype);
        EXPECT_EQ(info.domain, c.domain);
        EXPECT_EQ(info.layout, c.layout);
        EXPECT_EQ(ParameterValueKindOf(c.type), c.kind);
    }
    for (const std::int32_t unknown : {-1, 7, 1000}) {
        try {
            ParameterTypeOf(unknown);
            ADD_FAILURE() << unknown;
        } catch (const IException& e) {
            EXPECT_STREQ(e.GetDescription(), "ILogicException");
        }
        try {
            ParameterValueKindOf(unknown);
            ADD_FAILURE() << unknown;
        } catch (const IException& e) {
            EXPECT_STREQ(e.GetDescription(), "Invalid legacy parameter type.");
        }
    }
}

TEST(LegacyDescriptor, ParameterValueIsTwentyFourBytesWithTheValueAtEight)
{
    LegacyParameterValue value;
    value.kind = VALUE_DOUBLE;
    value.value.real = 2.5;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    double read = 0;
    std::memcpy(&read, bytes + 8, sizeof read);
    EXPECT_EQ(read, 2.5);
    for (std::size_t b = 16; b < 24; ++b)
        EXPECT_EQ(bytes[b], 0) << b;
}

// The pins as a block would declare them.
struct Pins final : LegacyPinSink {
    std::vector<LegacyPin> inputs, outputs;
    void AddInput(const LegacyPin& pin) override { inputs.push_back(pin); }
    void AddOutput(const LegacyPin& pin) override { outputs.push_back(pin); }
};

TEST(LegacyDescriptor, DeclaresPinsTypedByTheirDatatypeClasses)
{
    const LegacyDescriptor descriptor = ReadDescriptor(DescriptorWriter(Threshold()).data());
    Pins pins;
    DeclareInputs(descriptor, pins);
    DeclareOutputs(descriptor, "{6E1B0C52-3D7A-4F18-9B2E-5A0C7D41E963}", pins);
    ASSERT_EQ(pins.inputs.size(), 1u);
    EXPECT_EQ(pins.inputs[0].id, "Input 0");
    EXPECT_EQ(pins.inputs[0].name, "In");
    EXPECT_EQ(pins.inputs[0].datatypeID, "{44AFB1CB-88EF-4AD7-894E-DC44F59F33E2}");
    EXPECT_TRUE(pins.inputs[0].required);
    ASSERT_EQ(pins.outputs.size(), 1u);
    EXPECT_EQ(pins.outputs[0].id, "Output 0");
    EXPECT_EQ(pins.outputs[0].inPlaceID, "Input 0");
    EXPECT_EQ(pins.outputs[0].inheritedID, "");
}

TEST(LegacyDescriptor, AnInPlaceIndexAtTheInputCountStopsTheOutputsThere)
{
    DescriptorContent content;
    content.inputs = {{"In", testing::kScalarClsid, 0}};
    content.outputs = {{"First", testing::kScalarClsid, -1, 0}, {"Bad", testing::kScalarClsid, 1, -1},
                    {"Never", testing::kStringClsid, -1, -1}};
    SetModuleStringTable(&LookUpLegacyMessage);
    Pins pins;
    try {
        DeclareOutputs(ReadDescriptor(DescriptorWriter(content).data()), "{6E1B0C52-3D7A-4F18-9B2E-5A0C7D41E963}", pins);
        ADD_FAILURE() << "the in-place index 1 of one input is refused";
    } catch (const IException& e) {
        EXPECT_STREQ(e.GetDescription(), "Invalid inplace input index.");
    }
    ASSERT_EQ(pins.outputs.size(), 1u);
    EXPECT_EQ(pins.outputs[0].inheritedID, "Input 0");
}

TEST(LegacyDescriptor, CopyingClassesTakeTheInputsClassInsteadOfSharingIt)
{
    DescriptorContent content;
    content.inputs = {{"In", testing::kStringClsid, 0}, {"Any", com::kNullGuid, 0}};
    content.outputs = {{"Out", testing::kScalarClsid, 0, -1}, {"Out", testing::kScalarClsid, 1, -1}};
    Pins pins;
    DeclareOutputs(ReadDescriptor(DescriptorWriter(content).data()), "{3D26327B-E49F-4593-B875-05FDC5087574}", pins);
    ASSERT_EQ(pins.outputs.size(), 2u);
    EXPECT_EQ(pins.outputs[0].datatypeID, com::GuidText(testing::kStringClsid));
    EXPECT_EQ(pins.outputs[0].inPlaceID, "");
    EXPECT_EQ(pins.outputs[1].datatypeID, com::GuidText(testing::kScalarClsid)) << "a null CLSID is not taken";
    EXPECT_EQ(pins.outputs[1].inPlaceID, "");
    EXPECT_FALSE(IsInPlaceCopyClass("{3d26327b-e49f-4593-b875-05fdc5087574}")) << "compared as exact text";
}

struct ParameterPins final : LegacyPinSink {
    std::vector<LegacyParameterPin> pins;
    void AddInput(const LegacyPin&) override {}
    void AddOutput(const LegacyPin&) override {}
    void AddParameter(const LegacyParameterPin& pin) override { pins.push_back(pin); }
};

TEST(LegacyDescriptor, DeclaresParametersWithTheirDomainsLayoutsAndKeptEnabledFlags)
{
    DescriptorContent content = Threshold();
    content.parameters.push_back({"Count", PARAMETER_INT, PARAMETER_MINIMUM | PARAMETER_MAXIMUM | PARAMETER_RUN_TIME,
                               -2.75, 1e300, std::nullopt, std::nullopt});
    content.parameters.push_back({std::nullopt, PARAMETER_INT, PARAMETER_MAXIMUM, 0, std::nan(""), std::nullopt,
                               std::nullopt});
    ParameterPins declared;
    DeclareParameters(ReadDescriptor(DescriptorWriter(content).data()), {{0, false}, {2, true}}, declared);
    const std::vector<LegacyParameterPin>& pins = declared.pins;
    ASSERT_EQ(pins.size(), 5u);
    EXPECT_EQ(pins[0].id, "0");
    EXPECT_STREQ(pins[0].type->domain, "double-domain");
    EXPECT_EQ(pins[0].minimum, -1.5);
    EXPECT_EQ(pins[0].minimumKind, 1);
    EXPECT_EQ(pins[0].maximumKind, 0) << "no maximum given";
    EXPECT_TRUE(pins[0].designTime);
    EXPECT_FALSE(pins[0].enabled) << "the kept flag stands";
    EXPECT_STREQ(pins[1].type->layout, "combo");
    EXPECT_TRUE(pins[1].layoutFlag);
    EXPECT_EQ(pins[1].items, (std::vector<std::string>{"Above", "Below"}));
    EXPECT_TRUE(pins[1].enabled);
    EXPECT_EQ(pins[2].filter, "*.txt");
    EXPECT_TRUE(pins[2].enabled) << "the kept flag stands for the disabled bit";
    EXPECT_EQ(pins[3].minimum, -2.0) << "integer bounds are truncated";
    EXPECT_EQ(pins[3].maximum, 2147483647.0) << "and held in the 32-bit range";
    EXPECT_TRUE(pins[3].runTime);
    EXPECT_FALSE(pins[3].designTime);
    EXPECT_EQ(pins[4].name, "");
    EXPECT_EQ(pins[4].maximum, 0.0) << "a NaN bound is 0";
    DescriptorContent unknown;
    unknown.parameters = {{"Odd", 11, 0, 0, 0, std::nullopt, std::nullopt}};
    EXPECT_THROW(DeclareParameters(ReadDescriptor(DescriptorWriter(unknown).data()), {}, declared), IException);
}

}  // namespace
}  // namespace Qev::legacy
