#pragma once
// The list control whose cells carry their own colours, check boxes,
// progress bars, images, bold text and tool tips, on a Qt item view with a
// delegate that paints every cell from its record; and the header that paints
// itself flat, with etched separators and a column's check image.
#include <QHeaderView>
#include <QList>
#include <QListWidget>
#include <QPixmap>
#include <functional>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include "hosts/editor/options/list_cells.h"

namespace qev::editor {

class CTQHeaderCtrl : public QHeaderView {
    Q_OBJECT
 public:
    static constexpr int kMargin = 6;
    explicit CTQHeaderCtrl(QWidget* parent = nullptr);
    // The check state images of a column (0 none, 1 some unchecked, 2 all checked).
    void SetCheckStateOf(std::function<int(int)> state) { m_state = std::move(state); }

 protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
    std::function<int(int)> m_state;
};

class CTQListCtrl;

// The drop-down of a combo cell: Enter, a click or a button release commits,
// Escape, the third loss of the focus or closing it any other way (a click
// outside the popup) cancels; keys that move the selection preview it in the
// cell, while the entry under a resting pointer becomes the selection without
// a preview.
class CTQComboList : public QListWidget {
    Q_OBJECT
 public:
    static constexpr int kHoverMs = 80;
    static constexpr int kCancelFocusLoss = 3;
    explicit CTQComboList(CTQListCtrl& owner);
    int FocusLosses() const noexcept { return m_focusLosses; }

 protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

 private:
    void OnHover();
    CTQListCtrl& m_owner;
    QTimer m_hover;
    int m_focusLosses = 0;
    bool m_hovering = false;
};

class CTQListCtrl : public QTreeWidget {
    Q_OBJECT
 public:
    explicit CTQListCtrl(QWidget* parent = nullptr);

    void InsertColumn(int column, const QString& text, Qt::Alignment alignment, int width);
    int InsertRow(int index, const QString& text, std::uint32_t textColour = kDefaultColour,
                  std::uint32_t backColour = kDefaultColour);
    bool SetCellText(int row, int column, const QString& text);
    bool SetCellTextAndColours(int row, int column, const QString* text, std::uint32_t textColour,
                               std::uint32_t backColour);
    bool SetCellCheck(int row, int column, int state);
    int GetCellCheck(int row, int column) const { return m_cells.GetCellCheck(row, column); }
    bool EnableRow(int row, bool enabled);
    int GetFirstSelectedRow() const;
    int GetColumnCount() const { return m_cells.GetColumnCount(); }
    int CountCheckedInColumn(int column) const { return m_cells.CountCheckedInColumn(column); }
    int GetHeaderCheckState(int column) const { return m_cells.GetHeaderCheckState(column); }
    void SetHeaderCheckState(int column, int state);
    // The open drop-down of a combo cell, null when none.
    CTQComboList* DropDown() const noexcept { return m_dropDown; }
    // The records, for the fields no operation sets (progress, image, bold, tool tip).
    CListCells& Cells() noexcept { return m_cells; }
    void RedrawCell(int row, int column);
    CTQHeaderCtrl* Header() const noexcept { return m_header; }
    // The small images the cells' image indexes name.
    void SetImages(QList<QPixmap> images) { m_images = std::move(images); }
    // The colour of a record value (kDefaultColour: the given default).
    static QColor ColourOf(std::uint32_t colour, const QColor& fallback);
    // A cell's tool tip as shown: its first 80 characters.
    static constexpr int kToolTipChars = 80;
    static QString ToolTipText(const std::string& text);

 signals:
    // "WM_TQLISTCTRL_CHECKBOX_CLICKED"
    void checkBoxClicked(int row, int column);
    // "WM_TQLISTCTRL_COMBO_SELECTION"
    void comboSelection(int row, int column);

 protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

 private:
    friend class CellDelegate;
    friend class CTQComboList;
    void OpenDropDown(int row, int column);
    void CloseDropDown(bool commit);
    void OnDropDownTimer();
    CListCells m_cells;
    CTQHeaderCtrl* m_header;
    QList<QPixmap> m_images;
    CTQComboList* m_dropDown = nullptr;
    // Every 100 ms while a drop-down is open: the held button released, or
    // the focus back to the drop-down.
    QTimer m_refocus;
    QRect m_buttonRect;  // the button square of the open cell, in the viewport
};

}  // namespace qev::editor
