#pragma once
// The external tools dialog without the toolkit: the working list of tools, the
// selected one, and what each button, edit and check box does to them. The
// dialog shows the model after each change; nothing reaches the application
// before OK.
#include <string>
#include <vector>

#include "hosts/editor/core/editor_settings.h"

namespace qev::editor {

class CExternalToolsModel {
 public:
    explicit CExternalToolsModel(std::vector<ExternalTool> tools);

    const std::vector<ExternalTool>& GetTools() const noexcept { return m_tools; }
    // -1: none.
    int GetSelection() const noexcept { return m_selection; }
    // Null without a selection.
    const ExternalTool* GetCurrent() const;

    // Opening selects the last tool (none when the list is empty).
    void Open();
    void Select(int index);

    // False where the dialog beeps and nothing changes: Add past sixteen tools,
    // Delete or a move without a valid selection, browsing without a tool.
    bool Add();
    bool Delete();
    bool MoveUp();
    bool MoveDown();
    bool CanBrowse() const { return GetCurrent() != nullptr; }

    void SetTitle(const std::string& text);
    void SetCommand(const std::string& text);
    void SetArguments(const std::string& text);
    void SetWorkingDirectory(const std::string& text);
    void SetAutoSave(bool on);
    // Cleared, it clears the restart warning too.
    void SetWaitTermination(bool on);
    // Set, it sets the wait too: the warning comes only after a wait.
    void SetWarnRestart(bool on);
    // The macro of the table's index appended to the arguments or the folder.
    void AppendArgumentsMacro(int index);
    void AppendWorkingDirectoryMacro(int index);

    // OK: the first tool without a command is selected and its index given
    // (the dialog stays open with 30159); -1 when every tool has one.
    int CheckForOk();

 private:
    ExternalTool* Current();

    std::vector<ExternalTool> m_tools;
    int m_selection = -1;
};

}  // namespace qev::editor
