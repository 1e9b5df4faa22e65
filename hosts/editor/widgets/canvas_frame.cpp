#include "hosts/editor/widgets/canvas_frame.h"

#include <QApplication>
#include <QDockWidget>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStatusBar>
#include <QToolTip>

#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/controls/model/shared_strings.h"
#include "hosts/controls/shared_resources.h"

namespace {

constexpr int kIdleIntervalMs = 100;
constexpr int kPropertyWidth = 240;

// Commands run from the toolkit: no exception leaves the slot.
void RunCommand(CTQDrawView& view, int id)
{
    tqc::CatchBoundary("canvas command", [&] { view.OnCommand(id); });
}

}  // namespace

QKeySequence ToKeySequence(const ACCEL& accel)
{
    return QKeySequence(QString::fromUtf8(tqc::FormatAcceleratorText(accel).GetString()), QKeySequence::PortableText);
}

QIcon CommandIcon(int bitmapId)
{
    if (bitmapId == 0)
        return {};
    QImage image =
        tqc::LoadResourceImage(TQShared_GetModuleHINSTANCE(), static_cast<unsigned>(bitmapId), tqc::kBitmapType);
    if (image.isNull())
        return {};
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = qRgb(0, 128, 128);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                row[x] = 0;
    }
    return QIcon(QPixmap::fromImage(image));
}

IMenuBuilder& CTQQMenuBuilder::AddSubMenu(const CTQDrawCommand& command)
{
    QMenu* sub = m_menu.addMenu(QString::fromUtf8(command.GetText().GetString()));
    m_subMenus.push_back(std::make_unique<CTQQMenuBuilder>(*sub, m_view, m_shortcuts));
    return *m_subMenus.back();
}

void CTQQMenuBuilder::AddItem(const CTQDrawCommand& command)
{
    QAction* action = m_menu.addAction(CommandIcon(command.GetBitmapId()), QString::fromUtf8(command.GetText().GetString()));
    action->setData(command.GetId());
    action->setEnabled(command.IsEnabled());
    if (command.IsChecked()) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    if (command.GetAccel()) {
        action->setShortcut(ToKeySequence(*command.GetAccel()));
        // The context menu shows the keys; only the Edit menu's items take them.
        if (!m_shortcuts)
            action->setShortcutContext(Qt::WidgetShortcut);
    }
    action->setStatusTip(QString::fromUtf8(command.GetDescription().GetString()));
    CTQDrawView* view = &m_view;
    const int id = command.GetId();
    QObject::connect(action, &QAction::triggered, action, [view, id] { RunCommand(*view, id); });
}

bool CreateAlignToolbar(QToolBar& toolbar, std::function<CTQDrawView*()> view)
{
    struct Button {
        int id;
        int picture;
    };
    static constexpr Button kButtons[] = {{kCmdAlignLeft, 164}, {kCmdAlignRight, 165}, {kCmdAlignTop, 167},
                                          {kCmdAlignBottom, 166}, {0, 0},           {40975, 168},
                                          {40976, 169},           {40977, 170}};
    const QImage first = tqc::LoadResourceImage(TQShared_GetModuleHINSTANCE(), 164, tqc::kBitmapType);
    if (first.isNull())
        return false;
    toolbar.setIconSize(first.size());
    for (const Button& b : kButtons) {
        if (b.id == 0) {
            toolbar.addSeparator();
            continue;
        }
        const QIcon icon = CommandIcon(b.picture);
        if (icon.isNull())
            return false;
        QAction* action = toolbar.addAction(icon, QString());
        action->setData(b.id);
        action->setEnabled(false);
        const int id = b.id;
        QObject::connect(action, &QAction::triggered, action, [view, id] {
            if (CTQDrawView* v = view())
                RunCommand(*v, id);
        });
    }
    return true;
}

void UpdateCommandActions(const QList<QAction*>& actions, CTQDrawView& view)
{
    for (QAction* action : actions) {
        if (action->menu() != nullptr) {
            UpdateCommandActions(action->menu()->actions(), view);
            continue;
        }
        if (action->isSeparator() || !action->data().isValid())
            continue;
        const int id = action->data().toInt();
        const CTQCommandUI ui = view.GetCommandUI(id);
        action->setEnabled(ui.enabled);
        if (ui.checked || action->isCheckable()) {
            action->setCheckable(true);
            action->setChecked(ui.checked);
        }
        if ((id == kCmdEditUndo || id == kCmdEditRedo) && !ui.text.IsEmpty())
            action->setText(QString::fromUtf8(ui.text.GetString()));
    }
}

// ---- Frame ------------------------------------------------------------------------------------

CTQCanvasFrame::CTQCanvasFrame(QWidget* parent)
    : QMainWindow(parent), m_widget(new CTQDrawViewWidget(this)), m_properties(new CTQDrawPropTree)
{
    setWindowTitle("Canvas[*]");
    setCentralWidget(m_widget);
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("&Print...", QKeySequence::Print, this, [this] { OnFilePrint(); });
    file->addAction("Print Pre&view", this, [this] { OnFilePrintPreview(); });
    file->addSeparator();
    file->addAction("&Close", QKeySequence::Close, this, [this] { close(); });
    m_editMenu = menuBar()->addMenu("&Edit");  // the second menu, rebuilt by the view
    QObject::connect(m_editMenu, &QMenu::aboutToShow, this, [this] { UpdateCommandStates(); });
    m_alignBar = addToolBar("Align");
    CreateAlignToolbar(*m_alignBar, [this] { return m_view; });
    auto* dock = new QDockWidget("Properties", this);
    dock->setWidget(m_properties);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    m_properties->Create(QRect(0, 0, kPropertyWidth, 300), dock, 1, 0x10000000);
    m_properties->setMinimumWidth(kPropertyWidth);
    dock->setWidget(m_properties);
    statusBar();
    m_idle.setInterval(kIdleIntervalMs);
    QObject::connect(&m_idle, &QTimer::timeout, this, [this] { UpdateCommandStates(); });
    m_idle.start();
}

CTQCanvasFrame::~CTQCanvasFrame()
{
    if (m_view != nullptr) {
        m_view->SetHost(nullptr);
        m_view->SetPropertyCtrl(nullptr);
    }
}

void CTQCanvasFrame::SetView(CTQDrawView* view)
{
    m_view = view;
    m_widget->SetView(view);
    if (view != nullptr) {
        view->SetHost(this);
        view->SetPropertyCtrl(m_properties);
    }
}

void CTQCanvasFrame::UpdateCommandStates()
{
    if (m_view == nullptr)
        return;
    tqc::CatchBoundary("command states", [this] {
        UpdateCommandActions(m_editMenu->actions(), *m_view);
        UpdateCommandActions(m_alignBar->actions(), *m_view);
    });
}

void PrintCanvas(CTQDrawViewWidget& widget, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() == QDialog::Accepted)
        tqc::CatchBoundary("print", [&] { widget.Print(printer); });
}

void PrintCanvasDirect(CTQDrawViewWidget& widget, QWidget* parent)
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    // Without a default printer the user chooses where the pages go.
    if (printer.isNull()) {
        PrintCanvas(widget, parent);
        return;
    }
    QPrinter target(printer, QPrinter::HighResolution);
    tqc::CatchBoundary("print", [&] { widget.Print(target); });
}

void PreviewCanvasPrint(CTQDrawViewWidget& widget, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, parent);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&widget](QPrinter* target) {
        tqc::CatchBoundary("print preview", [&] { widget.Print(*target); });
    });
    preview.exec();
}

void CTQCanvasFrame::OnFilePrint() { PrintCanvas(*m_widget, this); }

void CTQCanvasFrame::OnFilePrintPreview() { PreviewCanvasPrint(*m_widget, this); }

void CTQCanvasFrame::ActivateFrame(CTQDrawView& /*view*/)
{
    activateWindow();
    raise();
}

void CTQCanvasFrame::OnModifiedChanged(CTQDrawView& /*view*/, bool modified) { setWindowModified(modified); }

void CTQCanvasFrame::RebuildEditMenu(CTQDrawView& view, CTQDrawCommandSet& commands)
{
    m_editMenu->clear();
    CTQQMenuBuilder builder(*m_editMenu, view, true);
    view.BuildMenu(commands, builder, false, nullptr, nullptr);
    UpdateCommandStates();
}

int TrackCommandsMenu(QMenu& menu, CTQDrawView& view, CTQDrawCommandSet& commands, CTQPoint screenPoint)
{
    CTQQMenuBuilder builder(menu, view, false);
    view.BuildMenu(commands, builder, true, nullptr, nullptr);
    // The chosen command runs through the view after the menu closed.
    for (QAction* action : menu.findChildren<QAction*>())
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
    const QAction* chosen = menu.exec(QPoint(screenPoint.x, screenPoint.y));
    return chosen != nullptr && chosen->data().isValid() ? chosen->data().toInt() : 0;
}

int CTQCanvasFrame::TrackPopupMenu(CTQDrawView& view, CTQDrawCommandSet& commands, CTQPoint screenPoint)
{
    QMenu menu(this);
    return TrackCommandsMenu(menu, view, commands, screenPoint);
}

void CTQCanvasFrame::ShowToolTip(CTQDrawView& /*view*/, const char* text, CTQPoint clientPoint)
{
    if (text == nullptr)
        QToolTip::hideText();
    else
        QToolTip::showText(m_widget->viewport()->mapToGlobal(QPoint(clientPoint.x, clientPoint.y)),
                           QString::fromUtf8(text), m_widget->viewport());
}

void CTQCanvasFrame::ReportError(CTQDrawView& /*view*/, const std::string& message)
{
    m_errors.push_back(message);
    statusBar()->showMessage(QString::fromStdString(message));
}

void CTQCanvasFrame::Beep() { QApplication::beep(); }
