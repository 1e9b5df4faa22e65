#include "kernel/core/display/display_model.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace Qev {
namespace {

TEST(DisplayModelTest, WhatALayoutFitsByModeAndReason)
{
    using R = LayoutReason;
    using F = FitAction;
    struct Case {
        int mode;
        R reason;
        F expected;
    };
    const Case cases[] = {
        {FIT_NONE, R::UserMovedOrSized, F::None},
        {FIT_NONE, R::WindowFitted, F::WindowToDocument},
        {FIT_DOCUMENT_TO_WINDOW, R::Created, F::DocumentToWindow},
        {FIT_DOCUMENT_TO_WINDOW, R::UserMovedOrSized, F::DocumentToWindow},
        {FIT_DOCUMENT_TO_WINDOW, R::ZoomOrDocument, F::None},
        {FIT_WINDOW_TO_DOCUMENT, R::Created, F::WindowToDocument},
        {FIT_WINDOW_TO_DOCUMENT, R::ZoomOrDocument, F::WindowToDocument},
        {FIT_WINDOW_TO_DOCUMENT, R::UserMovedOrSized, F::None},
        {FIT_AUTOMATIC, R::UserMovedOrSized, F::DocumentToWindow},
        {FIT_AUTOMATIC, R::FitModeChanged, F::DocumentToWindow},
        {FIT_AUTOMATIC, R::ZoomOrDocument, F::WindowToDocument},
        {FIT_AUTOMATIC, R::AspectChanged, F::None},
        {9, R::Created, F::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecideFit(c.mode, c.reason), c.expected) << "mode " << c.mode << " reason " << int(c.reason);
}

// Fit, zoom and scroll of a 320 x 240 document, one row per situation.
TEST(DisplayModelTest, LayoutTable)
{
    struct Case {
        const char* name;
        LayoutInput in;
        double scaleX, scaleY;
        AxisLayout h, v;
        std::vector<RectI> margins;
        std::optional<double> zoom;
    };
    const auto input = [](FitAction fit, int cw, int ch, double zoom, bool keep) {
        LayoutInput in;
        in.fit = fit;
        in.documentWidth = 320;
        in.documentHeight = 240;
        in.clientWidth = cw;
        in.clientHeight = ch;
        in.zoom = zoom;
        in.keepAspectRatio = keep;
        in.horizontalScrollStep = 10;
        in.verticalScrollStep = 5;
        return in;
    };
    LayoutInput scrolled = input(FitAction::None, 320, 240, 2.0, true);
    scrolled.horizontalScrollPos = 0.5;
    scrolled.verticalScrollPos = 1.0;
    LayoutInput docked = input(FitAction::None, 640, 480, 1.0, true);
    docked.docked = true;
    docked.hostZoom = 2.0;
    LayoutInput dockedFit = input(FitAction::DocumentToWindow, 640, 480, 1.0, true);
    dockedFit.docked = true;
    dockedFit.hostZoom = 4.0;

    const Case cases[] = {
        {"exact fit at 100%", input(FitAction::None, 320, 240, 1.0, true), 1, 1,
         {false, 320, 0, 0, 320, 0, 0}, {false, 240, 0, 0, 240, 0, 0}, {}, std::nullopt},
        {"200% with no fit doubles the scale and scrolls", input(FitAction::None, 320, 240, 2.0, true), 2, 2,
         {true, 640, 0, 0, 320, 20, 0}, {true, 480, 0, 0, 240, 10, 0}, {}, std::nullopt},
        {"scroll positions give pixel offsets", scrolled, 2, 2,
         {true, 640, 160, 0, 320, 20, 0}, {true, 480, 240, 0, 240, 10, 0}, {}, std::nullopt},
        {"50% is centred with four margins", input(FitAction::None, 320, 240, 0.5, true), 0.5, 0.5,
         {false, 160, 0, 80, 160, 0, 80}, {false, 120, 0, 60, 120, 0, 60},
         {{0, 0, 80, 240}, {240, 0, 320, 240}, {0, 0, 320, 60}, {0, 180, 320, 240}}, std::nullopt},
        {"fit to a wider window keeps the aspect with side margins",
         input(FitAction::DocumentToWindow, 800, 300, 1.0, true), 1.25, 1.25,
         {false, 400, 0, 200, 400, 0, 200}, {false, 300, 0, 0, 300, 0, 0},
         {{0, 0, 200, 300}, {600, 0, 800, 300}}, 1.25},
        {"fit without the aspect stretches and writes the mean zoom",
         input(FitAction::DocumentToWindow, 800, 300, 1.0, false), 2.5, 1.25,
         {false, 800, 0, 0, 800, 0, 0}, {false, 300, 0, 0, 300, 0, 0}, {}, 1.875},
        {"odd margin widths round down", input(FitAction::None, 325, 241, 1.0, true), 1, 1,
         {false, 320, 0, 2, 321, 0, 2}, {false, 240, 0, 0, 241, 0, 0},
         {{0, 0, 2, 241}, {323, 0, 325, 241}}, std::nullopt},
        {"docked scales by host zoom times zoom", docked, 2, 2,
         {false, 640, 0, 0, 640, 0, 0}, {false, 480, 0, 0, 480, 0, 0}, {}, std::nullopt},
        {"docked fit divides the zoom by the host zoom", dockedFit, 2, 2,
         {false, 640, 0, 0, 640, 0, 0}, {false, 480, 0, 0, 480, 0, 0}, {}, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LayoutResult r = ComputeLayout(c.in);
        EXPECT_DOUBLE_EQ(r.scaleX, c.scaleX);
        EXPECT_DOUBLE_EQ(r.scaleY, c.scaleY);
        EXPECT_EQ(r.horizontal, c.h);
        EXPECT_EQ(r.vertical, c.v);
        EXPECT_EQ(r.margins, c.margins);
        EXPECT_EQ(r.fittedZoom, c.zoom);
    }
}

TEST(DisplayModelTest, EmptyDocumentsAndClientsCountAsOnePixel)
{
    LayoutInput in;
    in.fit = FitAction::DocumentToWindow;
    in.documentWidth = 0;
    in.documentHeight = 0;
    in.clientWidth = 0;
    in.clientHeight = 0;
    const LayoutResult r = ComputeLayout(in);
    EXPECT_DOUBLE_EQ(r.scaleX, 1.0);
    EXPECT_EQ(r.horizontal.visible, 1);
    const DrawRects rects = ComputeDrawRects(r, 0, 0);
    EXPECT_EQ(rects.source, (tqc::draw::RectD{0, 0, 1, 1}));
}

TEST(DisplayModelTest, DrawRectsAndMousePointsFollowScrollAndMargins)
{
    LayoutInput in;
    in.documentWidth = 320;
    in.documentHeight = 240;
    in.clientWidth = 320;
    in.clientHeight = 600;
    in.zoom = 2.0;
    in.horizontalScrollPos = 0.5;
    const LayoutResult r = ComputeLayout(in);
    // Horizontal: 640 scaled in 320, scrolled by 160; vertical: 480 in 600, margins of 60.
    const DrawRects rects = ComputeDrawRects(r, 320, 240);
    EXPECT_EQ(rects.destination, (tqc::draw::RectD{0, 60, 320, 480}));
    EXPECT_EQ(rects.source, (tqc::draw::RectD{80, 0, 160, 240}));
    EXPECT_EQ(ClientToDocument(r, 0, 60), (tqc::draw::PointD{80, 0}));
    EXPECT_EQ(ClientToDocument(r, 21, 101), (tqc::draw::PointD{90, 20}));
}

TEST(DisplayModelTest, FittingTheWindowToTheDocument)
{
    const WindowFrame frame{4, 24, 4, 4, 16, 16};
    const RectI work{0, 0, 1024, 740};
    struct Case {
        const char* name;
        double zoom;
        bool hBar, vBar;
        RectI current;
        std::optional<RectI> expected;
    };
    const Case cases[] = {
        {"grows to the zoomed document plus the frame", 2.0, false, false, {10, 10, 100, 100},
         RectI{10, 10, 10 + 648, 10 + 508}},
        {"scroll bars add to the frame", 1.0, true, true, {10, 10, 100, 100}, RectI{10, 10, 10 + 344, 10 + 284}},
        {"limited by the work area and moved back into it", 4.0, false, false, {100, 50, 200, 150},
         RectI{0, 0, 1024, 740}},
        {"already fitted", 1.0, false, false, {10, 10, 10 + 328, 10 + 268}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FitWindowToDocument(320, 240, c.zoom, frame, c.hBar, c.vBar, work, c.current), c.expected);
    }
}

TEST(DisplayModelTest, FirstPlacementStaysInsideTheWorkArea)
{
    const WindowFrame frame{4, 24, 4, 4, 0, 0};
    const RectI work{100, 50, 1124, 818};
    CRandom15 random(12345);
    for (int i = 0; i < 200; ++i) {
        const RectI r = FirstPlacement(320, 240, frame, work, random.Next(), random.Next());
        ASSERT_EQ(r.width(), 328);
        ASSERT_EQ(r.height(), 268);
        ASSERT_GE(r.left, work.left + 5);
        ASSERT_GE(r.top, work.top + 5);
        ASSERT_LE(r.right, work.right - 5);
        ASSERT_LE(r.bottom, work.bottom - 5);
    }
    // A document larger than the work area leaves no free range: 5 pixels in.
    const RectI big = FirstPlacement(4000, 3000, frame, work, 32767, 32767);
    EXPECT_EQ(big, (RectI{105, 55, 105 + 1024 + 8, 55 + 768 + 28}));
}

TEST(DisplayModelTest, Random15StaysInRange)
{
    CRandom15 random(1);
    int highest = 0;
    for (int i = 0; i < 10000; ++i) highest = std::max(highest, random.Next());
    EXPECT_LE(highest, 32767);
    EXPECT_GT(highest, 30000);
}

TEST(DisplayModelTest, FullScreenMonitorChoice)
{
    EXPECT_EQ(ChooseFullScreenMonitor(1, 2, 0), 1);
    EXPECT_EQ(ChooseFullScreenMonitor(-1, 2, 1), 1);
    EXPECT_EQ(ChooseFullScreenMonitor(2, 2, 0), 0);
}

TEST(DisplayModelTest, RefreshIntervalsAndDelays)
{
    struct Case {
        int mode;
        TIME minInterval;
        double frequency;
        TIME expected;
    };
    const Case intervals[] = {
        {REFRESH_UNLIMITED, 400000, 25, 0},       {REFRESH_LIMIT_TIME, 400000, 25, 400000},
        {REFRESH_LIMIT_FREQUENCY, 400000, 25, 400000}, {REFRESH_LIMIT_FREQUENCY, 0, 3, 3333333},
        {REFRESH_LIMIT_FREQUENCY, 0, 0, 10000000}, {REFRESH_LIMIT_FREQUENCY, 0, -5, 10000000},
        {7, 400000, 25, 0},
    };
    for (const auto& c : intervals) EXPECT_EQ(RefreshInterval(c.mode, c.minInterval, c.frequency), c.expected);

    EXPECT_EQ(RefreshDelay(0, 0, 123456789), 10000);
    EXPECT_EQ(RefreshDelay(400000, 1000000, 1100000), 300000);
    EXPECT_EQ(RefreshDelay(400000, 1000000, 2000000), 0);
}

TEST(DisplayModelTest, ScrollActions)
{
    const ScrollBarInfo bar{0, 640, 320, 100, 250};
    struct Case {
        ScrollAction request;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {ScrollAction::LineUp, 80},         {ScrollAction::LineDown, 120}, {ScrollAction::PageUp, 0},
        {ScrollAction::PageDown, 321},      {ScrollAction::Top, 0},        {ScrollAction::Bottom, 321},
        {ScrollAction::ThumbTrack, 250},    {ScrollAction::ThumbPosition, 250},
        {ScrollAction::EndScroll, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ScrollTarget(c.request, bar, 20), c.expected) << int(c.request);
    EXPECT_EQ(ScrollTarget(ScrollAction::LineUp, {0, 640, 320, 0, 0}, 20), std::nullopt);

    EXPECT_DOUBLE_EQ(ScrollFraction(160, bar), 0.5);
    // The bottom position (max - page + 1) is the end, not past it.
    EXPECT_DOUBLE_EQ(ScrollFraction(321, bar), 1.0);
    EXPECT_EQ(ScrollOffset(0.5, bar), 160);
    // A bar without a scrollable range never divides by zero.
    EXPECT_DOUBLE_EQ(ScrollFraction(3, {0, 320, 320, 0, 0}), 0.0);
}

TEST(DisplayModelTest, AnEchoIsIgnoredExactlyOnce)
{
    CParameterEchoList echoes;
    echoes.Add("kernel::window_zoom");
    echoes.Add("kernel::window_zoom");
    EXPECT_FALSE(echoes.TakeEcho("kernel::fit_mode"));
    EXPECT_TRUE(echoes.TakeEcho("kernel::window_zoom"));
    EXPECT_TRUE(echoes.TakeEcho("kernel::window_zoom"));
    EXPECT_FALSE(echoes.TakeEcho("kernel::window_zoom"));
}

}  // namespace
TEST(DisplayModel, StoredZoomsAndScrollPositionsAreHeldToWhatTheWindowCanShow)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const std::pair<double, double> zooms[] = {
        {2.0, 2.0}, {0.25, 0.25}, {0.0, 1.0}, {-3.0, 1.0}, {nan, 1.0}, {-infinity, 1.0},
        {1e300, MAX_ZOOM}, {infinity, MAX_ZOOM}, {1e-300, MIN_ZOOM},
    };
    for (const auto& [stored, used] : zooms)
        EXPECT_EQ(ClampZoom(stored), used) << stored;
    const std::pair<double, double> positions[] = {
        {0.5, 0.5}, {0.0, 0.0}, {1.0, 1.0}, {-0.5, 0.0}, {nan, 0.0}, {7.0, 1.0}, {infinity, 1.0}, {-infinity, 0.0},
    };
    for (const auto& [stored, used] : positions)
        EXPECT_EQ(ClampScrollPosition(stored), used) << stored;

    // The largest zoom keeps a large document countable in pixels.
    LayoutInput in;
    in.documentWidth = 20000;
    in.documentHeight = 20000;
    in.zoom = ClampZoom(1e300);
    const LayoutResult layout = ComputeLayout(in);
    EXPECT_EQ(layout.horizontal.scaled, 20000 * 64);
}

}  // namespace Qev
