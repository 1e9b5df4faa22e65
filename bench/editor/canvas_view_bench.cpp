// The canvas model beside QGraphicsScene holding the same items: 1000 blocks
// with two pins each and 1500 links with two bends (the scene's pens as wide
// in pixels at any zoom as the canvas's lines), painted off screen, hit
// at random points, all selected and deselected, and all blocks moved and the
// move undone (the canvas's history beside QUndoStack over the scene).
#include <benchmark/benchmark.h>

#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QUndoStack>
#include <memory>
#include <random>

#include "hosts/editor/canvas/draw_action.h"
#include "hosts/editor/canvas/draw_link.h"
#include "hosts/editor/widgets/draw_view_widget.h"

namespace {

constexpr int kBlocks = 1000;
constexpr int kLinks = 1500;
constexpr int kColumns = 40;
constexpr double kSpacing = 100;
constexpr double kZoom = 0.5;

class Block : public CTQDrawObject {
 public:
    Block(double x, double y)
    {
        SetPosValue({x, y});
        AddLinkPin(1, true, false, false, {x, y + 10, x + 8, y + 50});
        AddLinkPin(3, false, true, false, {x + 52, y + 10, x + 60, y + 50});
    }
    void RecalcBounds() override
    {
        CTQDrawObject::RecalcBounds();
        const CTQPointReal p = GetPos();
        tqc::UnionRect(m_rect, m_rect, {p.x, p.y, p.x + 60, p.y + 60});
    }
    void Draw(IDrawSurface& surface) override
    {
        surface.FillRect(RoundRectReal(GetView()->ZoomRect(GetRect())), RGB(210, 210, 220));
        CTQDrawObject::Draw(surface);
    }
};

CTQPointReal BlockOrigin(int i) { return {(i % kColumns) * kSpacing, (i / kColumns) * kSpacing}; }

// Link i joins block i's output to the input of block (i * 7 + 1) mod n, bending halfway.
struct LinkEnds {
    CTQPointReal from, to;
    int source, target;
};
LinkEnds Ends(int i)
{
    const int source = i % kBlocks;
    const int target = (i * 7 + 1) % kBlocks;
    const CTQPointReal a = BlockOrigin(source), b = BlockOrigin(target);
    return {{a.x + 56, a.y + 30}, {b.x + 4, b.y + 30}, source, target};
}

struct CanvasFixture {
    CanvasFixture()
    {
        view.SetSnapToGrid(false);
        CTQDrawAutoLockView lock(&view);
        std::vector<Block*> blocks;
        for (int i = 0; i < kBlocks; ++i) {
            const CTQPointReal p = BlockOrigin(i);
            blocks.push_back(new Block(p.x, p.y));
            view.AddObject(blocks.back(), true);
        }
        for (int i = 0; i < kLinks; ++i) {
            const LinkEnds e = Ends(i);
            auto* link = new CTQDrawLinkObject;
            link->StartAt(blocks[e.source]->GetLinkPin(1), e.from);
            const double mx = (e.from.x + e.to.x) / 2;
            link->AddBend({mx, e.from.y});
            link->AddBend({mx, e.to.y});
            link->ConnectTo(blocks[e.target]->GetLinkPin(0), e.to);
        }
        view.SetZoom(kZoom, false);
    }
    CTQDrawView view;
};

// A link's path: from its source's output pin to its target's input pin,
// bending halfway, as the canvas's links in the fixture.
QPainterPath LinkPath(CTQPointReal from, CTQPointReal to)
{
    const double mx = (from.x + to.x) / 2;
    QPainterPath path(QPointF(from.x, from.y));
    path.lineTo(mx, from.y);
    path.lineTo(mx, to.y);
    path.lineTo(to.x, to.y);
    return path;
}

struct SceneFixture {
    SceneFixture()
    {
        for (int i = 0; i < kBlocks; ++i) {
            const CTQPointReal p = BlockOrigin(i);
            auto* body = scene.addRect(p.x, p.y, 60, 60, Qt::NoPen, QColor(210, 210, 220));
            body->setFlag(QGraphicsItem::ItemIsSelectable);
            blockItems.push_back(body);
            for (double px : {p.x, p.x + 52}) {
                QPainterPath pin;
                pin.addRoundedRect(px, p.y + 10, 8, 40, 3, 3);
                QPen outline(Qt::black, 1);
                outline.setCosmetic(true);
                auto* item = scene.addPath(pin, outline, Qt::black);
                item->setFlag(QGraphicsItem::ItemIsSelectable);
                blockItems.push_back(item);
            }
        }
        for (int i = 0; i < kLinks; ++i) {
            const LinkEnds e = Ends(i);
            // Two pixels wide at any zoom, as the canvas draws its links.
            QPen pen(Qt::black, 2);
            pen.setCosmetic(true);
            links.push_back(scene.addPath(LinkPath(e.from, e.to), pen));
            links.back()->setFlag(QGraphicsItem::ItemIsSelectable);
        }
    }
    QGraphicsScene scene;
    QList<QGraphicsItem*> blockItems;  // each block's body and two pins
    std::vector<QGraphicsPathItem*> links;
};

QImage& Target()
{
    static QImage image(static_cast<int>(kColumns * kSpacing * kZoom), static_cast<int>(25 * kSpacing * kZoom),
                        QImage::Format_ARGB32_Premultiplied);
    return image;
}

std::vector<CTQPointReal> RandomPoints()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0, kColumns * kSpacing), y(0, 25 * kSpacing);
    std::vector<CTQPointReal> points(1000);
    for (CTQPointReal& p : points)
        p = {x(random), y(random)};
    return points;
}

void BM_CanvasFullRepaint(benchmark::State& state)
{
    CanvasFixture canvas;
    QImage& image = Target();
    for (auto _ : state) {
        QPainter painter(&image);
        const QRect clip = image.rect();
        CTQPainterSurface surface(painter, clip);
        canvas.view.OnDraw(surface, {0, 0, clip.width(), clip.height()}, false);
    }
}
BENCHMARK(BM_CanvasFullRepaint)->Unit(benchmark::kMillisecond);

void BM_GraphicsSceneFullRepaint(benchmark::State& state)
{
    SceneFixture fixture;
    QImage& image = Target();
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        fixture.scene.render(&painter, QRectF(image.rect()), QRectF(0, 0, kColumns * kSpacing, 25 * kSpacing));
    }
}
BENCHMARK(BM_GraphicsSceneFullRepaint)->Unit(benchmark::kMillisecond);

void BM_CanvasHitTest(benchmark::State& state)
{
    CanvasFixture canvas;
    const std::vector<CTQPointReal> points = RandomPoints();
    for (auto _ : state) {
        for (const CTQPointReal p : points) {
            CTQDrawObject* hit = nullptr;
            int part = 0;
            benchmark::DoNotOptimize(canvas.view.HitTest(p, hit, part));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_CanvasHitTest);

void BM_GraphicsSceneHitTest(benchmark::State& state)
{
    SceneFixture fixture;
    const std::vector<CTQPointReal> points = RandomPoints();
    fixture.scene.itemAt(QPointF(0, 0), QTransform());  // the scene builds its index at the first lookup
    for (auto _ : state) {
        for (const CTQPointReal p : points)
            benchmark::DoNotOptimize(fixture.scene.itemAt(QPointF(p.x, p.y), QTransform()));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_GraphicsSceneHitTest);

void BM_CanvasSelectAll(benchmark::State& state)
{
    CanvasFixture canvas;
    for (auto _ : state) {
        canvas.view.SelectAll();
        canvas.view.DeselectAll();
    }
}
BENCHMARK(BM_CanvasSelectAll)->Unit(benchmark::kMicrosecond);

void BM_GraphicsSceneSelectAll(benchmark::State& state)
{
    SceneFixture fixture;
    const QList<QGraphicsItem*> items = fixture.scene.items();
    for (auto _ : state) {
        for (QGraphicsItem* item : items)
            item->setSelected(true);
        fixture.scene.clearSelection();
    }
}
BENCHMARK(BM_GraphicsSceneSelectAll)->Unit(benchmark::kMicrosecond);

void BM_CanvasMoveAndUndoAll(benchmark::State& state)
{
    CanvasFixture canvas;
    for (CTQDrawObject* object : canvas.view.GetObjects())
        if (dynamic_cast<Block*>(object) != nullptr)
            canvas.view.Select(object);
    const CTQPointReal delta{12, 12};
    for (auto _ : state) {
        canvas.view.GetHistory().AddAction(new CTQDrawAction_SelMove(&canvas.view, delta, false), true);
        canvas.view.MoveObjects(delta, true, false);
        canvas.view.GetHistory().Undo();
    }
}
BENCHMARK(BM_CanvasMoveAndUndoAll)->Unit(benchmark::kMillisecond);

// Moves the items of every block by a delta and back, as an undoable
// command, and lays the links out again between the moved pins, as the
// canvas does.
class MoveItems : public QUndoCommand {
 public:
    MoveItems(SceneFixture& fixture, QPointF delta) : m_fixture(fixture), m_delta(delta) {}
    void redo() override { MoveBy(m_delta); }
    void undo() override { MoveBy(-m_delta); }

 private:
    void MoveBy(QPointF delta)
    {
        for (QGraphicsItem* item : m_fixture.blockItems)
            item->moveBy(delta.x(), delta.y());
        m_offset += delta;
        for (int i = 0; i < kLinks; ++i) {
            const LinkEnds e = Ends(i);
            m_fixture.links[static_cast<std::size_t>(i)]->setPath(
                LinkPath({e.from.x + m_offset.x(), e.from.y + m_offset.y()},
                         {e.to.x + m_offset.x(), e.to.y + m_offset.y()}));
        }
    }

    SceneFixture& m_fixture;
    QPointF m_delta;
    QPointF m_offset;
};

void BM_GraphicsSceneMoveAndUndoAll(benchmark::State& state)
{
    SceneFixture fixture;
    QUndoStack stack;
    for (auto _ : state) {
        stack.push(new MoveItems(fixture, {12, 12}));
        stack.undo();
    }
}
BENCHMARK(BM_GraphicsSceneMoveAndUndoAll)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
