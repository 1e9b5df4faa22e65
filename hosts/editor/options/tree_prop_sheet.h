#pragma once
// A property sheet that shows its pages through a tree: captions name paths
// ("A::B" puts page B under the category A), the page area is a frame that
// paints the page's caption strip above it and a centred message where no
// page is shown (a category is selected), Ctrl+Tab and Ctrl+Shift+Tab walk
// the tree. With the tree off the pages are plain tabs over the frame.
//
// The frame follows the look of the application's style the way a themed
// tab pane does: a style other than the classic one counts as themed and
// draws the frame as a tab widget's pane (its contents rectangle holds the
// caption and the pages); the classic style is the plain look, a button-face
// fill over the whole frame. The choice is made at every paint, so a style
// changed at run time takes effect without re-creating anything.
#include <QDialog>
#include <QIcon>
#include <set>
#include <vector>

#include "hosts/editor/options/page_tree.h"

class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QDialogButtonBox;
class QTabBar;

namespace qev::editor {

class CTQPropPageFrame : public QWidget {
    Q_OBJECT
 public:
    explicit CTQPropPageFrame(QWidget* parent = nullptr);
    void SetCaptionVisible(bool visible);
    bool IsCaptionVisible() const noexcept { return m_captionShown; }
    void SetCaptionBarHeight(int height);
    int GetCaptionBarHeight() const noexcept { return m_captionHeight; }
    void SetCaptionContent(const QString& text, const QIcon& icon);
    const QString& GetCaptionText() const noexcept { return m_caption; }
    void SetMessageText(const QString& text);
    const QString& GetMessageText() const noexcept { return m_message; }
    QRect GetCaptionRect() const;
    QRect GetMessageRect() const;
    // Whether the frame paints the themed way now (the style is not the classic one).
    bool IsThemed() const;
    // The area the pages cover.
    QStackedWidget* Pages() const noexcept { return m_pages; }

 protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

 private:
    void Layout();
    // The tab pane's contents rectangle in the themed look.
    QRect ThemedContentRect() const;
    void PaintBackground(QPainter& p) const;
    void PaintCaption(QPainter& p, const QRect& r, const QColor& end) const;
    bool m_captionShown = false;
    int m_captionHeight = 0;
    QString m_caption;
    QIcon m_icon;
    QString m_message;
    QStackedWidget* m_pages;
};

class CTQTreePropSheet : public QDialog {
    Q_OBJECT
 public:
    static constexpr int kTreeWidth = 150;
    explicit CTQTreePropSheet(const QString& caption, QWidget* parent = nullptr, int firstPage = 0);

    // Before the sheet is shown; false (and nothing changed) afterwards.
    bool EnablePageTree(bool treeMode, bool pageCaption, bool treeImages, bool expandAll);
    void AddPage(QWidget* page, const QString& caption, const QIcon& icon = QIcon());
    int GetPageCount() const noexcept { return static_cast<int>(m_captions.size()); }
    QWidget* GetPage(int index) const;
    bool SetActivePage(int index);
    int GetActiveIndex() const noexcept { return m_active; }
    // The format of the message shown on a category, one "%s" for its caption.
    void SetEmptyPageText(const QString& format) { m_emptyFormat = format; }
    void StepToNextPage();
    void StepToPreviousPage();
    QTreeWidget* Tree() const noexcept { return m_tree; }
    // The tabs that stand for the tree when tree mode is off.
    QTabBar* Tabs() const noexcept { return m_tabs; }
    bool IsTreeMode() const noexcept { return m_treeMode; }
    CTQPropPageFrame* Frame() const noexcept { return m_frame; }
    // The pages that were shown at least once (only they take part in OK).
    bool WasOpened(int index) const;

 signals:
    void pageActivated(int index);

 protected:
    void showEvent(QShowEvent* event) override;
    // A page may refuse to lose activation (false keeps it).
    virtual bool OnKillActive(int page) { return true; }

 private:
    void RebuildPageTree();
    void RebuildTabs();
    void OnTabChanged(int index);
    void SelectNode(const CPageNode* node);
    void OnTreeSelection();
    void UpdatePageCaption();
    QTreeWidgetItem* ItemOf(const CPageNode* node) const;
    const CPageNode* NodeOf(QTreeWidgetItem* item) const;

    QTreeWidget* m_tree;
    QTabBar* m_tabs;
    CTQPropPageFrame* m_frame;
    QDialogButtonBox* m_buttons;
    CPageTree m_model;
    std::vector<QString> m_captions;
    std::vector<QIcon> m_icons;
    std::vector<bool> m_opened;
    // The pages whose property lists' columns were fitted to their names.
    std::set<const QWidget*> m_fitted;
    std::vector<std::pair<const CPageNode*, QTreeWidgetItem*>> m_items;
    QString m_emptyFormat;
    int m_active = -1;
    int m_first;
    bool m_shown = false;
    bool m_treeMode = true;
    bool m_pageCaption = false;
    bool m_treeImages = false;
    bool m_expandAll = true;
    bool m_guard = false;

 protected:
    QDialogButtonBox* Buttons() const noexcept { return m_buttons; }
};

}  // namespace qev::editor
