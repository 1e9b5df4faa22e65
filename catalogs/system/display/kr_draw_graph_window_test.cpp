// The time graph window as a drawing engine: values pushed, folded into the
// column buffers at each drawing, and drawn into the back buffer.
#include "catalogs/system/display/kr_draw_graph_window.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <cstdint>
#include <vector>

namespace KRLibs {
namespace kr_draw_graph_window_test {

using Rgb = std::array<int, 3>;
using Column = KRDrawGraphXvsTimeWindow::Column;

constexpr Rgb kBlack{0, 0, 0};
constexpr int kWidth = 100;
// 50 rows from -1 to 1: value v ends on row trunc(51 - (v + 1) x 25).
constexpr int kHeight = 52;

int Row(double v) { return int((kHeight - 1) - (v + 1) / 2 * (kHeight - 2)); }

// A graph of 100 x 52 pixels; the default time window of 1000 ms makes a
// column 10 ms, the buffers 300 columns from -1000 ms after Reset.
struct Graph {
    explicit Graph(int lines = 1, bool labels = false)
    {
        graph.SetNumberOfLines(lines);
        graph.SetColor(0, 0, 255, 0);
        if (lines > 1) graph.SetColor(1, 255, 0, 255);
        graph.SetShowLabels(labels);
        graph.SetClientSize(kWidth, kHeight);
        graph.CreateBuffer(kWidth, kHeight, 0);
        graph.OnSize(kWidth, kHeight);
        graph.Reset();
    }
    Rgb At(int x, int y) const
    {
        const std::uint8_t* p = graph.BufferView().pixel(x, y);
        return {p[2], p[1], p[0]};
    }
    std::vector<int> LitRows(int x) const
    {
        std::vector<int> rows;
        for (int y = 0; y < kHeight; ++y)
            if (At(x, y) != kBlack) rows.push_back(y);
        return rows;
    }
    std::vector<int> Rows(int from, int to) const
    {
        std::vector<int> rows;
        for (int y = from; y <= to; ++y) rows.push_back(y);
        return rows;
    }
    KRDrawGraphXvsTimeWindow graph;
};

TEST(KRDrawGraphXvsTimeWindow, TwoValuesInOneColumnWidenIt)
{
    Graph g;
    g.graph.PushValue(-0.4, 0, 0);  // column 100
    g.graph.PushValue(0.6, 5, 0);   // column 100 again
    g.graph.PushValue(0.6, 10, 0);  // column 101: column 100 is drawn now
    g.graph.Draw();
    const Column c = g.graph.Columns(0)[100];
    EXPECT_EQ(c.maximum, 0.6);
    EXPECT_EQ(c.minimum, -0.4);
    EXPECT_EQ(c.last, 0.6);
    // The latest column (101) is the first not drawn: column 100 stands at x = 99.
    EXPECT_EQ(g.LitRows(99), g.Rows(Row(0.6), Row(-0.4)));
    EXPECT_TRUE(g.LitRows(98).empty() || g.LitRows(98).size() == 1);
}

TEST(KRDrawGraphXvsTimeWindow, AGapDrawsAFlatRunAtThePreviousValueThenAStep)
{
    Graph g;
    g.graph.PushValue(0.5, 0, 0);    // column 100
    g.graph.PushValue(-0.5, 50, 0);  // column 105
    g.graph.PushValue(-0.5, 100, 0); // column 110
    g.graph.Draw();
    for (int column = 101; column <= 104; ++column) {
        const Column c = g.graph.Columns(0)[std::size_t(column)];
        EXPECT_EQ(c.maximum, 0.5);
        EXPECT_EQ(c.minimum, 0.5);
        EXPECT_EQ(c.last, 0.5);
    }
    // Drawn from column 10: the flat run at x = 91..94 one row high, the step at x = 95.
    for (int x = 91; x <= 94; ++x) EXPECT_EQ(g.LitRows(x), std::vector<int>{Row(0.5)}) << x;
    EXPECT_EQ(g.LitRows(95), g.Rows(Row(0.5), Row(-0.5)));
}

TEST(KRDrawGraphXvsTimeWindow, AJumpBeyondTheVisibleWidthRestartsFromTheLastValue)
{
    Graph g;
    g.graph.PushValue(0.3, 0, 0);
    g.graph.PushValue(-0.7, 5000, 0);  // past the buffers' end, 5000 ms after the last
    g.graph.Draw();
    EXPECT_EQ(g.graph.BufferStart(), 4000);
    EXPECT_EQ(g.graph.BufferEnd(), 7000);
    EXPECT_EQ(g.graph.CurrentColumn(0), kWidth - 1);
    const std::vector<Column>& columns = g.graph.Columns(0);
    EXPECT_EQ(columns[0].last, 0.3);
    EXPECT_EQ(columns[50].last, 0.3);
    EXPECT_EQ(columns[99].last, -0.7);
    EXPECT_EQ(columns[150].last, 0.0);  // cleared
    EXPECT_EQ(g.LitRows(50), std::vector<int>{Row(0.3)});
}

TEST(KRDrawGraphXvsTimeWindow, ASmallStepPastTheEndSlidesTheBuffers)
{
    Graph g;
    g.graph.PushValue(0.25, 1990, 0);  // column 299, the last
    g.graph.PushValue(0.75, 2050, 0);  // 60 ms later, past the end at 2000
    g.graph.Draw();
    // The columns from 206 on moved to the front: the last value now in column 93.
    EXPECT_EQ(g.graph.BufferStart(), 1050);
    EXPECT_EQ(g.graph.Columns(0)[93].last, 0.25);
    EXPECT_EQ(g.graph.Columns(0)[96].maximum, 0.25);
    EXPECT_EQ(g.graph.Columns(0)[99].last, 0.75);
    EXPECT_EQ(g.graph.CurrentColumn(0), 99);
}

TEST(KRDrawGraphXvsTimeWindow, ATimeWindowChangeReplaysTheRing)
{
    Graph g(2);
    // Line 1 only: the ring's entries never written stand for line 0 at time 0.
    for (int t = 100; t <= 200; t += 10) g.graph.PushValue(t / 1000.0, t, 1);
    g.graph.Draw();
    const std::array<KRDrawGraphXvsTimeWindow::Point, KRDrawGraphXvsTimeWindow::kRingCapacity> ring =
        g.graph.Ring();
    EXPECT_EQ(g.graph.RingWriteIndex(), 11);
    EXPECT_EQ(g.graph.CurrentColumn(0), kWidth);

    g.graph.SetTimeWindow(2000);  // start -1800, 6000 ms over 300 columns: 20 ms a column
    EXPECT_EQ(g.graph.BufferStart(), -1800);
    EXPECT_EQ(g.graph.BufferEnd(), 4200);
    // The never-written entries were folded in as (0, 0, 0): line 0 ends in column 90.
    EXPECT_EQ(g.graph.CurrentColumn(0), 90);
    // Line 1 is rebuilt: 100 and 110 ms in column 95, 140 and 150 ms in 97, 200 ms in 100.
    EXPECT_EQ(g.graph.CurrentColumn(1), 100);
    EXPECT_EQ(g.graph.Columns(1)[95].last, 0.11);
    EXPECT_EQ(g.graph.Columns(1)[97].maximum, 0.15);
    EXPECT_EQ(g.graph.Columns(1)[100].last, 0.2);
    // The ring is the same afterwards.
    EXPECT_EQ(g.graph.RingWriteIndex(), 11);
    for (std::size_t i = 0; i < ring.size(); ++i) {
        ASSERT_EQ(g.graph.Ring()[i].time, ring[i].time) << i;
        ASSERT_EQ(g.graph.Ring()[i].value, ring[i].value) << i;
    }
}

TEST(KRDrawGraphXvsTimeWindow, TheRingKeepsTheLatestPointsOnly)
{
    Graph g;
    constexpr int kPoints = KRDrawGraphXvsTimeWindow::kRingCapacity + 60;
    for (int i = 0; i < kPoints; ++i) g.graph.PushValue(0.5, i / 8, 0);
    g.graph.Draw();
    EXPECT_EQ(g.graph.RingWriteIndex(), 60);
    // The oldest entry kept is point 60, the newest point kPoints - 1.
    EXPECT_EQ(g.graph.Ring()[60].time, 60 / 8);
    EXPECT_EQ(g.graph.Ring()[59].time, (kPoints - 1) / 8);
}

TEST(KRDrawGraphXvsTimeWindow, WithoutGridLinesOnlyTheLabelsStandOnBlack)
{
    Graph g(1, true);
    g.graph.SetVisible(0, false);  // its empty columns would lie on the zero line
    g.graph.Draw();
    int lit = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (g.At(x, y) == kBlack) continue;
            ++lit;
            // The maximum's label at (5, 5), the minimum's and the time window's at the bottom.
            const bool inLabel = (y >= 5 && y < 20 && x >= 5 && x < 40) ||
                                 (y >= kHeight - 20 && (x < 40 || x >= kWidth - 45));
            EXPECT_TRUE(inLabel) << x << ", " << y;
        }
    EXPECT_GT(lit, 0);
}

TEST(KRDrawGraphXvsTimeWindow, GridLinesAreDotted)
{
    Graph g;
    g.graph.SetVisible(0, false);
    g.graph.SetHorizontalGridLines(1);
    g.graph.SetVerticalGridLines(3);
    g.graph.Draw();
    // One row at 52 / 2 = 26, columns at 25, 50, 75, every other pixel lit.
    EXPECT_NE(g.At(10, 26), g.At(11, 26));
    EXPECT_NE(g.At(25, 10), g.At(25, 11));
    EXPECT_NE(g.At(75, 10), g.At(75, 11));
    EXPECT_EQ(g.At(10, 25), kBlack);
}

TEST(KRDrawGraphXvsTimeWindow, AHiddenLineKeepsItsHistory)
{
    Graph g(2);
    g.graph.SetVisible(1, false);
    for (int t = 0; t <= 200; t += 10) {
        g.graph.PushValue(-0.5, t, 0);
        g.graph.PushValue(0.5, t, 1);
    }
    g.graph.Draw();
    const Rgb magenta{255, 0, 255};
    EXPECT_EQ(g.At(95, Row(-0.5)), (Rgb{0, 255, 0}));
    EXPECT_EQ(g.At(95, Row(0.5)), kBlack);
    g.graph.SetVisible(1, true);
    g.graph.Draw();
    EXPECT_EQ(g.At(95, Row(0.5)), magenta);
    EXPECT_EQ(g.At(85, Row(0.5)), magenta);
}

TEST(KRDrawGraphXvsTimeWindow, ValuesOutsideTheRangeLieOnTheEdges)
{
    Graph g;
    for (int t : {0, 10, 20}) g.graph.PushValue(5.0, t, 0);
    g.graph.Draw();
    // Column 101 (x = 99) holds 5 alone: the top row.
    EXPECT_EQ(g.LitRows(99), std::vector<int>{Row(1.0)});
}

TEST(KRDrawGraphXvsTimeWindow, ClearDataForgetsTheRun)
{
    Graph g;
    g.graph.PushValue(0.5, 0, 0);
    g.graph.PushValue(0.5, 10, 0);
    g.graph.Draw();
    g.graph.ClearData();
    EXPECT_EQ(g.graph.Columns(0)[100].last, 0.0);
    EXPECT_EQ(g.graph.Ring()[0].value, 0.0);
    // Without history a time window change replays nothing.
    g.graph.SetTimeWindow(500);
    EXPECT_EQ(g.graph.CurrentColumn(0), kWidth);
}

TEST(KRDrawGraphXvsTimeWindow, ValuesPushedWhileTheGraphDrawsAreAllFoldedIn)
{
    Graph g;
    constexpr int kPoints = 5000;
    std::atomic<bool> pushed{false};
    std::thread engine([&] {
        for (int i = 0; i < kPoints; ++i) g.graph.PushValue((i % 100) / 100.0, i / 5, 0);
        pushed = true;
    });
    while (!pushed) g.graph.Draw();
    engine.join();
    g.graph.Draw();
    g.graph.Draw();  // both queues emptied
    EXPECT_EQ(g.graph.RingWriteIndex(), kPoints);
    EXPECT_EQ(g.graph.LatestTime(), (kPoints - 1) / 5);
}

}  // namespace kr_draw_graph_window_test
}  // namespace KRLibs
