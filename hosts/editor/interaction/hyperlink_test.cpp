// The hyperlink control on a display: its colours by state, its size from its
// text, and what a click does when xdg-open succeeds and when it fails (a
// script of the test's own in place of xdg-open on PATH).
#include "hosts/editor/interaction/hyperlink.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>

#include "common/files/test_folder.h"
#include "hosts/controls/testing/modal.h"
#include "hosts/controls/testing/qt_testing.h"
#include "hosts/controls/testing/screenshots.h"
#include "hosts/editor/core/editor_strings.h"

namespace hyperlink_test {

namespace fs = std::filesystem;

// xdg-open replaced on PATH by a script that exits with a status.
class FakeXdgOpen {
 public:
    explicit FakeXdgOpen(int status)
    {
        const fs::path script = fs::path(folder.Path()) / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nexit " << status << "\n";
        fs::permissions(script, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        m_path = path ? path : "";
        setenv("PATH", (fs::path(folder.Path()).string() + ":" + m_path).c_str(), 1);
    }
    ~FakeXdgOpen() { setenv("PATH", m_path.c_str(), 1); }

 private:
    tqc::testing::TestFolder folder;
    std::string m_path;
};

class HyperlinkTest : public ::testing::Test {
 protected:
    static void SetUpTestSuite() { qev::editor::RegisterEditorStrings(nullptr); }
    void SetUp() override
    {
        parent.resize(360, 120);
        link = new CTQHyperLink("Qevra support", "https://www.tenquil.com/qevra/support", &parent);
        link->move(20, 30);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    QWidget parent;
    CTQHyperLink* link = nullptr;
};

TEST_F(HyperlinkTest, AnEmptyTextShowsTheTargetAndAnEmptyTargetTakesTheText)
{
    CTQHyperLink noText("", "https://www.tenquil.com");
    EXPECT_EQ(noText.text(), QString("https://www.tenquil.com"));
    CTQHyperLink noTarget("notes.txt", "");
    EXPECT_EQ(noTarget.GetTarget(), QString("notes.txt"));
    EXPECT_EQ(noTarget.toolTip(), QString("notes.txt"));
}

TEST_F(HyperlinkTest, RightAlignedItGrowsToTheLeftWhenItsTextGrows)
{
    link->setAlignment(Qt::AlignRight);
    const int right = link->geometry().right();
    const int width = link->width();
    link->setText("Qevra support and feedback");
    EXPECT_EQ(link->geometry().right(), right);
    EXPECT_GT(link->width(), width);
    link->setAlignment(Qt::AlignLeft);
    const int left = link->geometry().left();
    link->setText("Qevra");
    EXPECT_EQ(link->geometry().left(), left);
}

TEST_F(HyperlinkTest, HoverColourAndUnderlineGoWithinAHoverTick)
{
    EXPECT_EQ(link->CurrentColour(), RGB(0, 0, 238));
    EXPECT_FALSE(link->font().underline());
    // The pointer is put there for the hover timer, and its move is delivered
    // through the window at once (a warp's own motion event comes back later).
    tqc::testing::PointerTo(link, QPoint(5, 5));
    EXPECT_TRUE(link->IsHovering());
    EXPECT_EQ(link->CurrentColour(), RGB(255, 0, 0));
    EXPECT_TRUE(link->font().underline());
    tqc::testing::SaveScreenshot(parent.grab().toImage(), "hyperlink_hover.png");
    // The pointer leaves: the next tick of the hover timer ends the hover.
    QCursor::setPos(parent.mapToGlobal(QPoint(300, 100)));
    QTest::qWait(3 * CTQHyperLink::kHoverTimerMs);
    EXPECT_FALSE(link->IsHovering());
    EXPECT_FALSE(link->font().underline());
    EXPECT_EQ(link->CurrentColour(), RGB(0, 0, 238));
}

TEST_F(HyperlinkTest, AnOpenedTargetMakesTheLinkVisited)
{
    FakeXdgOpen opener(0);
    link->Open();
    EXPECT_TRUE(link->IsVisited());
    EXPECT_EQ(link->CurrentColour(), RGB(85, 26, 139));
}

TEST_F(HyperlinkTest, ATargetWithoutAProgramShowsTheTextForCode31)
{
    FakeXdgOpen opener(3);
    link->SetVisited(true);
    QString shown;
    tqc::testing::OnModal<QMessageBox>([&](QMessageBox& box) {
        shown = box.text();
        tqc::testing::SaveScreenshot(box.grab().toImage(), "hyperlink_error.png");
        box.accept();
    });
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(shown.toStdString(),
              "Unable to open hyperlink:\n\nThere is no application associated\nwith the given filename extension.");
    EXPECT_FALSE(link->IsVisited());
}

}  // namespace hyperlink_test
