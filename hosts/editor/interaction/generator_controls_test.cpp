// The generator controls on a display with a view of the test's own that
// records what they set: bang and bool buttons, int and double sliders.
#include "hosts/editor/interaction/generator_controls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QtTest/QTest>
#include <vector>

#include "hosts/controls/testing/screenshots.h"

namespace generator_controls_test {

class RecordingView final : public IGeneratorControlOwner {
 public:
    GeneratorAppearance GetAppearance() const override { return look; }
    double GetZoom() const override { return zoom; }
    void FireBang() override { ++bangs; }
    void SetBoolValue(bool value) override { bools.push_back(value); }
    void SetIntValue(int value) override { ints.push_back(value); }
    void SetDoubleValue(double value) override { doubles.push_back(value); }

    GeneratorAppearance look;
    double zoom = 1.0;
    int bangs = 0;
    std::vector<bool> bools;
    std::vector<int> ints;
    std::vector<double> doubles;
};

class GeneratorControlsTest : public ::testing::Test {
 protected:
    void SetUp() override
    {
        canvas.resize(420, 200);
        canvas.setAutoFillBackground(true);
        canvas.setPalette(QPalette(Qt::white));
        bangView.look.caption = "Bang Generator";
        bangView.look.fillColor = RGB(250, 210, 60);
        boolView.look.caption = "Bool Generator";
        boolView.look.fillColor = RGB(255, 255, 255);
        boolView.look.orientation = 1;
        bang = new CBangGeneratorButtonCtrl(bangView, &canvas);
        bang->setText("Bang Generator");
        bang->setGeometry(13, 13, 74, 44);
        bang->UpdateAppearance();
        toggle = new CBoolGeneratorButtonCtrl(boolView, &canvas);
        toggle->setText("Bool Generator");
        toggle->setGeometry(113, 13, 74, 44);
        toggle->SetFlat(TRUE);
        toggle->UpdateAppearance();
        integer = new CIntGeneratorSliderCtrl(intView, Qt::Horizontal, &canvas);
        integer->setGeometry(13, 83, 144, 14);
        real = new CDoubleGeneratorSliderCtrl(doubleView, Qt::Horizontal, &canvas);
        real->setGeometry(13, 123, 144, 14);
        vertical = new CIntGeneratorSliderCtrl(verticalView, Qt::Vertical, &canvas);
        vertical->setGeometry(213, 13, 14, 144);
        canvas.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    }

    QWidget canvas;
    RecordingView bangView, boolView, intView, doubleView, verticalView;
    CBangGeneratorButtonCtrl* bang = nullptr;
    CBoolGeneratorButtonCtrl* toggle = nullptr;
    CIntGeneratorSliderCtrl* integer = nullptr;
    CDoubleGeneratorSliderCtrl* real = nullptr;
    CIntGeneratorSliderCtrl* vertical = nullptr;
};

TEST_F(GeneratorControlsTest, TheButtonsFireTheBangAndSetTheBool)
{
    QTest::mouseClick(bang, Qt::LeftButton);
    QTest::mouseClick(bang, Qt::LeftButton);
    EXPECT_EQ(bangView.bangs, 2);
    QTest::mouseClick(toggle, Qt::LeftButton);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(boolView.bools, (std::vector<bool>{true, false}));
    tqc::testing::SaveScreenshot(canvas.grab().toImage(), "generator_controls.png");
}

TEST_F(GeneratorControlsTest, TheLookComesFromTheView)
{
    bangView.look.flat = true;
    bangView.look.fontPixelSize = 14;
    bangView.look.fontColor = RGB(200, 0, 0);
    bang->UpdateAppearance();
    EXPECT_TRUE(bang->IsFlatLook());
    EXPECT_EQ(bang->font().pixelSize(), 14);
    EXPECT_EQ(bang->GetColour(2), RGB(250, 210, 60));
    EXPECT_EQ(bang->GetColour(0), RGB(250, 210, 60));
    EXPECT_EQ(bang->GetColour(3), RGB(200, 0, 0));
    EXPECT_EQ(bang->GetColour(5), RGB(200, 0, 0));
    // The bool button keeps its own flatness.
    boolView.look.flat = false;
    toggle->UpdateAppearance();
    EXPECT_TRUE(toggle->IsFlatLook());
    // A system colour of the view is translated.
    boolView.look.fillColor = OLE_SYSTEM_COLOR_FLAG | COLOR_WINDOW;
    toggle->UpdateAppearance();
    EXPECT_EQ(toggle->GetColour(2), tqc::TranslateColor(OLE_SYSTEM_COLOR_FLAG | COLOR_WINDOW, nullptr, CLR_DEFAULT));
}

TEST_F(GeneratorControlsTest, AnIconAboveTheCaptionIsCentred)
{
    const QRect item(0, 0, 80, 50);
    const QSize icon(16, 16);
    EXPECT_EQ(CBoolGeneratorButtonCtrl::IconRect(item, icon, 2, 1.0), QRect(32, 2, 16, 16));
    EXPECT_EQ(CBoolGeneratorButtonCtrl::CaptionBesideIcon(item, icon, 2, 1.0).top(), 20);
    EXPECT_EQ(CBoolGeneratorButtonCtrl::IconRect(item, icon, 1, 2.0), QRect(4, 9, 32, 32));
    EXPECT_EQ(CBoolGeneratorButtonCtrl::CaptionBesideIcon(item, icon, 1, 2.0).left(), 40);
    EXPECT_EQ(CBoolGeneratorButtonCtrl::IconRect(item, icon, 3, 1.0), QRect(62, 17, 16, 16));
    EXPECT_EQ(CBoolGeneratorButtonCtrl::IconRect(item, icon, 4, 1.0), QRect(32, 32, 16, 16));
}

// The bool button's lamp (icons 162 and 163) beside the caption, zoomed with the canvas.
TEST_F(GeneratorControlsTest, TheBoolButtonsLampFollowsTheZoom)
{
    ASSERT_EQ(toggle->IconSize(), QSize(16, 16));
    const auto lampAt = [this](QPoint point) {
        QApplication::processEvents();
        const QRgb pixel = toggle->grab().toImage().pixel(point) & 0xFFFFFF;
        // The resting lamp or the lit one under the pointer.
        return pixel == 0x969696u || pixel == 0xFAB428u;
    };
    for (double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        boolView.zoom = zoom;
        toggle->update();
        const QRect at = CBoolGeneratorButtonCtrl::IconRect(toggle->rect(), QSize(16, 16), 1, zoom);
        EXPECT_EQ(at.size(), QSize(16, 16) * zoom);
        // Five pixels right of the lamp's centre, in the picture's pixels.
        EXPECT_TRUE(lampAt(at.topLeft() + QPoint(13, 8) * zoom));
        tqc::testing::SaveScreenshot(canvas.grab().toImage(),
                                     "generator_bool_lamp_" + std::to_string(int(zoom * 100)) + ".png");
    }
    boolView.zoom = 1.0;
}

TEST_F(GeneratorControlsTest, SliderRequestsSetTheValues)
{
    integer->SetRange(0, 100, 1, false);
    integer->SetValue(40);
    integer->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    integer->triggerAction(QAbstractSlider::SliderPageStepAdd);
    integer->triggerAction(QAbstractSlider::SliderToMaximum);
    integer->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // past the end
    EXPECT_EQ(intView.ints, (std::vector<int>{41, 51, 100, 100}));
    EXPECT_EQ(integer->sliderPosition(), 100);

    // A vertical slider runs upwards: its top is the maximum.
    vertical->SetRange(0, 100, 1, false);
    vertical->SetValue(25);
    EXPECT_EQ(vertical->sliderPosition(), 75);
    vertical->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(verticalView.ints, (std::vector<int>{100}));

    real->SetRange(0.0, 1.0, 0.01, false);
    real->SetValue(0.5);
    EXPECT_EQ(real->sliderPosition(), 0);
    real->triggerAction(QAbstractSlider::SliderPageStepAdd);
    ASSERT_EQ(doubleView.doubles.size(), 1u);
    EXPECT_NEAR(doubleView.doubles[0], 0.6, 1e-9);
    EXPECT_EQ(real->sliderPosition(), 200000);
    QApplication::processEvents();
    tqc::testing::SaveScreenshot(canvas.grab().toImage(), "generator_sliders.png");
}

}  // namespace generator_controls_test
