#include "hosts/controls/paint_dc.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>

#include "common/base/exceptions.h"
#include "hosts/controls/testing/qt_testing.h"

namespace paint_dc_test {

using tqc::testing::PixelAt;

constexpr COLORREF kGrey = RGB(100, 100, 100);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

QImage Target(int width = 100, int height = 80)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(tqc::ToQColor(kGrey));
    return image;
}

TEST(BitmapDC, PaintsIntoThePictureWhileItLives)
{
    QImage bitmap(10, 10, QImage::Format_ARGB32);
    bitmap.fill(Qt::white);
    {
        CTQBitmapDC dc(bitmap);
        EXPECT_TRUE(dc.isActive());
        dc.fillRect(2, 2, 3, 3, Qt::red);
    }
    // Ended: the picture can be used (and freed) as it stands.
    EXPECT_EQ(PixelAt(bitmap, 3, 3), kRed);
    EXPECT_EQ(PixelAt(bitmap, 0, 0), RGB(255, 255, 255));
    // Without a reference device the picture takes the screen's resolution, else the device's.
    const qreal screenDpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    EXPECT_EQ(bitmap.logicalDpiX(), qRound(screenDpi));
    QImage reference(1, 1, QImage::Format_ARGB32);
    reference.setDotsPerMeterX(5906);  // 150 dpi
    reference.setDotsPerMeterY(5906);
    { CTQBitmapDC dc(bitmap, &reference); }
    EXPECT_EQ(bitmap.logicalDpiX(), 150);
}

TEST(SaveDC, NestedGuardsRestoreInReverseOrder)
{
    QImage image = Target(4, 4);
    QPainter painter(&image);
    painter.setPen(Qt::red);
    {
        const CTQSaveDC outer(painter);
        painter.setPen(Qt::green);
        painter.translate(5, 5);
        {
            const CTQSaveDC inner(painter);
            painter.setPen(Qt::blue);
            painter.translate(1, 1);
        }
        EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
        EXPECT_EQ(painter.transform().dx(), 5);
    }
    EXPECT_EQ(painter.pen().color(), QColor(Qt::red));
    EXPECT_TRUE(painter.transform().isIdentity());
}

TEST(MemDC, DrawingAtTheTargetsCoordinatesLandsInPlace)
{
    // A rectangle with a non-zero corner, through a translated and a scaled painter.
    for (const qreal scale : {1.0, 2.0}) {
        QImage target = Target();
        QPainter painter(&target);
        painter.translate(5, 7);
        painter.scale(scale, scale);
        const QRect rect(10, 10, 20, 10);
        {
            CTQMemDC dc(painter, rect, false);
            EXPECT_TRUE(dc.IsOffScreen());
            dc->fillRect(rect, tqc::ToQColor(kBlue));
            dc->fillRect(QRect(12, 12, 2, 2), tqc::ToQColor(kRed));
            // Nothing reaches the target before the end.
            EXPECT_EQ(PixelAt(target, 5 + qRound(11 * scale), 7 + qRound(11 * scale)), kGrey);
        }
        painter.end();
        const auto at = [&](qreal x, qreal y) { return PixelAt(target, qRound(5 + x * scale), qRound(7 + y * scale)); };
        EXPECT_EQ(at(10, 10), kBlue) << scale;
        EXPECT_EQ(at(12, 12), kRed) << scale;
        EXPECT_EQ(at(29, 19), kBlue) << scale;
        EXPECT_EQ(at(9, 9), kGrey) << scale;
        EXPECT_EQ(at(31, 21), kGrey) << scale;
    }
}

TEST(MemDC, FillStartsInTheTargetsBackground)
{
    QImage target = Target();
    QPainter painter(&target);
    painter.setBackground(QColor(0, 200, 0));
    { CTQMemDC dc(painter, QRect(0, 0, 10, 10), true); }
    painter.end();
    EXPECT_EQ(PixelAt(target, 5, 5), RGB(0, 200, 0));
    EXPECT_EQ(PixelAt(target, 15, 5), kGrey);
}

TEST(MemDC, ASuppressedCopyBackLeavesTheTargetAlone)
{
    QImage target = Target();
    QPainter painter(&target);
    {
        CTQMemDC dc(painter, QRect(0, 0, 10, 10), false);
        dc->fillRect(QRect(0, 0, 10, 10), Qt::red);
        dc.SetCopyBackSuppressed(true);
    }
    painter.end();
    EXPECT_EQ(PixelAt(target, 5, 5), kGrey);
}

TEST(MemDC, ANullRectangleStandsForTheClipBox)
{
    QImage target = Target();
    QPainter painter(&target);
    {
        CTQMemDC dc(&painter, nullptr, false);
        EXPECT_EQ(dc.GetRect(), QRect(0, 0, 100, 80));
    }
    painter.setClipRect(QRect(10, 20, 30, 15));
    CTQMemDC clipped(&painter, nullptr, true);
    EXPECT_EQ(clipped.GetRect(), QRect(10, 20, 30, 15));
}

TEST(MemDC, EmptyRectanglesDrawNothing)
{
    QImage target = Target();
    QPainter painter(&target);
    {
        CTQMemDC dc(painter, QRect(10, 10, 0, 0), true);
        dc->fillRect(QRect(0, 0, 100, 80), Qt::red);
    }
    painter.end();
    EXPECT_EQ(PixelAt(target, 10, 10), kGrey);
}

TEST(MemDC, APrinterIsDrawnOnStraightThrough)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath("page.pdf"));
    QPainter painter(&printer);
    {
        CTQMemDC dc(painter, QRect(0, 0, 50, 50), true);
        EXPECT_FALSE(dc.IsOffScreen());
        EXPECT_EQ(dc.GetPainter(), &painter);
        dc->drawText(10, 10, "printed");
    }
    EXPECT_TRUE(painter.end());
}

TEST(MemDC, APainterThatDoesNotPaintIsRefused)
{
    QPainter idle;
    EXPECT_THROW(CTQMemDC(idle, QRect(0, 0, 5, 5), false), CTQLogicException);
    EXPECT_THROW(CTQMemDC(nullptr, nullptr, false), CTQLogicException);
}

}  // namespace paint_dc_test
