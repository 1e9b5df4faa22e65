#include "kernel/patch/scheduling_info_impl.h"

#include <gtest/gtest.h>

#include "kernel/patch/block_pins.h"
#include "kernel/patch/block_signature_impl.h"
#include "kernel/patch/pin_signature_impl.h"
#include "kernel/patch/testing/fake_engine.h"
#include "kernel/patch/testing/fake_patch_services.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IScalarDatatypes.h"

namespace Qev::testing {
namespace scheduling_info_impl_test {

class Predicate final : public IBlockActivationPredicate {
public:
    bool Evaluate() override { return answer; }
    bool answer = false;
};

class SchedulingInfoTest : public ::testing::Test {
protected:
    SchedulingInfoTest() : block(new FakeBlock(services, blockClass))
    {
        scheduling = dynamic_cast<CBlockSchedulingInfoImpl*>(block->GetSchedulingInfo());
    }
    CBlockSyncInPinImpl* SyncIn() const
    {
        return dynamic_cast<CBlockSyncInPinImpl*>(block->Signature().GetSyncInSignature()->GetPin());
    }

    FakePatchServices services;
    FakeBlockClass blockClass{"sink"};
    counted<FakeBlock> block;
    CBlockSchedulingInfoImpl* scheduling;
    FakeEngine engine;
};

TEST_F(SchedulingInfoTest, InfoGettersRefuseKindsThatAreOff)
{
    EXPECT_EQ(ThrownText([&] { scheduling->GetTimeBasedActivationInfo(); }), "Block activation is not time-based.\n");
    EXPECT_EQ(ThrownText([&] { scheduling->GetEventBasedActivationInfo(); }),
              "Block activation is not event-based.\n");
    EXPECT_EQ(ThrownText([&] { scheduling->GetOnRequestActivationInfo(); }), "Block activation is not on request.\n");
    EXPECT_EQ(ThrownText([&] { scheduling->GetOnPredicateActivationInfo(); }),
              "Block activation is not on predicate.\n");
    scheduling->SetOnPredicateActivation(true);
    EXPECT_NE(scheduling->GetOnPredicateActivationInfo(), nullptr);
    scheduling->DisableActivations();
    EXPECT_FALSE(scheduling->IsOnPredicateActivation());
}

TEST_F(SchedulingInfoTest, ReservedSlotsAndDelaysKeepNothing)
{
    EXPECT_EQ(scheduling->ReservedQuery1(), nullptr);
    scheduling->SetReservedFlag1(true);
    EXPECT_FALSE(scheduling->IsReservedFlag1());
    scheduling->SetInputDelay("in", 5);
    EXPECT_EQ(scheduling->GetInputDelay("in"), 0);
    EXPECT_EQ(engine.timingDirty, 0);
    scheduling->AttachEngine(&engine);
    scheduling->SetInputOutputDelay("in", "out", 5);
    EXPECT_EQ(engine.timingDirty, 1);
    EXPECT_EQ(engine.references, 1);
    scheduling->AttachEngine(nullptr);
    EXPECT_EQ(engine.references, 0);
}

TEST_F(SchedulingInfoTest, ActivationTest)
{
    block->Signature().AddInput("in", "kernel", "int", true, false, 0);
    Predicate predicate;
    struct Case {
        const char* what;
        bool timeBased, eventBased, onRequest, onPredicate;
        bool inputChanged, requested, predicateAnswer;
        std::int32_t kind;
        TIME now;
        bool expected;
    };
    const Case cases[] = {
        {"no kind on: always", false, false, false, false, false, false, false, 4, 0, true},
        {"event, input changed", false, true, false, false, true, false, false, 4, 0, true},
        {"event, nothing changed", false, true, false, false, false, false, false, 4, 0, false},
        {"event, changed, start pass", false, true, false, false, true, false, false, 0, 0, false},
        {"time, due", true, false, false, false, false, false, false, 5, 800, true},
        {"time, not yet due", true, false, false, false, false, false, false, 5, 799, false},
        {"request pending and due", false, false, true, false, false, true, false, 2, 1000, true},
        {"request not yet due", false, false, true, false, false, true, false, 2, 999, false},
        {"request none", false, false, true, false, false, false, false, 2, 1000, false},
        {"predicate true", false, false, false, true, false, false, true, 4, 0, true},
        {"predicate false", false, false, false, true, false, false, false, 4, 0, false},
        {"event or predicate", false, true, false, true, false, false, true, 4, 0, true},
    };
    for (const Case& c : cases) {
        counted<FakeBlock> subject(new FakeBlock(services, blockClass));
        subject->Signature().AddInput("in", "kernel", "int", true, false, 0);
        auto* info = dynamic_cast<CBlockSchedulingInfoImpl*>(subject->GetSchedulingInfo());
        info->SetTimeBasedActivation(c.timeBased);
        info->SetEventBasedActivation(c.eventBased);
        info->SetOnRequestActivation(c.onRequest);
        info->SetOnPredicateActivation(c.onPredicate);
        if (c.eventBased)
            info->GetEventBasedActivationInfo()->SetInputActivation("in", true);
        if (c.onPredicate)
            info->GetOnPredicateActivationInfo()->SetPredicate(&predicate);
        info->AttachEngine(&engine);
        if (c.timeBased) {
            info->SetActivationTime(100);
            info->GetTimeBasedActivationInfo()->SetPeriodic(true, 800, 0);  // due at 800
        }
        dynamic_cast<CBlockInputPinImpl*>(subject->Signature().GetInputs()->GetItem("in")->GetPin())
            ->SetChanged(c.inputChanged);
        if (c.requested) {
            info->SetActivationTime(1000);
            info->GetOnRequestActivationInfo()->GetActivationRequest()->RequestActivation();
        }
        predicate.answer = c.predicateAnswer;
        EXPECT_EQ(info->ShouldExecute(c.now, c.kind), c.expected) << c.what;
        info->SetActive(false);
        EXPECT_FALSE(info->ShouldExecute(c.now, c.kind)) << c.what;
        info->AttachEngine(nullptr);
    }
}

TEST_F(SchedulingInfoTest, SyncInModesActOnlyWhileTheSyncInPinIsLinked)
{
    struct Case {
        std::int32_t mode;
        bool linked;
        std::int32_t effective;
    };
    const Case cases[] = {{0, false, 2}, {1, false, 2}, {2, false, 2}, {0, true, 0},
                          {1, true, 1},  {2, true, 2},  {-1, false, -1}};
    scheduling->SetOnPredicateActivation(true);  // without a predicate: never activated on its own
    for (const Case& c : cases) {
        scheduling->SetSyncInMode(c.mode);
        // Only the number of incoming links counts: an empty entry stands for a link.
        if (c.linked)
            SyncIn()->GetIncomingLinks()->Add(nullptr);
        scheduling->AttachEngine(&engine);
        EXPECT_EQ(scheduling->GetEffectiveSyncInMode(), c.effective) << c.mode << c.linked;
        SyncIn()->SetChanged(true);
        EXPECT_EQ(scheduling->ShouldExecute(0, 4), c.effective == 0 || c.effective == 1) << c.mode << c.linked;
        SyncIn()->SetChanged(false);
        EXPECT_FALSE(scheduling->ShouldExecute(0, 4));
        scheduling->AttachEngine(nullptr);
        SyncIn()->GetIncomingLinks()->Clear();
    }
    EXPECT_EQ(scheduling->GetEffectiveSyncInMode(), scheduling->GetSyncInMode());
}

// A sync-in pin that is not the kernel's, as a signature of another
// implementation would give.
class ForeignSyncInPin final : public CBlockPinImpl<ISyncInPin> {
public:
    ForeignSyncInPin(IKernelServices* services, IBlock* block) : CBlockPinImpl(services, block, PinKind::Input) {}
};

class ForeignSyncInSignature final : public CBlockSignatureImpl {
public:
    ForeignSyncInSignature(IBlock* block, IKernelServices* services)
        : CBlockSignatureImpl(block),
          m_syncIn(new CBlockPinSignatureImpl<ISyncInPinSignature, ForeignSyncInPin>(
              nullptr, new ForeignSyncInPin(services, block), services, block, "kernel::sync_in", "", "",
              PinTextTable::None))
    {
    }
    ISyncInPinSignature* GetSyncInSignature() override { return m_syncIn.get(); }

private:
    counted<ISyncInPinSignature> m_syncIn;
};

TEST_F(SchedulingInfoTest, ASyncInPinOfAForeignClassCannotBeAttached)
{
    counted<IBlockSignature> foreign(new ForeignSyncInSignature(block.get(), &services));
    block->InitInstance(foreign.get(), nullptr, nullptr);
    EXPECT_EQ(ThrownText([&] { scheduling->AttachEngine(&engine); }), "Invalid type cast.\n");
    EXPECT_FALSE(scheduling->IsAttached());
    EXPECT_EQ(engine.references, 0);
}

// What the last run left (its activation time, a flag on the sync-in pin)
// is gone when the block is attached for the next one.
TEST_F(SchedulingInfoTest, AttachingStartsARunAfresh)
{
    scheduling->SetOnRequestActivation(true);
    scheduling->AttachEngine(&engine);
    scheduling->OnActivated(50000000);
    SyncIn()->SetChanged(true);
    scheduling->AttachEngine(nullptr);
    scheduling->AttachEngine(&engine);
    EXPECT_EQ(scheduling->GetActivationTime(), 0);
    EXPECT_FALSE(SyncIn()->IsChanged());
    scheduling->RequestInfo().Request(false, 0);
    EXPECT_TRUE(scheduling->IsActivated(10000, 2)) << "a request is due at once";
    scheduling->AttachEngine(nullptr);
}

TEST_F(SchedulingInfoTest, ReadsTheStandardParametersOfTheSignature)
{
    IBlockSignatureOperations& signature = block->Signature();
    dynamic_cast<IBool*>(signature.GetActiveStatusParameter()->GetDatatype())->SetValue(false);
    dynamic_cast<IInt*>(signature.GetSyncInModeParameter()->GetDatatype())->SetValue(0);
    dynamic_cast<IInt*>(signature.GetRunLevelParameter()->GetDatatype())->SetValue(0);
    CBlockSchedulingInfoImpl later(&services, block.get());
    EXPECT_FALSE(later.IsActive());
    EXPECT_EQ(later.GetSyncInMode(), 0);
    EXPECT_EQ(later.GetRunLevel(), 0);
    EXPECT_EQ(later.GetBlock(), block.get());
    EXPECT_FALSE(later.IsSubpatch());
}

TEST_F(SchedulingInfoTest, ValuesDeliveredIntoStandardParameters)
{
    IBlockSignatureOperations& signature = block->Signature();
    IParameterPinSignature* gain = signature.AddParameter("gain", "kernel", "int", "kernel", "int-domain", nullptr, 0);
    dynamic_cast<IIntDomain*>(gain->GetDomain())->SetBounds(0, 1, 10, 1);
    counted<IDatatype> value(services.CreateDatatype("kernel", "int"));
    dynamic_cast<IInt*>(value.get())->SetValue(50);

    // Not running: only the domain acts.
    scheduling->AttachEngine(&engine);
    scheduling->OnKernelParameterChanged(block.get(), scheduling, gain, value.get());
    EXPECT_EQ(ValueText(value.get()), "10");
    EXPECT_EQ(engine.parameterChanges, 0);

    scheduling->SetRunState(2);
    scheduling->OnKernelParameterChanged(block.get(), scheduling, gain, value.get());
    EXPECT_EQ(engine.parameterChanges, 1);

    counted<IDatatype> off(services.CreateDatatype("kernel", "bool"));
    scheduling->OnKernelParameterChanged(block.get(), scheduling, signature.GetActiveStatusParameter(), off.get());
    EXPECT_FALSE(scheduling->IsActive());
    scheduling->OnKernelParameterChanged(block.get(), scheduling, signature.GetActiveStatusParameter(), off.get());
    counted<IDatatype> trigger(services.CreateDatatype("kernel", "trigger"));
    scheduling->OnKernelParameterChanged(block.get(), scheduling, signature.GetActiveTriggerParameter(),
                                         trigger.get());
    EXPECT_TRUE(scheduling->IsActive());
    EXPECT_EQ(ValueText(signature.GetActiveStatusParameter()->GetDatatype()), "1");

    counted<IDatatype> mode(services.CreateDatatype("kernel", "int"));
    scheduling->OnKernelParameterChanged(block.get(), scheduling, signature.GetSyncInModeParameter(), mode.get());
    EXPECT_EQ(scheduling->GetSyncInMode(), 0);
    scheduling->OnKernelParameterChanged(block.get(), scheduling, signature.GetRunLevelParameter(), mode.get());
    EXPECT_EQ(scheduling->GetRunLevel(), 1);

    std::vector<std::string> fired;
    for (const auto& change : services.events.parameterChanges)
        fired.push_back(change.parameterID + "=" + change.value);
    EXPECT_EQ(fired, (std::vector<std::string>{"kernel::active_status=0", "kernel::active_status=1",
                                               "kernel::sync_in_mode=0"}));
    scheduling->SetRunState(0);
    scheduling->AttachEngine(nullptr);
}

}  // namespace scheduling_info_impl_test
}  // namespace Qev::testing
