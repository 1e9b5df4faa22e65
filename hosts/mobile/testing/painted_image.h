#pragma once
// For the widgets' tests: a component painted on its own into an image, and
// a count of the pixels of an area that look like a colour.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <string>

#include "common/files/screenshot_path.h"

namespace Qev::mobile::testing {

inline juce::Image painted(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, false);
    return image;
}

// The pixels of `area` that are close to `colour` and nearly opaque.
inline int pixelsLike(const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area)
{
    int count = 0;
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x) {
            const auto pixel = image.getPixelAt(x, y);
            if (pixel.getAlpha() > 200 && std::abs(pixel.getRed() - colour.getRed()) < 40 &&
                std::abs(pixel.getGreen() - colour.getGreen()) < 40 && std::abs(pixel.getBlue() - colour.getBlue()) < 40)
                ++count;
        }
    return count;
}

// Keeps an image as PNG in QEV_SCREENSHOT_DIR, when it is set, for a person to look at.
inline void keepForALook(const juce::Image& image, const juce::String& name)
{
    if (const std::string path = tqc::testing::ScreenshotPath((name + ".png").toStdString()); !path.empty()) {
        const juce::File file{juce::String(path)};
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
}

}  // namespace Qev::mobile::testing
