#include "hosts/editor/interaction/block_dialogs.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWindow>

#include "common/text/tq_string.h"
#include "hosts/controls/controls_library.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/interaction/hyperlink.h"
#include "hosts/editor/interaction/interaction_resources.h"
#include "hosts/editor/widgets/text_viewer.h"
#include "hosts/controls/shared_resources.h"
#include "qev/IBlockLayoutOperations.h"

QWidget* WidgetOfWindowHandle(HWND handle) noexcept { return static_cast<QWidget*>(static_cast<void*>(handle)); }
HWND WindowHandleOfWidget(QWidget* widget) noexcept { return static_cast<HWND>(static_cast<void*>(widget)); }

// ---- Placement --------------------------------------------------------------

namespace {

class CPlacedWidget final : public ITQPlacedWindow {
 public:
    explicit CPlacedWidget(QWidget& widget) : m_widget(widget) {}
    bool HasSizingBorder() const override { return m_widget.minimumSize() != m_widget.maximumSize(); }
    CTQRect GetWindowRect() const override { return tqc::ToRect(m_widget.frameGeometry()); }
    bool SetWindowPlacement(const TQWindowPlacementData& placement) override
    {
        // The normal rectangle is the outer one; the widget's geometry is its client area.
        const QRect frame = m_widget.frameGeometry();
        const QRect client = m_widget.geometry();
        const QMargins border(client.left() - frame.left(), client.top() - frame.top(),
                              frame.right() - client.right(), frame.bottom() - client.bottom());
        const QRect outer = tqc::ToQRect(placement.normalPosition);
        m_widget.setGeometry(outer.marginsRemoved(border));
        if (placement.showCmd == SW_SHOWMAXIMIZED) m_widget.showMaximized();
        return true;
    }

 private:
    QWidget& m_widget;
};

}  // namespace

TQWindowPlacementData CaptureWindowPlacement(const QWidget& window)
{
    TQWindowPlacementData data{};
    data.length = sizeof(TQWindowPlacementData);
    data.showCmd = window.isMaximized() ? SW_SHOWMAXIMIZED : window.isMinimized() ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    data.minPosition = {-1, -1};
    data.maxPosition = {-1, -1};
    QRect outer = window.frameGeometry();
    if (window.isMaximized() || window.isMinimized()) {
        const QRect normal = window.normalGeometry();
        const QRect client = window.geometry();
        outer = normal.marginsAdded(QMargins(client.left() - outer.left(), client.top() - outer.top(),
                                             outer.right() - client.right(), outer.bottom() - client.bottom()));
    }
    data.normalPosition = tqc::ToRect(outer);
    return data;
}

bool ApplyWindowPlacement(const CTQWindowPlacement& placement, QWidget& window)
{
    CPlacedWidget placed(window);
    return placement.Apply(placed, true, false);
}

// ---- About box --------------------------------------------------------------

namespace {

struct AboutLink {
    const char* text;
    const char* target;
};
// The maker's web site, e-mail address, problem reporting site, forum and the product's site.
constexpr std::array<AboutLink, 5> kAboutLinks{{
    {"www.tenquil.com", "https://www.tenquil.com"},
    {"qevra@tenquil.com", "mailto:qevra@tenquil.com"},
    {"www.tenquil.com/qevra/support", "https://www.tenquil.com/qevra/support"},
    {"forum.tenquil.com/qevra", "https://forum.tenquil.com/qevra"},
    {"www.tenquil.com/qevra", "https://www.tenquil.com/qevra"},
}};

}  // namespace

CAboutDlg::CAboutDlg(const qev::editor::AboutTexts& texts, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(kCaption);
    setModal(true);
    auto* grid = new QGridLayout;
    auto* product = new QLabel("<b>Qevra</b><br>Development Environment");
    grid->addWidget(product, 0, 0);
    auto* emblem = new QLabel;
    emblem->setPixmap(QPixmap::fromImage(InteractionPicture(152, tqc::kBitmapType)));
    grid->addWidget(emblem, 0, 1, Qt::AlignRight);
    const char* captions[] = {"Version", "Environment version", "Kernel version", "Edition"};
    const std::string values[] = {texts.version, texts.version, texts.kernelVersion, texts.edition};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(captions[i]), i + 1, 0);
        m_versions[static_cast<std::size_t>(i)] = new QLabel(QString::fromStdString(values[i]));
        grid->addWidget(m_versions[static_cast<std::size_t>(i)], i + 1, 1);
    }
    auto addLink = [&](int index, int row, const char* caption) {
        if (caption) grid->addWidget(new QLabel(caption), row, 0);
        const AboutLink& link = kAboutLinks[static_cast<std::size_t>(index)];
        m_links[static_cast<std::size_t>(index)] = new CTQHyperLink(link.text, link.target);
        m_links[static_cast<std::size_t>(index)]->SetAutoSize(false);
        grid->addWidget(m_links[static_cast<std::size_t>(index)], row, 1);
    };
    addLink(0, 5, "Web site");
    addLink(1, 6, "E-mail");
    addLink(2, 7, "Please report bugs to:");
    addLink(3, 8, "Please report feedback to:");
    addLink(4, 9, "Product");
    grid->addWidget(new QLabel("Tenquil\nAll rights reserved."), 10, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    m_license = new QPushButton("License");
    m_credits = new QPushButton("Credits...");
    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    const auto showText = [this](const char* title, unsigned id) {
        qev::editor::CReadOnlyTextDlg viewer(this);
        viewer.SetTitle(title);
        viewer.SetText(InteractionText(id));
        viewer.exec();
    };
    connect(m_credits, &QPushButton::clicked, this, [showText] { showText("Credits", 155); });
    connect(m_license, &QPushButton::clicked, this, [showText] { showText("License", 156); });
    buttons->addWidget(m_license);
    buttons->addWidget(m_credits);
    buttons->addStretch();
    buttons->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* column = new QVBoxLayout;
    column->addLayout(grid);
    column->addStretch();
    column->addLayout(buttons);
    auto* row = new QHBoxLayout(this);
    auto* banner = new QLabel;
    banner->setPixmap(QPixmap::fromImage(InteractionPicture(151, tqc::kBitmapType)));
    banner->setAlignment(Qt::AlignTop);
    row->addWidget(banner);
    row->addLayout(column, 1);
}

QString CAboutDlg::VersionText(int id) const
{
    if (id < 1150 || id > 1153) return {};
    return m_versions[static_cast<std::size_t>(id - 1150)]->text();
}

// ---- Block window dialogs ---------------------------------------------------

CBlockWindowDialog::CBlockWindowDialog(Qt::WindowFlags flags) : QDialog(nullptr, flags)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CBlockWindowDialog::~CBlockWindowDialog()
{
    // The block owns its window: it must not go with the dialog.
    if (m_hosted && m_hosted->parentWidget() == this) {
        m_hosted->hide();
        m_hosted->setParent(nullptr);
    }
}

bool CBlockWindowDialog::CreateAt(QWidget* parent, QPoint centre)
{
    if (parent) setParent(parent, windowFlags());
    m_centre = centre;
    ApplySizeMode();
    return true;
}

void CBlockWindowDialog::SetResizable(bool resizable)
{
    m_resizable = resizable;
    ApplySizeMode();
}

void CBlockWindowDialog::ApplySizeMode()
{
    if (m_resizable) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setSizeGripEnabled(true);
    } else {
        setSizeGripEnabled(false);
        setFixedSize(size());
    }
}

void CBlockWindowDialog::AttachBlockWindow(HWND handle)
{
    QWidget* hosted = WidgetOfWindowHandle(handle);
    if (!hosted) return;
    if (hosted->parentWidget() != this) hosted->setParent(this);
    m_hosted = hosted;
    const QMargins margins = HostMargins();
    const QSize client = hosted->size().grownBy(margins);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(client);
    hosted->move(margins.left(), margins.top());
    ApplySizeMode();
    Place();
    // Once shown its frame is known: placed again then.
    m_placePending = !isVisible();
    hosted->show();
}

void CBlockWindowDialog::Place()
{
    if (m_placement.IsValid() && ApplyWindowPlacement(m_placement, *this)) return;
    QRect frame = frameGeometry();
    frame.moveCenter(m_centre);
    move(frame.topLeft());
}

void CBlockWindowDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_placePending) return;
    m_placePending = false;
    Place();
}

void CBlockWindowDialog::SetPlacementText(const char* text)
{
    if (!m_placement.FromText(text)) m_placement.Clear();
    if (m_placement.IsValid() && isVisible()) ApplyWindowPlacement(m_placement, *this);
}

std::string CBlockWindowDialog::GetPlacementText()
{
    if (isVisible()) static_cast<TQWindowPlacementData&>(m_placement) = CaptureWindowPlacement(*this);
    if (!m_placement.IsValid()) return {};
    CTQString text;
    m_placement.ToText(text);
    return text.GetString();
}

void CBlockWindowDialog::closeEvent(QCloseEvent* event)
{
    static_cast<TQWindowPlacementData&>(m_placement) = CaptureWindowPlacement(*this);
    event->accept();
    if (m_closed) m_closed();
}

void CBlockWindowDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape closes as the close box does (a dialog would only hide).
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CBlockWindowDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_hosted && m_resizable) {
        const QMargins margins = HostMargins();
        m_hosted->resize(size().shrunkBy(margins));
    }
}

CBlockAboutDlg::CBlockAboutDlg() : CBlockWindowDialog(Qt::Dialog)
{
    setWindowTitle("About Dialog");
    resize(kClientSize);
    m_close = new QPushButton("Close", this);
    m_close->setGeometry(kCloseButton);
    connect(m_close, &QPushButton::clicked, this, [this] { close(); });
}

QMargins CBlockAboutDlg::HostMargins() const
{
    return {kPlaceholder.left(), kPlaceholder.top(), kClientSize.width() - kPlaceholder.right() - 1,
            kClientSize.height() - kPlaceholder.bottom() - 1};
}

void CBlockAboutDlg::resizeEvent(QResizeEvent* event)
{
    CBlockWindowDialog::resizeEvent(event);
    // The Close button keeps its size and its gaps to the right and bottom edges.
    const int rightGap = kClientSize.width() - kCloseButton.left();
    const int bottomGap = kClientSize.height() - kCloseButton.top();
    m_close->move(width() - rightGap, height() - bottomGap);
}

CBlockCustomDlg::CBlockCustomDlg() : CBlockWindowDialog(Qt::Tool) {}

// ---- The slot ---------------------------------------------------------------

CBlockWindowSlot::CBlockWindowSlot(Kind kind, Reporter report, QWidget* canvas)
    : m_kind(kind), m_report(std::move(report)), m_canvas(canvas)
{
}

CBlockWindowSlot::~CBlockWindowSlot() { Close(); }

void CBlockWindowSlot::Open(Qev::IBlockLayoutOperations& layout, CTQPoint centre, const std::string& label)
{
    QWidget* canvas = m_canvas;
    const QPoint point(centre.x, centre.y);
    Open(layout, canvas, canvas ? canvas->mapToGlobal(point) : point, label);
}

void CBlockWindowSlot::Open(Qev::IBlockLayoutOperations& layout, QWidget* parent, QPoint centre,
                            const std::string& label)
{
    if (m_dialog) {
        m_dialog->show();
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    CBlockWindowDialog* dialog = nullptr;
    if (m_kind == Kind::About)
        dialog = new CBlockAboutDlg;
    else
        dialog = new CBlockCustomDlg;
    if (!dialog->CreateAt(parent, centre)) {
        delete dialog;
        return;
    }
    const HWND client = WindowHandleOfWidget(dialog);
    HWND window = nullptr;
    bool resizable = false;
    try {
        if (m_kind == Kind::About) {
            window = layout.CreateInfoWindow(client);
            resizable = layout.GetInfoWindowFlag();
        } else {
            window = layout.CreateCustomWindow(client);
            resizable = layout.GetCustomWindowFlag();
        }
    } catch (...) {
        // A block that has no such window may refuse by throwing: it made none.
        window = nullptr;
    }
    if (!window) {
        if (m_report) m_report(qev::editor::FindEditorString(30066));
        delete dialog;
        return;
    }
    m_dialog = dialog;
    m_layout = &layout;
    dialog->SetResizable(resizable);
    dialog->SetPlacementText(m_placement.c_str());
    dialog->AttachBlockWindow(window);
    dialog->SetClosedHandler([this] { Close(); });
    UpdateTitle(label);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void CBlockWindowSlot::Close()
{
    if (!m_dialog) return;
    CBlockWindowDialog* dialog = m_dialog;
    m_dialog = nullptr;
    m_placement = dialog->GetPlacementText();
    dialog->SetClosedHandler({});
    dialog->hide();
    // The block's window goes before the dialog that holds it.
    if (m_layout) {
        if (m_kind == Kind::About)
            m_layout->DestroyInfoWindow();
        else
            m_layout->DestroyCustomWindow();
    }
    m_layout = nullptr;
    dialog->deleteLater();
}

void CBlockWindowSlot::UpdateTitle(const std::string& label)
{
    if (!m_dialog) return;
    CTQString title;
    title.Format(qev::editor::FindEditorString(m_kind == Kind::About ? 30067 : 30068), label.c_str());
    m_dialog->setWindowTitle(title.GetString());
}

void CBlockWindowSlot::SetVisible(bool visible)
{
    if (!m_dialog) return;
    // A hidden dialog keeps the placement it had when shown.
    if (!visible && m_dialog->isVisible()) m_placement = m_dialog->GetPlacementText();
    m_dialog->setVisible(visible);
}

std::string CBlockWindowSlot::GetPlacementText()
{
    if (m_dialog && m_dialog->isVisible()) m_placement = m_dialog->GetPlacementText();
    return m_placement;
}

std::unique_ptr<qev::editor::IBlockWindow> CQtBlockWindows::CreateBlockWindow(qev::editor::BlockWindowKind kind,
                                                                               Reporter report)
{
    return std::make_unique<CBlockWindowSlot>(kind, std::move(report), m_canvas);
}
