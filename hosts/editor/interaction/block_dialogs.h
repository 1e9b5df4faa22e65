#pragma once
// The About box of the editor and the two dialogs that host the windows a
// block makes of its own: its about window in a small dialog with a Close
// button, its custom settings in a tool window. Both size themselves around
// the block's window, may let the user size them when the block allows it,
// keep their placement as text, and tell their owner when they close.
// CBlockWindowSlot is what a block view keeps of one of them.
#include <QDialog>
#include <QImage>
#include <QTimer>
#include <QPointer>
#include <QPushButton>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/base/win32.h"
#include "hosts/editor/core/editor_kernel.h"
#include "hosts/editor/core/window_placement.h"
#include "hosts/editor/interaction/block_windows.h"

class QLabel;
class CTQHyperLink;

namespace Qev {
class IBlockLayoutOperations;
}

// The widget of a window handle of the hosted window backend (the handles of
// the process's own toolkit windows are their widgets), and the handle of a
// widget as the parent of a block's docked window.
QWidget* WidgetOfWindowHandle(HWND handle) noexcept;
HWND WindowHandleOfWidget(QWidget* widget) noexcept;

// Whether the handle is a window of the platform's controls (as a component
// of the previous generation makes its dialog) rather than a widget.
bool IsPlatformWindowHandle(HWND handle) noexcept;

// Shows a dialog of the platform's controls at its client size, as the window
// layer paints it, and presses its enabled push buttons on a click. The
// dialog stays its maker's.
class CPlatformDialogWidget final : public QWidget {
 public:
    static constexpr int kRefreshMilliseconds = 100;
    CPlatformDialogWidget(HWND dialog, QWidget* parent);
    HWND Dialog() const noexcept { return m_dialog; }
    // What the dialog shows now (null once the dialog is gone).
    QImage Picture() const;
    // The visible push button under the point, null when none.
    HWND ButtonAt(QPoint point) const;

 protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

 private:
    void Refresh();
    HWND m_dialog;
    HWND m_pressed = nullptr;
    QImage m_shown;
    QTimer m_refresh;
};

// The placement of a widget's window as the placement record holds it, and its
// application (through CTQWindowPlacement::Apply, kept on the monitors).
TQWindowPlacementData CaptureWindowPlacement(const QWidget& window);
bool ApplyWindowPlacement(const CTQWindowPlacement& placement, QWidget& window);

// The modal About box: the side banner (151), the emblem (152), the product's
// name, the versions of the product, the development environment and the
// kernel, the edition, five links, and the credits and the licence.
class CAboutDlg : public QDialog {
 public:
    static constexpr const char* kCaption = "About Qevra Development Environment";

    // The texts of the product version (1150), the environment's version
    // (1151), the kernel's version (1152) and the edition (1153).
    CAboutDlg(const qev::editor::AboutTexts& texts, QWidget* parent = nullptr);

    QString VersionText(int id) const;
    CTQHyperLink* Link(int index) const { return m_links.at(static_cast<std::size_t>(index)); }
    // Credits... (1155) and License (1154) show the credits (text 155) and the
    // licence (text 156) in a modal text viewer.
    QPushButton* CreditsButton() const { return m_credits; }
    QPushButton* LicenseButton() const { return m_license; }

 private:
    std::array<QLabel*, 4> m_versions{};
    std::array<CTQHyperLink*, 5> m_links{};
    QPushButton* m_credits = nullptr;
    QPushButton* m_license = nullptr;
};

// What the two block window dialogs share.
class CBlockWindowDialog : public QDialog {
 public:
    ~CBlockWindowDialog() override;

    // Owned by the parent window, its centre (screen coordinates) where it is
    // first shown; false when it cannot be made (no parent widget needed).
    bool CreateAt(QWidget* parent, QPoint centre);
    // Whether the user can size it; the hosted window then follows.
    void SetResizable(bool resizable);
    bool IsResizable() const noexcept { return m_resizable; }
    // Takes the block's window into the dialog and sizes the dialog around it;
    // then the stored placement, else the centre point.
    void AttachBlockWindow(HWND handle);
    QWidget* HostedWindow() const { return m_hosted; }
    // A text that does not hold all nine numbers leaves the record empty.
    void SetPlacementText(const char* text);
    std::string GetPlacementText();
    // Called when the user closes the dialog, after its placement was stored.
    void SetClosedHandler(std::function<void()> closed) { m_closed = std::move(closed); }

 protected:
    explicit CBlockWindowDialog(Qt::WindowFlags flags);
    // The hosted window's place: its margins to the client area's edges.
    virtual QMargins HostMargins() const = 0;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

 private:
    void ApplySizeMode();
    // The kept placement, else centred on the centre point.
    void Place();

    QPointer<QWidget> m_hosted;
    bool m_ownsHosted = false;
    bool m_resizable = false;
    CTQWindowPlacement m_placement;
    QPoint m_centre;
    std::function<void()> m_closed;
    bool m_placePending = false;
};

// The block's about window with a Close button in the bottom-right corner.
class CBlockAboutDlg final : public CBlockWindowDialog {
 public:
    // The layout of the empty dialog, in pixels: its client size, the
    // placeholder of the hosted window and the Close button.
    static constexpr QSize kClientSize{279, 153};
    static constexpr QRect kPlaceholder{5, 5, 270, 112};
    static constexpr QRect kCloseButton{200, 122, 75, 26};

    CBlockAboutDlg();
    QPushButton* CloseButton() const { return m_close; }

 protected:
    QMargins HostMargins() const override;
    void resizeEvent(QResizeEvent* event) override;

 private:
    QPushButton* m_close = nullptr;
};

// The block's custom window as a tool window that it fills.
class CBlockCustomDlg final : public CBlockWindowDialog {
 public:
    CBlockCustomDlg();

 protected:
    QMargins HostMargins() const override { return {}; }
};

// One of a block view's two windows: opened on request (or only focused when
// open), its placement kept between openings, closed by the user or the view.
class CBlockWindowSlot final : public qev::editor::IBlockWindow {
 public:
    using Kind = qev::editor::BlockWindowKind;
    using Reporter = qev::editor::IBlockWindowFactory::Reporter;

    // The canvas window is the dialogs' owner and the frame of the centre
    // points of the view's openings.
    CBlockWindowSlot(Kind kind, Reporter report, QWidget* canvas = nullptr);
    ~CBlockWindowSlot() override;
    CBlockWindowSlot(const CBlockWindowSlot&) = delete;
    CBlockWindowSlot& operator=(const CBlockWindowSlot&) = delete;

    // Focuses the open dialog; otherwise makes it at the centre (screen
    // coordinates), has the block's layout make its window in it and shows it
    // with the kept placement. A block that makes no window reports 30066 and
    // the dialog goes.
    void Open(Qev::IBlockLayoutOperations& layout, QWidget* parent, QPoint centre, const std::string& label);
    // The same on the canvas window, the centre in its pixels.
    void Open(Qev::IBlockLayoutOperations& layout, CTQPoint centre, const std::string& label) override;
    // Keeps the placement, ends the block's window and the dialog.
    void Close() override;
    // "About [label]" or "[label] Custom Properties".
    void UpdateTitle(const std::string& label) override;
    void SetVisible(bool visible) override;

    bool IsOpen() const override { return m_dialog != nullptr; }
    CBlockWindowDialog* Dialog() const { return m_dialog; }
    // The kept placement (the open dialog's current one).
    std::string GetPlacementText() override;
    void SetPlacementText(const std::string& text) override { m_placement = text; }

 private:
    Kind m_kind;
    Reporter m_report;
    QPointer<QWidget> m_canvas;
    QPointer<CBlockWindowDialog> m_dialog;
    Qev::IBlockLayoutOperations* m_layout = nullptr;
    std::string m_placement;
};

// The dialogs of the block views of one canvas window.
class CQtBlockWindows final : public qev::editor::IBlockWindowFactory {
 public:
    explicit CQtBlockWindows(QWidget* canvas) : m_canvas(canvas) {}
    std::unique_ptr<qev::editor::IBlockWindow> CreateBlockWindow(qev::editor::BlockWindowKind kind,
                                                                  Reporter report) override;

 private:
    QPointer<QWidget> m_canvas;
};
