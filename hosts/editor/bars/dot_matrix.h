#pragma once
// The dot-matrix display's model: its grid of character cells, the text it
// shows (lines separated by "\n") and the font bitmaps it copies the cells
// from. The three font bitmaps (ids 131 large, 132 medium, 133 small) are the
// editor's own: rendered from a compiled-in 5 x 7 dot font in three rows of 32
// cells (codes 32..63, 64..95, 96..127), lit dots RGB(63, 181, 255), unlit
// dots RGB(23, 64, 103), background black; loading one maps those three
// colours to the caller's.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qev::editor {

// A colour packed as red in bits 0-7, green in 8-15 and blue in 16-23.
constexpr std::uint32_t Rgb(int r, int g, int b) noexcept
{
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(b) << 16);
}

inline constexpr std::uint32_t kFontOnColour = Rgb(63, 181, 255);
inline constexpr std::uint32_t kFontOffColour = Rgb(23, 64, 103);
inline constexpr std::uint32_t kFontBackColour = Rgb(0, 0, 0);

// A bitmap of packed colours, row by row.
struct DotMatrixBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

class CTQDotMatrixLayout {
 public:
    // 0 small (10 x 14 cells, gaps 1, bitmap 133), 1 medium (14 x 20, 2, 132),
    // 2 large (19 x 27, 3, 131); another value changes the size index only.
    void SetDotSize(int size);
    void SetGrid(int columns, int rows) noexcept { m_columns = columns; m_rows = rows; }

    // Counts the lines (a final line end opens no line; an empty text has
    // none) and the longest line; the first column and row are clamped to the
    // grid and the text.
    void Measure(std::string_view text);

    // The character that cell (row, column) shows: the blank where the text has none.
    char CharAt(std::string_view text, int row, int column) const;
    // The top-left corner of the code's cell in the font bitmap; false for a code
    // outside 32..127, whose cell (that of code 0) lies outside the bitmap: it
    // shows as the blank.
    bool SourceCell(unsigned char code, int& x, int& y) const;
    // Where cell (row, column) is drawn in the window.
    int CellX(int column) const noexcept { return m_gapX + column * (m_gapX + m_cellWidth); }
    int CellY(int row) const noexcept { return m_gapY + row * (m_cellHeight + m_gapY); }
    // The size a copied cell covers (the cell with its right and bottom gap).
    int CopyWidth() const noexcept { return m_gapX + m_cellWidth; }
    int CopyHeight() const noexcept { return m_cellHeight + m_gapY; }
    // The client size that holds the grid exactly.
    int GridWidth() const noexcept { return m_gapX + m_columns * (m_gapX + m_cellWidth); }
    int GridHeight() const noexcept { return m_gapY + m_rows * (m_gapY + m_cellHeight); }

    int GetDotSize() const noexcept { return m_dotSize; }
    int GetColumns() const noexcept { return m_columns; }
    int GetRows() const noexcept { return m_rows; }
    int GetCellWidth() const noexcept { return m_cellWidth; }
    int GetCellHeight() const noexcept { return m_cellHeight; }
    int GetGapX() const noexcept { return m_gapX; }
    int GetGapY() const noexcept { return m_gapY; }
    unsigned GetBitmapId() const noexcept { return m_bitmapId; }
    int GetTextWidth() const noexcept { return m_textWidth; }
    int GetTextLines() const noexcept { return m_textLines; }
    void SetBlankChar(char blank) noexcept { m_blank = blank; }

 private:
    int m_dotSize = 1;
    int m_columns = 10;
    int m_rows = 1;
    char m_blank = ' ';
    int m_cellWidth = 14;
    int m_cellHeight = 20;
    int m_gapX = 2;
    int m_gapY = 2;
    int m_firstColumn = 0;
    int m_firstRow = 0;
    unsigned m_bitmapId = 132;
    int m_textWidth = 0;
    int m_textLines = 0;
};

// The font bitmap of the id (131, 132 or 133) in the font's own colours; an
// empty bitmap for another id.
DotMatrixBitmap LoadDotMatrixFont(unsigned bitmapId);
// The bitmap with the font's lit, unlit and background colours replaced.
void MapFontColours(DotMatrixBitmap& bitmap, std::uint32_t on, std::uint32_t off, std::uint32_t back);

}  // namespace qev::editor
