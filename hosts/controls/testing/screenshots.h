#pragma once
// Screenshots of the controls' tests: with QEV_CONTROLS_SCREENSHOTS naming a
// folder, a picture is written there under its name; otherwise nothing is.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <cstdlib>

namespace tqc::testing {

inline void SaveScreenshot(const QImage& image, const char* name)
{
    const char* folder = std::getenv("QEV_CONTROLS_SCREENSHOTS");
    if (!folder || !*folder)
        return;
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(QDir(folder).filePath(name))) << name;
}

}  // namespace tqc::testing
