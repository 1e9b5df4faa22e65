// The text viewer: the text shown read-only with word wrapping, the Close
// button kept in the bottom-right corner and the text area grown with the dialog.
#include "hosts/editor/widgets/text_viewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <string>

#include "hosts/controls/testing/screenshots.h"

namespace qev::editor {
namespace text_viewer_test {

TEST(TextViewer, APlainTextIsShownWrappedAndTheCloseButtonKeepsToTheCorner)
{
    CReadOnlyTextDlg dialog;
    dialog.SetTitle("Description");
    const QString text = QString("A long line of words that the viewer must wrap at the edge of its text area. ").repeated(8);
    dialog.SetText(text);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Description");
    EXPECT_TRUE(dialog.TextControl()->isReadOnly());
    EXPECT_EQ(dialog.TextControl()->toPlainText(), text);
    EXPECT_EQ(dialog.TextControl()->textCursor().position(), 0);
    EXPECT_EQ(dialog.TextControl()->wordWrapMode(), QTextOption::WordWrap);
    // Wrapped: the document is no wider than the text area.
    EXPECT_LE(dialog.TextControl()->document()->idealWidth(), dialog.TextControl()->viewport()->width());

    const QSize before = dialog.size();
    const QPoint closeGap = QPoint(before.width(), before.height()) - dialog.CloseButton()->pos();
    const QSize textBefore = dialog.TextControl()->size();
    dialog.resize(before + QSize(120, 80));
    QApplication::processEvents();
    const QSize after = dialog.size();
    EXPECT_EQ(QPoint(after.width(), after.height()) - dialog.CloseButton()->pos(), closeGap);
    EXPECT_EQ(dialog.TextControl()->size(), textBefore + (after - before));
    EXPECT_EQ(dialog.TextControl()->pos(), QPoint(10, 11));

    tqc::testing::SaveScreenshot(dialog, "text_viewer.png");
    // Close ends the dialog.
    QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

}  // namespace text_viewer_test
}  // namespace qev::editor
