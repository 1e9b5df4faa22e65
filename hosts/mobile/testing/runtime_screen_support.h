#pragma once
// What the panel program's screen tests share: the demo project copied with
// edits, screens kept for a person to look at, widgets found in a sheet.
#include "hosts/mobile/views/item_handlers.h"
#include "common/files/test_x_screen.h"
#include "common/files/screenshot_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace Qev::mobile::testing {

// examples/demo.qevrad in `folder`, each replacement applied to its text.
inline juce::File writeDemoProject(const juce::File& folder, const std::vector<std::pair<juce::String, juce::String>>& edits)
{
    juce::String text = juce::File(QEV_EXAMPLES).getChildFile("demo.qevrad").loadFileAsString();
    for (const auto& [from, to] : edits) {
        EXPECT_TRUE(text.contains(from)) << from;
        text = text.replace(from, to);
    }
    const auto file = folder.getChildFile("demo.qevrad");
    EXPECT_TRUE(file.replaceWithText(text));
    return file;
}

// The screen kept as `name` in the screenshot folder, if there is one; the
// display is opened only then.
inline void keepScreen(const char* display, const char* name)
{
    if (const std::string path = tqc::testing::ScreenshotPath(name); !path.empty()) {
        EXPECT_TRUE(qev_window_test::XScreen(display).SavePng(path));
    }
}

template <class Widget>
Widget* widgetOf(SheetHandler& sheet, int type)
{
    for (const auto& handler : sheet.getHandlers())
        if (handler->getItem().getType() == type)
            for (auto* child : handler->getChildren())
                if (auto* widget = dynamic_cast<Widget*>(child))
                    return widget;
    return nullptr;
}

}  // namespace Qev::mobile::testing
