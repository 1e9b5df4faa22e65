#pragma once
// An offscreen canvas for the display tests that also keeps what it was asked
// to draw: the text runs with their anchors, and the blits.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/drawing/image_canvas.h"
#include "qev/IBlockOperations.h"

namespace Qev::testing {

struct TextRun {
    std::string text;
    tqc::draw::PointD anchor;  // in device pixels
    tqc::draw::HAlign align;
    tqc::draw::FontSpec font;
};

class RecordingCanvas final : public tqc::draw::CTQCanvas {
public:
    RecordingCanvas(int width, int height)
        : pixels(std::size_t(width) * std::size_t(height) * 4, 255), m_width(width),
          m_canvas({pixels.data(), width, height, width * 4, tqc::draw::PixelFormat::Bgrx32})
    {
    }
    // What the block draws of the source rectangle into the whole canvas.
    void Draw(IBlock* block, const BlockRect& source)
    {
        dynamic_cast<IBlockOperations&>(*block).DrawOwnerDrawnArea(this, source,
                                                                    {0, 0, double(width()), double(height())}, 0);
        m_canvas.flush();
    }
    // Red, green, blue of a pixel.
    std::array<std::uint8_t, 3> At(int x, int y) const
    {
        const std::uint8_t* p = pixels.data() + (std::size_t(y) * std::size_t(m_width) + std::size_t(x)) * 4;
        return {p[2], p[1], p[0]};
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const TextRun& run : runs)
            texts.push_back(run.text);
        return texts;
    }

    std::vector<std::uint8_t> pixels;
    std::vector<TextRun> runs;
    int blits = 0;

    int width() const override { return m_canvas.width(); }
    int height() const override { return m_canvas.height(); }
    void save() override { m_canvas.save(); }
    void restore() override { m_canvas.restore(); }
    void setTransform(const tqc::draw::Matrix& m) override { m_canvas.setTransform(m); }
    tqc::draw::Matrix transform() const override { return m_canvas.transform(); }
    void setPixelGrid(tqc::draw::PixelGrid g) override { m_canvas.setPixelGrid(g); }
    tqc::draw::PixelGrid pixelGrid() const override { return m_canvas.pixelGrid(); }
    void setAntialias(bool on) override { m_canvas.setAntialias(on); }
    bool antialias() const override { return m_canvas.antialias(); }
    void clipRect(const tqc::draw::RectD& r) override { m_canvas.clipRect(r); }
    void resetClip() override { m_canvas.resetClip(); }
    void setTextColor(tqc::draw::Rgba8 c) override { m_canvas.setTextColor(c); }
    tqc::draw::Rgba8 textColor() const override { return m_canvas.textColor(); }
    void setTextBackground(std::optional<tqc::draw::Rgba8> c) override { m_canvas.setTextBackground(c); }
    std::optional<tqc::draw::Rgba8> textBackground() const override { return m_canvas.textBackground(); }
    void line(tqc::draw::PointD a, tqc::draw::PointD b, const tqc::draw::Pen& p) override { m_canvas.line(a, b, p); }
    void polyline(std::span<const tqc::draw::PointD> v, const tqc::draw::Pen& p) override { m_canvas.polyline(v, p); }
    void rectangle(const tqc::draw::RectD& r, const tqc::draw::Pen* p, std::optional<tqc::draw::Rgba8> f) override
    {
        m_canvas.rectangle(r, p, f);
    }
    void roundRect(const tqc::draw::RectD& r, tqc::draw::SizeD c, const tqc::draw::Pen* p,
                   std::optional<tqc::draw::Rgba8> f) override
    {
        m_canvas.roundRect(r, c, p, f);
    }
    void ellipse(const tqc::draw::RectD& r, const tqc::draw::Pen* p, std::optional<tqc::draw::Rgba8> f) override
    {
        m_canvas.ellipse(r, p, f);
    }
    void polygon(std::span<const tqc::draw::PointD> v, tqc::draw::FillRule rule, const tqc::draw::Pen* p,
                 std::optional<tqc::draw::Rgba8> f) override
    {
        m_canvas.polygon(v, rule, p, f);
    }
    void setPixel(int x, int y, tqc::draw::Rgba8 c) override { m_canvas.setPixel(x, y, c); }
    void blit(const tqc::draw::ImageView& source, const tqc::draw::RectI& from, const tqc::draw::RectD& to,
              tqc::draw::Filter filter, std::optional<tqc::draw::Rgba8> key) override
    {
        ++blits;
        m_canvas.blit(source, from, to, filter, key);
    }
    tqc::draw::TextExtent measureText(std::string_view text, const tqc::draw::FontSpec& font,
                                      double wrap) override
    {
        return m_canvas.measureText(text, font, wrap);
    }
    void drawText(std::string_view text, const tqc::draw::FontSpec& font, tqc::draw::Rgba8 colour,
                  tqc::draw::PointD anchor, tqc::draw::HAlign h, tqc::draw::VAlign v) override
    {
        const tqc::draw::Matrix m = m_canvas.transform();
        runs.push_back({std::string(text),
                        {m.m11 * anchor.x + m.m21 * anchor.y + m.dx, m.m12 * anchor.x + m.m22 * anchor.y + m.dy},
                        h,
                        font});
        m_canvas.drawText(text, font, colour, anchor, h, v);
    }
    void drawTextInBox(std::string_view text, const tqc::draw::FontSpec& font, tqc::draw::Rgba8 colour,
                       const tqc::draw::RectD& box, const tqc::draw::TextFormat& format) override
    {
        runs.push_back({std::string(text), {box.x, box.y}, format.horizontal, font});
        m_canvas.drawTextInBox(text, font, colour, box, format);
    }

private:
    int m_width;
    tqc::draw::CTQImageCanvas m_canvas;
};

}  // namespace Qev::testing
