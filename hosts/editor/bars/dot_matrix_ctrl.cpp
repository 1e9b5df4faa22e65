#include "hosts/editor/bars/dot_matrix_ctrl.h"

#include <QPainter>

namespace qev::editor {
namespace {

QColor ToColor(std::uint32_t colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

}  // namespace

CTQDotMatrixCtrl::CTQDotMatrixCtrl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DotMatrix"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CTQDotMatrixCtrl::SetDotSize(int size)
{
    m_layout.SetDotSize(size);
    LoadFontBitmap(true);
    updateGeometry();
    update();
}

void CTQDotMatrixCtrl::SetColours(std::uint32_t background, std::uint32_t on, std::uint32_t off)
{
    m_backColour = background;
    m_onColour = on;
    m_offColour = off;
    LoadFontBitmap(true);
    update();
}

void CTQDotMatrixCtrl::SetGrid(int columns, int rows)
{
    m_layout.SetGrid(columns, rows);
    updateGeometry();
    update();
}

void CTQDotMatrixCtrl::SizeToContent(bool width, bool height)
{
    const QSize frame = size() - contentsRect().size();
    resize(width ? frame.width() + m_layout.GridWidth() : this->width(),
           height ? frame.height() + m_layout.GridHeight() : this->height());
    if (width)
        setFixedWidth(this->width());
    if (height)
        setFixedHeight(this->height());
}

QSize CTQDotMatrixCtrl::sizeHint() const
{
    return {m_layout.GridWidth(), m_layout.GridHeight()};
}

void CTQDotMatrixCtrl::LoadFontBitmap(bool force)
{
    if (!m_font.isNull() && !force)
        return;
    DotMatrixBitmap bitmap = LoadDotMatrixFont(m_layout.GetBitmapId());
    MapFontColours(bitmap, m_onColour, m_offColour, m_backColour);
    QImage image(bitmap.width, bitmap.height, QImage::Format_RGB32);
    for (int y = 0; y < bitmap.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.width; ++x)
            line[x] = ToColor(bitmap.At(x, y)).rgb();
    }
    m_font = image;
}

void CTQDotMatrixCtrl::SetText(const std::string& text)
{
    {
        const std::lock_guard<std::mutex> lock(m_textLock);
        m_text = text;
    }
    // Measured and painted on the window's thread.
    QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

std::string CTQDotMatrixCtrl::GetText() const
{
    const std::lock_guard<std::mutex> lock(m_textLock);
    return m_text;
}

void CTQDotMatrixCtrl::paintEvent(QPaintEvent* /*event*/)
{
    try {
        LoadFontBitmap(false);
        const std::string text = GetText();
        m_layout.Measure(text);
        QImage canvas(size(), QImage::Format_RGB32);
        canvas.fill(ToColor(m_backColour));
        {
            QPainter painter(&canvas);
            for (int i = 0; i < m_layout.GetRows(); ++i) {
                for (int j = 0; j < m_layout.GetColumns(); ++j) {
                    int x = 0;
                    int y = 0;
                    const auto code = static_cast<unsigned char>(m_layout.CharAt(text, i, j));
                    // A code without a cell shows as a blank.
                    if (!m_layout.SourceCell(code, x, y) && !m_layout.SourceCell(' ', x, y))
                        continue;
                    painter.drawImage(QPoint(m_layout.CellX(j), m_layout.CellY(i)), m_font,
                                      QRect(x, y, m_layout.CopyWidth(), m_layout.CopyHeight()));
                }
            }
        }
        QPainter(this).drawImage(0, 0, canvas);
    } catch (...) {
    }
}

CTQDotMatrixCtrl* CreateRunTimeDisplay(QWidget* parent)
{
    auto* display = new CTQDotMatrixCtrl(parent);
    display->setObjectName(QStringLiteral("RunTimeDisplay"));
    display->SetGrid(13, 1);
    display->SetDotSize(0);
    display->SetColours(Rgb(32, 62, 32), Rgb(0, 255, 0), Rgb(52, 104, 52));
    display->SizeToContent(true, true);
    return display;
}

}  // namespace qev::editor
