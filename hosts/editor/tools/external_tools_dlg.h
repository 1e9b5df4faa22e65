#pragma once
// The external tools dialog ("External Tools") over its model. The main
// frame's "External Tools..." runs EditExternalTools on the application's list
// and rebuilds its Tools menu after OK.
#include <QDialog>

#include <functional>
#include <vector>

#include "hosts/editor/tools/external_tools_model.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qev::editor {

class CConsole;

class CExternalToolsDlg final : public QDialog {
 public:
    // `console` shows the box of a tool without a command (none: no box).
    CExternalToolsDlg(std::vector<ExternalTool> tools, CConsole* console, QWidget* parent = nullptr);

    const std::vector<ExternalTool>& GetTools() const noexcept { return m_model.GetTools(); }
    const CExternalToolsModel& GetModel() const noexcept { return m_model; }

    // The macro menus' commands: 40000 + i for the arguments, 40500 + i for the folder.
    static constexpr int kArgumentsMacroCommand = 40000;
    static constexpr int kFolderMacroCommand = 40500;

    void accept() override;

 private:
    QPushButton* AddButton(const char* text, const char* name);
    void Refill();
    void ShowSelection();
    void OnSelectionChanged();
    void Act(bool done);
    void OnBrowse();
    void ShowMacroMenu(QPushButton* button, int firstCommand);
    void OnMacro(int command);

    CExternalToolsModel m_model;
    CConsole* m_console;
    // False while the controls are filled from the model: their notifications are not edits.
    bool m_updating = true;
    QListWidget* m_list = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_command = nullptr;
    QLineEdit* m_arguments = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_argumentsMacros = nullptr;
    QPushButton* m_folderMacros = nullptr;
    QCheckBox* m_autoSave = nullptr;
    QCheckBox* m_wait = nullptr;
    QCheckBox* m_warn = nullptr;
};

// Runs the dialog on a copy of `tools`; on OK the list is replaced and
// `rebuildMenu` runs. Gives whether OK ended it.
bool EditExternalTools(std::vector<ExternalTool>& tools, CConsole* console, QWidget* parent,
                       const std::function<void()>& rebuildMenu);

}  // namespace qev::editor
