// The test block components made through the component layer and served by
// our host interfaces: the threshold's descriptor, its message on attaching,
// its parameters and private data both ways, and the blocks a wrapper must
// survive (an in-place index past the inputs, no icons, no descriptor).
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/legacy/block/descriptor.h"
#include "catalogs/legacy/block/manager.h"
#include "catalogs/legacy/com/component_registry.h"
#include "catalogs/legacy/legacy_messages.h"
#include "catalogs/legacy/testing/registered_components.h"
#include "catalogs/legacy/testing/test_components.h"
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

    RegisteredComponents registry;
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

}  // namespace
}  // namespace Qev::legacy
