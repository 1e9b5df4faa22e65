#include "hosts/editor/bars/property_bar.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cstdio>

#include "hosts/controls/button.h"
#include "hosts/editor/bars/bar_strings.h"
#include "hosts/editor/bars/console_bar.h"
#include "hosts/editor/core/app_ext.h"
#include "hosts/editor/core/editor_strings.h"
#include "qev/IException.h"

namespace qev::editor {
namespace {

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Runs a handler's work; nothing it throws leaves the handler.
template <class Work>
void Guarded(Work&& work)
{
    try {
        work();
    } catch (...) {
    }
}

constexpr const char* kExportFailed = "Failed to open the selected file for writing";

}  // namespace

void FillBlockClassCredits(Qev::ISignedObjectClass& blockClass, SelectedBlock& block)
{
    const auto entry = [](const Qev::IObjectClass& c) {
        return CreditEntry{c.GetName() ? c.GetName() : "", c.GetDescription() ? c.GetDescription() : ""};
    };
    block.className = blockClass.GetName() ? blockClass.GetName() : "";
    block.company.reset();
    block.licence.reset();
    block.authors.clear();
    if (const Qev::IObjectClass* company = blockClass.GetCompany())
        block.company = entry(*company);
    if (const Qev::IObjectClass* licence = blockClass.GetLicence())
        block.licence = entry(*licence);
    if (const auto* authors = blockClass.GetAuthors())
        for (std::int32_t i = 0; i < authors->GetCount(); ++i)
            if (const Qev::IObjectClass* author = authors->GetAt(i))
                block.authors.push_back(entry(*author));
}

// ---- Host dialogs ----------------------------------------------------------------------------

bool IPropertyBarHost::Ask(const std::string& question)
{
    return QMessageBox::question(QApplication::activeWindow(), Q(FindEditorString(IDS_QUESTION_TITLE)), Q(question),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

std::string IPropertyBarHost::AskExportFile(QWidget* parent)
{
    QFileDialog dialog(parent, QString(), QStringLiteral("qevra_profiling_data.txt"),
                       QStringLiteral("Text files (*.txt);;All Files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdString();
}

void IPropertyBarHost::ShowError(QWidget* parent, const std::string& text)
{
    QMessageBox::critical(parent, Q(FindEditorString(IDS_ERROR_TITLE)), Q(text));
}

void IPropertyBarHost::ShowText(QWidget* parent, const std::string& title, const std::string& text)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(Q(title));
    auto* box = new QTextEdit(&dialog);
    box->setReadOnly(true);
    box->setPlainText(Q(text));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(box);
    layout->addWidget(buttons);
    dialog.resize(420, 300);
    dialog.exec();
}

// ---- Pages -----------------------------------------------------------------------------------

CPropertyBaseDlg::CPropertyBaseDlg(CPropertyBar& bar, QWidget* parent) : QWidget(parent), m_bar(bar), m_row(new QWidget(this))
{
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
}

CTQButton* CPropertyBaseDlg::AddButton(int id, bool checkBox, int standardIcon, std::function<void()> command)
{
    auto* button = new CTQButton(m_row);
    button->setObjectName(QStringLiteral("Button%1").arg(id));
    if (checkBox)
        button->SetButtonStyle(BS_CHECKBOX);
    button->SetFlat(TRUE);
    const QIcon icon = style()->standardIcon(static_cast<QStyle::StandardPixmap>(standardIcon));
    button->SetIcon(icon.pixmap(16, 16).toImage(), QImage(), true);
    button->setFixedSize(24, 22);
    button->SetTooltipText(QString::fromStdString(BarString(static_cast<unsigned>(id))));
    connect(button, &QPushButton::clicked, this, [this, command = std::move(command)] {
        Guarded([&] {
            command();
            if (m_toolTips)
                EnablePageToolTips(true);
        });
    });
    static_cast<QHBoxLayout*>(m_row->layout())->addWidget(button);
    m_buttons.emplace_back(id, button);
    return button;
}

void CPropertyBaseDlg::AddSeparator()
{
    auto* line = new QFrame(m_row);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    static_cast<QHBoxLayout*>(m_row->layout())->addWidget(line);
}

void CPropertyBaseDlg::Finish(QWidget* content)
{
    static_cast<QHBoxLayout*>(m_row->layout())->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_row);
    layout->addWidget(content, 1);
}

CTQButton* CPropertyBaseDlg::GetButton(int id) const
{
    for (const auto& [buttonId, button] : m_buttons)
        if (buttonId == id)
            return button;
    return nullptr;
}

void CPropertyBaseDlg::EnablePageToolTips(bool enable)
{
    for (const auto& [id, button] : m_buttons) {
        if (enable)
            button->SetTooltipText(QString::fromStdString(BarString(static_cast<unsigned>(id))));
        button->ActivateTooltip(enable ? TRUE : FALSE);
    }
    m_toolTips = enable;
}

CPropertyParamDlg::CPropertyParamDlg(CPropertyBar& bar, QWidget* parent)
    : CPropertyBaseDlg(bar, parent), m_control(new CTQDrawPropTree(this))
{
    setObjectName(QStringLiteral("ParamsPage"));
    AddButton(1003, true, QStyle::SP_FileDialogListView, [this] { SetViewMode(1); });
    AddButton(1004, true, QStyle::SP_FileDialogDetailedView, [this] { SetViewMode(0); });
    AddSeparator();
    AddButton(1005, false, QStyle::SP_FileDialogContentsView, [this] {
        SelectedBlock block;
        if (m_bar.GetHost().GetSelectedBlock(block) && block.showCustomDialog)
            block.showCustomDialog();
    });
    AddButton(1006, false, QStyle::SP_MessageBoxInformation, [this] {
        SelectedBlock block;
        if (m_bar.GetHost().GetSelectedBlock(block) && block.showAboutDialog)
            block.showAboutDialog();
    });
    m_control->setObjectName(QStringLiteral("PropertyCtrl"));
    Finish(m_control);
    SetViewMode(1);
}

void CPropertyParamDlg::SetViewMode(int mode)
{
    m_viewMode = mode;
    m_control->SetViewCategorized(mode == 1);
    UpdatePageCmdUI();
}

void CPropertyParamDlg::FocusPageContent()
{
    m_control->setFocus();
}

void CPropertyParamDlg::UpdatePageCmdUI()
{
    SelectedBlock block;
    const bool one = m_bar.GetHost().GetSelectedBlock(block);
    if (GetButton(1003)->GetCheck() != (m_viewMode == 1 ? TRUE : FALSE))
        GetButton(1003)->SetCheck(m_viewMode == 1);
    if (GetButton(1004)->GetCheck() != (m_viewMode == 0 ? TRUE : FALSE))
        GetButton(1004)->SetCheck(m_viewMode == 0);
    GetButton(1005)->setEnabled(one && static_cast<bool>(block.showCustomDialog));
    GetButton(1006)->setEnabled(one && static_cast<bool>(block.showAboutDialog));
}

CPropertyDescrDlg::CPropertyDescrDlg(CPropertyBar& bar, QWidget* parent)
    : CPropertyBaseDlg(bar, parent), m_title(new QLineEdit(this)), m_text(new QTextEdit(this))
{
    setObjectName(QStringLiteral("DescrPage"));
    AddButton(1102, true, QStyle::SP_FileDialogInfoView, [this] { ToggleDetailed(); });
    AddSeparator();
    AddButton(1163, false, QStyle::SP_DialogHelpButton, [this] { ShowCredits(); });
    AddButton(1007, false, QStyle::SP_FileIcon, [this] { ShowLicence(); });
    AddButton(1006, false, QStyle::SP_MessageBoxInformation, [this] {
        SelectedBlock block;
        if (m_bar.GetHost().GetSelectedBlock(block) && block.showAboutDialog)
            block.showAboutDialog();
    });
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 3, 3);
    layout->setSpacing(2);
    m_title->setObjectName(QStringLiteral("DescrTitle"));
    m_title->setReadOnly(true);
    m_text->setObjectName(QStringLiteral("DescrText"));
    m_text->setReadOnly(true);
    m_text->setWordWrapMode(QTextOption::WordWrap);
    m_text->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_text, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        Guarded([&] {
            ExecReadOnlyTextMenu(
                m_text, m_text->viewport()->mapToGlobal(point), m_text->textCursor().hasSelection(),
                [this] { m_text->copy(); }, [this] { m_text->selectAll(); });
        });
    });
    m_title->setFont(ConsoleFont());
    m_text->setFont(ConsoleFont());
    layout->addWidget(m_title);
    layout->addWidget(m_text, 1);
    Finish(content);
}

void CPropertyDescrDlg::Refresh()
{
    m_title->setText(Q(m_model.GetTitle()));
    m_title->setCursorPosition(0);
    m_text->setPlainText(Q(m_model.GetText()));
}

void CPropertyDescrDlg::ToggleDetailed()
{
    m_model.SetDetailed(!m_model.IsDetailed());
    m_text->setPlainText(Q(m_model.GetText()));
    UpdatePageCmdUI();
}

void CPropertyDescrDlg::ShowCredits()
{
    SelectedBlock block;
    if (!m_bar.GetHost().GetSelectedBlock(block))
        return;
    m_bar.GetHost().ShowText(this, CreditsTitle(block.className),
                             CreditsText(block.company ? &*block.company : nullptr, block.authors));
}

void CPropertyDescrDlg::ShowLicence()
{
    SelectedBlock block;
    if (m_bar.GetHost().GetSelectedBlock(block) && block.licence)
        m_bar.GetHost().ShowText(this, block.licence->name, block.licence->description);
}

void CPropertyDescrDlg::FocusPageContent()
{
    m_text->setFocus();
}

void CPropertyDescrDlg::UpdatePageCmdUI()
{
    SelectedBlock block;
    const bool one = m_bar.GetHost().GetSelectedBlock(block);
    if (GetButton(1102)->GetCheck() != (m_model.IsDetailed() ? TRUE : FALSE))
        GetButton(1102)->SetCheck(m_model.IsDetailed());
    GetButton(1163)->setEnabled(one && (block.company || !block.authors.empty()));
    GetButton(1007)->setEnabled(one && block.licence.has_value());
    GetButton(1006)->setEnabled(one && static_cast<bool>(block.showAboutDialog));
}

CPropertyProfilingDlg::CPropertyProfilingDlg(CPropertyBar& bar, QWidget* parent)
    : CPropertyBaseDlg(bar, parent), m_tree(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("ProfilingPage"));
    AddButton(1102, true, QStyle::SP_FileDialogInfoView, [this] { SetDetailed(!m_detailed); });
    AddSeparator();
    AddButton(1172, false, QStyle::SP_BrowserReload, [this] { m_bar.GetHost().RefreshActiveView(); });
    AddButton(1173, false, QStyle::SP_DialogResetButton, [this] { ResetSelected(); });
    AddButton(1174, false, QStyle::SP_TrashIcon, [this] { ResetAll(); });
    AddSeparator();
    AddButton(1175, true, QStyle::SP_MediaPlay, [this] {
        m_bar.GetHost().SetProfilingAutoreset(GetButton(1175)->GetCheck() != FALSE);
    });
    AddSeparator();
    AddButton(1176, false, QStyle::SP_DialogSaveButton, [this] { Export(); });
    m_tree->setObjectName(QStringLiteral("ProfilingTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    Finish(m_tree);
    UpdatePageCmdUI();
}

ProfilingSnapshot CPropertyProfilingDlg::Snapshot()
{
    IPropertyBarHost& host = m_bar.GetHost();
    Qev::IProfiler* profiler = host.GetProfiler();
    if (!profiler)
        return {};
    std::string title;
    Qev::IPatch* patch = host.GetActivePatch(title);
    return TakeProfilingSnapshot(*profiler, patch, title, patch ? host.GetProfilingSelection() : std::vector<ProfilingSelection>{});
}

void CPropertyProfilingDlg::Refresh()
{
    const QSignalBlocker block(m_tree);
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    const std::function<void(QTreeWidgetItem*, const ProfilingItem&)> add = [&](QTreeWidgetItem* parent,
                                                                               const ProfilingItem& item) {
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        node->setText(0, Q(item.text));
        node->setData(0, Qt::UserRole, item.kind);
        node->setData(0, Qt::UserRole + 1, static_cast<qlonglong>(item.time));
        for (const ProfilingItem& child : item.children)
            add(node, child);
    };
    for (const ProfilingItem& root : BuildProfilingTree(Snapshot(), m_detailed))
        add(nullptr, root);
    m_tree->collapseAll();
    m_tree->setUpdatesEnabled(true);
}

void CPropertyProfilingDlg::Clear()
{
    m_tree->clear();
}

void CPropertyProfilingDlg::SetDetailed(bool detailed)
{
    m_detailed = detailed;
    Refresh();
    UpdatePageCmdUI();
}

void CPropertyProfilingDlg::ResetSelected()
{
    IPropertyBarHost& host = m_bar.GetHost();
    if (!host.Ask(BarString(IDS_PROFILING_CLEAR_SELECTED)))
        return;
    std::string title;
    Qev::IProfiler* profiler = host.GetProfiler();
    if (!profiler || !host.GetActivePatch(title))
        return;
    for (const ProfilingSelection& selected : host.GetProfilingSelection())
        if (selected.object)
            ResetObjectProfiling(*profiler, selected.object);
    Refresh();
}

void CPropertyProfilingDlg::ResetAll()
{
    IPropertyBarHost& host = m_bar.GetHost();
    if (!host.Ask(BarString(IDS_PROFILING_CLEAR_ALL)))
        return;
    if (Qev::IProfiler* profiler = host.GetProfiler())
        profiler->ResetStatistics();
    Refresh();
}

bool CPropertyProfilingDlg::Export()
{
    IPropertyBarHost& host = m_bar.GetHost();
    const std::string path = host.AskExportFile(window());
    if (path.empty())
        return false;
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        host.ShowError(window(), kExportFailed);
        return false;
    }
    bool written = false;
    try {
        const std::string text = ExportProfilingText(Snapshot(), m_detailed);
        written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    } catch (const Qev::IException& failure) {
        host.ShowError(window(), BarString(IDS_PROFILING_EXPORT_ERROR) + "\r\n" +
                                     (failure.GetDescription() ? failure.GetDescription() : ""));
    }
    // A full disk shows when the file is closed.
    if (std::fclose(file) != 0 || !written) {
        if (written)
            host.ShowError(window(), kExportFailed);
        return false;
    }
    return true;
}

void CPropertyProfilingDlg::FocusPageContent()
{
    m_tree->setFocus();
}

void CPropertyProfilingDlg::UpdatePageCmdUI()
{
    if (GetButton(1102)->GetCheck() != (m_detailed ? TRUE : FALSE))
        GetButton(1102)->SetCheck(m_detailed);
    const bool autoreset = m_bar.GetHost().GetProfilingAutoreset();
    if (GetButton(1175)->GetCheck() != (autoreset ? TRUE : FALSE))
        GetButton(1175)->SetCheck(autoreset);
}

// ---- The bar ---------------------------------------------------------------------------------

CPropertyBar::CPropertyBar(IPropertyBarHost& host, const CTQWinAppExt* settings, bool profilingEnabled, QWidget* parent)
    : QWidget(parent), m_host(host), m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("PropertyBar"));
    m_tabs->setObjectName(QStringLiteral("PropertyTabs"));
    m_tabs->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    m_param = new CPropertyParamDlg(*this, this);
    m_descr = new CPropertyDescrDlg(*this, this);
    m_profiling = new CPropertyProfilingDlg(*this, this);
    m_profiling->hide();
    m_tabs->addTab(m_param, Q(BarString(IDS_TAB_PARAMS)));
    m_tabs->addTab(m_descr, Q(BarString(IDS_TAB_DESCR)));
    int stored = 0;
    if (settings) {
        m_param->SetViewMode(settings->GetProfileInt("PropertyParamDlg", "Categorized", 0) == 1 ? 1 : 0);
        if (const int width = settings->GetProfileInt("PropertyParamDlg", "SplitterWidth", 0); width > 0)
            m_param->GetControl()->SetSplitterWidth(width);
        if (const int height = settings->GetProfileInt("PropertyParamDlg", "InfoHeight", 0); height > 0)
            m_param->GetControl()->SetDescriptionHeight(height);
        m_descr->GetModel().SetDetailed(settings->GetProfileInt("PropertyDescrDlg", "Detailed", 0) != 0);
        m_profiling->SetDetailed(settings->GetProfileInt("PropertyProfilingDlg", "Detailed", 0) != 0);
        stored = settings->GetProfileInt("PropertyBar", "SelectedTab", 0);
    }
    ShowProfilingTab(profilingEnabled);
    m_tabModel.ShowStoredTab(stored);
    m_tabs->setCurrentIndex(m_tabModel.GetShownPage());
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        Guarded([&] {
            m_tabModel.SelectTab(index);
            ShowPage(m_tabModel.GetShownPage());
        });
    });
    m_descr->UpdatePageCmdUI();
}

void CPropertyBar::SaveSettings(CTQWinAppExt& settings) const
{
    settings.WriteProfileInt("PropertyBar", "SelectedTab", m_tabModel.GetShownPage());
    settings.WriteProfileInt("PropertyParamDlg", "Categorized", m_param->GetViewMode());
    settings.WriteProfileInt("PropertyParamDlg", "SplitterWidth", m_param->GetControl()->GetSplitterWidth());
    settings.WriteProfileInt("PropertyParamDlg", "InfoHeight", m_param->GetControl()->GetDescriptionHeight());
    settings.WriteProfileInt("PropertyDescrDlg", "Detailed", m_descr->GetModel().IsDetailed() ? 1 : 0);
    settings.WriteProfileInt("PropertyProfilingDlg", "Detailed", m_profiling->IsDetailed() ? 1 : 0);
}

void CPropertyBar::ShowPage(int index)
{
    if (m_tabs->currentIndex() != index)
        m_tabs->setCurrentIndex(index);
    if (auto* page = dynamic_cast<CPropertyBaseDlg*>(m_tabs->widget(index)))
        page->FocusPageContent();
}

void CPropertyBar::SetSelectionDescription(const std::string& title, const std::string& shortText,
                                           const std::string& longText)
{
    m_descr->GetModel().SetSelectionTexts({title, shortText, longText});
    m_descr->Refresh();
}

void CPropertyBar::SetCatalogDescription(const std::string& title, const std::string& shortText,
                                         const std::string& longText)
{
    m_descr->GetModel().SetCatalogTexts({title, shortText, longText});
    m_descr->Refresh();
}

void CPropertyBar::ShowDescriptionSource(int source)
{
    if (m_descr->GetModel().SetSource(source))
        m_descr->Refresh();
}

void CPropertyBar::ShowProfilingTab(bool show)
{
    if (!m_tabModel.ShowProfilingTab(show))
        return;
    const QSignalBlocker block(m_tabs);
    if (show)
        m_tabs->addTab(m_profiling, Q(BarString(IDS_TAB_PROFILING)));
    else
        m_tabs->removeTab(CPropertyBarTabs::kProfiling);
    m_tabs->setCurrentIndex(m_tabModel.GetShownPage());
}

void CPropertyBar::EnableBarToolTips(bool enable)
{
    for (CPropertyBaseDlg* page : {static_cast<CPropertyBaseDlg*>(m_param), static_cast<CPropertyBaseDlg*>(m_descr),
                                   static_cast<CPropertyBaseDlg*>(m_profiling)})
        page->EnablePageToolTips(enable);
}

void CPropertyBar::ActivateChild()
{
    ShowPage(m_tabModel.GetShownPage());
}

void CPropertyBar::UpdateCmdUI()
{
    if (auto* page = dynamic_cast<CPropertyBaseDlg*>(m_tabs->currentWidget()))
        page->UpdatePageCmdUI();
}

}  // namespace qev::editor
