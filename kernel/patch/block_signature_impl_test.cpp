#include "kernel/patch/block_signature_impl.h"

#include <gtest/gtest.h>

#include <functional>

#include "kernel/objects/property_container_impl.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "kernel/patch/testing/fake_engine.h"
#include "kernel/patch/testing/fake_patch_services.h"
#include "qev/IScalarDatatypes.h"

namespace Qev::testing {
namespace block_signature_impl_test {

// A link joined to its two pins' collections, as a patch would make it.
class TestLink final : public CObjectImpl<CPropertyContainerImpl<ILink>, IObjectClass> {
public:
    TestLink(IKernelServices* services, IPin* source, IPin* target)
        : CObjectImpl(services, nullptr), m_source(source), m_target(target)
    {
        source->GetOutgoingLinks()->Add(this);
        target->GetIncomingLinks()->Add(this);
    }
    IPin* GetSourcePin() override { return m_source.get(); }
    const IPin* GetSourcePin() const override { return m_source.get(); }
    IPin* GetTargetPin() override { return m_target.get(); }
    const IPin* GetTargetPin() const override { return m_target.get(); }
    void Disconnect() override
    {
        counted<ILink> self(this);
        if (m_source)
            m_source->GetOutgoingLinks()->Remove(this);
        if (m_target)
            m_target->GetIncomingLinks()->Remove(this);
        m_source.reset();
        m_target.reset();
    }

private:
    counted<IPin> m_source;
    counted<IPin> m_target;
};

// Records the unlinks that a signature asks for and carries them out.
class RecordingPatch final : public IPatchLinkage {
public:
    void Unlink(IPin* source, IPin* target) override
    {
        unlinked.emplace_back(source, target);
        ILinkCollection* links = target->GetIncomingLinks();
        links->GetAt(links->IndexOf(source, target))->Disconnect();
    }
    IObjectClass* ResolvePinDatatype(IBlockPinSignature* signature) override
    {
        return signature->GetDatatypeClass();
    }
    void ForgetResolvedDatatypes() override { ++forgotten; }
    std::string OpenedNameRefusal(IBlock*, const char*, std::uint32_t, const std::string&) const override
    {
        return {};
    }
    std::vector<std::pair<IPin*, IPin*>> unlinked;
    int forgotten = 0;
};

class BlockSignatureTest : public ::testing::Test {
protected:
    counted<FakeBlock> MakeBlock(bool ownerDrawn = false)
    {
        return counted<FakeBlock>(new FakeBlock(services, blockClass, ownerDrawn));
    }
    // The ids of the user parameters in collection order.
    static std::vector<std::string> ParameterIDs(IBlockSignatureOperations& signature)
    {
        std::vector<std::string> ids;
        for (std::int32_t i = 0; i < signature.GetParameters()->GetCount(); ++i)
            ids.emplace_back(signature.GetParameters()->GetAt(i)->GetID());
        return ids;
    }

    FakePatchServices services;
    FakeBlockClass blockClass{"viewer"};
};

TEST_F(BlockSignatureTest, StandardParametersWithTheirDefaults)
{
    struct Case {
        const char* id;
        const char* classID;
        const char* name;
        const char* value;
        bool runTime;
        const char* attribute;
    };
    const Case cases[] = {
        {"kernel::active_status", "bool", "Active", "1", true, "active"},
        {"kernel::active_trigger", "trigger", "Activate", "<null>", true, ""},
        {"kernel::sync_in_mode", "int", "SyncIn mode", "1", true, "sync-in_mode"},
        {"kernel::run_level", "int", "Run level", "1", false, "run_level"},
        {"kernel::log_level", "int", "Logging", "2", true, "log_info"},
    };
    auto block = MakeBlock();
    IBlockSignatureOperations& signature = block->Signature();
    for (const Case& c : cases) {
        IParameterPinSignature* p = signature.GetParameter(c.id);
        ASSERT_NE(p, nullptr) << c.id;
        EXPECT_STREQ(p->GetDatatypeClass()->GetID(), c.classID) << c.id;
        EXPECT_STREQ(p->GetName(), c.name) << c.id;
        EXPECT_EQ(ValueText(p->GetDatatype()), c.value) << c.id;
        EXPECT_EQ(p->IsRunTime(), c.runTime) << c.id;
        EXPECT_TRUE(p->IsDesignTime()) << c.id;
        EXPECT_EQ(p->GetPin()->GetPinSignature(), p) << c.id;
    }
    EXPECT_EQ(signature.GetActiveStatusParameter(), signature.GetParameter("kernel::active_status"));
    EXPECT_EQ(signature.GetLogLevelParameter(), signature.GetParameter("kernel::log_level"));
    EXPECT_STREQ(StandardParameterAttribute(StandardParameter::SyncInMode), "sync-in_mode");
    EXPECT_STREQ(StandardParameterAttribute(StandardParameter::LogLevel), "log_info");
    // The standard parameters are not among the user parameters.
    EXPECT_EQ(signature.GetParameters()->GetCount(), 0);
}

TEST_F(BlockSignatureTest, DisplayParametersAppearWhenADisplayBlockJoinsAPatch)
{
    struct Case {
        StandardParameter parameter;
        const char* id;
        const char* value;
        const char* attribute;
    };
    const Case cases[] = {
        {StandardParameter::WindowTitle, "kernel::window_title", "<null>", "window_title"},
        {StandardParameter::WindowRectX, "kernel::window_rect_x", "0", "window_rect_x"},
        {StandardParameter::WindowRectHeight, "kernel::window_rect_height", "0", "window_rect_height"},
        {StandardParameter::WindowDocked, "kernel::window_docked", "1", "window_docked"},
        {StandardParameter::WindowFullScreen, "kernel::window_full_screen", "0", "window_full_screen"},
        {StandardParameter::WindowZoom, "kernel::window_zoom", "1", "window_zoom"},
        {StandardParameter::WindowKeepAspectRatio, "kernel::window_keep_aspect_ratio", "1",
         "window_keep_aspect_ratio"},
        {StandardParameter::WindowTitleVisible, "kernel::window_title_visible", "1", "window_title_bar_visible"},
        {StandardParameter::WindowRefreshRateMinInterval, "kernel::window_refresh_rate_min_interval", "400000",
         "window_refresh_rate_min_interval"},
        {StandardParameter::WindowRefreshRateMaxFrequency, "kernel::window_refresh_rate_max_frequency", "25",
         "window_refresh_rate_max_frequency"},
        {StandardParameter::FitMode, "kernel::fit_mode", "1", "window_fit_mode"},
    };
    auto plain = MakeBlock(false);
    auto display = MakeBlock(true);
    RecordingPatch patch;
    auto* plainSignature = dynamic_cast<CBlockSignatureImpl*>(&plain->Signature());
    auto* displaySignature = dynamic_cast<CBlockSignatureImpl*>(&display->Signature());
    EXPECT_EQ(displaySignature->GetParameter("kernel::window_zoom"), nullptr);
    plainSignature->SetPatch(&patch);
    displaySignature->SetPatch(&patch);
    EXPECT_EQ(plainSignature->GetParameter("kernel::window_zoom"), nullptr);
    for (const Case& c : cases) {
        EXPECT_STREQ(StandardParameterID(c.parameter), c.id);
        EXPECT_STREQ(StandardParameterAttribute(c.parameter), c.attribute);
        IParameterPinSignature* p = displaySignature->GetParameter(c.id);
        ASSERT_NE(p, nullptr) << c.id;
        EXPECT_EQ(ValueText(p->GetDatatype()), c.value) << c.id;
        EXPECT_TRUE(p->IsRunTime()) << c.id;
    }
    EXPECT_STREQ(displaySignature->GetWindowZoomParameter()->GetDatatypeClass()->GetID(), "double");

    // Joining again resets them in place: five standard and seventeen display
    // parameters, never more.
    dynamic_cast<IInt*>(displaySignature->GetWindowRectXParameter()->GetDatatype())->SetValue(40);
    displaySignature->SetPatch(nullptr);
    EXPECT_EQ(displaySignature->GetKernelParameters()->GetCount(), 22);
    EXPECT_EQ(ValueText(displaySignature->GetWindowRectXParameter()->GetDatatype()), "0");
    EXPECT_EQ(plainSignature->GetKernelParameters()->GetCount(), 5);
}

TEST_F(BlockSignatureTest, ReservedIdsAreRefused)
{
    struct Case {
        const char* id;
        bool refused;
    };
    const Case cases[] = {
        {"kernel", true}, {"kernelgain", true}, {"kernel::gain", true}, {"Kernel", false},
        {"my_kernel", false}, {"gain", false},
    };
    auto block = MakeBlock();
    for (const Case& c : cases) {
        const std::string thrown =
            ThrownText([&] { block->Signature().AddParameter(c.id, "kernel", "int", "", "", nullptr, 0); });
        EXPECT_EQ(thrown, c.refused ? "Reserved id" : "") << c.id;
    }
    EXPECT_EQ(block->Signature().GetParameters()->GetCount(), 3);
}

TEST_F(BlockSignatureTest, ParametersStaySortedByGroupIndex)
{
    struct Case {
        std::vector<std::pair<const char*, int>> declared;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {{{"a", 2}, {"b", 0}, {"c", 1}, {"d", 0}}, {"b", "d", "c", "a"}},
        {{{"a", 0}, {"b", 0}, {"c", 0}}, {"a", "b", "c"}},
        {{{"a", 3}, {"b", 2}, {"c", 1}}, {"c", "b", "a"}},
        // Declared again with another group index: removed and inserted anew.
        {{{"a", 0}, {"b", 1}, {"c", 2}, {"a", 5}}, {"b", "c", "a"}},
    };
    for (const Case& c : cases) {
        auto block = MakeBlock();
        for (const auto& [id, group] : c.declared)
            block->Signature().AddParameter(id, "kernel", "int", "", "", nullptr, group);
        EXPECT_EQ(ParameterIDs(block->Signature()), c.order);
    }
}

TEST_F(BlockSignatureTest, DeclaringAParameterAgain)
{
    auto block = MakeBlock();
    IBlockSignatureOperations& signature = block->Signature();
    IParameterPinSignature* first = signature.AddParameter("gain", "kernel", "int", "", "", nullptr, 0);
    dynamic_cast<IInt*>(first->GetDatatype())->SetValue(9);
    signature.AddParameter("after", "kernel", "int", "", "", nullptr, 0);

    // Same domain and init info, another class: same object, new class, new value.
    IParameterPinSignature* again = signature.AddParameter("gain", "kernel", "double", "", "", nullptr, 0);
    EXPECT_EQ(again, first);
    EXPECT_STREQ(again->GetDatatypeClass()->GetID(), "double");
    EXPECT_EQ(ValueText(again->GetDatatype()), "0");

    // Another domain: a new signature at the same index, its links removed.
    RecordingPatch patch;
    dynamic_cast<CBlockSignatureImpl&>(signature).SetPatch(&patch);
    auto source = MakeBlock();
    IOutputPinSignature* out = source->Signature().AddOutput("o", "kernel", "double", nullptr, nullptr, 0);
    counted<ILink> link(new TestLink(&services, out->GetPin(), first->GetPin()));
    IParameterPinSignature* replaced =
        signature.AddParameter("gain", "kernel", "double", "kernel", "double-domain", nullptr, 0);
    EXPECT_NE(replaced, first);
    EXPECT_EQ(signature.GetParameters()->IndexOf("gain"), 0);
    EXPECT_NE(replaced->GetDomain(), nullptr);
    ASSERT_EQ(patch.unlinked.size(), 1u);
    EXPECT_EQ(patch.unlinked[0].first, out->GetPin());
    EXPECT_EQ(out->GetPin()->GetOutgoingLinks()->GetCount(), 0);
    EXPECT_EQ(link->GetSourcePin(), nullptr);
}

TEST_F(BlockSignatureTest, DeclaringAnInputOrOutputAgainKeepsItsAttributes)
{
    auto block = MakeBlock();
    IBlockSignatureOperations& signature = block->Signature();
    IInputPinSignature* in = signature.AddInput("in", "kernel", "int", true, false, false, 0);
    IInputPinSignature* again = signature.AddInput("in", "kernel", "double", false, true, true, 0);
    EXPECT_EQ(again, in);
    EXPECT_TRUE(in->IsRequiredForInitialization());
    EXPECT_FALSE(in->IsRequiredForExecution());
    EXPECT_FALSE(in->IsReadWrite());
    EXPECT_STREQ(in->GetDatatypeClass()->GetID(), "double");

    IOutputPinSignature* out = signature.AddOutput("out", "kernel", "int", "in", nullptr, 4);
    EXPECT_EQ(signature.AddOutput("out", "kernel", "int", nullptr, "in", 0), out);
    EXPECT_STREQ(out->GetInPlaceId(), "in");
    EXPECT_FALSE(out->HasInheritedId());
    EXPECT_EQ(out->GetGroupIndex(), 0);  // not stored
}

TEST_F(BlockSignatureTest, ClassResolution)
{
    auto block = MakeBlock();
    IBlockSignatureOperations& signature = block->Signature();
    EXPECT_STREQ(signature.AddInput("any", "kernel", "", true, false, 0)->GetDatatypeClass()->GetID(),
                 "generic_datatype");
    EXPECT_STREQ(signature.AddOutput("any", nullptr, "int", nullptr, nullptr, 0)->GetDatatypeClass()->GetID(),
                 "generic_datatype");
    EXPECT_EQ(ThrownText([&] { signature.AddInput("x", "kernel", "no_such", true, false, 0); }),
              "Datatype class not found.\n");
    EXPECT_EQ(ThrownText([&] { signature.AddParameter("x", "nowhere", "int", "", "", nullptr, 0); }),
              "Datatype class not found.\n");
    EXPECT_FALSE(signature.GetInputs()->Contains("x"));
    EXPECT_FALSE(signature.GetParameters()->Contains("x"));
}

TEST_F(BlockSignatureTest, SetOutputDatatype)
{
    auto block = MakeBlock();
    IBlockSignatureOperations& signature = block->Signature();
    IOutputPinSignature* out = signature.AddOutput("out", "kernel", "", nullptr, nullptr, 0);
    signature.SetOutputDatatype("out", "kernel", "int");
    EXPECT_NE(dynamic_cast<IInt*>(out->GetDatatype()), nullptr);
    signature.SetOutputDatatype("out", "kernel", "generic_datatype");
    EXPECT_EQ(out->GetDatatype(), nullptr);
    EXPECT_NE(ThrownText([&] { signature.SetOutputDatatype("nothing", "kernel", "int"); }), "");
}

TEST_F(BlockSignatureTest, RemovingPins)
{
    auto block = MakeBlock();
    IBlockSignatureOperations& signature = block->Signature();
    auto* scheduling = dynamic_cast<CBlockSchedulingInfoImpl*>(block->GetSchedulingInfo());
    scheduling->SetEventBasedActivation(true);
    scheduling->GetEventBasedActivationInfo()->SetInputActivation("in", true);
    signature.AddInput("in", "kernel", "int", true, false, 0);
    signature.AddOutput("out", "kernel", "int", nullptr, nullptr, 0);
    signature.AddParameter("p", "kernel", "int", "", "", nullptr, 0);

    EXPECT_EQ(signature.RemoveOutput("nothing"), nullptr);
    EXPECT_EQ(signature.GetOutputs()->GetCount(), 1);
    EXPECT_NE(signature.RemoveOutput("out"), nullptr);
    EXPECT_NE(signature.RemoveParameter("p"), nullptr);
    EXPECT_EQ(signature.RemoveParameter("p"), nullptr);
    EXPECT_NE(signature.RemoveInput("in"), nullptr);
    EXPECT_FALSE(scheduling->GetEventBasedActivationInfo()->IsInputActivation("in"));

    // Clear empties the declared pins; the standard parameters stay reachable.
    signature.AddInput("in", "kernel", "int", true, false, 0);
    signature.Clear();
    EXPECT_EQ(signature.GetInputs()->GetCount(), 0);
    EXPECT_NE(signature.GetLogLevelParameter(), nullptr);
}

TEST_F(BlockSignatureTest, RunLevelCannotChangeWhileRunningAndDefaultsComeFromTheSchedulingInfo)
{
    auto block = MakeBlock();
    auto* signature = dynamic_cast<CBlockSignatureImpl*>(&block->Signature());
    EXPECT_FALSE(signature->GetRunLevelParameter()->IsRunTime());
    EXPECT_EQ(ValueText(signature->GetLogLevelParameter()->GetDatatype()), "2");

    // A signature made after the scheduling info takes its settings as defaults.
    auto* scheduling = dynamic_cast<CBlockSchedulingInfoImpl*>(block->GetSchedulingInfo());
    scheduling->SetActive(false);
    scheduling->SetSyncInMode(0);
    scheduling->SetRunLevel(0);
    counted<CBlockSignatureImpl> later(new CBlockSignatureImpl(block.get()));
    EXPECT_EQ(ValueText(later->GetActiveStatusParameter()->GetDatatype()), "0");
    EXPECT_EQ(ValueText(later->GetSyncInModeParameter()->GetDatatype()), "0");
    EXPECT_EQ(ValueText(later->GetRunLevelParameter()->GetDatatype()), "0");

    // ApplySchedulingParameters pushes the values back.
    dynamic_cast<IBool*>(signature->GetActiveStatusParameter()->GetDatatype())->SetValue(true);
    dynamic_cast<IInt*>(signature->GetSyncInModeParameter()->GetDatatype())->SetValue(2);
    signature->ApplySchedulingParameters();
    EXPECT_TRUE(scheduling->IsActive());
    EXPECT_EQ(scheduling->GetSyncInMode(), 2);
    EXPECT_EQ(scheduling->GetRunLevel(), 1);
}

// The patch remembers the classes it resolved along in-place outputs: every
// change of an input or output tells it to forget them, declaring a pin again
// as it is does not.
TEST_F(BlockSignatureTest, ChangedInputsAndOutputsTellThePatch)
{
    auto block = MakeBlock();
    auto* signature = dynamic_cast<CBlockSignatureImpl*>(&block->Signature());
    RecordingPatch patch;
    signature->SetPatch(&patch);
    const struct {
        const char* what;
        std::function<void()> change;
        bool told;
    } cases[] = {
        {"a new input", [&] { signature->AddInput("in", "kernel", "int", true, false, 0); }, true},
        {"the input again", [&] { signature->AddInput("in", "kernel", "int", true, false, 0); }, false},
        {"the input of another class", [&] { signature->AddInput("in", "kernel", "double", true, false, 0); }, true},
        {"a new output", [&] { signature->AddOutput("out", "kernel", "int", "in", nullptr, 0); }, true},
        {"the output again", [&] { signature->AddOutput("out", "kernel", "int", "in", nullptr, 0); }, false},
        {"the output of another class", [&] { signature->AddOutput("out", "kernel", "double", "in", nullptr, 0); },
         true},
        {"a parameter", [&] { signature->AddParameter("p", "kernel", "int", "", "", nullptr, 0); }, false},
        {"the output removed", [&] { signature->RemoveOutput("out"); }, true},
        {"the input removed", [&] { signature->RemoveInput("in"); }, true},
        {"cleared", [&] { signature->Clear(); }, true},
    };
    for (const auto& c : cases) {
        const int before = patch.forgotten;
        c.change();
        EXPECT_EQ(patch.forgotten > before, c.told) << c.what;
    }
    signature->SetPatch(nullptr);
}

TEST_F(BlockSignatureTest, SetPatchReachesEveryPin)
{
    auto block = MakeBlock();
    auto* signature = dynamic_cast<CBlockSignatureImpl*>(&block->Signature());
    signature->AddInput("in", "kernel", "int", true, false, 0);
    signature->AddOutput("out", "kernel", "int", nullptr, nullptr, 0);
    signature->AddParameter("p", "kernel", "int", "", "", nullptr, 0);
    RecordingPatch patch;
    signature->SetPatch(&patch);
    const IBlockPin* pins[] = {signature->GetInputs()->GetAt(0)->GetPin(), signature->GetOutputs()->GetAt(0)->GetPin(),
                               signature->GetParameters()->GetAt(0)->GetPin(), signature->GetLogLevelParameter()->GetPin(),
                               signature->GetSyncInSignature()->GetPin(), signature->GetSyncOutSignature()->GetPin()};
    for (const IBlockPin* pin : pins) {
        const auto* input = dynamic_cast<const CBlockInputPinImpl*>(pin);
        const auto* output = dynamic_cast<const CBlockOutputPinImpl*>(pin);
        const auto* parameter = dynamic_cast<const CBlockParameterPinImpl*>(pin);
        const auto* syncIn = dynamic_cast<const CBlockSyncInPinImpl*>(pin);
        const auto* syncOut = dynamic_cast<const CBlockSyncOutPinImpl*>(pin);
        const IPatchLinkage* held = input ? input->GetPatch()
                                    : output ? output->GetPatch()
                                    : parameter ? parameter->GetPatch()
                                    : syncIn ? syncIn->GetPatch()
                                             : syncOut->GetPatch();
        EXPECT_EQ(held, &patch);
    }
    // A new pin of a block in a patch learns the patch too.
    EXPECT_EQ(dynamic_cast<const CBlockInputPinImpl*>(signature->AddInput("late", "kernel", "int", 1, 0, 0)->GetPin())
                  ->GetPatch(),
              &patch);
}

TEST_F(BlockSignatureTest, AParameterMakesItsPinWhenFirstAskedForAndJoinsItToThePatch)
{
    auto block = MakeBlock();
    auto* signature = dynamic_cast<CBlockSignatureImpl*>(&block->Signature());
    signature->AddParameter("early", "kernel", "int", "", "", nullptr, 0);
    signature->AddParameter("late", "kernel", "int", "", "", nullptr, 0);
    signature->AddParameter("never", "kernel", "int", "", "", nullptr, 0);
    signature->AddOutput("out", "kernel", "int", nullptr, nullptr, 0);
    const auto parameter = [&](const char* id) {
        return dynamic_cast<CParameterPinSignatureImpl*>(signature->GetParameter(id));
    };
    for (const char* id : {"early", "late", "never"})
        EXPECT_EQ(parameter(id)->MadePin(), nullptr) << id;

    // A pin made before the block joins a patch learns it with the others;
    // one made after takes it from the block's signature. Either points back
    // to its signature and block, and is the same pin at every ask.
    IBlockPin* early = parameter("early")->GetPin();
    RecordingPatch patch;
    signature->SetPatch(&patch);
    EXPECT_EQ(parameter("late")->MadePin(), nullptr);
    EXPECT_EQ(parameter("never")->MadePin(), nullptr);
    IBlockPin* late = parameter("late")->GetPin();
    auto* logLevel = dynamic_cast<CParameterPinSignatureImpl*>(signature->GetLogLevelParameter());
    EXPECT_EQ(logLevel->MadePin(), nullptr);
    IBlockPin* standard = logLevel->GetPin();
    for (IBlockPin* pin : {early, late, standard}) {
        const auto* made = dynamic_cast<const CBlockParameterPinImpl*>(pin);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetPatch(), &patch);
        EXPECT_EQ(made->GetBlock(), block.get());
        EXPECT_EQ(made->GetPinSignature()->GetPin(), pin);
    }
    EXPECT_EQ(dynamic_cast<const IParameterPinSignature*>(late->GetPinSignature()), parameter("late"));

    // Removing a linked parameter unlinks its pin; one whose pin was never
    // made has no links and asks the patch for nothing.
    IPin* out = signature->GetOutputs()->GetAt(0)->GetPin();
    counted<ILink> link(new TestLink(&services, out, late));
    EXPECT_NE(signature->RemoveParameter("late"), nullptr);
    ASSERT_EQ(patch.unlinked.size(), 1u);
    EXPECT_EQ(patch.unlinked[0].second, late);
    EXPECT_NE(signature->RemoveParameter("never"), nullptr);
    EXPECT_EQ(patch.unlinked.size(), 1u);
}

}  // namespace block_signature_impl_test
}  // namespace Qev::testing
