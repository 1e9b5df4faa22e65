#pragma once
// CTQUndoHistoryWnd: the undo (or redo) drop-down of the main toolbar, a pop-up
// list of the actions' descriptions, most recent first, with a status line
// naming how many are selected. Moving over the list or the arrow keys select
// a leading run; a click or Enter reports its length (`Chosen`) and closes;
// Escape, a right click, a click outside or the loss of focus close it.
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <list>
#include <string>

#include "hosts/editor/bars/undo_history.h"

class CTQDrawView;

namespace qev::editor {

class CTQUndoHistoryWnd : public QFrame {
    Q_OBJECT

 public:
    explicit CTQUndoHistoryWnd(QWidget* owner = nullptr);

    // Shows the list at the top-left point (screen coordinates) with the font.
    bool Show(const std::list<std::string>& descriptions, bool isUndo, const QPoint& topLeft, const QFont& font);
    void SelectFirst(int n);
    void Choose(int n);

    const CTQUndoHistoryModel& GetModel() const noexcept { return m_model; }
    QListWidget* GetList() const noexcept { return m_list; }
    QLabel* GetStatus() const noexcept { return m_status; }

 signals:
    // The number of actions chosen (1 or more) and whether they are undone.
    void Chosen(int count, bool isUndo);

 protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

 private:
    void OnKey(CTQUndoHistoryModel::Key key);
    void OnScrolled();

    CTQUndoHistoryModel m_model;
    QListWidget* m_list;
    QLabel* m_status;
    int m_firstVisible = 0;
    bool m_closing = false;
};

// Lists the view's undo (redo) actions in the window; false when it has none.
// What is chosen comes as `Chosen` to whoever listens.
bool ShowViewHistory(CTQUndoHistoryWnd& window, CTQDrawView& view, bool undo, const QPoint& topLeft);

// The drop-down of the view's history: Undo (or Redo) of the chosen number of
// steps at once, through the view's UndoSteps (RedoSteps).
void ShowHistoryDropDown(CTQUndoHistoryWnd& window, CTQDrawView& view, bool undo, const QPoint& topLeft);

}  // namespace qev::editor
