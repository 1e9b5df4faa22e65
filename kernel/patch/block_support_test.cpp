// The block base's support operations: parameter changes, declarations from pin
// descriptions, accessors and notifications.
#include <gtest/gtest.h>

#include <limits>

#include "kernel/patch/block_impl_base.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "kernel/patch/testing/fake_patch_services.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IDatatypeLayouts.h"

namespace Qev::testing {
namespace block_support_test {

class SupportBlock : public CBlockImplBase<IBlockOperations> {
public:
    SupportBlock(FakePatchServices& services, FakeBlockClass& blockClass, std::vector<pin_info> parameters)
        : CBlockImplBase(Context(services, blockClass)), m_parameters(std::move(parameters))
    {
        InitInstance(nullptr, nullptr, nullptr);
    }

    std::vector<std::string> hooks;
    bool refuse = false;
    using CBlockImplBase::EnableMessageFilter;
    using CBlockImplBase::GetBlockName;
    using CBlockImplBase::NotifyWarning;
    std::vector<std::string> toReport;

protected:
    void InitSignature() override
    {
        for (const pin_info& info : m_parameters)
            RegisterParameter(info);
        RegisterInput(pin_info("in").type_catalog_id("kernel").type_class_id("").required_interfaces(false).add(
            "kernel", "arith_op"));
        RegisterOutput(pin_info("out").type_catalog_id("kernel").type_class_id("int").inplace_id("in"));
    }
    bool OnChangingParameter(const std::string& id, IDatatype*) override
    {
        hooks.push_back("changing " + id);
        return !refuse;
    }
    void OnChangedParameter(const std::string& id) override { hooks.push_back("changed " + id); }
    bool OnExecute() override
    {
        for (const std::string& text : toReport)
            NotifyWarning("%s", text.c_str());
        return true;
    }

private:
    static const OBJECT_CREATIONCTX* Context(FakePatchServices& services, FakeBlockClass& blockClass)
    {
        static thread_local OBJECT_CREATIONCTX context;
        context.instanceID = services.NewInstanceID();
        context.objectClass = &blockClass;
        context.kernelServices = &services;
        return &context;
    }
    std::vector<pin_info> m_parameters;
};

pin_info IntParameter(const char* id) { return pin_info(id).type_catalog_id("kernel").type_class_id("int"); }

class BlockSupportTest : public ::testing::Test {
protected:
    counted<SupportBlock> Make(std::vector<pin_info> parameters)
    {
        return counted<SupportBlock>(new SupportBlock(services, blockClass, std::move(parameters)));
    }
    counted<IDatatype> Int(std::int32_t value)
    {
        counted<IDatatype> datatype(services.CreateDatatype("kernel", "int"));
        dynamic_cast<IInt*>(datatype.get())->SetValue(value);
        return datatype;
    }
    static void SetRunning(SupportBlock& block, bool running)
    {
        dynamic_cast<CBlockSchedulingInfoImpl*>(block.GetSchedulingInfo())->SetRunState(running ? 2 : 0);
    }

    FakePatchServices services;
    FakeBlockClass blockClass{"gate"};
};

TEST_F(BlockSupportTest, WhenAChangeIsAccepted)
{
    struct Case {
        const char* what;
        bool running, designTime, runTime;
        std::int32_t removeDuplicates;
        std::int32_t value;
        bool result;
        std::string after;
        std::vector<std::string> hooks;
    };
    const Case cases[] = {
        {"stopped, design time", false, true, false, 0, 5, true, "5", {"changing gain", "changed gain"}},
        {"stopped, not design time", false, false, true, 0, 5, false, "0", {}},
        {"running, run time", true, false, true, 0, 5, true, "5", {"changing gain", "changed gain"}},
        {"running, not run time", true, true, false, 0, 5, false, "0", {}},
        {"duplicate removed", false, true, true, 1, 0, true, "0", {}},
        {"duplicate kept", false, true, true, 2, 0, true, "0", {"changing gain", "changed gain"}},
        {"outside the domain", false, true, true, 0, 11, false, "0", {}},
    };
    for (const Case& c : cases) {
        auto block = Make({IntParameter("gain")
                               .design_time(c.designTime)
                               .run_time(c.runTime)
                               .remove_duplicates_mode(c.removeDuplicates)
                               .domain_catalog_id("kernel")
                               .domain_class_id("int-domain")
                               .int_domain(false)
                               .lower_bound(0, true)
                               .upper_bound(10, true)});
        SetRunning(*block, c.running);
        IParameterPinSignature* gain = block->GetParameterSignature("gain");
        EXPECT_EQ(block->SetParameterValue(gain, Int(c.value).get()), c.result) << c.what;
        EXPECT_EQ(ValueText(gain->GetDatatype()), c.after) << c.what;
        EXPECT_EQ(block->hooks, c.hooks) << c.what;
    }
}

// Not a number lies outside a double domain with a bound (the domain itself
// compares it with neither) and inside one without.
TEST_F(BlockSupportTest, NotANumberIsRefusedWhereTheDomainHasABound)
{
    struct Case {
        const char* what;
        bool lower, upper;
        bool result;
    };
    const Case cases[] = {
        {"a lower bound", true, false, false},
        {"an upper bound", false, true, false},
        {"both", true, true, false},
        {"none", false, false, true},
    };
    for (const Case& c : cases) {
        pin_info info = pin_info("rate").type_catalog_id("kernel").type_class_id("double");
        auto& domain = info.domain_catalog_id("kernel").domain_class_id("double-domain").double_domain(false);
        if (c.lower)
            domain.greater_than(0.0);
        if (c.upper)
            domain.upper_bound(100.0, true);
        auto block = Make({info});
        counted<IDatatype> nan(services.CreateDatatype("kernel", "double"));
        dynamic_cast<IDouble&>(*nan.get()).SetValue(std::numeric_limits<double>::quiet_NaN());
        EXPECT_EQ(block->SetParameterValue(block->GetParameterSignature("rate"), nan.get()), c.result) << c.what;
    }
}

TEST_F(BlockSupportTest, BoundKindsOfAPinDescriptionReachTheDomain)
{
    auto block = Make({IntParameter("inclusive")
                           .domain_catalog_id("kernel")
                           .domain_class_id("int-domain")
                           .int_domain(false)
                           .lower_bound(0, true)
                           .upper_bound(10, true),
                       IntParameter("exclusive")
                           .domain_catalog_id("kernel")
                           .domain_class_id("int-domain")
                           .int_domain(false)
                           .lower_bound(0, false)
                           .upper_bound(10, false),
                       IntParameter("open")
                           .domain_catalog_id("kernel")
                           .domain_class_id("int-domain")
                           .int_domain(false)
                           .upper_bound(10, false)});
    struct Case {
        const char* id;
        std::int32_t minimumKind, maximumKind;
    };
    const Case cases[] = {
        {"inclusive", DOMAIN_BOUND_INCLUSIVE, DOMAIN_BOUND_INCLUSIVE},
        {"exclusive", DOMAIN_BOUND_EXCLUSIVE, DOMAIN_BOUND_EXCLUSIVE},
        {"open", DOMAIN_BOUND_NONE, DOMAIN_BOUND_EXCLUSIVE},
    };
    for (const Case& c : cases) {
        auto* domain = dynamic_cast<IIntDomain*>(block->GetParameterSignature(c.id)->GetDomain());
        ASSERT_NE(domain, nullptr) << c.id;
        std::int32_t minimum = 0, maximum = 0, minimumKind = -1, maximumKind = -1;
        domain->GetBounds(&minimum, &minimumKind, &maximum, &maximumKind);
        EXPECT_EQ(minimumKind, c.minimumKind) << c.id;
        EXPECT_EQ(maximumKind, c.maximumKind) << c.id;
        EXPECT_EQ(maximum, 10) << c.id;
    }
}

TEST_F(BlockSupportTest, ARefusingHookKeepsTheOldValue)
{
    auto block = Make({IntParameter("gain")});
    block->refuse = true;
    IParameterPinSignature* gain = block->GetParameterSignature("gain");
    EXPECT_FALSE(block->SetParameterValue(gain, Int(3).get()));
    EXPECT_EQ(ValueText(gain->GetDatatype()), "0");
    EXPECT_EQ(block->hooks, std::vector<std::string>{"changing gain"});
}

TEST_F(BlockSupportTest, ValidatorsAndChangeHandlersReplaceTheHooksForEveryParameter)
{
    std::vector<std::string> seen;
    auto block = Make({IntParameter("gain")
                           .add_validator([&](IDatatype* proposed, IDatatype* current) {
                               seen.push_back("validate " + ValueText(proposed) + " over " + ValueText(current));
                               return dynamic_cast<IInt*>(proposed)->GetValue() >= 0;
                           })
                           .add_change_handler([&](IDatatype* value, IDatatype* previous) {
                               seen.push_back("changed to " + ValueText(value) + " from " + ValueText(previous));
                           }),
                       IntParameter("other")});
    IParameterPinSignature* gain = block->GetParameterSignature("gain");
    counted<IDatatype> value = Int(4);
    value->SetCreationTime(77);
    EXPECT_TRUE(block->SetParameterValue(gain, value.get()));
    EXPECT_EQ(gain->GetDatatype()->GetCreationTime(), 77);
    EXPECT_FALSE(block->SetParameterValue(gain, Int(-1).get()));
    EXPECT_EQ(ValueText(gain->GetDatatype()), "4");
    EXPECT_TRUE(block->SetParameterValue(block->GetParameterSignature("other"), Int(8).get()));
    EXPECT_EQ(seen, (std::vector<std::string>{"validate 4 over 0", "changed to 4 from 0", "validate -1 over 4"}));
    EXPECT_TRUE(block->hooks.empty());
}

TEST_F(BlockSupportTest, RegisteredParametersGetTheirDomainAndLayout)
{
    auto block = Make({IntParameter("mode").combo(std::vector<std::string>{"Off", "Low", "High"}, true, true),
                       pin_info("file").type_catalog_id("kernel").type_class_id("int").layout_flag(true)
                           .filename(false).filter("Text files (*.txt)|*.txt").save_mode(true),
                       IntParameter("scale").domain_catalog_id("kernel").domain_class_id("double-domain")});
    IComboDatatypeLayout* combo = block->GetComboLayout("mode");
    ASSERT_EQ(combo->GetItemCount(), 3);
    EXPECT_STREQ(combo->GetItem(2), "High");
    EXPECT_NE(block->GetParameterSignature("mode")->GetDomain(), nullptr);
    EXPECT_STREQ(block->GetFilenameLayout("file")->GetFilter(), "Text files (*.txt)|*.txt");
    EXPECT_TRUE(block->GetFilenameLayout("file")->GetSaveMode());
    EXPECT_EQ(ThrownText([&] { block->GetComboLayout("file"); }), "Invalid type cast.\n");
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(block->GetLayout());
    EXPECT_FALSE(layout->GetParameterFlag("file"));  // the layout created afterwards clears it
    EXPECT_EQ(block->GetInputSignature("in")->GetRequiredInterfaces()->GetCount(), 1);
    EXPECT_STREQ(block->GetOutputSignature("out")->GetInPlaceId(), "in");

    // Without a block layout the parameters are declared and nothing else.
    services.makeLayouts = false;
    auto bare = Make({IntParameter("mode").combo(std::vector<std::string>{"a", "b", "c"}, true, true)});
    EXPECT_NE(bare->GetParameterSignature("mode"), nullptr);
    EXPECT_EQ(ThrownText([&] { bare->GetComboLayout("mode"); }), "ILogicException");
}

TEST_F(BlockSupportTest, AccessorsReportUnknownIdsAndWrongKinds)
{
    auto block = Make({IntParameter("gain")});
    EXPECT_NE(block->GetParameterDatatype<IInt>("gain"), nullptr);
    EXPECT_EQ(ThrownText([&] { block->GetParameterDatatype<IBool>("gain"); }), "Invalid type cast.\n");
    EXPECT_EQ(ThrownText([&] { block->GetInputSignature("none"); }),
              "The item specified was not found in the collection.\nClass identifier (ClassID) of the searched "
              "item was \"none\".\n");
    EXPECT_EQ(block->GetLogLevel(), 2);
    EXPECT_TRUE(block->IsStopped());
}

TEST_F(BlockSupportTest, RepeatedTextsArePostedOncePerRun)
{
    auto block = Make({});
    // The texts each execution reports, and what reaches the dispatcher.
    struct Step {
        std::vector<std::string> reported;
        std::vector<std::string> posted;
    };
    const Step steps[] = {
        {{"low", "low", "low"}, {"low"}},
        {{"low"}, {}},
        {{}, {}},
        {{"low", "high"}, {"low", "high"}},
        {{"high"}, {}},
    };
    for (const Step& step : steps) {
        services.events.messages.clear();
        block->toReport = step.reported;
        block->Execute();
        std::vector<std::string> posted;
        for (const auto& message : services.events.messages)
            posted.push_back(message.text);
        EXPECT_EQ(posted, step.posted);
    }
}

TEST_F(BlockSupportTest, BlockNameIsTheLabelElseCatalogAndClass)
{
    auto block = Make({});
    EXPECT_EQ(block->GetBlockName(), "tests::gate");
    services.labels[block.get()] = "gate_1";
    EXPECT_EQ(block->GetBlockName(), "gate_1");
}

}  // namespace block_support_test
}  // namespace Qev::testing
