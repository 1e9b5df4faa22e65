// The generator views on the real kernel: a patch of the six generator
// classes opened with controls of a recording factory, their sizes, ranges
// and saved keys, the constants' value texts, and a run in which a slider's
// value and a bang reach the blocks.
#include "hosts/editor/views/generator_views.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/windows/message_pump.h"
#include "hosts/editor/canvas/canvas_test_support.h"
#include "hosts/editor/views/gui_mdi.h"
#include "hosts/editor/views/patch_view.h"
#include "hosts/editor/views/testing_views.h"
#include "qev/IBlockOperations.h"
#include "qev/IScalarDatatypes.h"

namespace qev::editor {
namespace generator_views_test {

using namespace testing;

// What the view told its control.
struct RecordingControl final : IGeneratorControl {
    void SetPlacement(const CTQRect& client) override { placement = client; }
    void SetEnabled(bool on) override { enabled = on; }
    bool IsEnabled() const override { return enabled; }
    void SetText(const std::string& value) override { text = value; }
    void RefreshLook() override { ++looks; }
    void SetOn(bool value) override { on = value; }
    void SetRange(double mn, double mx, double st, bool inv) override
    {
        minimum = mn, maximum = mx, step = st, invert = inv;
    }
    void SetPosition(double value) override { position = value; }
    CTQRect placement{};
    bool enabled = true;  // the view must disable it
    std::string text;
    int looks = 0;
    bool on = false;
    double minimum = -1, maximum = -1, step = -1, position = -1;
    bool invert = false;
    bool vertical = false;
};

struct RecordingFactory final : IGeneratorControlFactory {
    std::unique_ptr<IGeneratorControl> CreateControl(GeneratorKind, bool isVertical, CGeneratorView&) override
    {
        auto control = std::make_unique<RecordingControl>();
        control->vertical = isVertical;
        ++made;
        return control;
    }
    int made = 0;
};

RecordingControl& ControlOf(CBlockView* view)
{
    auto* generator = dynamic_cast<CGeneratorView*>(view);
    if (generator == nullptr || generator->GetControl() == nullptr)
        throw std::runtime_error("no control");
    return static_cast<RecordingControl&>(*generator->GetControl());
}

class GeneratorViewsTest : public DocumentKernelTest {
 protected:
    void SetUp() override
    {
        kernel.AttachMessageSink();
        ASSERT_TRUE(kernel.Start(s_folder->kernel, settings)) << view.text;
        settings.autoSaveOnLock = 0;
        path = s_folder->folder / "generators.qevx";
        Qev::counted_ref<Qev::IPatch> patch(kernel.GetKernel()->CreatePatch());
        for (const char* id : {"bang_generator", "bool_generator", "int_generator", "double_generator",
                               "int_const_generator", "double_const_generator"}) {
            Qev::counted_ref<Qev::IBlock> block(kernel.GetServices()->CreateBlock("kernel", id));
            dynamic_cast<Qev::IBlockOperations&>(*block.get()).InitInstance(nullptr, nullptr, nullptr);
            patch->AddBlock(block.get(), id);
        }
        patch->SavePatch(path.c_str(), "", "");
        view.text.clear();
    }

    struct Opened {
        Opened(GeneratorViewsTest& test, const std::string& file)
            : document(test.services), canvas(document, test.kernel, test.console, &viewport)
        {
            canvas.SetSettings(&test.settings);
            canvas.SetGeneratorControls(&factory);
            opened = document.Open(file);
            if (opened)
                canvas.OnInitialUpdate();
        }
        CBlockView* Block(const char* label)
        {
            return dynamic_cast<CBlockView*>(canvas.FindObjectView(document.GetPatch()->GetBlock(label)));
        }
        canvas_test::FakeViewport viewport;
        RecordingFactory factory;
        CPatchDocument document;
        CPatchView canvas;
        bool opened = false;
    };
};

TEST_F(GeneratorViewsTest, EachGeneratorClassHasItsViewSizeAndControl)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    struct Case {
        const char* label;
        double width, height, minWidth, minHeight;
        bool control;
    };
    const Case cases[] = {{"bang_generator", 80, 50, 20, 20, true},     {"bool_generator", 80, 50, 20, 20, true},
                          {"int_generator", 150, 20, 40, 20, true},     {"double_generator", 150, 20, 40, 20, true},
                          {"int_const_generator", 80, 40, 40, 20, false}, {"double_const_generator", 80, 40, 40, 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CBlockView* block = opened.Block(c.label);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->GetSize().cx, c.width);
        EXPECT_EQ(block->GetSize().cy, c.height);
        EXPECT_EQ(block->SizeProperty().GetXDomain().lower, c.minWidth);
        EXPECT_EQ(block->SizeProperty().GetYDomain().lower, c.minHeight);
        EXPECT_TRUE(block->IsResizable());
        EXPECT_EQ(dynamic_cast<CGeneratorView*>(block) != nullptr, c.control);
        // The class's picture lies within the body.
        const CTQRectReal body = block->GetBodyRect();
        const CTQRectReal picture = block->GetBitmapArea();
        EXPECT_TRUE(picture.left >= body.left && picture.top >= body.top && picture.right <= body.right &&
                    picture.bottom <= body.bottom);
        // What a move repaints holds the picture.
        const CTQRectReal& bounds = block->GetRect();
        EXPECT_TRUE(picture.left >= bounds.left && picture.top >= bounds.top && picture.right <= bounds.right &&
                    picture.bottom <= bounds.bottom);
        if (c.control) {
            EXPECT_FALSE(ControlOf(block).enabled);
            // A slider stands beside the picture, a button over the body.
            const bool slider = c.width == 150;
            EXPECT_EQ(ControlOf(block).placement.left, std::lround(slider ? picture.right + 3 : body.left + 3));
            EXPECT_GT(picture.right - picture.left, slider ? 10 : 0);
            EXPECT_EQ(ControlOf(block).placement.top, std::lround(body.top + 3));
            EXPECT_EQ(ControlOf(block).placement.right, std::lround(body.right - 3));
            EXPECT_EQ(ControlOf(block).placement.bottom, std::lround(body.bottom - 3));
        }
    }
    EXPECT_EQ(opened.factory.made, 4);
    EXPECT_EQ(ControlOf(opened.Block("bang_generator")).text, "Bang Generator");
    EXPECT_EQ(ControlOf(opened.Block("bool_generator")).text, "Bool Generator");
    const RecordingControl& slider = ControlOf(opened.Block("int_generator"));
    EXPECT_EQ((std::vector<double>{slider.minimum, slider.maximum, slider.step}), (std::vector<double>{0, 100, 1}));
    const RecordingControl& real = ControlOf(opened.Block("double_generator"));
    EXPECT_EQ((std::vector<double>{real.minimum, real.maximum, real.step}), (std::vector<double>{0, 1, 0.01}));
    EXPECT_FALSE(real.vertical);
    EXPECT_EQ(real.position, 0.0);
}

TEST_F(GeneratorViewsTest, TheControlFollowsZoomAndScroll)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    CBlockView* block = opened.Block("int_generator");
    const CTQRectReal body = block->GetBodyRect();
    opened.canvas.SetZoomFactor(2.0);
    opened.viewport.scroll = {10, 4};
    block->OnScroll();
    const CTQRect& placement = ControlOf(block).placement;
    EXPECT_EQ(placement.left, std::lround((block->GetBitmapArea().right + 3) * 2 - 10));
    EXPECT_EQ(placement.top, std::lround((body.top + 3) * 2 - 4));
    EXPECT_EQ(placement.right, std::lround((body.right - 3) * 2 - 10));
    EXPECT_EQ(placement.bottom, std::lround((body.bottom - 3) * 2 - 4));
}

// The right-middle sizing handle of a selected view lies on its one output
// pin: the pin takes the handle's outer half, the handle keeps its inner one.
TEST_F(GeneratorViewsTest, ASelectedViewsOutputPinAndItsSizingHandleCanBothBeHit)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    CBlockView* block = opened.Block("double_generator");
    // Away from the others, which all stand at the origin.
    block->SetPos({400, 300}, false);
    opened.canvas.SelectOnly(block);
    ASSERT_TRUE(block->AreHandlesVisible());
    const int output = block->FindOutputRecord("output").linkPinIndex;
    ASSERT_GE(output, 0);
    const CTQRectReal pin = block->GetLinkPin(output)->GetRect();
    const CTQRectReal body = block->GetBodyRect();
    const double middle = (pin.top + pin.bottom) / 2;
    struct Case {
        double x;
        int code, part;
    };
    for (const Case& c : {Case{pin.left + 1, kHitLinkPin, output}, Case{pin.right - 1, kHitLinkPin, output},
                          Case{body.right - 2, kHitDragPin, 3}, Case{body.left + 1, kHitDragPin, 7}}) {
        SCOPED_TRACE(c.x);
        CTQDrawObject* hit = nullptr;
        int part = -1;
        EXPECT_EQ(opened.canvas.HitTest({c.x, middle}, hit, part), c.code);
        EXPECT_EQ(hit, block);
        EXPECT_EQ(part, c.part);
    }
}

TEST_F(GeneratorViewsTest, ASliderTurnsOnlyBetweenTheAxes)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    CBlockView* block = opened.Block("double_generator");
    CTQProperty* orientation = block->FindProperty("Appearance.Orientation");
    const IGeneratorControl* first = dynamic_cast<CGeneratorView*>(block)->GetControl();
    orientation->SetValue(CTQValue(3L), nullptr);
    EXPECT_EQ(dynamic_cast<CGeneratorView*>(block)->GetControl(), first);
    orientation->SetValue(CTQValue(2L), nullptr);
    EXPECT_EQ(opened.factory.made, 5);
    EXPECT_TRUE(ControlOf(block).vertical);
}

TEST_F(GeneratorViewsTest, RangeLimitsOfTheSliders)
{
    CIntGeneratorView integral;
    CTQProperty* min = integral.FindProperty("Behaviour.RangeMin");
    EXPECT_THROW(min->SetValue(CTQValue(100L), nullptr), CTQLogicException);
    EXPECT_EQ(min->GetValue().GetInt(), 0);
    integral.FindProperty("Behaviour.RangeMax")->SetValue(CTQValue(10L), nullptr);
    EXPECT_THROW(integral.FindProperty("Behaviour.Step")->SetValue(CTQValue(11L), nullptr), CTQLogicException);

    CDoubleGeneratorView real;
    EXPECT_THROW(real.FindProperty("Behaviour.RangeMax")->SetValue(CTQValue(0.0), nullptr), CTQLogicException);
    EXPECT_EQ(real.GetMaximum(), 1.0);
    real.FindProperty("Behaviour.RangeMin")->SetValue(CTQValue(-2.0), nullptr);
    real.FindProperty("Behaviour.Step")->SetValue(CTQValue(3.0), nullptr);
    EXPECT_EQ(real.GetStep(), 3.0);
}

TEST_F(GeneratorViewsTest, TheOwnKeysAreSavedAndReadBack)
{
    {
        Opened opened(*this, path);
        ASSERT_TRUE(opened.opened) << view.text;
        CBlockView* slider = opened.Block("int_generator");
        slider->FindProperty("Behaviour.RangeMax")->SetValue(CTQValue(40L), nullptr);
        slider->FindProperty("Behaviour.Invert")->SetValue(CTQValue(true), nullptr);
        opened.Block("bang_generator")->FindProperty("Appearance.Caption")->SetValue(CTQValue("Go"), nullptr);
        opened.Block("bang_generator")->FindProperty("Appearance.Flat")->SetValue(CTQValue(true), nullptr);
        opened.Block("double_const_generator")
            ->FindProperty("Appearance.Margins")
            ->SetValue(CTQValue(CTQPointReal{2.5, 7}), nullptr);
        ASSERT_TRUE(opened.document.Save(path)) << view.text;

        Qev::IPropertyContainer* constant =
            dynamic_cast<Qev::IPropertyContainer*>(opened.document.GetPatch()->GetBlock("double_const_generator"));
        EXPECT_EQ(GetGuiString(constant, "Appearance.Margins"), "2.5;7");
        EXPECT_EQ(GetGuiString(constant, "Appearance.HorzAlign"), "2");
        auto* bang = dynamic_cast<Qev::IPropertyContainer*>(opened.document.GetPatch()->GetBlock("bang_generator"));
        EXPECT_EQ(GetGuiString(bang, "Appearance.Flat"), "1");
        auto* real = dynamic_cast<Qev::IPropertyContainer*>(opened.document.GetPatch()->GetBlock("double_generator"));
        EXPECT_EQ(GetGuiString(real, "Behaviour.Step"), "0.01");
    }
    view.text.clear();
    Opened again(*this, path);
    ASSERT_TRUE(again.opened) << view.text;
    EXPECT_EQ(view.text.find("Error loading"), std::string::npos) << view.text;
    auto* slider = dynamic_cast<CSliderGeneratorView*>(again.Block("int_generator"));
    EXPECT_EQ(slider->GetMaximum(), 40);
    EXPECT_TRUE(slider->IsInverted());
    EXPECT_EQ(ControlOf(slider).maximum, 40);
    EXPECT_TRUE(ControlOf(slider).invert);
    EXPECT_EQ(ControlOf(again.Block("bang_generator")).text, "Go");
    EXPECT_TRUE(dynamic_cast<CGeneratorView*>(again.Block("bang_generator"))->IsFlat());
    EXPECT_EQ(again.Block("double_const_generator")->FindProperty("Appearance.Margins")->GetValue().GetPointReal().x,
              2.5);
}

TEST_F(GeneratorViewsTest, AMissingKeyKeepsTheDefaultWithoutAWarning)
{
    {
        Opened opened(*this, path);
        ASSERT_TRUE(opened.opened) << view.text;
        ASSERT_TRUE(opened.document.Save(path)) << view.text;
    }
    {
        Qev::counted_ref<Qev::IPatch> patch(kernel.GetKernel()->CreatePatch());
        patch->LoadPatch(path.c_str(), "", "");
        auto* bang = dynamic_cast<Qev::IPropertyContainer*>(patch->GetBlock("bang_generator"));
        bang->RemoveProperty(kGuiMdi, "Appearance.Flat");
        patch->SavePatch(path.c_str(), "", "");
    }
    view.text.clear();
    Opened again(*this, path);
    ASSERT_TRUE(again.opened) << view.text;
    // A patch written by hand may leave any of the editor's values out.
    EXPECT_EQ(view.text.find("Error loading property"), std::string::npos) << view.text;
    EXPECT_FALSE(dynamic_cast<CGeneratorView*>(again.Block("bang_generator"))->IsFlat());
}

TEST_F(GeneratorViewsTest, TheConstantsShowTheirValueText)
{
    {
        Qev::counted_ref<Qev::IPatch> patch(kernel.GetKernel()->CreatePatch());
        patch->LoadPatch(path.c_str(), "", "");
        Qev::counted_ref<Qev::IDatatype> integral(kernel.GetServices()->CreateDatatype("kernel", "int"));
        dynamic_cast<Qev::IInt&>(*integral.get()).SetValue(-12);
        ASSERT_TRUE(patch->SetBlockParameterValue(patch->GetBlock("int_const_generator"), "value", integral.get()));
        Qev::counted_ref<Qev::IDatatype> real(kernel.GetServices()->CreateDatatype("kernel", "double"));
        dynamic_cast<Qev::IDouble&>(*real.get()).SetValue(0.1);
        ASSERT_TRUE(patch->SetBlockParameterValue(patch->GetBlock("double_const_generator"), "value", real.get()));
        patch->SavePatch(path.c_str(), "", "");
    }
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    auto* integral = dynamic_cast<CConstGeneratorView*>(opened.Block("int_const_generator"));
    auto* real = dynamic_cast<CConstGeneratorView*>(opened.Block("double_const_generator"));
    ASSERT_NE(integral, nullptr);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(integral->GetValueText(), "-12");
    EXPECT_EQ(real->GetValueText(), "0.10000000000000001");
    real->Parameters().FindItem("value")->SetValue(CTQValue(-2.5), nullptr);
    EXPECT_EQ(real->GetValueText(), "-2.5");
    EXPECT_TRUE(real->IsOwnerDrawn());
}

TEST_F(GeneratorViewsTest, InARunTheSliderAndTheBangReachTheBlocks)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    auto* slider = dynamic_cast<CGeneratorView*>(opened.Block("double_generator"));
    auto* bang = dynamic_cast<CGeneratorView*>(opened.Block("bang_generator"));
    EXPECT_FALSE(ControlOf(slider).enabled);

    opened.document.OnSystemStart();
    ASSERT_TRUE(opened.document.IsRunning()) << view.text;
    EXPECT_TRUE(ControlOf(slider).enabled);
    EXPECT_TRUE(ControlOf(bang).enabled);

    view.text.clear();
    slider->SendValue(CTQValue(0.25));
    const auto seen = [](auto&& test) {
        for (int i = 0; i < 200 && !test(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return test();
    };
    EXPECT_TRUE(seen([&] {
        const Qev::IDatatype* value = Signature(slider->GetBlock()).GetParameter("value")->GetDatatype();
        return dynamic_cast<const Qev::IDouble&>(*value).GetValue() == 0.25;
    }));

    const auto bangTime = [&] {
        return Signature(bang->GetBlock()).GetOutputs()->GetItem("bang")->GetDatatype()->GetCreationTime();
    };
    const Qev::TIME before = bangTime();
    bang->FireBang();
    EXPECT_TRUE(seen([&] { return bangTime() != before; }));
    EXPECT_EQ(view.text.find("rror"), std::string::npos) << view.text;

    opened.document.OnSystemStop();
    EXPECT_FALSE(ControlOf(slider).enabled);
    EXPECT_FALSE(ControlOf(bang).enabled);
}

TEST_F(GeneratorViewsTest, AnInactiveBlockKeepsItsControlDisabledInARun)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    auto* slider = dynamic_cast<CGeneratorView*>(opened.Block("int_generator"));
    slider->Parameters().GetActiveStatusItem()->SetValue(CTQValue(false), nullptr);
    opened.document.OnSystemStart();
    ASSERT_TRUE(opened.document.IsRunning()) << view.text;
    EXPECT_FALSE(ControlOf(slider).enabled);
    EXPECT_TRUE(ControlOf(opened.Block("double_generator")).enabled);
    opened.document.OnSystemStop();
}

// The kernel setting a running bool generator's value (a notification the
// view takes when the run's parameter values are flushed): its property and
// its button go on.
TEST_F(GeneratorViewsTest, ABoolGeneratorSetTrueByTheKernelInARunShowsItsButtonOn)
{
    Opened opened(*this, path);
    ASSERT_TRUE(opened.opened) << view.text;
    auto* toggle = dynamic_cast<CGeneratorView*>(opened.Block("bool_generator"));
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(toggle->ArePinsBuilt());
    EXPECT_FALSE(ControlOf(toggle).on);
    opened.document.OnSystemStart();
    ASSERT_TRUE(opened.document.IsRunning()) << view.text;
    Qev::counted_ref<Qev::IDatatype> on(kernel.GetServices()->CreateDatatype("kernel", "bool"));
    dynamic_cast<Qev::IBool&>(*on.get()).SetValue(true);
    opened.document.GetPatch()->SetBlockParameterValue(toggle->GetBlock(), "value", on.get());
    bool quit = false;
    for (int i = 0; i < 200 && !ControlOf(toggle).on; ++i) {
        tqc::windows::DrainThreadMessages(quit);
        opened.canvas.FlushParameterValues();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(ControlOf(toggle).on);
    EXPECT_TRUE(toggle->FindProperty("Settings.value")->GetValue().AsBool(false));
    opened.document.OnSystemStop();
}

}  // namespace generator_views_test
}  // namespace qev::editor
