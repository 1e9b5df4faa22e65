// Legacy blocks as the kernel makes them, over the test block components
// registered in a private store (one store and one kernel for the program):
// the signature built from the threshold's descriptor, parameter changes
// reaching the component and its private data, the in-place index that stops
// the signature, the component whose descriptor fails, and a patch saved with
// a legacy block and loaded again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/legacy/com/legacy_interfaces.h"
#include "catalogs/legacy/legacy_discovery.h"
#include "catalogs/legacy/testing/kernel_checks.h"
#include "catalogs/legacy/testing/registered_components.h"
#include "catalogs/legacy/testing/test_components.h"
#include "common/files/scoped_env.h"
#include "common/files/test_folder.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/ICatalog.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IPatch.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::legacy {
namespace {

using namespace Qev::testing;
using legacy::testing::Component;

const std::string kThreshold = com::GuidText(legacy::testing::kThresholdClsid);
const std::string kBadInPlace = com::GuidText(legacy::testing::kBadInPlaceClsid);
const std::string kIconless = com::GuidText(legacy::testing::kIconlessClsid);
const std::string kNoDescriptor = com::GuidText(legacy::testing::kNoDescriptorClsid);
const std::string kScalarID = com::GuidText(legacy::testing::kScalarClsid);

// The threshold's private data: its threshold's 8 bytes, then its label.
constexpr const char* kHalfNoLabel = "0x000000000000e03f";
constexpr const char* kQuarterAb = "0x000000000000d03f6162";

class LegacyBlocks : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::vector<legacy::testing::RegisteredClass> classes = {
            {legacy::testing::kScalarClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.Scalar.1", "",
             Component("scalar.dll")}};
        for (const com::CLSID& block : {legacy::testing::kThresholdClsid, legacy::testing::kBadInPlaceClsid,
                                        legacy::testing::kIconlessClsid, legacy::testing::kNoDescriptorClsid})
            classes.push_back({block, {com::CATID_LegacyBlocks}, "Sorvel.Imaging.Threshold.1", "Imaging",
                               Component("threshold.dll")});
        legacy::testing::RegisterForTheProgram(classes);
    }
};

std::vector<std::string> ParameterIDs(IBlock* block)
{
    std::vector<std::string> ids;
    IPinSignatureCollection<IParameterPinSignature>* parameters = Pins(block).GetParameters();
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i) {
        const std::string id = parameters->GetAt(i)->GetID();
        if (id.rfind("kernel::", 0) != 0)
            ids.push_back(id);
    }
    return ids;
}

IParameterPinSignature* Parameter(IBlock* block, const char* id) { return Pins(block).GetParameters()->GetItem(id); }

double DoubleOf(IBlock* block, const char* id)
{
    return dynamic_cast<IDouble&>(*Parameter(block, id)->GetDatatype()).GetValue();
}
bool BoolOf(IBlock* block, const char* id)
{
    return dynamic_cast<IBool&>(*Parameter(block, id)->GetDatatype()).GetValue();
}

TEST_F(LegacyBlocks, TheThresholdDeclaresItsPinsAndParametersFromItsDescriptor)
{
    DrivenBlock threshold(kThreshold.c_str(), "legacy");
    IBlock* block = threshold.Block();
    EXPECT_EQ(InputIDs(block), std::vector<std::string>{"Input 0"});
    EXPECT_EQ(OutputIDs(block), std::vector<std::string>{"Output 0"});
    IInputPinSignature* input = Pins(block).GetInputs()->GetItem("Input 0");
    EXPECT_STREQ(input->GetName(), "Value");
    EXPECT_STREQ(input->GetDescription(), "Input pin of a legacy Qevra block");
    EXPECT_STREQ(input->GetDatatypeClass()->GetID(), kScalarID.c_str());
    EXPECT_TRUE(input->IsRequiredForInitialization());
    IOutputPinSignature* output = Pins(block).GetOutputs()->GetItem("Output 0");
    EXPECT_STREQ(output->GetName(), "Above");
    EXPECT_STREQ(output->GetInPlaceId(), "Input 0");

    EXPECT_EQ(ParameterIDs(block), (std::vector<std::string>{"0", "1", "2", "maxdatarate", "active", "activate"}));
    IParameterPinSignature* level = Parameter(block, "0");
    EXPECT_STREQ(level->GetName(), "Threshold");
    EXPECT_STREQ(level->GetDescription(), "Parameter pin of a legacy Qevra block");
    EXPECT_TRUE(level->IsDesignTime());
    EXPECT_TRUE(level->IsRunTime());
    double minimum = -1, maximum = -1;
    std::int32_t minimumKind = -1, maximumKind = -1;
    dynamic_cast<IDoubleDomain&>(*level->GetDomain()).GetBounds(&minimum, &minimumKind, &maximum, &maximumKind);
    EXPECT_EQ(minimum, 0.0);
    EXPECT_EQ(maximum, 1.0);
    EXPECT_EQ(minimumKind, DOMAIN_BOUND_INCLUSIVE);
    EXPECT_EQ(maximumKind, DOMAIN_BOUND_INCLUSIVE);
    // The value is the component's own.
    EXPECT_EQ(DoubleOf(block, "0"), 0.5);

    auto& layout = dynamic_cast<IBlockLayoutOperations&>(*threshold.Operations().GetLayout());
    auto* mode = dynamic_cast<IComboDatatypeLayout*>(layout.GetParameterLayout("1"));
    ASSERT_NE(mode, nullptr);
    ASSERT_EQ(mode->GetItemCount(), 2);
    EXPECT_STREQ(mode->GetItem(1), "Below");
    EXPECT_TRUE(layout.GetParameterFlag("1"));
    EXPECT_FALSE(layout.GetParameterFlag("0"));
    EXPECT_FALSE(Parameter(block, "2")->IsRunTime());

    EXPECT_STREQ(Parameter(block, "maxdatarate")->GetName(), "MaxDataRate");
    EXPECT_EQ(ParameterInt(block, "maxdatarate"), 0);
    EXPECT_STREQ(Parameter(block, "active")->GetName(), "Active");
    EXPECT_TRUE(BoolOf(block, "active"));
    EXPECT_STREQ(Parameter(block, "activate")->GetName(), "Activate");

    // Without a stored signature nor a private-data text, the private data
    // is read from the component.
    EXPECT_EQ(PrivateDataText(block), kHalfNoLabel);
}

TEST_F(LegacyBlocks, AChangedParameterReachesTheComponentAndItsPrivateData)
{
    DrivenBlock threshold(kThreshold.c_str(), "legacy");
    IBlock* block = threshold.Block();
    ASSERT_TRUE(threshold.SetDouble("0", 0.25));
    ASSERT_TRUE(threshold.SetString("2", "ab"));
    EXPECT_EQ(PrivateDataText(block), kQuarterAb);
    // Outside the domain the value is refused, and the component keeps its own.
    EXPECT_FALSE(threshold.SetDouble("0", 3.5));
    EXPECT_EQ(PrivateDataText(block), kQuarterAb);
    ASSERT_TRUE(threshold.SetBool("active", false));
    EXPECT_FALSE(BoolOf(block, "active"));
    ASSERT_TRUE(threshold.FireTrigger("activate"));
    EXPECT_TRUE(BoolOf(block, "active"));
    for (const std::string& message : threshold.Messages())
        EXPECT_EQ(message.find("SetParam"), std::string::npos) << message;
}

TEST_F(LegacyBlocks, AnInPlaceIndexAtTheInputCountStopsTheSignatureThere)
{
    // InitInstance returns normally: the inputs are declared, nothing after.
    DrivenBlock bad(kBadInPlace.c_str(), "legacy");
    EXPECT_EQ(InputIDs(bad.Block()), std::vector<std::string>{"Input 0"});
    EXPECT_TRUE(OutputIDs(bad.Block()).empty());
    EXPECT_TRUE(ParameterIDs(bad.Block()).empty());
}

TEST_F(LegacyBlocks, ABlockWithoutIconsIsMadeAndDeclaresItsPins)
{
    DrivenBlock iconless(kIconless.c_str(), "legacy");
    EXPECT_EQ(OutputIDs(iconless.Block()), std::vector<std::string>{"Output 0"});
    EXPECT_EQ(ParameterIDs(iconless.Block()).size(), 6u);
}

TEST_F(LegacyBlocks, AComponentWhoseDescriptorFailsGivesNoBlock)
{
    // Its COM exception ends the construction: the catalog makes no block.
    IBlock* block = nullptr;
    const std::string thrown = legacy::testing::Thrown([&] { block = Services().CreateBlock("legacy", kNoDescriptor.c_str()); });
    EXPECT_EQ(block, nullptr);
    if (block)
        Services().DestroyObject(block);
    EXPECT_EQ(thrown, "Catalog error: failed to instantiate block.\n");
}

TEST_F(LegacyBlocks, APatchStoredWithALegacyBlockKeepsItsValuesAndPrivateData)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add("legacy", kThreshold.c_str(), "threshold");
    ASSERT_TRUE(SetDouble(block, "0", 0.25));
    ASSERT_TRUE(SetInt(block, "1", 1));
    ASSERT_TRUE(SetString(block, "2", "ab"));
    ASSERT_TRUE(SetInt(block, "maxdatarate", 25));
    ASSERT_TRUE(SetBool(block, "active", false));
    ASSERT_EQ(PrivateDataText(block), kQuarterAb);

    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "legacy.qevx");
    IBlock* again = Labelled(*loaded.get(), "threshold");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(PrivateDataText(again), kQuarterAb);
    EXPECT_EQ(DoubleOf(again, "0"), 0.25);
    EXPECT_EQ(ParameterInt(again, "1"), 1);
    EXPECT_EQ(ParameterText(again, "2"), "ab");
    EXPECT_EQ(ParameterInt(again, "maxdatarate"), 25);
    EXPECT_FALSE(BoolOf(again, "active"));
    EXPECT_EQ(ParameterIDs(again), (std::vector<std::string>{"0", "1", "2", "maxdatarate", "active", "activate"}));
    EXPECT_EQ(Pins(again).GetOutputs()->GetItem("Output 0")->GetInPlaceId(), std::string("Input 0"));
}

}  // namespace
}  // namespace Qev::legacy
