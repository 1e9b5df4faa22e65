#pragma once
// The property tree window: a list of rows in two columns (label and value)
// above an info pane that shows the focused row's label and description, with a
// divider between them that the user drags. The rows and what input does to
// them are the toolkit-free CTQPropTreeModel; this window paints the rows the
// model lays out, passes its events in and sends the model's notifications to
// its owner as signals, with the owner's answers (vetoes) from a hook.
#include <QAbstractScrollArea>
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "common/base/export.h"
#include "hosts/controls/proptree/prop_tree_model.h"

class QPainter;
class CTQPropTree;

namespace tqc {

// What a row's PaintValue draws with.
class CTQRowPainter {
 public:
    QPainter& painter;
    const QFont& normal;
    const QFont& bold;
    bool enabled;
};

// The value column's text in the row's font (bold unless read-only), black, as
// a vertically centred single line.
QEV_EXPORT void PaintValueText(CTQRowPainter& painter, const CTQRect& rect, const CTQPropTreeItem& row,
                               const CTQString& text);

// The rows of the window layer: the tree gives them its list window as parent
// of their editors.
class QEV_EXPORT CTQPropTreeRowWindow {
 public:
    virtual ~CTQPropTreeRowWindow();
    // The press of a command row ends (button or key released).
    virtual void EndTracking() {}
    virtual void TrackPointer(QPoint /*point*/) {}
};

}  // namespace tqc

class CTQPropTreeList;
class CTQPropTreeInfo;
class CTQPropTreeInfoDivider;

class QEV_EXPORT CTQPropTree : public QWidget, public tqc::CTQPropTreeHost {
    Q_OBJECT

 public:
    // The owner's answer to a notification (nonzero vetoes where a veto counts).
    using NotifyHook = std::function<LRESULT(int code, tqc::CTQPropTreeItem* row)>;

    explicit CTQPropTree(QWidget* parent = nullptr);
    ~CTQPropTree() override;

    tqc::CTQPropTreeModel& Model() noexcept { return m_model; }
    tqc::CTQPropTreeItem* AppendItem(tqc::CTQPropTreeItem* row, tqc::CTQPropTreeItem* parent = nullptr)
    {
        return m_model.AppendItem(row, parent);
    }
    void RemoveItem(tqc::CTQPropTreeItem* row) { m_model.RemoveItem(row); }
    void RemoveAllItems() { m_model.RemoveAllItems(); }
    tqc::CTQPropTreeItem* GetRootItem() noexcept { return m_model.GetRootItem(); }
    tqc::CTQPropTreeItem* GetFocusItem() const noexcept { return m_model.GetFocusItem(); }
    void SetFocusItem(tqc::CTQPropTreeItem* row) { m_model.SetFocusItem(row); }

    // The column between labels and values, kept at 16 or more and within the
    // client width; the splitter of the property control.
    void SetColumnPosition(int x);
    int GetColumnPosition() const noexcept { return m_model.GetColumnPosition(); }
    // The column that shows a row's whole name: where the name begins (its
    // indent and check box, CTQPropTreeModel::NameTextLeft), the name in the
    // rows' font, and a little room before the column.
    int NameColumnFor(const QString& name, int indent, bool checkShown) const;
    // The column that holds the whole name of every row below a category,
    // shown or folded (its indent and check box counted).
    int WidestNameColumn() const;
    // The column moved to hold every name, as far as the values keep at
    // least `leastValue` pixels of the client width (or half of it); it
    // follows the rows and the width from then on, until the column is set
    // (SetColumnPosition) or dragged.
    // Never left of `least` (a name the column must hold whatever the values keep).
    static constexpr int kLeastValueWidth = 80;
    void FitColumnToNames(int leastValue = kLeastValueWidth, int least = 0);
    bool FitsColumnToNames() const noexcept { return m_fitColumn; }
    // The info pane's height; the description height of the property control.
    void SetInfoHeight(int height);
    int GetInfoHeight() const noexcept { return m_model.GetInfoHeight(); }
    void SetInfoShown(bool shown);

    void SetNotifyHook(NotifyHook hook) { m_hook = std::move(hook); }
    // The list window, parent of the rows' editors.
    QWidget* GetListWindow() const;
    const QFont& NormalFont() const noexcept { return m_normal; }
    const QFont& BoldFont() const noexcept { return m_bold; }
    // The command row whose press is being tracked (none: 0).
    void SetTrackingRow(tqc::CTQPropTreeRowWindow* row) noexcept { m_tracking = row; }
    tqc::CTQPropTreeRowWindow* GetTrackingRow() const noexcept { return m_tracking; }

    // The child windows, for the owner's layout code and tests.
    CTQPropTreeList* ListWindow() const noexcept { return m_list; }
    CTQPropTreeInfo* InfoWindow() const noexcept { return m_info; }
    CTQPropTreeInfoDivider* DividerWindow() const noexcept { return m_divider; }
    void LayoutChildWindows(int cx, int cy);

 signals:
    void notification(int code, tqc::CTQPropTreeItem* row);

 protected:
    // Every notification: the signal, then the hook's answer. The property
    // control takes the value, button and check notifications here too.
    virtual LRESULT OnTreeNotify(int code, tqc::CTQPropTreeItem* row);

    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

    // CTQPropTreeHost
    LRESULT Notify(int code, tqc::CTQPropTreeItem* row) override;
    void Invalidate() override;
    void UpdateNow() override;
    void ScrollBarChanged() override;
    void FocusList() override;
    void ColumnMoved() override { m_fitColumn = false; }

 private:
    void ApplyColumnFit();
    tqc::CTQPropTreeModel m_model;
    bool m_fitColumn = false;
    int m_leastValue = kLeastValueWidth;
    int m_leastColumn = 0;
    QFont m_normal;
    QFont m_bold;
    NotifyHook m_hook;
    CTQPropTreeList* m_list;
    CTQPropTreeInfo* m_info;
    CTQPropTreeInfoDivider* m_divider;
    tqc::CTQPropTreeRowWindow* m_tracking = nullptr;
};

// The list: paints the rows and takes mouse, wheel and keys.
class QEV_EXPORT CTQPropTreeList : public QAbstractScrollArea {
    Q_OBJECT

 public:
    explicit CTQPropTreeList(CTQPropTree* tree);
    void SyncScrollBar();

 protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // A row's name or value cut by its column is shown whole as its tooltip.
    bool viewportEvent(QEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }  // Tab moves over the rows
    void scrollContentsBy(int, int) override {}

 private:
    void PaintRow(QPainter& painter, const tqc::CTQPropTreeRowLayout& layout, const CTQRect& list);
    CTQPropTree* m_tree;
    bool m_syncing = false;
};

// The info pane: the focus row's label in bold and its info text below.
class QEV_EXPORT CTQPropTreeInfo : public QWidget {
 public:
    explicit CTQPropTreeInfo(CTQPropTree* tree);
    // The title and text shown (the shared texts 5500 and 5501 without a focus row).
    void GetTexts(CTQString& title, CTQString& text) const;

 protected:
    void paintEvent(QPaintEvent* event) override;

 private:
    CTQPropTree* m_tree;
};

// The three-pixel bar between list and info pane.
class QEV_EXPORT CTQPropTreeInfoDivider : public QWidget {
 public:
    explicit CTQPropTreeInfoDivider(CTQPropTree* tree);
    // While a drag runs: the band of the divider's size that follows the
    // pointer, showing the tree's pixels under it inverted; null otherwise.
    QWidget* DragBand() const noexcept { return m_dragging ? m_band : nullptr; }

 protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

 private:
    // The band at the offset from the press (tree coordinates).
    void ShowBand(int offset);

    CTQPropTree* m_tree;
    int m_pressY = 0;
    int m_offset = 0;
    bool m_dragging = false;
    QLabel* m_band = nullptr;
};
