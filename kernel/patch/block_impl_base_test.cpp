#include "kernel/patch/block_impl_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <new>
#include <stdexcept>
#include <thread>

#include "common/drawing/image_canvas.h"

#include "kernel/patch/scheduling_info_impl.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IDatatypeLayouts.h"
#include "kernel/patch/testing/fake_patch_services.h"

namespace Qev::testing {
namespace block_impl_base_test {

// What a hook of the test block does.
enum class Outcome { Succeed, Fail, ThrowKernel, ThrowStandard, ThrowForeign, ThrowBadAlloc };

// What a library of neither family throws.
struct ForeignError {};

bool Act(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Fail:
        return false;
    case Outcome::ThrowKernel:
        throw CLogicExceptionImpl("kernel trouble");
    case Outcome::ThrowStandard:
        throw std::runtime_error("boom");
    case Outcome::ThrowForeign:
        throw ForeignError{};
    case Outcome::ThrowBadAlloc:
        throw std::bad_alloc();
    case Outcome::Succeed:
        break;
    }
    return true;
}

class TestBlock : public CBlockImplBase<IBlockOperations> {
public:
    TestBlock(FakePatchServices& services, FakeBlockClass& blockClass) : CBlockImplBase(Context(services, blockClass))
    {
    }

    std::map<std::string, Outcome> outcomes;
    std::vector<std::string> calls;
    bool rejectStoredSignature = false;
    std::vector<std::string> reports;  // texts the Execute hook notifies
    std::vector<std::string> checkReports;  // texts CheckSignature and Init notify
    bool refuseChanges = false;
    std::vector<std::string> changed;

    void SetOwnerDrawn(bool ownerDrawn) { m_ownerDrawn = ownerDrawn; }
    void SetNCColor(double red, double green, double blue)
    {
        m_ncRed = red;
        m_ncGreen = green;
        m_ncBlue = blue;
    }
    using CBlockImplBase::UpdateSignature;
    using CBlockImplBase::NotifyMessage;
    using CBlockImplBase::EnableRepeatFilter;

protected:
    void InitSignature() override
    {
        calls.push_back("InitSignature");
        RegisterParameter(pin_info("gain").type_catalog_id("kernel").type_class_id("int"));
        RegisterParameter(pin_info("fire").type_catalog_id("kernel").type_class_id("trigger"));
    }
    void CheckSignature() override
    {
        calls.push_back("CheckSignature");
        for (const std::string& text : checkReports)
            NotifyError("%s", text.c_str());
        if (rejectStoredSignature)
            throw CLogicExceptionImpl("stale signature");
    }
    bool OnChangingParameter(const std::string& id, IDatatype*) override
    {
        calls.push_back("OnChangingParameter " + id);
        return !refuseChanges;
    }
    void OnChangedParameter(const std::string& id) override { changed.push_back(id); }
    bool OnInit() override
    {
        for (const std::string& text : checkReports)
            NotifyError("%s", text.c_str());
        return Hook("Init");
    }
    bool OnCheck() override { return Hook("Check"); }
    bool OnStart() override { return Hook("Start"); }
    bool OnExecute() override
    {
        for (const std::string& text : reports)
            NotifyWarning("%s", text.c_str());
        return Hook("Execute");
    }
    void OnStop() override { Hook("Stop"); }
    void OnDone() override { Hook("Done"); }

private:
    static const OBJECT_CREATIONCTX* Context(FakePatchServices& services, FakeBlockClass& blockClass)
    {
        static thread_local OBJECT_CREATIONCTX context;
        context.instanceID = services.NewInstanceID();
        context.objectClass = &blockClass;
        context.kernelServices = &services;
        return &context;
    }
    bool Hook(const std::string& name)
    {
        calls.push_back(name);
        const auto found = outcomes.find(name);
        return Act(found == outcomes.end() ? Outcome::Succeed : found->second);
    }
};

class BlockBaseTest : public ::testing::Test {
protected:
    BlockBaseTest() : block(new TestBlock(services, blockClass))
    {
        block->InitInstance(nullptr, nullptr, nullptr);
        block->calls.clear();
    }
    void SetLogLevel(std::int32_t level)
    {
        dynamic_cast<IInt*>(block->Signature().GetLogLevelParameter()->GetDatatype())->SetValue(level);
    }
    std::vector<std::string> Posted(std::int32_t level) const { return services.events.TextsOfLevel(level); }
    std::vector<std::string> Logged() const
    {
        std::vector<std::string> lines;
        for (const auto& [level, text] : services.logger.lines)
            lines.push_back(std::to_string(level) + " " + text);
        return lines;
    }
    IClock* SomeClock() { return reinterpret_cast<IClock*>(&clockTag); }
    IEngineServices* SomeEngineServices() { return reinterpret_cast<IEngineServices*>(&engineTag); }

    FakePatchServices services;
    FakeBlockClass blockClass{"adder"};
    counted<TestBlock> block;
    int clockTag = 0;
    int engineTag = 0;
};

TEST_F(BlockBaseTest, FailuresOfLifeHooksAreReportedAndContained)
{
    struct Case {
        Outcome outcome;
        std::int32_t logLevel;
        std::vector<std::string> critical;
        std::vector<std::string> errors;
        std::vector<std::string> logged;
    };
    const std::string failed = "Block tests::adder: error in method Execute\n";
    const std::string standard =
        "Block tests::adder: unhandled exception of type std::exception in method Execute; exception message is "
        "boom\n";
    const std::string kernel =
        "Block tests::adder: unhandled exception of type Qev::IException in method Execute; exception message "
        "is kernel trouble\n";
    const std::string foreign = "Block tests::adder: unhandled exception of type "
                                "Qev::testing::block_impl_base_test::ForeignError in method Execute; exception message is \n";
    // An allocation refused: the block named, the call failed, the log told
    // at any level.
    const std::string memory =
        "Block tests::adder: the memory ran out in method Execute: an allocation of the block was refused\n";
    const Case cases[] = {
        {Outcome::ThrowBadAlloc, 0, {}, {memory}, {"3 " + memory}},
        // A failure is said once, by the block's message, at every level: the
        // call log only traces the call, where the level asks for it.
        {Outcome::Fail, 2, {}, {failed}, {}},
        {Outcome::Fail, 1, {}, {failed}, {}},
        {Outcome::Fail,
         6,
         {},
         {failed},
         {"1 Block tests::adder: method Execute starting\n", "1 Block tests::adder: method Execute returned\n"}},
        {Outcome::ThrowStandard, 2, {standard}, {}, {"3 " + standard}},
        {Outcome::ThrowStandard, 0, {standard}, {}, {}},
        {Outcome::ThrowKernel, 1, {kernel}, {}, {"3 " + kernel}},
        {Outcome::ThrowForeign, 2, {foreign}, {}, {"3 " + foreign}},
    };
    for (const Case& c : cases) {
        // A new block each time: a repeated text would be filtered.
        block.reset(new TestBlock(services, blockClass));
        block->InitInstance(nullptr, nullptr, nullptr);
        services.events.messages.clear();
        services.logger.Clear();
        SetLogLevel(c.logLevel);
        block->outcomes["Execute"] = c.outcome;
        EXPECT_FALSE(block->Execute());
        EXPECT_EQ(Posted(4), c.critical);
        EXPECT_EQ(Posted(3), c.errors);
        EXPECT_EQ(Logged(), c.logged);
    }
}

TEST_F(BlockBaseTest, TracingFollowsTheLogLevel)
{
    struct Case {
        std::int32_t logLevel;
        bool life, parameters, signature, execute;
    };
    const Case cases[] = {
        {2, false, false, false, false},
        {3, true, false, false, false},
        {4, true, true, false, false},
        {5, true, true, true, false},
        {6, true, true, true, true},
    };
    for (const Case& c : cases) {
        SetLogLevel(c.logLevel);
        services.logger.Clear();
        block->Init(SomeClock(), SomeEngineServices(), 0, 0);
        const std::size_t afterInit = services.logger.lines.size();
        counted<IDatatype> value(services.CreateDatatype("kernel", "int"));
        dynamic_cast<IInt*>(value.get())->SetValue(c.logLevel);
        block->SetParameterValue(block->GetParameterSignature("gain"), value.get());
        const std::size_t afterParameter = services.logger.lines.size();
        block->DoneInstance();
        block->InitInstance(nullptr, nullptr, nullptr);
        SetLogLevel(c.logLevel);
        const std::size_t afterSignature = services.logger.lines.size();
        block->Execute();
        const std::size_t afterExecute = services.logger.lines.size();
        EXPECT_EQ(afterInit == 2, c.life) << c.logLevel;
        EXPECT_EQ(afterParameter - afterInit == 4, c.parameters) << c.logLevel;
        EXPECT_EQ(afterSignature - afterParameter == 4, c.signature) << c.logLevel;
        EXPECT_EQ(afterExecute - afterSignature == 2, c.execute) << c.logLevel;
        block->Done();
    }
    EXPECT_EQ(services.logger.lines.end()[-3].second, "Block tests::adder: method Execute returned\n");
}

TEST_F(BlockBaseTest, StopAndDoneRunOnlyAfterStartAndInit)
{
    block->Stop();
    block->Done();
    EXPECT_TRUE(block->calls.empty());

    block->outcomes["Start"] = Outcome::Fail;
    EXPECT_FALSE(block->Start());
    block->Stop();
    block->Stop();
    EXPECT_EQ(block->calls, (std::vector<std::string>{"Start", "Stop"}));

    block->calls.clear();
    block->Init(nullptr, SomeEngineServices(), 0, 0);
    block->Done();
    block->Init(SomeClock(), SomeEngineServices(), 0, 0);
    block->Done();
    block->Done();
    EXPECT_EQ(block->calls, (std::vector<std::string>{"Init", "Init", "Done"}));
}

TEST_F(BlockBaseTest, RejectedStoredSignatureFallsBackToAFreshOneWithTheStoredValues)
{
    // A stored signature: the block's parameters with other values.
    counted<TestBlock> source(new TestBlock(services, blockClass));
    source->InitInstance(nullptr, nullptr, nullptr);
    counted<IDatatype> value(services.CreateDatatype("kernel", "int"));
    dynamic_cast<IInt*>(value.get())->SetValue(42);
    ASSERT_TRUE(source->SetParameterValue(source->GetParameterSignature("gain"), value.get()));
    counted<IBlockSignature> stored(source->GetSignature());

    counted<TestBlock> loaded(new TestBlock(services, blockClass));
    loaded->rejectStoredSignature = true;
    IBlockSignature* own = loaded->GetSignature();
    loaded->InitInstance(stored.get(), nullptr, nullptr);
    EXPECT_EQ(loaded->calls, (std::vector<std::string>{"CheckSignature", "InitSignature", "OnChangingParameter gain"}));
    EXPECT_EQ(loaded->GetSignature(), own);
    EXPECT_EQ(ValueText(loaded->GetParameterSignature("gain")->GetDatatype()), "42");
    // Handled, it is told as what it is, once, as a warning.
    ASSERT_EQ(services.events.messages.size(), 1u);
    EXPECT_EQ(services.events.messages[0].level, MESSAGE_LEVEL_WARNING);
    EXPECT_EQ(services.events.messages[0].text,
              "Block tests::adder: the stored signature, refused in method InitInstance, is declared afresh with its "
              "values: stale signature\n");

    // Accepted, the stored signature becomes the block's.
    counted<TestBlock> accepted(new TestBlock(services, blockClass));
    accepted->InitInstance(stored.get(), nullptr, nullptr);
    EXPECT_EQ(accepted->GetSignature(), stored.get());
}

// A stored signature of values alone (a block written by hand, no pin) that
// the check refuses: the block takes the class's signature with the values
// and says nothing, unless a stored parameter is not the block's.
TEST_F(BlockBaseTest, AStoredSignatureOfValuesAloneIsDeclaredAfreshWithoutAWordUnlessAParameterIsUnknown)
{
    for (const bool unknown : {false, true}) {
        SCOPED_TRACE(unknown);
        services.events.messages.clear();
        counted<TestBlock> loaded(new TestBlock(services, blockClass));
        counted<IBlockSignature> stored(services.CreateBlockSignature(loaded.get()));
        auto& values = dynamic_cast<IBlockSignatureOperations&>(*stored.get());
        values.SetValuesAlone(true);
        IParameterPinSignature* gain = values.AddParameter("gain", "kernel", "int", nullptr, nullptr, nullptr, 0);
        dynamic_cast<IInt*>(gain->GetDatatype())->SetValue(42);
        if (unknown)
            values.AddParameter("gian", "kernel", "int", nullptr, nullptr, nullptr, 0);
        loaded->rejectStoredSignature = true;
        loaded->InitInstance(stored.get(), nullptr, nullptr);
        EXPECT_EQ(ValueText(loaded->GetParameterSignature("gain")->GetDatatype()), "42");
        if (!unknown) {
            EXPECT_TRUE(services.events.messages.empty()) << services.events.messages.front().text;
        } else {
            ASSERT_EQ(services.events.messages.size(), 1u);
            EXPECT_EQ(services.events.messages[0].text,
                      "Block tests::adder: the stored signature, refused in method InitInstance, is declared afresh "
                      "with its values: the block has no parameter \"gian\"\n");
        }
    }
}

// A block with a bounded parameter beside the test block's.
class BoundedBlock : public TestBlock {
public:
    using TestBlock::TestBlock;
    using CBlockImplBase::ReplaceStoredValue;
    bool resetStoredSignature = false;

protected:
    // A block that goes back to its defaults when it refuses its stored
    // signature.
    void CheckSignature() override
    {
        if (resetStoredSignature)
            DeclareAfreshWithDefaults("stale signature", [this] { InitSignature(); });
        else
            TestBlock::CheckSignature();
    }
    void InitSignature() override
    {
        TestBlock::InitSignature();
        pin_info ratio("ratio");
        ratio.double_type().double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
        RegisterParameter(ratio);
    }
    // A negative gain is refused with a warning of the block's own.
    bool OnChangingParameter(const std::string& id, IDatatype* value) override
    {
        if (id == "gain" && dynamic_cast<IInt*>(value)->GetValue() < 0) {
            NotifyWarning("The gain must not be negative.\n");
            return false;
        }
        return TestBlock::OnChangingParameter(id, value);
    }
};

// Every way a block does not keep a stored value gives one warning that
// names the block, the parameter, the stored value and the value used.
TEST_F(BlockBaseTest, EveryStoredValueNotKeptIsWarnedOnceWithBothValues)
{
    struct Case {
        const char* name;
        std::function<void(FakePatchServices&, FakeBlockClass&)> run;
        const char* expected;
    };
    // A stored signature of the block, with `change` applied to it.
    const auto storedWith = [](FakePatchServices& services, FakeBlockClass& blockClass,
                               const std::function<void(IBlockSignatureOperations&)>& change) {
        counted<BoundedBlock> source(new BoundedBlock(services, blockClass));
        source->InitInstance(nullptr, nullptr, nullptr);
        change(source->Signature());
        return counted<IBlockSignature>(source->GetSignature());
    };
    const std::vector<Case> cases = {
        {"a value outside its domain in a signature declared afresh",
         [&](FakePatchServices& services, FakeBlockClass& blockClass) {
             counted<IBlockSignature> stored = storedWith(services, blockClass, [](IBlockSignatureOperations& s) {
                 dynamic_cast<IDouble*>(s.GetParameters()->GetItem("ratio")->GetDatatype())->SetValue(7.5);
             });
             counted<BoundedBlock> loaded(new BoundedBlock(services, blockClass));
             loaded->rejectStoredSignature = true;
             services.events.messages.clear();
             loaded->InitInstance(stored.get(), nullptr, nullptr);
         },
         "Block tests::adder: the stored value \"7.5\" of parameter \"ratio\" is not kept (outside the parameter's "
         "domain); \"0\" is used instead\n"},
        {"a value of another class in a signature declared afresh",
         [&](FakePatchServices& services, FakeBlockClass& blockClass) {
             counted<IBlockSignature> stored = storedWith(services, blockClass, [](IBlockSignatureOperations& s) {
                 s.RemoveParameter("gain");
                 s.AddParameterEx("gain", "", "", "kernel", "double", "", "", nullptr, 0);
                 dynamic_cast<IDouble*>(s.GetParameters()->GetItem("gain")->GetDatatype())->SetValue(2.5);
             });
             counted<BoundedBlock> loaded(new BoundedBlock(services, blockClass));
             loaded->rejectStoredSignature = true;
             services.events.messages.clear();
             loaded->InitInstance(stored.get(), nullptr, nullptr);
         },
         "Block tests::adder: the stored value \"2.5\" of parameter \"gain\" is not kept (a value of another class "
         "than the parameter's); \"0\" is used instead\n"},
        {"a value the block refuses with its own warning in a signature declared afresh",
         [&](FakePatchServices& services, FakeBlockClass& blockClass) {
             counted<IBlockSignature> stored = storedWith(services, blockClass, [](IBlockSignatureOperations& s) {
                 dynamic_cast<IInt*>(s.GetParameters()->GetItem("gain")->GetDatatype())->SetValue(-4);
             });
             counted<BoundedBlock> loaded(new BoundedBlock(services, blockClass));
             loaded->rejectStoredSignature = true;
             services.events.messages.clear();
             loaded->InitInstance(stored.get(), nullptr, nullptr);
         },
         "Block tests::adder: the stored value \"-4\" of parameter \"gain\" is not kept (The gain must not be "
         "negative); \"0\" is used instead\n"},
        {"a value of a signature declared afresh with the defaults",
         [&](FakePatchServices& services, FakeBlockClass& blockClass) {
             counted<IBlockSignature> stored = storedWith(services, blockClass, [](IBlockSignatureOperations& s) {
                 dynamic_cast<IInt*>(s.GetParameters()->GetItem("gain")->GetDatatype())->SetValue(5);
             });
             counted<BoundedBlock> loaded(new BoundedBlock(services, blockClass));
             loaded->resetStoredSignature = true;
             services.events.messages.clear();
             loaded->InitInstance(stored.get(), nullptr, nullptr);
         },
         "Block tests::adder: the stored value \"5\" of parameter \"gain\" is not kept (stale signature); \"0\" is "
         "used instead\n"},
        {"a value a block's check refuses at load, replaced by its default",
         [&](FakePatchServices& services, FakeBlockClass& blockClass) {
             counted<IBlockSignature> stored = storedWith(services, blockClass, [](IBlockSignatureOperations& s) {
                 dynamic_cast<IInt*>(s.GetParameters()->GetItem("gain")->GetDatatype())->SetValue(-3);
             });
             counted<BoundedBlock> loaded(new BoundedBlock(services, blockClass));
             loaded->InitInstance(stored.get(), nullptr, nullptr);
             services.events.messages.clear();
             loaded->ReplaceStoredValue<IInt>("gain", 1, "it must be positive");
         },
         "Block tests::adder: the stored value \"-3\" of parameter \"gain\" is not kept (it must be positive); \"1\" "
         "is used instead\n"},
        {"a value a device writes back",
         [&](FakePatchServices& services, FakeBlockClass& blockClass) {
             counted<BoundedBlock> block(new BoundedBlock(services, blockClass));
             block->InitInstance(nullptr, nullptr, nullptr);
             dynamic_cast<IDouble*>(block->GetParameterSignature("ratio")->GetDatatype())->SetValue(std::nan(""));
             services.events.messages.clear();
             block->ReplaceStoredValue<IDouble>("ratio", 0.25, "the device runs at the rate it can");
         },
         "Block tests::adder: the stored value \"nan\" of parameter \"ratio\" is not kept (the device runs at the "
         "rate it can); \"0.25\" is used instead\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePatchServices caseServices;
        FakeBlockClass caseClass{"adder"};
        c.run(caseServices, caseClass);
        const std::vector<std::string> warnings = caseServices.events.TextsOfLevel(MESSAGE_LEVEL_WARNING);
        std::vector<std::string> replaced;
        for (const std::string& text : warnings)
            if (text.find("is not kept") != std::string::npos)
                replaced.push_back(text);
        EXPECT_EQ(replaced, std::vector<std::string>{c.expected});
        // Beside it only the warning of the signature declared afresh.
        for (const std::string& text : warnings) {
            if (text.find("is not kept") == std::string::npos) {
                EXPECT_NE(text.find("is declared afresh"), std::string::npos) << text;
            }
        }
    }
}

// A huge stored value is quoted cut, with its length.
TEST_F(BlockBaseTest, AHugeStoredValueIsQuotedCutWithItsLength)
{
    const std::string huge(100000, '7');
    const std::string quoted = block_detail::QuotedValue(huge);
    EXPECT_LT(quoted.size(), 300u);
    EXPECT_NE(quoted.find("(100000 characters)"), std::string::npos);
    EXPECT_EQ(block_detail::QuotedValue("12"), "\"12\"");
}

TEST_F(BlockBaseTest, UpdateSignatureCopiesAStoredSignature)
{
    counted<TestBlock> source(new TestBlock(services, blockClass));
    source->InitInstance(nullptr, nullptr, nullptr);
    IBlockSignatureOperations& stored = source->Signature();
    stored.AddInputEx("in", "Input", "", "kernel", "int", true, false, true, 0)->GetRequiredInterfaces()->Add(
        "kernel", "arith_op");
    stored.AddOutput("out", "kernel", "int", "in", nullptr, 0);
    IParameterPinSignature* level =
        stored.AddParameter("level", "kernel", "int", "kernel", "int-domain", nullptr, 3);
    level->SetRunTime(false);
    dynamic_cast<IInt*>(level->GetDatatype())->SetValue(7);
    dynamic_cast<IIntDomain*>(level->GetDomain())->SetBounds(0, 1, 9, 1);
    auto* storedLayout = dynamic_cast<IBlockLayoutOperations*>(source->GetLayout());
    dynamic_cast<IComboDatatypeLayout*>(storedLayout->CreateParameterLayout("level", "kernel", "combo"))
        ->SetItemCount(2);
    storedLayout->SetParameterFlag("level", true);

    IBlockSignature* before = block->GetSignature();
    block->UpdateSignature(source->GetSignature(), source->GetLayout(), nullptr);
    ASSERT_NE(block->GetSignature(), before);
    IBlockSignatureOperations& copy = block->Signature();
    EXPECT_STREQ(copy.GetInputs()->GetItem("in")->GetName(), "Input");
    EXPECT_TRUE(copy.GetInputs()->GetItem("in")->IsReadWrite());
    EXPECT_EQ(copy.GetInputs()->GetItem("in")->GetRequiredInterfaces()->GetCount(), 1);
    EXPECT_STREQ(copy.GetOutputs()->GetItem("out")->GetInPlaceId(), "in");
    IParameterPinSignature* copied = copy.GetParameters()->GetItem("level");
    EXPECT_EQ(ValueText(copied->GetDatatype()), "7");
    EXPECT_FALSE(copied->IsRunTime());
    EXPECT_EQ(copied->GetGroupIndex(), 3);
    std::int32_t low = 0, lowKind = 0, high = 0, highKind = 0;
    dynamic_cast<IIntDomain*>(copied->GetDomain())->GetBounds(&low, &lowKind, &high, &highKind);
    EXPECT_EQ(high, 9);
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(block->GetLayout());
    EXPECT_EQ(dynamic_cast<IComboDatatypeLayout*>(layout->GetParameterLayout("level"))->GetItemCount(), 2);
    EXPECT_TRUE(layout->GetParameterFlag("level"));
}

// A command of the test: a parameter change or a display action.
class TestCommand final : public CountedImpl<IBlockLayoutActionCommand> {
public:
    explicit TestCommand(std::int32_t action, std::int32_t type = COMMAND_BLOCK_LAYOUT_ACTION)
        : m_type(type), m_action(action)
    {
    }
    std::int32_t GetCommandType() const override { return m_type; }
    std::int32_t GetAction() const override { return m_action; }
    HWND GetWindow() const override { return m_window; }
    void SetWindow(HWND window) override { m_window = window; }
    std::int32_t GetValue() const override { return 0; }
    BlockCanvas* GetCanvas() override { return nullptr; }
    const BlockRect& GetRect1() const override { return m_rect; }
    const BlockRect& GetRect2() const override { return m_rect; }
    std::int32_t GetAreaIndex() const override { return 0; }
    void SetDocumentSize(SIZE size) override { documentSize = size; }
    SIZE documentSize{-1, -1};

private:
    std::int32_t m_type;
    std::int32_t m_action;
    HWND m_window = nullptr;
    BlockRect m_rect;
};

TEST_F(BlockBaseTest, DisplayActionCommands)
{
    struct Case {
        std::int32_t action;
        bool result;
    };
    block->SetOwnerDrawn(true);
    const Case cases[] = {{0, false}, {1, false}, {4, false}, {5, false}, {6, true}, {9, true},
                          {10, true}, {11, false}, {12, true}, {13, true}, {14, true}, {99, false}};
    for (const Case& c : cases) {
        counted<TestCommand> command(new TestCommand(c.action));
        EXPECT_EQ(block->ExecuteCommand(command.get()), c.result) << c.action;
    }
    counted<TestCommand> size(new TestCommand(10));
    block->ExecuteCommand(size.get());
    EXPECT_EQ(size->documentSize.cx, 0);
    EXPECT_FALSE(block->ExecuteCommand(nullptr));
    counted<TestCommand> other(new TestCommand(0, 7));
    EXPECT_FALSE(block->ExecuteCommand(other.get()));
    // The base's custom window hooks throw: posted as a warning, result false.
    counted<TestCommand> create(new TestCommand(2));
    EXPECT_FALSE(block->ExecuteCommand(create.get()));
    EXPECT_EQ(Posted(2), std::vector<std::string>{"Method has not been overriden inderived classes.\n"});
    // A parameter command that is not one: the cast exception is posted as a
    // warning and the result is false.
    counted<TestCommand> fake(new TestCommand(0, COMMAND_SET_PARAMETER));
    EXPECT_FALSE(block->ExecuteCommand(fake.get()));
    // And a display action that is a bare command.
    class BareCommand final : public CountedImpl<ICommand> {
    public:
        std::int32_t GetCommandType() const override { return COMMAND_BLOCK_LAYOUT_ACTION; }
    };
    counted<BareCommand> bare(new BareCommand);
    EXPECT_FALSE(block->ExecuteCommand(bare.get()));
    // (the repeat filter shows the same text once)
    EXPECT_EQ(Posted(2), (std::vector<std::string>{"Method has not been overriden inderived classes.\n",
                                                   "Invalid type cast.\n"}));
}

TEST_F(BlockBaseTest, NonClientAreasAreFilledWithTheBlockColour)
{
    block->SetOwnerDrawn(true);
    block->SetNCColor(0.5, 0.0, 1.0);
    std::vector<std::uint8_t> pixels(10 * 10 * 4, 0);
    tqc::draw::CTQImageCanvas canvas(
        tqc::draw::ImageView::overBlock(pixels.data(), 10, 10, 40, tqc::draw::PixelFormat::Bgrx32));
    const BlockRect areas[] = {{0, 0, 4, 10}, {6, 0, 4, 10}};
    IBlockDisplayLayout* display =
        dynamic_cast<IBlockLayoutOperations*>(block->GetLayout())->GetBlockDisplayLayout();
    ASSERT_NE(display, nullptr);
    display->DrawNCAreas(&canvas, areas, 2, 0);
    canvas.flush();
    const auto at = [&](int x, int y) { return &pixels[static_cast<std::size_t>((y * 10 + x) * 4)]; };
    EXPECT_EQ(at(1, 1)[0], 255);  // blue
    EXPECT_EQ(at(1, 1)[1], 0);
    EXPECT_EQ(at(1, 1)[2], 127);  // red
    EXPECT_EQ(at(8, 9)[0], 255);
    EXPECT_EQ(at(5, 5)[0], 0);    // between the areas

    // A new colour is taken once the drawing resources are invalidated.
    block->SetNCColor(0.0, 1.0, 0.0);
    display->DrawNCAreas(&canvas, areas, 1, 0);
    canvas.flush();
    EXPECT_EQ(at(1, 1)[1], 0);
    EXPECT_TRUE(display->InvalidateDrawingResources(0));
    display->DrawNCAreas(&canvas, areas, 1, 0);
    canvas.flush();
    EXPECT_EQ(at(1, 1)[1], 255);
    EXPECT_EQ(ThrownText([&] { block->DrawNCAreas(nullptr, areas, 1, 0); }),
              "CBlockImplBase<T>::DrawNCAreas -- FillRect failed\n");
}

TEST_F(BlockBaseTest, AllLinesOfOneCallFormOneLogEntry)
{
    SetLogLevel(6);
    services.logger.Clear();
    block->outcomes["Execute"] = Outcome::Fail;
    block->Execute();
    block->Execute();
    // starting, returned: one entry per Execute (the failure is the block's
    // message, which the repeat filter shows once).
    ASSERT_EQ(services.logger.lines.size(), 4u);
    const std::vector<std::int32_t>& entries = services.logger.entries;
    EXPECT_EQ(std::vector<std::int32_t>(entries.begin(), entries.begin() + 2),
              std::vector<std::int32_t>(2, entries[0]));
    EXPECT_EQ(std::vector<std::int32_t>(entries.begin() + 2, entries.end()),
              std::vector<std::int32_t>(2, entries[2]));
    EXPECT_NE(entries[0], entries[2]);
    EXPECT_EQ(Posted(3), std::vector<std::string>{"Block tests::adder: error in method Execute\n"});
}

TEST_F(BlockBaseTest, LogLevelFollowsTheParameterAndItsDatatypeObject)
{
    SetLogLevel(5);
    EXPECT_EQ(block->GetLogLevel(), 5);
    SetLogLevel(6);
    EXPECT_EQ(block->GetLogLevel(), 6);

    // A new datatype object for the parameter is read from then on.
    IParameterPinSignature* parameter = block->Signature().GetLogLevelParameter();
    counted<IDatatype> replacement(services.CreateDatatype("kernel", "int"));
    dynamic_cast<IInt*>(replacement.get())->SetValue(3);
    parameter->SetDatatype(replacement.get());
    EXPECT_EQ(block->GetLogLevel(), 3);

    // A datatype of another kind is a cast failure, as before.
    counted<IDatatype> text(services.CreateDatatype("kernel", "double"));
    parameter->SetDatatype(text.get());
    EXPECT_THROW(block->GetLogLevel(), ICastException);
}

TEST_F(BlockBaseTest, RepeatFilterCanBeSwitchedOff)
{
    block->NotifyMessage(2, "same");
    block->NotifyMessage(2, "same");
    block->EnableRepeatFilter(false);
    block->NotifyMessage(2, "same");
    block->NotifyMessage(2, "same");
    block->EnableRepeatFilter(true);
    block->NotifyMessage(2, "same");
    block->NotifyMessage(2, "same");
    EXPECT_EQ(Posted(2), std::vector<std::string>(4, "same"));
}

// A running block that posts a text of one kind again and again (a connect
// that fails at every activation, saying the clock's time) is heard once a
// second, with the count of those folded; texts of other counts are of
// other kinds, and what is still counted at Stop is said then.
TEST_F(BlockBaseTest, TextsOfOneKindThatARunningBlockPostsAreFoldedOnceASecond)
{
    ASSERT_TRUE(block->Init(SomeClock(), SomeEngineServices(), 0, 0));
    ASSERT_TRUE(block->Start());
    const auto text = [](int i) {
        return std::string("00:00:") + (i < 10 ? "0" : "") + std::to_string(i % 60) + "." + std::to_string(100 + i) +
               " Sender: Error trying to connect\n";
    };
    for (int i = 0; i < 50; ++i)
        block->NotifyMessage(3, text(i).c_str());
    block->NotifyMessage(3, "The matrix has 2 columns but 3 were read\n");
    block->NotifyMessage(3, "The matrix has 2 columns but 4 were read\n");
    // The first two of a kind in a second are posted (a text that comes back
    // now and then is heard each time), the rest counted.
    EXPECT_EQ(Posted(3), (std::vector<std::string>{text(0), text(1), "The matrix has 2 columns but 3 were read\n",
                                                   "The matrix has 2 columns but 4 were read\n"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    block->NotifyMessage(3, text(51).c_str());
    ASSERT_EQ(Posted(3).size(), 5u);
    EXPECT_EQ(Posted(3)[4], "00:00:51.151 Sender: Error trying to connect (and 48 more like it in the last second)\n");
    // Once folded, one a second.
    block->NotifyMessage(3, text(52).c_str());
    block->NotifyMessage(3, text(53).c_str());
    block->Stop();
    ASSERT_EQ(Posted(3).size(), 6u);
    EXPECT_EQ(Posted(3)[5], "00:00:53.153 Sender: Error trying to connect (and 1 more like it in the last second)\n");
    // Not running, nothing is folded.
    block->NotifyMessage(3, text(54).c_str());
    block->NotifyMessage(3, text(55).c_str());
    block->NotifyMessage(3, text(56).c_str());
    EXPECT_EQ(Posted(3).size(), 9u);
}

TEST_F(BlockBaseTest, RepeatedWarningsOfExecuteAreShownOncePerRun)
{
    // Which executions post the warning; what reaches the user.
    const bool posts[] = {true, true, true, false, true, true};
    const std::size_t shownAfter[] = {1, 1, 1, 1, 2, 2};
    for (std::size_t i = 0; i < std::size(posts); ++i) {
        block->reports = posts[i] ? std::vector<std::string>{"late", "late"} : std::vector<std::string>{};
        block->Execute();
        EXPECT_EQ(Posted(2).size(), shownAfter[i]) << i;
    }
}

TEST_F(BlockBaseTest, ATextPostedWhileLoadingIsPostedAgainByInit)
{
    // A file the block could not read, told when the patch is loaded and
    // again when it is run.
    counted<TestBlock> loaded(new TestBlock(services, blockClass));
    loaded->checkReports = {"the file is missing"};
    loaded->InitInstance(block->GetSignature(), nullptr, nullptr);
    EXPECT_EQ(Posted(3).size(), 1u);
    loaded->outcomes["Init"] = Outcome::Fail;
    EXPECT_FALSE(loaded->Init(SomeClock(), SomeEngineServices(), 0, 0));
    EXPECT_EQ(Posted(3), (std::vector<std::string>{"the file is missing", "the file is missing",
                                                   "Block tests::adder: error in method Init\n"}));
}

TEST_F(BlockBaseTest, MessagesOfOtherThreadsAndExecutionsMayMeet)
{
    // Device threads post while the engine executes: the filter's sets stay
    // whole (this case is meant for the sanitizer builds).
    std::atomic<bool> stop{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < 3; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; !stop.load(); ++i)
                block->NotifyMessage(2, ("device " + std::to_string(t) + " " + std::to_string(i % 50)).c_str());
        });
    block->reports = {"engine"};
    for (int i = 0; i < 2000; ++i)
        block->Execute();
    stop = true;
    for (std::thread& poster : posters)
        poster.join();
    const std::vector<std::string> warnings = Posted(2);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "engine"), 1);
}

TEST_F(BlockBaseTest, KernelBlocksNeedTheirKernel)
{
    OBJECT_CREATIONCTX context;
    context.instanceID = services.NewInstanceID();
    context.objectClass = &blockClass;
    context.kernelServices = &services;
    EXPECT_EQ(ThrownText([&] { CKernelBlockImplBase<IKernelBlock> kernelBlock(&context, nullptr); }),
              "Null pointer to kernel.\n");
}

}  // namespace block_impl_base_test
}  // namespace Qev::testing
