// Description and range texts of real blocks of real catalogs, on the real
// kernel: the window tests' catalog (a block with details, notes, a category,
// one pin of each kind and two domains) and the kernel's own blocks.
#include "hosts/editor/interaction/description_texts.h"

#include <gtest/gtest.h>

#include <limits>

#include "common/base/exceptions.h"
#include "hosts/editor/core/editor_kernel.h"
#include "hosts/editor/core/testing_kernel.h"
#include "qev/IBlockOperations.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IKernel.h"
#include "qev/IPatch.h"
#include "qev/IPinSignatures.h"
#include "qev/IPins.h"

namespace qev::editor {
namespace {

using testing::EditorKernelTest;

TEST(RangeTextTest, EachKindOfEndAsItsText)
{
    struct Case {
        int lowerKind;
        double lower;
        int upperKind;
        double upper;
        const char* text;
    };
    const Case cases[] = {
        {2, 0, 2, 255, "[ 0, 255 ]"},       {0, 0, 1, 1, "( -Inf, 1 )"},  {1, 0.5, 0, 0, "( 0.5, +Inf )"},
        {2, -1.25, 1, 1e20, "[ -1.25, 1e+20 )"}, {0, 0, 0, 0, "( -Inf, +Inf )"}, {2, 3, 2, 3, "[ 3, 3 ]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RangeText(RealRange(c.lowerKind, c.lower, c.upperKind, c.upper)), c.text);
        if (c.lower == static_cast<int>(c.lower) && std::abs(c.upper) < 1e9) {
            EXPECT_EQ(RangeText(IntRange(c.lowerKind, static_cast<int>(c.lower), c.upperKind,
                                         static_cast<int>(c.upper))),
                      c.text);
        }
    }
    EXPECT_EQ(RangeText(IntRange(2, 0, 0, 0)), "[ 0, +Inf )");
}

TEST(RangeTextTest, AnEmptyIntervalIsRefused)
{
    EXPECT_THROW(IntRange(2, 5, 2, 4), CTQLogicException);
    EXPECT_THROW(IntRange(1, 4, 2, 4), CTQLogicException);
    EXPECT_THROW(IntRange(2, 4, 1, 4), CTQLogicException);
    EXPECT_THROW(RealRange(2, 1.5, 1, 1.5), CTQLogicException);
    EXPECT_NO_THROW(IntRange(0, 9, 2, 4));  // an absent end has no value
}

TEST(RangeTextTest, KernelBoundKindsBecomeIntervalEnds)
{
    EXPECT_EQ(RangeKindOfDomainKind(Qev::DOMAIN_BOUND_NONE), CTQRealInterval::kNoBound);
    EXPECT_EQ(RangeKindOfDomainKind(Qev::DOMAIN_BOUND_INCLUSIVE), CTQRealInterval::kClosed);
    EXPECT_EQ(RangeKindOfDomainKind(Qev::DOMAIN_BOUND_EXCLUSIVE), CTQRealInterval::kOpen);
    EXPECT_EQ(RangeKindOfDomainKind(7), CTQRealInterval::kClosed);
}

class DescriptionTextsTest : public EditorKernelTest {
 protected:
    static void SetUpTestSuite()
    {
        EditorKernelTest::SetUpTestSuite();
        s_folder->Register(QEV_FIXTURE_MODULE);
    }
    void SetUp() override
    {
        kernel = std::make_unique<CEditorKernel>(console);
        ASSERT_TRUE(kernel->Start(s_folder->kernel, settings)) << view.text;
        patch = Qev::counted_ref<Qev::IPatch>(kernel->GetKernel()->CreatePatch());
    }
    void TearDown() override
    {
        patch = {};
        kernel->Shutdown();
    }
    Qev::IBlock* Add(const char* catalog, const char* classID, const char* label)
    {
        Qev::IBlock* block = kernel->GetServices()->CreateBlock(catalog, classID);
        EXPECT_NE(block, nullptr) << classID;
        if (!block) return nullptr;
        dynamic_cast<Qev::IBlockOperations&>(*block).InitInstance(nullptr, nullptr, nullptr);
        patch->AddBlock(block, label);
        return block;
    }
    BlockDescriptionSource Source(Qev::IBlock* block, std::function<bool(const char*)> exported = {})
    {
        return {patch.get(), block, kernel->GetServices(), "patch.qevx?Info", std::move(exported)};
    }

    std::unique_ptr<CEditorKernel> kernel;
    Qev::counted_ref<Qev::IPatch> patch;
};

TEST_F(DescriptionTextsTest, TheFixtureBlocksTextsAsTheyStand)
{
    Qev::IBlock* block = Add("window_fixture", "info_window_block", "Info");
    ASSERT_NE(block, nullptr);
    const BlockDescriptionTexts texts =
        GetDescriptionTexts(Source(block, [](const char* id) { return std::string(id) == "level"; }));
    EXPECT_EQ(texts.title, "Block: Info");
    EXPECT_EQ(texts.shortText,
              "Signature:\n"
              "   Label    : Info\n"
              "   Class    : Info window block\n"
              "\n"
              "Block Description:\n"
              "   Describes itself in a window of its own\n\n"
              "Block Categories:\n"
              "   Window fixture, Test stage\n\n"
              "1 Input(s)\n"
              "\n"
              "   Name     : In\n"
              "   Datatype : Int datatype (Kernel Catalog).\n"
              "\n"
              "1 Output(s)\n"
              "\n"
              "   Name     : Out\n"
              "   Datatype : Int datatype (Kernel Catalog).\n"
              "\n"
              "2 Parameter(s)\n"
              "\n"
              "   Name     : Level\n"
              "   Datatype : Int datatype (Kernel Catalog).\n"
              "\n"
              "   Name     : Gain\n"
              "   Datatype : Double datatype (Kernel Catalog).\n");
    EXPECT_EQ(texts.detailed,
              "Signature:\n"
              "   ID       : info_window_block\n"
              "   Label    : Info\n"
              "   Class    : Info window block\n"
              "   Catalog  : Window fixture\n"
              "   FullPath : patch.qevx?Info\n"
              "\n"
              "Block Description:\n"
              "   Describes itself in a window of its own\n\n"
              "Block Details:\n"
              "   Its about window is yellow, its custom window blue.\n\n"
              "Block Details:\n"
              "   Only the window tests use it.\n\n"
              "Block Categories:\n"
              "   Window fixture, Test stage\n\n"
              "1 Input(s)\n"
              "\n"
              "   ID       : in\n"
              "   Name     : In\n"
              "   Datatype : Int datatype (Kernel Catalog).\n"
              "   Required for initialization: Yes\n"
              "   Required for execution: Yes\n"
              "   Descrip. : A number.\n"
              "\n"
              "1 Output(s)\n"
              "\n"
              "   ID       : out\n"
              "   Name     : Out\n"
              "   Datatype : Int datatype (Kernel Catalog).\n"
              "   Inplace  : Yes\n"
              "   InplaceID: in\n"
              "   Inherited  : No\n"
              "   Descrip. : The number again.\n"
              "\n"
              "2 Parameter(s)\n"
              "\n"
              "   ID       : level\n"
              "   Name     : Level\n"
              "   Datatype : Int datatype (Kernel Catalog).\n"
              "   Domain   : [ 0, 255 ]\n"
              "   Exported : Yes\n"
              "   Enabled  : Yes\n"
              "   Design-Tm: Yes\n"
              "   Run-Time : Yes\n"
              "   Descrip. : A level of 0 to 255.\n"
              "\n"
              "   ID       : gain\n"
              "   Name     : Gain\n"
              "   Datatype : Double datatype (Kernel Catalog).\n"
              "   Domain   : ( 0.5, +Inf )\n"
              "   Enabled  : Yes\n"
              "   Design-Tm: Yes\n"
              "   Run-Time : No\n"
              "   Descrip. : A gain above one half.\n");
}

TEST_F(DescriptionTextsTest, ARunTimeParameterWithoutARecordEndsTheBuilding)
{
    Qev::IBlock* block = Add("window_fixture", "info_window_block", "Info");
    ASSERT_NE(block, nullptr);
    EXPECT_THROW(GetDescriptionTexts(Source(block, [](const char*) -> bool { throw CTQLogicException("no record"); })),
                 CTQLogicException);
    EXPECT_THROW(GetDescriptionTexts(Source(block)), CTQLogicException);
}

TEST_F(DescriptionTextsTest, KernelBlocksWithoutSectionsAndWithAnOpenEndedDomain)
{
    // The bang generator has no inputs, no details, notes or categories.
    Qev::IBlock* bang = Add("kernel", "bang_generator", "Bang");
    ASSERT_NE(bang, nullptr);
    const BlockDescriptionTexts texts = GetDescriptionTexts(Source(bang, [](const char*) { return false; }));
    EXPECT_NE(texts.shortText.find("0 Input(s)\n\n"), std::string::npos) << texts.shortText;
    EXPECT_EQ(texts.detailed.find("Block Details:"), std::string::npos);
    EXPECT_EQ(texts.detailed.find("Block Categories:"), std::string::npos);
    EXPECT_EQ(BuildCategoriesText(*kernel->GetServices(), *bang->GetClass()), "");

    Qev::IBlock* limiter = Add("kernel", "sample_rate_limiter", "Limiter");
    ASSERT_NE(limiter, nullptr);
    const std::string detailed = GetDescriptionTexts(Source(limiter, [](const char*) { return true; })).detailed;
    EXPECT_NE(detailed.find("   Domain   : [ 1, +Inf )\n"), std::string::npos) << detailed;
}

TEST_F(DescriptionTextsTest, TooltipsOverTheBlockAndEachKindOfPin)
{
    Qev::IBlock* block = Add("window_fixture", "info_window_block", "Info");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(BlockTooltipText(*patch.get(), *block, "patch.qevx?Info"),
              "<Block> Label=\"Info\"; Class=\"patch.qevx?Info\"; Catalog=\"Window fixture\"");
    EXPECT_EQ(BlockTooltipText(*patch.get(), *block, ""),
              "<Block> Label=\"Info\"; Class=\"Info window block\"; Catalog=\"Window fixture\"");

    auto* signature = dynamic_cast<Qev::IBlockSignatureOperations*>(
        dynamic_cast<Qev::IBlockOperations&>(*block).GetSignature());
    ASSERT_NE(signature, nullptr);
    const struct {
        Qev::IPinSignature* pin;
        const char* text;
    } cases[] = {
        {signature->GetInputs()->GetItem("in"),
         "<Block Pin> Type=Input; Name=\"In\"; Datatype=\"Int datatype (Kernel Catalog).\""},
        {signature->GetOutputs()->GetItem("out"),
         "<Block Pin> Type=Output; Name=\"Out\"; Datatype=\"Int datatype (Kernel Catalog).\""},
        {signature->GetParameters()->GetItem("level"),
         "<Block Pin> Type=Parameter; Name=\"Level\"; Datatype=\"Int datatype (Kernel Catalog).\""},
        {signature->GetSyncInSignature(), nullptr},
        {signature->GetSyncOutSignature(), nullptr},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.pin, nullptr);
        ASSERT_NE(c.pin->GetPin(), nullptr) << c.pin->GetID();
        const std::string text = PinTooltipText(*c.pin->GetPin());
        if (c.text)
            EXPECT_EQ(text, c.text);
        else  // the sync pins' signatures are none of the three kinds
            EXPECT_EQ(text.rfind("<Block Pin> Type=Unknown; Name=\"", 0), 0u) << text;
    }
}

}  // namespace
}  // namespace qev::editor
