#pragma once
// Screenshots of the widget tests: with QEV_SCREENSHOT_DIR naming a folder, a
// picture is written there under its name; otherwise nothing is.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QWidget>
#include <string>

#include "common/files/screenshot_path.h"

namespace tqc::testing {

inline void SaveScreenshot(const QImage& image, const std::string& name)
{
    const std::string path = ScreenshotPath(name);
    if (!path.empty()) {
        EXPECT_TRUE(image.save(QString::fromStdString(path))) << name;
    }
}

// The widget as it paints itself, grabbed only when the picture is kept.
inline void SaveScreenshot(QWidget& widget, const std::string& name)
{
    const std::string path = ScreenshotPath(name);
    if (!path.empty()) {
        EXPECT_TRUE(widget.grab().save(QString::fromStdString(path))) << name;
    }
}

}  // namespace tqc::testing
