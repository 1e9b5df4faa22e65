// The end of Qt's pooled threads: pictures drawn with gradients put threads in
// the global pool, and once ended none of them is left in the process, while
// the application object still lives and draws again afterwards.
#include "hosts/qt_support/pooled_threads.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QThreadPool>
#include <cstdlib>

namespace tqc::qt {
namespace {

// A gradient over a large picture: Qt's raster engine fills it on its pool.
void Draw()
{
    QImage image(1600, 1200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1600, 1200);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::blue);
    painter.fillRect(image.rect(), QBrush(gradient));
}

TEST(QtPooledThreads, EndedNoneRemainsAndDrawingGoesOnAfterwards)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int argc = 1;
    char name[] = "qev_qt_pooled_threads_test";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    // As on a machine of several cores, whatever this one has.
    QThreadPool::globalInstance()->setMaxThreadCount(4);
    for (int round = 0; round < 3; ++round) {
        Draw();
        ASSERT_TRUE(PooledThreadsRemain()) << "round " << round << ": no pooled thread drew";
        EXPECT_TRUE(EndPooledThreads()) << "round " << round;
        EXPECT_FALSE(PooledThreadsRemain()) << "round " << round;
    }
}

}  // namespace
}  // namespace tqc::qt
