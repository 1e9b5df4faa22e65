// The test block components made through the component layer and served by
// our host interfaces: the threshold's descriptor, its message on attaching,
// its parameters and private data both ways, and the blocks a wrapper must
// survive (an in-place index past the inputs, no icons, no descriptor).
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/legacy/block/descriptor.h"
#include "catalogs/legacy/block/legacy_block.h"
#include "catalogs/legacy/block/manager.h"
#include "catalogs/legacy/com/component_registry.h"
#include "catalogs/legacy/legacy_messages.h"
#include "catalogs/legacy/testing/fake_clock_services.h"
#include "catalogs/legacy/testing/registered_components.h"
#include "catalogs/legacy/testing/test_components.h"
#include "kernel/core/counted_ref.h"
#include "kernel/objects/module.h"
#include "qev/IException.h"

namespace Qev::legacy {
namespace {

using testing::RegisteredComponents;

// A host that keeps what the component posts.
class PostedMessages final : public CLegacyBlockHost {
public:
    std::vector<std::string> texts;
    void PostBlockMessage(std::int32_t, const std::string& text) override { texts.push_back(text); }
    std::string GetBlockLabel() override { return "Threshold"; }
    void* GetMainWindow() override { return nullptr; }
    std::int32_t GetIconCount() override { return 0; }
    void SetIconIndex(std::int32_t) override {}
    void RedrawOwnerDrawnArea() override {}
    std::int32_t GetParameterCount() override { return 0; }
    bool RefreshParameter(std::int32_t) override { return true; }
    void RefreshSignature() override {}
    void ReadPrivateData() override {}
    void EnableApplyButton() override {}
    bool IsParameterEnabled(std::int32_t) override { return true; }
    void SetParameterEnabled(std::int32_t, bool) override {}
    bool IsActive() override { return true; }
    void SetActive(bool) override {}
};

class LegacyComponentBlock : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetModuleStringTable(&LookUpLegacyMessage);
        const std::string library = std::string(QEV_LEGACY_TEST_COMPONENTS) + "/threshold.dll";
        registry.Write({{testing::kThresholdClsid, {com::CATID_LegacyBlocks}, "Sorvel.Test.Threshold.1", "", library},
                        {testing::kBadInPlaceClsid, {com::CATID_LegacyBlocks}, "Sorvel.Test.InPlace.1", "", library},
                        {testing::kIconlessClsid, {com::CATID_LegacyBlocks}, "Sorvel.Test.Iconless.1", "", library},
                        {testing::kNoDescriptorClsid, {com::CATID_LegacyBlocks}, "Sorvel.Test.Faulty.1", "",
                         library}});
    }

    static void Make(const com::CLSID& clsid, com::com_ptr<com::ILegacyCOMBlock>& block)
    {
        EXPECT_EQ(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_ILegacyCOMBlock,
                                        block.out()),
                  S_OK);
    }

    LegacyDescriptor Describe(com::ILegacyCOMBlock& block)
    {
        const void* descriptor = nullptr;
        EXPECT_EQ(block.GetDescriptor(&descriptor), S_OK);
        return ReadDescriptor(descriptor);
    }

    counted_ref<CLegacyBlockPrivateDataImpl> PrivateData()
    {
        OBJECT_CREATIONCTX context{};
        context.instanceID = services.NewInstanceID();
        context.kernelServices = &services;
        return counted_ref<CLegacyBlockPrivateDataImpl>(new CLegacyBlockPrivateDataImpl(&context));
    }

    RegisteredComponents registry;
    testing::ClockServices services;
};

TEST_F(LegacyComponentBlock, TheThresholdDescribesItselfAndPostsThroughItsHost)
{
    com::com_ptr<com::ILegacyCOMBlock> block;
    Make(testing::kThresholdClsid, block);
    ASSERT_TRUE(block);
    PostedMessages host;
    CLegacyManager manager(host);
    ASSERT_EQ(block->Attach(manager.Manager()), S_OK);
    EXPECT_EQ(host.texts, std::vector<std::string>{testing::kThresholdAttachMessage}) << "posted unchanged";
    EXPECT_EQ(manager.GetReferenceCount(), 0u) << "the component gave back what it asked for";

    const LegacyDescriptor descriptor = Describe(*block.get());
    ASSERT_EQ(descriptor.inputs.size(), 1u);
    ASSERT_EQ(descriptor.outputs.size(), 1u);
    ASSERT_EQ(descriptor.parameters.size(), 3u);
    EXPECT_EQ(descriptor.parameters[1].items, (std::vector<std::string>{"Above", "Below"}));
    EXPECT_EQ(FixIconIndex(5, descriptor.icons.size()), 0) << "a stored index beyond the icons";
    EXPECT_EQ(block->Detach(), S_OK);
}

TEST_F(LegacyComponentBlock, ParametersAndPrivateDataGoBothWays)
{
    com::com_ptr<com::ILegacyCOMBlock> block;
    Make(testing::kThresholdClsid, block);
    ASSERT_TRUE(block);
    LegacyParameterValue value;
    value.kind = VALUE_DOUBLE;
    value.value.real = 0.75;
    ASSERT_EQ(block->SetParam(0, &value), S_OK);
    value.kind = VALUE_STRING;
    value.value.text = "edge";
    ASSERT_EQ(block->SetParam(2, &value), S_OK);

    std::uint32_t size = 0;
    ASSERT_EQ(block->GetPrivateDataSize(&size), S_OK);
    std::vector<unsigned char> saved(size);
    ASSERT_EQ(block->GetPrivateData(saved.data()), S_OK);

    com::com_ptr<com::ILegacyCOMBlock> restored;
    Make(testing::kThresholdClsid, restored);
    ASSERT_TRUE(restored);
    ASSERT_EQ(restored->SetPrivateData(size, saved.data()), S_OK);
    LegacyParameterValue read;
    read.kind = ParameterValueKindOf(PARAMETER_DOUBLE);
    ASSERT_EQ(restored->GetParam(0, &read), S_OK);
    EXPECT_EQ(read.value.real, 0.75);
    read.kind = ParameterValueKindOf(PARAMETER_STRING);
    ASSERT_EQ(restored->GetParam(2, &read), S_OK);
    EXPECT_STREQ(read.value.text, "edge");
}

TEST_F(LegacyComponentBlock, TheBlocksAWrapperMustSurvive)
{
    struct Pins final : LegacyPinSink {
        int outputs = 0;
        void AddInput(const LegacyPin&) override {}
        void AddOutput(const LegacyPin&) override { ++outputs; }
    } pins;
    com::com_ptr<com::ILegacyCOMBlock> inPlace;
    Make(testing::kBadInPlaceClsid, inPlace);
    ASSERT_TRUE(inPlace);
    EXPECT_THROW(DeclareOutputs(Describe(*inPlace.get()), com::GuidText(testing::kBadInPlaceClsid), pins), IException);
    EXPECT_EQ(pins.outputs, 0);

    com::com_ptr<com::ILegacyCOMBlock> iconless;
    Make(testing::kIconlessClsid, iconless);
    ASSERT_TRUE(iconless);
    EXPECT_EQ(FixIconIndex(0, Describe(*iconless.get()).icons.size()), -1);

    com::com_ptr<com::ILegacyCOMBlock> faulty;
    Make(testing::kNoDescriptorClsid, faulty);
    ASSERT_TRUE(faulty);
    const void* descriptor = reinterpret_cast<const void*>(1);
    EXPECT_EQ(faulty->GetDescriptor(&descriptor), E_UNEXPECTED);
    EXPECT_EQ(descriptor, nullptr);
}

TEST_F(LegacyComponentBlock, PrivateDataIsReadByItsRulesAndKeptAsItsText)
{
    com::com_ptr<com::ILegacyCOMBlock> threshold, iconless, faulty;
    Make(testing::kThresholdClsid, threshold);
    Make(testing::kIconlessClsid, iconless);
    Make(testing::kNoDescriptorClsid, faulty);
    ASSERT_TRUE(threshold && iconless && faulty);
    LegacyParameterValue value;
    value.kind = VALUE_STRING;
    value.value.text = "ab";
    ASSERT_EQ(threshold->SetParam(2, &value), S_OK);

    const auto data = PrivateData();
    ReadPrivateData(*threshold.get(), com::GuidText(testing::kThresholdClsid), *data.get());
    const std::unique_ptr<char, decltype(&std::free)> text(data->SerializeAsText(), &std::free);
    // The threshold's double 0.5, then "ab", as the patch stores them.
    EXPECT_STREQ(text.get(), "0x000000000000e03f6162");

    struct Case {
        com::ILegacyCOMBlock* component;
        std::string classID;
        bool emptyAfter;
        const char* what;
    };
    const Case cases[] = {
        {faulty.get(), com::GuidText(testing::kNoDescriptorClsid), false, "a failing size leaves the data"},
        {threshold.get(), kPrivateDataExcludedClass, true, "the excluded class reads none"},
        {iconless.get(), com::GuidText(testing::kIconlessClsid), true, "a size of 0 clears the data"},
    };
    for (const Case& c : cases) {
        ReadPrivateData(*threshold.get(), com::GuidText(testing::kThresholdClsid), *data.get());
        ASSERT_FALSE(data->IsEmpty());
        ReadPrivateData(*c.component, c.classID, *data.get());
        EXPECT_EQ(data->IsEmpty(), c.emptyAfter) << c.what;
    }

    // A stored text read back reaches a new component; a null or empty text is no data.
    const auto stored = PrivateData();
    ASSERT_TRUE(stored->UnserializeFromText("0x0000000000000840787978"));
    com::com_ptr<com::ILegacyCOMBlock> reloaded;
    Make(testing::kThresholdClsid, reloaded);
    ASSERT_EQ(PushPrivateData(*reloaded.get(), *stored.get()), S_OK);
    LegacyParameterValue read;
    read.kind = VALUE_DOUBLE;
    ASSERT_EQ(reloaded->GetParam(0, &read), S_OK);
    EXPECT_EQ(read.value.real, 3.0);
    read.kind = VALUE_STRING;
    ASSERT_EQ(reloaded->GetParam(2, &read), S_OK);
    EXPECT_STREQ(read.value.text, "xyx");
    for (const char* none : {static_cast<const char*>(nullptr), ""}) {
        const auto empty = PrivateData();
        EXPECT_TRUE(empty->UnserializeFromText(none));
        EXPECT_TRUE(empty->IsEmpty());
        EXPECT_EQ(PushPrivateData(*reloaded.get(), *empty.get()), S_FALSE);
    }
    EXPECT_FALSE(PrivateData()->UnserializeFromText("0xzz")) << "a broken text is refused";
}

}  // namespace
}  // namespace Qev::legacy
