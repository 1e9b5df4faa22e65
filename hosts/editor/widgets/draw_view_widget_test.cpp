#include "hosts/editor/widgets/draw_view_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>

#include "hosts/controls/testing/screenshots.h"
#include "hosts/editor/canvas/draw_link.h"

namespace draw_view_widget_test {

// A block: a grey body with an output pin on the right and an input pin on the left.
class Block : public CTQDrawObject {
 public:
    Block(double x, double y)
    {
        SetPosValue({x, y});
        AddLinkPin(1, true, false, false, {x, y + 10, x + 8, y + 50});
        AddLinkPin(3, false, true, false, {x + 72, y + 10, x + 80, y + 50});
        GetLinkPin(0)->SetColor(RGB(0, 0, 160));
        GetLinkPin(1)->SetColor(RGB(0, 120, 0));
        for (int type = 1; type <= 8; ++type)
            AddDragPin(type, HandlePoint(type, x, y));
    }
    void RecalcBounds() override
    {
        CTQDrawObject::RecalcBounds();
        const CTQPointReal p = GetPos();
        tqc::UnionRect(m_rect, m_rect, {p.x, p.y, p.x + 80, p.y + 60});
    }
    void Draw(IDrawSurface& surface) override
    {
        const CTQPointReal p = GetPos();
        const double z = GetView()->GetZoom();
        surface.FillRect(RoundRectReal({(p.x + 8) * z, p.y * z, (p.x + 72) * z, (p.y + 60) * z}), RGB(210, 210, 220));
        CTQDrawObject::Draw(surface);
    }

 private:
    static CTQPointReal HandlePoint(int type, double x, double y)
    {
        static constexpr double kx[9] = {0, 0, 40, 80, 80, 80, 40, 0, 0};
        static constexpr double ky[9] = {0, 0, 0, 0, 30, 60, 60, 60, 30};
        return {x + kx[type], y + ky[type]};
    }
};

// Three blocks, two links, one with two bends; the second block selected.
struct Canvas {
    Canvas()
    {
        view.SetSnapToGrid(false);
        a = new Block(24, 24);
        b = new Block(240, 120);
        c = new Block(96, 216);
        for (Block* block : {a, b, c})
            view.AddObject(block, true);
        straight = new CTQDrawLinkObject;
        straight->StartAt(a->GetLinkPin(1), {104, 54});
        straight->ConnectTo(b->GetLinkPin(0), {240, 150});
        bent = new CTQDrawLinkObject;
        bent->StartAt(a->GetLinkPin(1), {104, 64});
        bent->AddBend({160, 64});
        bent->AddBend({160, 246});
        bent->ConnectTo(c->GetLinkPin(0), {96, 246});
        bent->SetColor(RGB(0, 90, 200));
        view.Select(b);
        view.Select(bent);
    }
    CTQDrawView view;
    Block* a;
    Block* b;
    Block* c;
    CTQDrawLinkObject* straight;
    CTQDrawLinkObject* bent;
};

using tqc::testing::SaveScreenshot;

TEST(DrawViewWidget, PaintsPinsHandlesAndLinksAtEachZoom)
{
    Canvas canvas;
    CTQDrawViewWidget widget;
    widget.resize(520, 420);
    widget.SetView(&canvas.view);
    widget.show();
    struct Case {
        double zoom;
        const char* file;
    };
    for (const Case c : {Case{0.5, "canvas_zoom_0_5.png"}, Case{1.0, "canvas_zoom_1.png"}, Case{2.0, "canvas_zoom_2.png"}}) {
        canvas.view.SetZoom(c.zoom, true);
        widget.ScrollToPosition({0, 0});
        QApplication::processEvents();
        const QImage image = widget.viewport()->grab().toImage();
        SaveScreenshot(image, c.file);
        const auto at = [&](double x, double y) {
            return image.pixelColor(RoundPixel(x * c.zoom), RoundPixel(y * c.zoom));
        };
        // The selected link's vertical run is red, the straight link is black, a body is grey.
        EXPECT_EQ(at(160, 150), QColor(255, 0, 0)) << c.zoom;
        EXPECT_EQ(at(190, 150 - (150 - 54) * (240 - 190) / (240.0 - 104)), QColor(0, 0, 0)) << c.zoom;
        EXPECT_EQ(at(64, 40), QColor(210, 210, 220)) << c.zoom;
        // Hit tests through the window: a handle of the selected block, a pin, a segment.
        CTQDrawObject* hit = nullptr;
        int part = 0;
        EXPECT_EQ(canvas.view.HitTestClient({320 * c.zoom, 180 * c.zoom}, hit, part), kHitDragPin) << c.zoom;
        EXPECT_EQ(hit, canvas.b);
        EXPECT_EQ(part, 4);  // bottom-right
        EXPECT_EQ(canvas.view.HitTestClient({28 * c.zoom, 60 * c.zoom}, hit, part), kHitLinkPin) << c.zoom;
        EXPECT_EQ(hit, canvas.a);
        EXPECT_EQ(part, 0);
        EXPECT_EQ(canvas.view.HitTestClient({161 * c.zoom, 150 * c.zoom}, hit, part), kHitBody) << c.zoom;
        EXPECT_EQ(hit, canvas.bent);
        EXPECT_EQ(part, 1);
    }
}

TEST(DrawViewWidget, PrintsTheCanvasToPdf)
{
    Canvas canvas;
    CTQDrawViewWidget widget;
    widget.SetView(&canvas.view);
    canvas.view.SetZoom(2.0, false);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("canvas.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    widget.Print(printer);
    EXPECT_EQ(canvas.view.GetZoom(), 2.0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(4) == "%PDF");
    EXPECT_GT(file.size(), 1000);
    if (const std::string kept = tqc::testing::ScreenshotPath("canvas.pdf"); !kept.empty())
        QFile::copy(path, QString::fromStdString(kept));
}

}  // namespace draw_view_widget_test
