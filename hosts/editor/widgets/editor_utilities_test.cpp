#include "hosts/editor/widgets/editor_utilities.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "hosts/controls/testing/screenshots.h"

namespace editor_utilities_test {

constexpr std::uint32_t kTeal = 0x808000;   // RGB(0, 128, 128)
constexpr std::uint32_t kWhite = 0xFFFFFF;

QImage Sample()
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(qRgb(0, 128, 128));
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(3, 1, qRgb(0, 0, 255));
    return image;
}

TEST(ConvertBitmap, TheTransparentColourShowsTheBackground)
{
    const QImage source = Sample();
    const QImage converted = ConvertBitmap(source, kTeal, kWhite, 0, 0);
    ASSERT_EQ(converted.size(), source.size());
    EXPECT_EQ(converted.format(), source.format());
    EXPECT_EQ(converted.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(converted.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(converted.pixel(3, 1), qRgb(0, 0, 255));
    EXPECT_EQ(source.pixel(1, 0), qRgb(0, 128, 128));  // the source stays
}

TEST(ConvertBitmap, ScalesToTheAskedSizeAndKeepsASideGivenAsZero)
{
    const QImage source = Sample();
    EXPECT_EQ(ConvertBitmap(source, kTeal, kWhite, 16, 16).size(), QSize(16, 16));
    EXPECT_EQ(ConvertBitmap(source, kTeal, kWhite, 8, 0).size(), QSize(8, 2));
    EXPECT_EQ(ConvertBitmap(source, kTeal, kWhite, 0, 6).size(), QSize(4, 6));
    const QImage big = ConvertBitmap(source, kTeal, 0x0000FF, 40, 20);  // red background
    EXPECT_EQ(big.pixel(20, 10), qRgb(255, 0, 0));
    EXPECT_TRUE(ConvertBitmap(QImage(), kTeal, kWhite, 16, 16).isNull());
}

TEST(ConvertBitmap, APaletteImageBecomesTrueColour)
{
    QImage indexed = Sample().convertToFormat(QImage::Format_Indexed8);
    const QImage converted = ConvertBitmap(indexed, kTeal, kWhite, 0, 0);
    EXPECT_EQ(converted.format(), QImage::Format_RGB32);
    EXPECT_EQ(converted.pixel(2, 0), qRgb(255, 255, 255));
}

// Runs `act` on the folder browser once it is shown.
void WhenTheDialogShows(const std::function<void(QFileDialog&)>& act)
{
    QTimer::singleShot(50, [act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        tqc::testing::SaveScreenshot(*dialog, "browse_for_folder.png");
        act(*dialog);
    });
}

TEST(BrowseForFolder, StartsOnTheInitialFolderAndGivesTheChoice)
{
    QTemporaryDir temp;
    QDir(temp.path()).mkpath("root/patches/video");
    const QString root = temp.path() + "/root";
    WhenTheDialogShows([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Select folder");
        EXPECT_EQ(QDir(dialog.directory()).absolutePath(), QDir(root + "/patches").absolutePath());
        EXPECT_TRUE(dialog.testOption(QFileDialog::ShowDirsOnly));
        static_cast<QDialog&>(dialog).accept();  // what the Choose button does
    });
    QString path;
    ASSERT_TRUE(BrowseForFolder(path, "Select folder", nullptr, root, root + "/patches/video", true));
    EXPECT_EQ(path, QDir::cleanPath(root + "/patches/video"));
}

TEST(BrowseForFolder, ACancelOrAChoiceOutsideTheRootGivesNothing)
{
    QTemporaryDir temp;
    QDir(temp.path()).mkpath("root/a");
    QDir(temp.path()).mkpath("elsewhere");
    WhenTheDialogShows([](QFileDialog& dialog) { dialog.reject(); });
    QString path = "old";
    EXPECT_FALSE(BrowseForFolder(path, "Select folder", nullptr, temp.path() + "/root"));
    EXPECT_TRUE(path.isEmpty());

    WhenTheDialogShows([&](QFileDialog& dialog) {
        EXPECT_TRUE(dialog.testOption(QFileDialog::ReadOnly));  // the old style makes no folders
        dialog.selectFile(temp.path() + "/elsewhere");
        static_cast<QDialog&>(dialog).accept();  // what the Choose button does
    });
    EXPECT_FALSE(BrowseForFolder(path, "Select folder", nullptr, temp.path() + "/root", QString(), false));
    EXPECT_TRUE(path.isEmpty());
}

}  // namespace editor_utilities_test
