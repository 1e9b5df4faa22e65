#include "hosts/editor/tools/external_tools_dlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "hosts/editor/core/console.h"
#include "hosts/editor/tools/external_tools.h"

namespace qev::editor {

namespace {

constexpr unsigned IDS_TOOL_WITHOUT_COMMAND = 30159;

QString Text(const CTQString& text)
{
    return QString::fromUtf8(text.GetString());
}

}  // namespace

CExternalToolsDlg::CExternalToolsDlg(std::vector<ExternalTool> tools, CConsole* console, QWidget* parent)
    : QDialog(parent), m_model(std::move(tools)), m_console(console)
{
    setWindowTitle("External Tools");
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName("tools");
    top->addWidget(m_list, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(AddButton("Add", "add"));
    buttons->addWidget(AddButton("Delete", "delete"));
    buttons->addWidget(AddButton("Move Up", "up"));
    buttons->addWidget(AddButton("Move Down", "down"));
    buttons->addStretch();
    top->addLayout(buttons);
    layout->addLayout(top, 1);

    auto* fields = new QGridLayout;
    auto addField = [&](int row, const char* label, const char* name, QLineEdit*& edit, QPushButton** button,
                        const char* buttonText, const char* buttonName) {
        fields->addWidget(new QLabel(label, this), row, 0);
        edit = new QLineEdit(this);
        edit->setObjectName(name);
        fields->addWidget(edit, row, 1);
        if (button) {
            *button = new QPushButton(buttonText, this);
            (*button)->setObjectName(buttonName);
            (*button)->setFixedWidth((*button)->fontMetrics().horizontalAdvance("...") + 24);
            fields->addWidget(*button, row, 2);
        }
    };
    addField(0, "Title:", "title", m_title, nullptr, nullptr, nullptr);
    addField(1, "Command:", "command", m_command, &m_browse, "...", "browse");
    addField(2, "Arguments:", "arguments", m_arguments, &m_argumentsMacros, ">", "argumentsMacros");
    addField(3, "Initial Directory:", "folder", m_folder, &m_folderMacros, ">", "folderMacros");
    layout->addLayout(fields);

    m_autoSave = new QCheckBox("Autosave documents", this);
    m_autoSave->setObjectName("autoSave");
    m_wait = new QCheckBox("Wait Program Termination", this);
    m_wait->setObjectName("wait");
    m_warn = new QCheckBox("Warn Kernel Restart", this);
    m_warn->setObjectName("warn");
    for (QCheckBox* box : {m_autoSave, m_wait, m_warn})
        layout->addWidget(box);

    auto* close = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(close);
    connect(close, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnSelectionChanged(); });
    connect(findChild<QPushButton*>("add"), &QPushButton::clicked, this, [this] {
        Act(m_model.Add());
        m_title->setFocus();
    });
    connect(findChild<QPushButton*>("delete"), &QPushButton::clicked, this, [this] { Act(m_model.Delete()); });
    connect(findChild<QPushButton*>("up"), &QPushButton::clicked, this, [this] { Act(m_model.MoveUp()); });
    connect(findChild<QPushButton*>("down"), &QPushButton::clicked, this, [this] { Act(m_model.MoveDown()); });
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_argumentsMacros, &QPushButton::clicked, this,
            [this] { ShowMacroMenu(m_argumentsMacros, kArgumentsMacroCommand); });
    connect(m_folderMacros, &QPushButton::clicked, this,
            [this] { ShowMacroMenu(m_folderMacros, kFolderMacroCommand); });

    connect(m_title, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_updating || !m_model.GetCurrent())
            return;
        m_model.SetTitle(text.toStdString());
        if (QListWidgetItem* item = m_list->item(m_model.GetSelection()))
            item->setText(text);
    });
    auto edit = [this](QLineEdit* field, void (CExternalToolsModel::*set)(const std::string&)) {
        connect(field, &QLineEdit::textChanged, this, [this, set](const QString& text) {
            if (m_updating)
                (m_model.*set)(text.toStdString());
        });
    };
    edit(m_command, &CExternalToolsModel::SetCommand);
    edit(m_arguments, &CExternalToolsModel::SetArguments);
    edit(m_folder, &CExternalToolsModel::SetWorkingDirectory);
    auto check = [this](QCheckBox* box, void (CExternalToolsModel::*set)(bool)) {
        connect(box, &QCheckBox::toggled, this, [this, set](bool on) {
            if (!m_updating || !m_model.GetCurrent())
                return;
            (m_model.*set)(on);
            ShowSelection();
        });
    };
    check(m_autoSave, &CExternalToolsModel::SetAutoSave);
    check(m_wait, &CExternalToolsModel::SetWaitTermination);
    check(m_warn, &CExternalToolsModel::SetWarnRestart);

    m_model.Open();
    Refill();
}

QPushButton* CExternalToolsDlg::AddButton(const char* text, const char* name)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

void CExternalToolsDlg::Refill()
{
    m_updating = false;
    m_list->clear();
    for (const ExternalTool& tool : m_model.GetTools())
        m_list->addItem(Text(tool.title));
    m_list->setCurrentRow(m_model.GetSelection());
    m_updating = true;
    ShowSelection();
}

void CExternalToolsDlg::ShowSelection()
{
    m_updating = false;
    const ExternalTool* tool = m_model.GetCurrent();
    if (m_list->currentRow() != m_model.GetSelection())
        m_list->setCurrentRow(m_model.GetSelection());
    const ExternalTool none;
    const ExternalTool& shown = tool ? *tool : none;
    const std::pair<QLineEdit*, const CTQString*> edits[] = {
        {m_title, &shown.title}, {m_command, &shown.command}, {m_arguments, &shown.arguments},
        {m_folder, &shown.workingDirectory}};
    for (const auto& [field, text] : edits) {
        field->setReadOnly(!tool);
        if (field->text() != Text(*text))
            field->setText(Text(*text));
    }
    const std::pair<QCheckBox*, bool> boxes[] = {
        {m_autoSave, shown.autoSave}, {m_wait, shown.waitTermination}, {m_warn, shown.warnRestart}};
    for (const auto& [box, on] : boxes) {
        box->setEnabled(tool);
        box->setChecked(on);
    }
    for (QPushButton* button : {m_browse, m_argumentsMacros, m_folderMacros})
        button->setEnabled(tool);
    m_updating = true;
}

void CExternalToolsDlg::OnSelectionChanged()
{
    if (!m_updating)
        return;
    m_model.Select(m_list->currentRow());
    ShowSelection();
}

void CExternalToolsDlg::Act(bool done)
{
    if (!done) {
        QApplication::beep();
        return;
    }
    Refill();
}

void CExternalToolsDlg::OnBrowse()
{
    if (!m_model.CanBrowse()) {
        QApplication::beep();
        return;
    }
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), m_command->text(), "All Files (*)");
    if (chosen.isEmpty())
        return;
    m_command->setText(chosen);
    m_command->setFocus();
}

void CExternalToolsDlg::ShowMacroMenu(QPushButton* button, int firstCommand)
{
    QMenu menu(this);
    for (std::size_t i = 0; i < kToolMacros.size(); ++i) {
        QAction* item = menu.addAction(kToolMacros[i]);
        const int command = firstCommand + static_cast<int>(i);
        connect(item, &QAction::triggered, this, [this, command] { OnMacro(command); });
    }
    menu.exec(button->mapToGlobal(QPoint(button->width(), 0)));
}

void CExternalToolsDlg::OnMacro(int command)
{
    // The edit's change stores it.
    const bool arguments = command < kFolderMacroCommand;
    const int index = command - (arguments ? kArgumentsMacroCommand : kFolderMacroCommand);
    if (index < 0 || index >= static_cast<int>(kToolMacros.size()))
        return;
    QLineEdit* field = arguments ? m_arguments : m_folder;
    field->setText(field->text() + kToolMacros[index]);
}

void CExternalToolsDlg::accept()
{
    if (m_model.CheckForOk() < 0)
        return QDialog::accept();
    if (m_console)
        m_console->ErrorBox(IDS_TOOL_WITHOUT_COMMAND);
    ShowSelection();
    m_command->setFocus();
}

bool EditExternalTools(std::vector<ExternalTool>& tools, CConsole* console, QWidget* parent,
                       const std::function<void()>& rebuildMenu)
{
    CExternalToolsDlg dialog(tools, console, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    tools = dialog.GetTools();
    if (rebuildMenu)
        rebuildMenu();
    return true;
}

}  // namespace qev::editor
