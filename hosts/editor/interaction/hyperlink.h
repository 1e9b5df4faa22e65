#pragma once
// A text of a dialog that opens its target (an address or a file) through the
// desktop when clicked: drawn in link colours, underlined while the pointer is
// over it (by default), with a hand cursor and the target as its tool tip. A
// target that cannot be opened beeps and explains the shell's error in a
// warning box.
#include <QFont>
#include <QLabel>
#include <QTimer>

#include "hosts/controls/model/colors.h"

class CTQHyperLink : public QLabel {
 public:
    // Underline modes.
    static constexpr int kUnderlineAlways = 1;
    static constexpr int kUnderlineNever = 0;
    static constexpr int kUnderlineHover = -1;
    static constexpr int kHoverTimerMs = 100;

    // An empty target takes the text, an empty text the target.
    CTQHyperLink(const QString& text, const QString& target, QWidget* parent = nullptr);

    void SetTarget(const QString& target);
    const QString& GetTarget() const noexcept { return m_target; }
    void SetUnderlineMode(int mode);
    int GetUnderlineMode() const noexcept { return m_underlineMode; }
    void SetVisited(bool visited);
    bool IsVisited() const noexcept { return m_visited; }
    bool IsHovering() const noexcept { return m_hovering; }
    void SetAutoSize(bool autoSize);
    // Resizes the control to its text; with right alignment the right edge
    // stays, centred the centre, else the left edge (and the top, unless
    // vertically centred).
    void AdjustSize();
    // The colour the text has now.
    COLORREF CurrentColour() const noexcept;
    // Opens the target as a click does.
    void Open();

    void setText(const QString& text);

    COLORREF linkColour = RGB(0, 0, 238);
    COLORREF visitedColour = RGB(85, 26, 139);
    COLORREF hoverColour = RGB(255, 0, 0);

 protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

 private:
    void StartHover();
    void CheckHover();
    void ApplyFont(bool underlined);

    QString m_target;
    int m_underlineMode = kUnderlineHover;
    bool m_hovering = false;
    bool m_visited = false;
    bool m_autoSize = true;
    QTimer m_hoverTimer;
};
