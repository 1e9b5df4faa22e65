#pragma once
// CTQDotMatrixCtrl: a child window that shows its text as a grid of character
// cells copied from a dot-matrix font bitmap, like an LED panel. The text may
// be set from any thread: it is kept under a lock and the repaint is queued to
// the window's thread.
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <mutex>
#include <string>

#include "hosts/editor/bars/dot_matrix.h"

namespace qev::editor {

class CTQDotMatrixCtrl : public QWidget {
    Q_OBJECT

 public:
    explicit CTQDotMatrixCtrl(QWidget* parent = nullptr);

    void SetDotSize(int size);
    void SetColours(std::uint32_t background, std::uint32_t on, std::uint32_t off);
    void SetGrid(int columns, int rows);
    // Resizes the window so that it holds the grid exactly (in the chosen directions).
    void SizeToContent(bool width, bool height);
    // Loads the font bitmap with the colours applied (again when `force`).
    void LoadFontBitmap(bool force);

    // Any thread.
    void SetText(const std::string& text);
    std::string GetText() const;

    const CTQDotMatrixLayout& GetLayout() const noexcept { return m_layout; }
    QSize sizeHint() const override;

 protected:
    void paintEvent(QPaintEvent* event) override;

 private:
    CTQDotMatrixLayout m_layout;
    std::uint32_t m_offColour = Rgb(23, 64, 103);
    std::uint32_t m_onColour = Rgb(63, 181, 255);
    std::uint32_t m_backColour = Rgb(0, 0, 0);
    QImage m_font;
    mutable std::mutex m_textLock;
    std::string m_text;
};

// The main frame's run-time display: 13 columns, 1 row, small green dots on
// dark green, sized to its content.
CTQDotMatrixCtrl* CreateRunTimeDisplay(QWidget* parent);

}  // namespace qev::editor
