#include "hosts/mobile/core/project/project_bounds.h"

#include "hosts/mobile/core/project/project.h"
#include "hosts/mobile/core/project/value_text.h"

#include <algorithm>
#include <cmath>

namespace Qev::mobile {

namespace {

juce::String within(double lowest, double highest)
{
    return "is not within " + numberText(lowest) + " and " + numberText(highest);
}

const char* extentName(SizeCheck::Extent extent)
{
    switch (extent) {
    case SizeCheck::Extent::Width: return "width";
    case SizeCheck::Extent::Height: return "height";
    default: return "larger side";
    }
}

// The connection's port: a sheet's 0 stands for the project's.
void checkPort(SizeCheck& check, int port, bool zeroAllowed)
{
    check.range("port", port, zeroAllowed ? 0 : 1, kHighestPort,
                zeroAllowed ? "a TCP port, or 0 for the project's" : "a TCP port");
}

juce::String refusedIn(const juce::String& where, const SizeCheck& check)
{
    return check.failed() ? where + ": " + check.failure() : juce::String();
}

}  // namespace

juce::String numberText(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
        return juce::String(static_cast<juce::int64>(value));
    return juce::String(value);
}

void SizeCheck::refuse(const juce::String& attribute, const juce::String& value, const juce::String& bound)
{
    if (!failed())
        failure_ = attribute + " " + value + " " + bound;
}

void SizeCheck::size(const juce::String& attribute, double value, Extent extent, const char* what)
{
    const int limit = extent == Extent::Width    ? window_.x
                      : extent == Extent::Height ? window_.y
                                                 : std::max(window_.x, window_.y);
    if (!(value >= 0.0 && value <= limit))
        refuse(attribute, numberText(value),
               within(0, limit) + " (" + what + " at most the window's " + extentName(extent) + ")");
}

void SizeCheck::rectangle(const juce::String& attribute, const juce::Rectangle<int>& rectangle)
{
    const struct {
        const char* name;
        int value, limit;
    } parts[] = {{"left", rectangle.getX(), window_.x},
                 {"top", rectangle.getY(), window_.y},
                 {"width", rectangle.getWidth(), window_.x},
                 {"height", rectangle.getHeight(), window_.y}};
    for (const auto& part : parts)
        if (part.value < 0 || part.value > part.limit) {
            refuse(attribute, "\"" + rectangleToText(rectangle) + "\"",
                   juce::String("(its ") + part.name + " " + juce::String(part.value) + " " + within(0, part.limit)
                       + "): an item lies in the window, which is " + juce::String(window_.x) + " x "
                       + juce::String(window_.y));
            return;
        }
}

void SizeCheck::point(const juce::String& xAttribute, int x, const juce::String& yAttribute, int y)
{
    range(xAttribute, x, 0, window_.x, "a line lies in the window");
    range(yAttribute, y, 0, window_.y, "a line lies in the window");
}

void SizeCheck::range(const juce::String& attribute, double value, double lowest, double highest, const char* why)
{
    if (!(value >= lowest && value <= highest))
        refuse(attribute, numberText(value), within(lowest, highest) + " (" + why + ")");
}

void SizeCheck::above(const juce::String& attribute, double value, double lowest, double highest, const char* why)
{
    if (!(value > lowest && value <= highest))
        refuse(attribute, numberText(value),
               "is not above " + numberText(lowest) + " and at most " + numberText(highest) + " (" + why + ")");
}

juce::String checkProjectBounds(const Project& project, ScreenSize largestScreen)
{
    if (largestScreen.width < 1 || largestScreen.height < 1)
        largestScreen = kAssumedLargestScreen;
    const int widest = largestScreen.width * kWindowScreens;
    const int highest = largestScreen.height * kWindowScreens;
    const auto& window = project.dialogRect;

    SizeCheck properties({widest, highest});
    for (const auto& [name, value, limit] : {std::tuple{"width", window.getWidth(), widest},
                                             std::tuple{"height", window.getHeight(), highest}})
        if (value < 1 || value > limit) {
            return "Properties: dialog_rect \"" + rectangleToText(window) + "\" (its " + name + " "
                   + juce::String(value) + " " + within(1, limit) + "): a window at most twice the largest screen, "
                   + juce::String(largestScreen.width) + " x " + juce::String(largestScreen.height);
        }
    properties.range("connection_timeout", project.connectionTimeout, 1, kLongestConnectionTimeoutSeconds,
                     "seconds a remote call may take");
    if (properties.failed())
        return refusedIn("Properties", properties);

    SizeCheck connection({widest, highest});
    checkPort(connection, project.connectionParams.port, false);
    if (connection.failed())
        return refusedIn("ConnectionParams", connection);

    const juce::Point<int> windowSize{window.getWidth(), window.getHeight()};
    for (std::size_t s = 0; s < project.sheets.size(); ++s) {
        const Sheet& sheet = *project.sheets[s];
        const juce::String sheetName = "sheet " + juce::String(static_cast<int>(s) + 1) + " \"" + sheet.title + "\"";
        SizeCheck sheetConnection(windowSize);
        checkPort(sheetConnection, sheet.connection.port, true);
        if (sheetConnection.failed())
            return refusedIn(sheetName + ", ConnectionParams", sheetConnection);
        for (std::size_t i = 0; i < sheet.items.size(); ++i) {
            SizeCheck check(windowSize);
            sheet.items[i]->checkSizes(check);
            if (check.failed())
                return refusedIn(sheetName + ", " + describeItem(*sheet.items[i], static_cast<int>(i)), check);
        }
    }
    return {};
}

}  // namespace Qev::mobile
