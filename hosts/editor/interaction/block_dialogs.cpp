#include "hosts/editor/interaction/block_dialogs.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWindow>

#include "common/drawing/image_canvas.h"
#include "common/text/tq_string.h"
#include "common/threads/platform/win32_api.h"
#include "common/windows/dialog_controls.h"
#include "hosts/controls/controls_library.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/interaction/hyperlink.h"
#include "hosts/editor/interaction/interaction_resources.h"
#include "hosts/editor/widgets/text_viewer.h"
#include "hosts/controls/shared_resources.h"
#include "qev/IBlockLayoutOperations.h"

QWidget* WidgetOfWindowHandle(HWND handle) noexcept { return static_cast<QWidget*>(static_cast<void*>(handle)); }
HWND WindowHandleOfWidget(QWidget* widget) noexcept { return static_cast<HWND>(static_cast<void*>(widget)); }

// ---- A dialog of the platform's controls -----------------------------------

bool IsPlatformWindowHandle(HWND handle) noexcept { return handle && IsWindow(handle); }

CPlatformDialogWidget::CPlatformDialogWidget(HWND dialog, QWidget* parent) : QWidget(parent), m_dialog(dialog)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    RECT client{};
    if (IsWindow(m_dialog) && GetClientRect(m_dialog, &client))
        resize(static_cast<int>(client.right), static_cast<int>(client.bottom));
    // The controls change state without telling anyone (a button enabled by
    // the component's own edit): the picture is looked at again now and then.
    connect(&m_refresh, &QTimer::timeout, this, [this] { Refresh(); });
    m_refresh.start(kRefreshMilliseconds);
}

void CPlatformDialogWidget::Refresh()
{
    if (!IsWindow(m_dialog)) {
        m_refresh.stop();
        return;
    }
    const QImage picture = Picture();
    if (picture == m_shown) return;
    m_shown = picture;
    update();
}

QImage CPlatformDialogWidget::Picture() const
{
    RECT client{};
    if (!IsWindow(m_dialog) || !GetClientRect(m_dialog, &client) || client.right <= 0 || client.bottom <= 0)
        return {};
    QImage picture(static_cast<int>(client.right), static_cast<int>(client.bottom), QImage::Format_RGB32);
    picture.fill(Qt::black);
    {
        tqc::draw::CTQImageCanvas canvas(tqc::draw::ImageView::overBlock(
            picture.bits(), picture.width(), picture.height(), picture.bytesPerLine(), tqc::draw::PixelFormat::Bgrx32));
        tqc::windows::PaintDialog(canvas, m_dialog);
        canvas.detach();
    }
    return picture;
}

void CPlatformDialogWidget::paintEvent(QPaintEvent*)
{
    if (m_shown.isNull()) m_shown = Picture();
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
    painter.drawImage(0, 0, m_shown);
}

HWND CPlatformDialogWidget::ButtonAt(QPoint point) const
{
    struct Search {
        HWND dialog;
        POINT origin;
        QPoint point;
        HWND found;
    };
    RECT outer{};
    if (!IsWindow(m_dialog) || !GetWindowRect(m_dialog, &outer)) return nullptr;
    Search search{m_dialog, {outer.left, outer.top}, point, nullptr};
    EnumChildWindows(
        m_dialog,
        [](HWND child, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            char name[16] = {};
            GetClassName(child, name, sizeof name);
            const auto style = static_cast<DWORD>(GetWindowLongPtr(child, GWL_STYLE));
            RECT place{};
            if (QString(name).compare("BUTTON", Qt::CaseInsensitive) != 0 || !(style & WS_VISIBLE) ||
                !GetWindowRect(child, &place))
                return TRUE;
            const QRect area(static_cast<int>(place.left - s.origin.x), static_cast<int>(place.top - s.origin.y),
                             static_cast<int>(place.right - place.left), static_cast<int>(place.bottom - place.top));
            if (!area.contains(s.point)) return TRUE;
            s.found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void CPlatformDialogWidget::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton ? ButtonAt(event->position().toPoint()) : nullptr;
    event->accept();
}

void CPlatformDialogWidget::mouseReleaseEvent(QMouseEvent* event)
{
    HWND pressed = m_pressed;
    m_pressed = nullptr;
    event->accept();
    // A press is a click where it is released over the same enabled button.
    if (!pressed || event->button() != Qt::LeftButton || ButtonAt(event->position().toPoint()) != pressed ||
        !IsWindowEnabled(pressed))
        return;
    SendMessage(pressed, BM_CLICK, 0, 0);
    Refresh();
}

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
    // The block owns its window: it must not go with the dialog (the widget
    // that shows a dialog of the platform's controls is the dialog's own).
    if (m_ownsHosted) {
        delete m_hosted.data();
    } else if (m_hosted && m_hosted->parentWidget() == this) {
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
    // A window of the platform's controls (a component's dialog) is shown by a
    // widget of ours; any other handle is a window of the hosted backend.
    QWidget* hosted = nullptr;
    if (IsPlatformWindowHandle(handle)) {
        hosted = new CPlatformDialogWidget(handle, this);
        m_ownsHosted = true;
    } else {
        hosted = WidgetOfWindowHandle(handle);
    }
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
