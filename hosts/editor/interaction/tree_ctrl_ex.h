#pragma once
// A tree whose items can carry a tip text of their own, shown beside the
// pointer when it rests on the item's label. The catalog and search bars list
// classes in it, with a class's description as its tip.
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>
#include <optional>

class CTreeCtrlEx : public QTreeWidget {
 public:
    // The widest a tip gets before its text wraps, and where it appears from the pointer.
    static constexpr int kTipMaxWidth = 250;
    static constexpr QPoint kTipOffset{20, 20};

    explicit CTreeCtrlEx(QWidget* parent = nullptr);
    ~CTreeCtrlEx() override;

    // Keeps a copy of the text as the item's tip; null takes the tip away, and
    // the item then shows what any tree item shows (its tool-tip role). The tip
    // goes with the item.
    void SetItemTip(QTreeWidgetItem* item, const char* text);
    std::optional<QString> GetItemTip(const QTreeWidgetItem* item) const;

    // The item whose label (its text and icon, not the branch indicator or the
    // empty part of its row) holds the point of the viewport, else null.
    QTreeWidgetItem* ItemLabelAt(QPoint viewportPoint) const;

    // The tip window while a stored tip is shown, else null.
    QWidget* ShownTip() const;

 protected:
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;

 private:
    void ShowTip(QTreeWidgetItem* item, const QString& text, QPoint globalPoint);
    void HideTip();

    QPointer<QLabel> m_tip;
    QTreeWidgetItem* m_tipItem = nullptr;
    QMetaObject::Connection m_removals[2];
};
