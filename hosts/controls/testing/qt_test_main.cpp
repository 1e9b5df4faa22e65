// The controls' tests run in one application on the GUI thread: on Qt's
// off-screen platform when there is no display, else on the display (Xvfb).
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "hosts/qt_support/pooled_threads.h"

int main(int argc, char** argv)
{
    const char* display = std::getenv("DISPLAY");
    if ((!display || !*display) && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    const int result = RUN_ALL_TESTS();
    tqc::qt::EndPooledThreads();
    return result;
}
