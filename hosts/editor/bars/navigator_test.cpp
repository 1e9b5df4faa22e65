// The navigator's overview layout: where the picture goes, the band beside
// it, the scale and the frame of the part the view shows.
#include "hosts/editor/bars/navigator.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <vector>

// Found by the comparisons of the checks, beside the rectangle.
static bool operator==(const CTQRect& a, const CTQRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

static std::ostream& operator<<(std::ostream& out, const CTQRect& r)
{
    return out << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace qev::editor {
namespace navigator_test {

TEST(NavigatorLayoutTest, ThePictureFillsTheWidthOrTheHeightAndTheRestIsTheEmptyBand)
{
    struct Case {
        const char* what;
        CTQSize client;
        CTQSizeReal doc;
        CTQRect picture, empty;
        double scale;
    };
    for (const Case& c : std::vector<Case>{
             // Twice as wide as high in a square: the width, the lower half empty.
             {"wide in a square", {200, 200}, {1000, 500}, {0, 0, 200, 100}, {0, 100, 200, 200}, 0.2},
             {"tall in a square", {200, 200}, {300, 600}, {0, 0, 100, 200}, {100, 0, 200, 200}, 1.0 / 3},
             {"exact fit", {300, 150}, {600, 300}, {0, 0, 300, 150}, {0, 0, 0, 0}, 0.5},
             // 101 / 2 = 50.5 rounds up.
             {"half pixels round up", {101, 101}, {200, 100}, {0, 0, 101, 51}, {0, 51, 101, 101}, 0.505},
         }) {
        NavigatorView view;
        view.docSize = c.doc;
        const NavigatorLayout layout = LayoutNavigator(c.client, &view);
        EXPECT_EQ(layout.picture, c.picture) << c.what;
        EXPECT_EQ(layout.empty, c.empty) << c.what;
        EXPECT_DOUBLE_EQ(layout.scale, c.scale) << c.what;
    }
}

TEST(NavigatorLayoutTest, WithoutAViewOrWithAnEmptyPatchAllIsEmpty)
{
    NavigatorView empty;
    empty.docSize = {0, 400};
    NavigatorView nan;
    nan.docSize = {std::numeric_limits<double>::quiet_NaN(), 10};
    for (const NavigatorView* view : std::vector<const NavigatorView*>{nullptr, &empty, &nan}) {
        const NavigatorLayout layout = LayoutNavigator({120, 80}, view);
        EXPECT_EQ(layout.empty, (CTQRect{0, 0, 120, 80}));
        EXPECT_EQ(layout.picture, (CTQRect{0, 0, 0, 0}));
        EXPECT_EQ(layout.scale, 0);
        EXPECT_EQ(layout.frame, (CTQRect{0, 0, 0, 0}));
    }
    EXPECT_EQ(NavigatorPointToPatch({10, 10}, 0).x, 0);
}

TEST(NavigatorLayoutTest, TheFrameIsTheShownPartScaledClippedAndShrinksWithTheZoom)
{
    NavigatorView view;
    view.docSize = {1000, 500};
    view.clientSize = {400, 200};
    struct Case {
        double zoom;
        CTQPoint scroll;
        CTQRect frame;
    };
    for (const Case& c : std::vector<Case>{
             {1, {0, 0}, {0, 0, 80, 40}},
             {1, {100, 50}, {20, 10, 100, 50}},
             // Zoomed in twice: half the size.
             {2, {0, 0}, {0, 0, 40, 20}},
             {4, {400, 200}, {20, 10, 40, 20}},
             // Past the patch's end: clipped to the picture.
             {1, {800, 400}, {160, 80, 200, 100}},
             // A view larger than the patch: the whole picture.
             {0.25, {0, 0}, {0, 0, 200, 100}},
         }) {
        view.zoom = c.zoom;
        view.scrollPosition = c.scroll;
        EXPECT_EQ(LayoutNavigator({200, 200}, &view).frame, c.frame) << c.zoom << " " << c.scroll.x;
    }
    const CTQPointReal point = NavigatorPointToPatch({50, 20}, 0.2);
    EXPECT_DOUBLE_EQ(point.x, 250);
    EXPECT_DOUBLE_EQ(point.y, 100);
}

}  // namespace navigator_test
}  // namespace qev::editor
