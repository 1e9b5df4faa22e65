// Legacy blocks as the kernel makes them, over the test block components
// registered in a private store (one store and one kernel for the program):
// the signature built from the threshold's descriptor, parameter changes
// reaching the component and its private data, the in-place index that stops
// the signature, the component whose descriptor fails, a patch saved with
// a legacy block and loaded again, and legacy blocks run by the engine: the
// threshold's rule, and the probe's activation and scheduler answers; the
// Apply button of the components' settings dialogs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/legacy/com/legacy_interfaces.h"
#include "catalogs/legacy/legacy_discovery.h"
#include "catalogs/legacy/testing/kernel_checks.h"
#include "catalogs/legacy/testing/registered_components.h"
#include "catalogs/legacy/testing/test_components.h"
#include "common/drawing/image_canvas.h"
#include "common/files/scoped_env.h"
#include "common/files/test_folder.h"
#include "common/threads/platform/win32_api.h"
#include "common/windows/dialog_controls.h"
#include "common/windows/testing/dialog_picture.h"
#include "kernel/objects/module_bitmaps.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/ICatalog.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IException.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IPatch.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/kernel_log.h"

namespace Qev::legacy {
namespace {

using namespace Qev::testing;
using legacy::testing::Component;

const std::string kThreshold = com::GuidText(legacy::testing::kThresholdClsid);
const std::string kBadInPlace = com::GuidText(legacy::testing::kBadInPlaceClsid);
const std::string kIconless = com::GuidText(legacy::testing::kIconlessClsid);
const std::string kNoDescriptor = com::GuidText(legacy::testing::kNoDescriptorClsid);
const std::string kScalarID = com::GuidText(legacy::testing::kScalarClsid);
const std::string kProbe = com::GuidText(legacy::testing::kProbeClsid);
const std::string kMatrixClamp = com::GuidText(legacy::testing::kMatrixClampClsid);
const std::string kDialog = com::GuidText(legacy::testing::kDialogClsid);
const std::string kDialogWithOk = com::GuidText(legacy::testing::kDialogWithOkClsid);
const std::string kExcludedDialog = com::GuidText(legacy::testing::kExcludedDialogClsid);

// The threshold's private data: its threshold's 8 bytes, then its label.
constexpr const char* kHalfNoLabel = "0x000000000000e03f";
constexpr const char* kQuarterAb = "0x000000000000d03f6162";

class LegacyBlocks : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::vector<legacy::testing::RegisteredClass> classes = {
            {legacy::testing::kScalarClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.Scalar.1", "",
             Component("scalar.dll")},
            {legacy::testing::kMatrixClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.Matrix.1", "",
             Component("matrix.dll")}};
        for (const com::CLSID& block :
             {legacy::testing::kThresholdClsid, legacy::testing::kBadInPlaceClsid, legacy::testing::kIconlessClsid,
              legacy::testing::kNoDescriptorClsid, legacy::testing::kProbeClsid, legacy::testing::kMatrixClampClsid,
              legacy::testing::kDialogClsid, legacy::testing::kDialogWithOkClsid,
              legacy::testing::kExcludedDialogClsid})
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

// The bitmap the block's layout holds, empty when it has none.
tqc::draw::CTQBitmap BitmapOf(IBlockOperations& block)
{
    HBITMAP bitmap = dynamic_cast<IBlockLayoutOperations&>(*block.GetLayout()).GetBitmap();
    return bitmap ? bitmap->picture : tqc::draw::CTQBitmap();
}

TEST_F(LegacyBlocks, TheBitmapIsTheIconOverTealCrossedOutWhileInactive)
{
    constexpr tqc::draw::Rgba8 kTeal{0x00, 0x80, 0x80, 0xFF};
    constexpr tqc::draw::Rgba8 kRed{0xFF, 0x00, 0x00, 0xFF};
    constexpr tqc::draw::Rgba8 kCross{50, 50, 50, 0xFF};
    constexpr int kLast = legacy::testing::kIconSize - 1;
    DrivenBlock threshold(kThreshold.c_str(), "legacy");
    const tqc::draw::CTQBitmap active = BitmapOf(threshold.Operations());
    ASSERT_EQ(active.width(), legacy::testing::kIconSize);
    ASSERT_EQ(active.height(), legacy::testing::kIconSize);
    // Transparent pixels show the teal, the icon's square its red.
    EXPECT_EQ(active.pixel(0, 0), kTeal);
    EXPECT_EQ(active.pixel(8, 0), kTeal);
    EXPECT_EQ(active.pixel(7, 7), kRed);
    EXPECT_EQ(active.pixel(8, 7), kRed);

    ASSERT_TRUE(threshold.SetBool("active", false));
    const tqc::draw::CTQBitmap inactive = BitmapOf(threshold.Operations());
    for (int i = 0; i <= kLast; ++i) {
        EXPECT_EQ(inactive.pixel(i, i), kCross) << "diagonal " << i;
        EXPECT_EQ(inactive.pixel(kLast - i, i), kCross) << "other diagonal " << i;
    }
    EXPECT_EQ(inactive.pixel(8, 0), kTeal);
    EXPECT_EQ(inactive.pixel(0, 8), kTeal);
    EXPECT_EQ(threshold.bitmapChanges, 1);

    ASSERT_TRUE(threshold.FireTrigger("activate"));
    EXPECT_EQ(BitmapOf(threshold.Operations()), active);
    EXPECT_EQ(threshold.bitmapChanges, 2);

    // Without icons, no bitmap.
    DrivenBlock iconless(kIconless.c_str(), "legacy");
    EXPECT_EQ(dynamic_cast<IBlockLayoutOperations&>(*iconless.Operations().GetLayout()).GetBitmap(), nullptr);
}

TEST_F(LegacyBlocks, AnIconWhoseBitmapIsMissingKeepsTheBitmap)
{
    DrivenBlock probe(kProbe.c_str(), "legacy");
    const tqc::draw::CTQBitmap before = BitmapOf(probe.Operations());
    ASSERT_FALSE(before.empty());
    // The probe's trigger "Ask" sets icon 1, which its library has no bitmap for.
    ASSERT_TRUE(probe.FireTrigger("2"));
    ASSERT_TRUE(probe.WaitForMessage("icon ok"));
    EXPECT_EQ(BitmapOf(probe.Operations()), before);
}

// The text of the logic exception the call raises, "" when it raises none.
template <typename Call>
std::string LogicFailure(Call call)
{
    try {
        call();
    } catch (const ILogicException& failure) {
        return failure.GetDescription() ? failure.GetDescription() : "";
    }
    return "";
}

TEST_F(LegacyBlocks, TheComponentsDialogsAreTheBlocksWindowsAndTheirFailuresAreReported)
{
    DrivenBlock threshold(kThreshold.c_str(), "legacy");
    IBlockOperations& block = threshold.Operations();
    // The threshold is owner-drawn, with no dialog of its own.
    EXPECT_TRUE(block.IsOwnerDrawn());
    EXPECT_FALSE(block.HasCustomWindow());
    EXPECT_FALSE(block.GetCustomWindowFlag());
    EXPECT_FALSE(block.GetInfoWindowFlag());
    EXPECT_EQ(block.GetDocumentSize().cx, 64);
    EXPECT_EQ(block.GetDocumentSize().cy, 48);
    struct Case {
        const char* call;
        std::function<void()> run;
        const char* expected;
    };
    const Case cases[] = {
        {"custom", [&] { block.CreateCustomWindow(nullptr); }, "OpenCustomDlg failed"},
        {"about", [&] { block.CreateInfoWindow(nullptr); }, "OpenAboutDlg failed"},
        {"close custom", [&] { block.DestroyCustomWindow(); }, ""},
        {"close about", [&] { block.DestroyInfoWindow(); }, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogicFailure(c.run), c.expected) << c.call;
}

constexpr const char* kApplyButtonFailed = "Cannot add apply button to the custom dialog.";

// Whether a message holds the text.
bool Holds(const std::vector<std::string>& messages, const std::string& part)
{
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& message) { return message.find(part) != std::string::npos; });
}

RECT PlaceInDialog(HWND control, HWND dialog)
{
    RECT outer{}, inner{};
    GetWindowRect(dialog, &outer);
    GetWindowRect(control, &inner);
    return {inner.left - outer.left, inner.top - outer.top, inner.right - outer.left, inner.bottom - outer.top};
}

// The Apply button comes disabled below the dialog's controls; the
// component's edit enables it, a press lets the dialog apply the edit before
// the block reads the private data, and disables it again.
TEST_F(LegacyBlocks, TheApplyButtonOfTheSettingsDialogAppliesTheComponentsEdit)
{
    DrivenBlock settings(kDialog.c_str(), "legacy");
    IBlockOperations& block = settings.Operations();
    ASSERT_TRUE(block.HasCustomWindow());
    HWND dialog = block.CreateCustomWindow(nullptr);
    ASSERT_TRUE(IsWindow(dialog));
    HWND apply = GetDlgItem(dialog, 1);
    ASSERT_TRUE(apply);
    char text[16];
    GetWindowText(apply, text, sizeof text);
    EXPECT_STREQ(text, "Apply");
    EXPECT_FALSE(IsWindowEnabled(apply));

    const tqc::windows::SizeI extent = tqc::windows::TextExtent("Apply", tqc::windows::DefaultGuiFont());
    const int width = extent.width + 20, height = extent.height + 10;
    RECT client{};
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, legacy::testing::kDialogWidth);
    EXPECT_EQ(client.bottom, legacy::testing::kDialogHeight + height + 6);
    const RECT place = PlaceInDialog(apply, dialog);
    EXPECT_EQ(place.left, client.right - width - 5);
    EXPECT_EQ(place.top, client.bottom - height - 3);
    EXPECT_EQ(place.right - place.left, width);
    EXPECT_EQ(place.bottom - place.top, height);
    const RECT label{place.left + 2, place.top + 2, place.right - 2, place.bottom - 2};
    EXPECT_GE(tqc::windows::testing::DarkestIn(tqc::windows::testing::DialogPicture(dialog, "legacy_apply_disabled.png"),
                                               label),
              tqc::windows::kDisabledButtonText.r);

    // The edit waits for the press.
    SendMessage(dialog, legacy::testing::kDialogEdit, 0, 250);
    EXPECT_TRUE(IsWindowEnabled(apply));
    EXPECT_EQ(PrivateDataText(settings.Block()), kHalfNoLabel);
    EXPECT_LT(tqc::windows::testing::DarkestIn(tqc::windows::testing::DialogPicture(dialog, "legacy_apply_enabled.png"),
                                               label),
              60);
    SendMessage(apply, BM_CLICK, 0, 0);
    EXPECT_EQ(PrivateDataText(settings.Block()), "0x000000000000d03f");
    EXPECT_FALSE(IsWindowEnabled(apply));

    // A change is read at once, and enables the button too.
    SendMessage(dialog, legacy::testing::kDialogChange, 0, 750);
    EXPECT_EQ(PrivateDataText(settings.Block()), "0x000000000000e83f");
    EXPECT_TRUE(IsWindowEnabled(apply));

    // From a thread of the component's own.
    SendMessage(apply, BM_CLICK, 0, 0);
    ASSERT_FALSE(IsWindowEnabled(apply));
    SendMessage(dialog, legacy::testing::kDialogEditElsewhere, 0, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!IsWindowEnabled(apply) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(IsWindowEnabled(apply));

    block.DestroyCustomWindow();
    EXPECT_FALSE(IsWindow(dialog));
    // A dialog opened again gets a new button.
    dialog = block.CreateCustomWindow(nullptr);
    ASSERT_TRUE(GetDlgItem(dialog, 1));
    SendMessage(dialog, legacy::testing::kDialogMarker, 0, 0);
    ASSERT_TRUE(settings.WaitForMessage("probe: marker"));
    const std::vector<std::string> messages = settings.Messages();
    EXPECT_TRUE(Holds(messages, "probe: command 1")) << ::testing::PrintToString(messages);
    EXPECT_FALSE(Holds(messages, kApplyButtonFailed)) << ::testing::PrintToString(messages);
    block.DestroyCustomWindow();
}

// A dialog with a control of the button's id, and a class on the exclusion
// list, get no Apply button; only the first is an error.
TEST_F(LegacyBlocks, ADialogWithAControlOfTheButtonsIdOrAnExcludedClassGetsNoApplyButton)
{
    struct Case {
        const std::string& classID;
        const char* button;  // the text of control id 1
        bool error;
    };
    const Case cases[] = {{kDialogWithOk, "OK", true}, {kExcludedDialog, nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classID);
        DrivenBlock settings(c.classID.c_str(), "legacy");
        IBlockOperations& block = settings.Operations();
        HWND dialog = block.CreateCustomWindow(nullptr);
        ASSERT_TRUE(IsWindow(dialog));
        RECT client{};
        GetClientRect(dialog, &client);
        EXPECT_EQ(client.bottom, legacy::testing::kDialogHeight);
        HWND control = GetDlgItem(dialog, 1);
        if (c.button) {
            ASSERT_TRUE(control);
            char text[16];
            GetWindowText(control, text, sizeof text);
            EXPECT_STREQ(text, c.button);
        } else {
            EXPECT_FALSE(control);
        }
        // The component's edit touches no control of the dialog's own.
        SendMessage(dialog, legacy::testing::kDialogEdit, 0, 250);
        if (control) {
            EXPECT_FALSE(IsWindowEnabled(control));
        }
        tqc::windows::testing::DialogPicture(dialog, "legacy_no_apply_" + std::string(c.error ? "ok" : "excluded") +
                                                         ".png");
        SendMessage(dialog, legacy::testing::kDialogMarker, 0, 0);
        ASSERT_TRUE(settings.WaitForMessage("probe: marker"));
        const std::vector<std::string> messages = settings.Messages();
        EXPECT_EQ(Holds(messages, std::to_string(MESSAGE_LEVEL_ERROR) + ": " + kApplyButtonFailed), c.error)
            << ::testing::PrintToString(messages);
        block.DestroyCustomWindow();
        EXPECT_FALSE(IsWindow(dialog));
    }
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

TEST_F(LegacyBlocks, AStoredPrivateDataTextThatDoesNotReadIsLeftOutWithAWarning)
{
    constexpr const char* kLeftOut = "The stored private data of the legacy block is no valid text and is left out.";
    constexpr const char* kRefused = "The legacy component refused its stored private data.";
    struct Case {
        const char* stored;
        const char* warning;
    };
    for (const Case& c : {Case{"0xZZ12", kLeftOut}, Case{"0x0000", kRefused}}) {
        const tqc::testing::TestFolder folder;
        RunningPatch patch;
        IBlock* block = patch.Add("legacy", kThreshold.c_str(), "threshold");
        ASSERT_TRUE(SetDouble(block, "0", 0.25));
        ASSERT_TRUE(SetString(block, "2", "ab"));
        const std::size_t before = Occurrences(KernelLog(), c.warning);
        const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "legacy.qevx", [&](std::string text) {
            return ReplacedOnce(text, kQuarterAb, c.stored);
        });
        IBlock* again = Labelled(*loaded.get(), "threshold");
        ASSERT_NE(again, nullptr) << c.stored;
        EXPECT_EQ(Occurrences(KernelLog(), c.warning), before + 1) << c.stored;
        // The stored parameters still give the component its values.
        EXPECT_EQ(DoubleOf(again, "0"), 0.25) << c.stored;
        EXPECT_EQ(ParameterText(again, "2"), "ab") << c.stored;
        EXPECT_EQ(PrivateDataText(again), kQuarterAb) << c.stored;
    }
}

// ---- Legacy blocks run by the engine ---------------------------------------------

// The messages a block posts while this lives.
class Posted final : public IKernelEventDispatcher::IMessageCallback {
public:
    explicit Posted(IBlock* block) : m_block(block) { Dispatcher().RegisterMessageCallback(block, this); }
    ~Posted() { Dispatcher().UnregisterMessageCallback(m_block, this); }
    Posted(const Posted&) = delete;
    Posted& operator=(const Posted&) = delete;

    void OnMessage(const IObject*, IKernelEventDispatcher::EMessageLevel, const char* text) override
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_texts.push_back(text ? text : "");
    }
    std::size_t Count(const std::string& text)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return static_cast<std::size_t>(std::count(m_texts.begin(), m_texts.end(), text));
    }
    // The probe's executions: its numbered texts.
    std::size_t Executions()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return static_cast<std::size_t>(std::count_if(m_texts.begin(), m_texts.end(), [](const std::string& text) {
            return text.rfind("probe: execute ", 0) == 0;
        }));
    }
    std::string All()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        std::string all;
        for (const std::string& text : m_texts)
            all += "[" + text + "]";
        return all;
    }
    // The first text that holds the part, "" when none does.
    std::string Holding(const std::string& part)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        for (const std::string& text : m_texts)
            if (text.find(part) != std::string::npos)
                return text;
        return "";
    }

private:
    IBlock* m_block;
    std::mutex m_lock;
    std::vector<std::string> m_texts;
};

// A double generator "source" of the value, on every tick when continuous.
IBlock* AddSource(RunningPatch& patch, double value, bool continuous, const char* label = "source")
{
    IBlock* source = patch.Add("kernel", "double_generator", label);
    EXPECT_TRUE(SetDouble(source, "value", value));
    EXPECT_TRUE(SetBool(source, "continuous_output", continuous));
    return source;
}

// A legacy block of the class "label" fed by the source.
IBlock* AddFed(RunningPatch& patch, const std::string& classID, const char* label, IBlock* source)
{
    IBlock* block = patch.Add("legacy", classID.c_str(), label);
    patch.Link(source, "output", block, "Input 0");
    return block;
}

std::string OutputText(IBlock* block, const char* id)
{
    IDatatype* value = Pins(block).GetOutputs()->GetItem(id)->GetDatatype();
    if (!value)
        return "";
    char* text = value->SerializeAsText();
    const std::string copy = text ? text : "";
    if (text)
        value->FreeSerializeText(text);
    return copy;
}

TEST_F(LegacyBlocks, TheThresholdRunsItsRuleOnTheConvertedDoubles)
{
    struct Case {
        double value;
        std::int32_t mode;
        const char* expected;
    };
    for (const Case& c : {Case{0.75, 0, "1"}, Case{0.25, 0, "0"}, Case{0.25, 1, "1"}, Case{0.75, 1, "0"}}) {
        RunningPatch patch;
        IBlock* source = AddSource(patch, c.value, true);
        IBlock* threshold = patch.Add("legacy", kThreshold.c_str(), "threshold");
        ASSERT_TRUE(SetInt(threshold, "1", c.mode));
        patch.Link(source, "output", threshold, "Input 0");
        Posted posted(threshold);
        ASSERT_TRUE(patch.Start());
        EXPECT_TRUE(RunningPatch::WaitFor([&] { return OutputText(threshold, "Output 0") == c.expected; }))
            << c.value << " mode " << c.mode << ": " << OutputText(threshold, "Output 0") << " " << posted.All();
        patch.Stop();
        EXPECT_EQ(posted.Holding("SetParam"), "");
    }
}

TEST_F(LegacyBlocks, APassiveBlockWhoseInputKeepsItsTimeExecutesOnce)
{
    RunningPatch patch;
    IBlock* probe = AddFed(patch, kProbe, "probe", AddSource(patch, 0.5, false));
    Posted posted(probe);
    ASSERT_TRUE(patch.Start());
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return posted.Executions() == 1; }));
    // Activated again with the same input value, it does not call the component.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(dynamic_cast<IBlockOperations&>(*probe).Execute());
    EXPECT_EQ(posted.Executions(), 1u);
    patch.Stop();
}

TEST_F(LegacyBlocks, AnInactiveBlockIsActivatedWithoutCallingItsComponent)
{
    RunningPatch patch;
    IBlock* source = AddSource(patch, 0.5, true);
    IBlock* probe = patch.Add("legacy", kProbe.c_str(), "probe");
    IBlock* threshold = patch.Add("legacy", kThreshold.c_str(), "threshold");
    patch.Link(source, "output", probe, "Input 0");
    patch.Link(source, "output", threshold, "Input 0");
    ASSERT_TRUE(SetBool(probe, "active", false));
    ASSERT_TRUE(SetDouble(threshold, "0", 0.25));
    Posted posted(probe);
    ASSERT_TRUE(patch.Start());
    // The threshold beside it runs.
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return OutputText(threshold, "Output 0") == "1"; }));
    EXPECT_TRUE(dynamic_cast<IBlockOperations&>(*probe).Execute());
    EXPECT_EQ(posted.Count("probe: start"), 1u);
    EXPECT_EQ(posted.Executions(), 0u);
    patch.Stop();
}

TEST_F(LegacyBlocks, AnInputWithoutALinkFailsInit)
{
    RunningPatch patch;
    IBlock* probe = patch.Add("legacy", kProbe.c_str(), "probe");
    Posted posted(probe);
    // Init alone, as the engine starts it: it fails before the component is initialised.
    auto& operations = dynamic_cast<IBlockOperations&>(*probe);
    EXPECT_FALSE(operations.Init(nullptr, nullptr, 0, 0));
    operations.Done();
    EXPECT_EQ(posted.Count("The input \"Input 0\" of a legacy block needs one link; it has 0."), 1u) << posted.All();
    EXPECT_EQ(posted.Count("probe: start"), 0u);
}

TEST_F(LegacyBlocks, TheProbesSchedulerAnswersAndItsBangAtStart)
{
    RunningPatch patch;
    IBlock* probe = AddFed(patch, kProbe, "probe", AddSource(patch, 0.5, true));
    Posted posted(probe);
    // Before a run the block has no clock: the time is 0 with S_OK.
    ASSERT_TRUE(SetParameter(probe, "2", "trigger", [](IDatatype*) {}));
    EXPECT_EQ(posted.Holding("probe: time"), "probe: time ok 0, in-place CLSID ok, period kept, icon ok");
    ASSERT_TRUE(patch.Start());
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return posted.Executions() >= 1; }));
    // "PLAY" (a trigger, in capitals) got a bang at Start.
    EXPECT_EQ(posted.Count("probe: bang PLAY"), 1u);
    // The CLSID set during Initialize made "Output 0" a scalar (decimal text).
    EXPECT_EQ(OutputText(probe, "Output 0"), "0");
    // While running, SetOutputCLSID of the in-place output fails with 322.
    ASSERT_TRUE(SetParameter(probe, "2", "trigger", [](IDatatype*) {}));
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return posted.Holding("in-place CLSID failed") != ""; }))
        << posted.Holding("probe: time");
    EXPECT_EQ(posted.Count("SetOutputCLSID cannot be called for inplace outputs.\n"), 1u);
    patch.Stop();
}

TEST_F(LegacyBlocks, SetPeriodWhileRunningChangesThePeriodAtOnce)
{
    RunningPatch patch;
    IBlock* probe = AddFed(patch, kProbe, "probe", AddSource(patch, 0.5, true));
    ASSERT_TRUE(SetInt(probe, "1", 0));
    Posted posted(probe);
    ASSERT_TRUE(patch.Start());
    // Periodic: its period's alarms run it, its input copied at each pass.
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return posted.Executions() >= 2; })) << posted.All();
    EXPECT_EQ(posted.Holding("Error"), "");
    IBlockSchedulingInfo* scheduling = dynamic_cast<IBlockOperations&>(*probe).GetSchedulingInfo();
    ASSERT_TRUE(scheduling->IsTimeBasedActivation());
    ITimeBasedActivationInfo* timing = scheduling->GetTimeBasedActivationInfo();
    EXPECT_TRUE(timing->IsPeriodic());
    EXPECT_EQ(timing->GetPeriod(), legacy::testing::kProbeFirstPeriod * 10000);
    ASSERT_TRUE(SetParameter(probe, "2", "trigger", [](IDatatype*) {}));
    EXPECT_TRUE(RunningPatch::WaitFor(
        [&] { return timing->GetPeriod() == legacy::testing::kProbeSecondPeriod * 10000; }));
    patch.Stop();
}

// The owner-drawn area of the block drawn on a white picture of its document size.
std::vector<std::uint8_t> OwnerDrawnArea(IBlockOperations& block)
{
    constexpr int kWidth = 64, kHeight = 48;
    std::vector<std::uint8_t> pixels(std::size_t{kWidth} * kHeight * 4, 0xFF);
    tqc::draw::CTQImageCanvas canvas(
        tqc::draw::ImageView{pixels.data(), kWidth, kHeight, kWidth * 4, tqc::draw::PixelFormat::Bgrx32});
    block.DrawOwnerDrawnArea(&canvas, {0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight}, 0);
    canvas.flush();
    return pixels;
}

std::size_t DarkPixels(const std::vector<std::uint8_t>& pixels)
{
    std::size_t dark = 0;
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
        dark += pixels[i] < 128 && pixels[i + 1] < 128 && pixels[i + 2] < 128;
    return dark;
}

TEST_F(LegacyBlocks, TheComponentPaintsItsAreaWithTheSharedFontWhileInitialized)
{
    // Twice: the second patch's block comes after every legacy block of the
    // first is gone, so it makes the shared font again.
    for (int round = 0; round < 2; ++round) {
        RunningPatch patch;
        IBlock* source = AddSource(patch, 0.75, true);
        IBlock* threshold = patch.Add("legacy", kThreshold.c_str(), "threshold");
        patch.Link(source, "output", threshold, "Input 0");
        auto& block = dynamic_cast<IBlockOperations&>(*threshold);
        Posted posted(threshold);
        // Before Init the component is not asked to paint.
        EXPECT_EQ(DarkPixels(OwnerDrawnArea(block)), 0u) << "round " << round;
        ASSERT_TRUE(patch.Start());
        ASSERT_TRUE(RunningPatch::WaitFor([&] { return OutputText(threshold, "Output 0") == "1"; }));
        const std::vector<std::uint8_t> painted = OwnerDrawnArea(block);
        EXPECT_GT(DarkPixels(painted), 10u) << "round " << round;
        // 8.5 points on a 96 dpi screen: an 11-pixel character height.
        EXPECT_TRUE(RunningPatch::WaitFor([&] { return posted.Count("probe: paint Tahoma 11") >= 1; }))
            << "round " << round << ": " << posted.All();
        patch.Stop();
    }
}

std::int32_t IntOf(IBlock* block, const char* id)
{
    return dynamic_cast<IInt&>(*Parameter(block, id)->GetDatatype()).GetValue();
}

TEST_F(LegacyBlocks, TheMatrixIndexClampBoundsItsIndicesByTheInputMatrixAtInit)
{
    // The header of the legacy matrix: its 32-bit counts at offsets 4 and 8.
    const auto counts = reinterpret_cast<const std::int32_t*>(legacy::testing::kMatrixInitData) + 1;
    struct Case {
        std::int32_t row, column;
        std::int32_t expectedRow, expectedColumn;
    };
    const Case cases[] = {
        {counts[0] + 5, counts[1] + 7, counts[0] - 1, counts[1] - 1},
        {counts[0] - 1, counts[1] - 1, counts[0] - 1, counts[1] - 1},
    };
    for (const Case& c : cases) {
        RunningPatch patch;
        IBlock* source = patch.Add("kernel", "doublematrix_generator", "matrix");
        IBlock* clamp = AddFed(patch, kMatrixClamp, "clamp", source);
        ASSERT_TRUE(SetInt(clamp, "0", c.row));
        ASSERT_TRUE(SetInt(clamp, "1", c.column));
        Posted posted(clamp);
        ASSERT_TRUE(patch.Start()) << posted.All();
        // The input holds its matrix from its first conversion on, before the first execution.
        ASSERT_TRUE(RunningPatch::WaitFor([&] { return posted.Executions() >= 1; })) << posted.All();
        EXPECT_EQ(IntOf(clamp, "0"), c.expectedRow) << c.row;
        EXPECT_EQ(IntOf(clamp, "1"), c.expectedColumn) << c.column;
        // A changed index reaches the component; an index inside its bound is left alone.
        const std::string toldRow = "probe: index 0 " + std::to_string(c.expectedRow);
        const std::string toldColumn = "probe: index 1 " + std::to_string(c.expectedColumn);
        EXPECT_EQ(posted.Count(toldRow), c.row != c.expectedRow ? 1u : 0u) << posted.All();
        EXPECT_EQ(posted.Count(toldColumn), c.column != c.expectedColumn ? 1u : 0u) << posted.All();
        patch.Stop();
    }
}

}  // namespace
}  // namespace Qev::legacy
