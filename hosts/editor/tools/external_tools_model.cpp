#include "hosts/editor/tools/external_tools_model.h"

#include <utility>

#include "hosts/editor/tools/external_tools.h"

namespace qev::editor {

CExternalToolsModel::CExternalToolsModel(std::vector<ExternalTool> tools) : m_tools(std::move(tools)) {}

const ExternalTool* CExternalToolsModel::GetCurrent() const
{
    return m_selection >= 0 && m_selection < static_cast<int>(m_tools.size()) ? &m_tools[m_selection] : nullptr;
}

ExternalTool* CExternalToolsModel::Current()
{
    return const_cast<ExternalTool*>(std::as_const(*this).GetCurrent());
}

void CExternalToolsModel::Open()
{
    Select(static_cast<int>(m_tools.size()) - 1);
}

void CExternalToolsModel::Select(int index)
{
    m_selection = index >= 0 && index < static_cast<int>(m_tools.size()) ? index : -1;
}

bool CExternalToolsModel::Add()
{
    if (m_tools.size() >= static_cast<std::size_t>(kMaxExternalTools))
        return false;
    ExternalTool tool;
    tool.title = "New Tool";
    tool.autoSave = true;
    m_tools.push_back(tool);
    Select(static_cast<int>(m_tools.size()) - 1);
    return true;
}

bool CExternalToolsModel::Delete()
{
    if (!Current())
        return false;
    m_tools.erase(m_tools.begin() + m_selection);
    m_selection = -1;
    return true;
}

bool CExternalToolsModel::MoveUp()
{
    if (!Current() || m_selection == 0)
        return false;
    std::swap(m_tools[m_selection], m_tools[m_selection - 1]);
    --m_selection;
    return true;
}

bool CExternalToolsModel::MoveDown()
{
    if (!Current() || m_selection + 1 == static_cast<int>(m_tools.size()))
        return false;
    std::swap(m_tools[m_selection], m_tools[m_selection + 1]);
    ++m_selection;
    return true;
}

void CExternalToolsModel::SetTitle(const std::string& text)
{
    if (ExternalTool* tool = Current())
        tool->title = text.c_str();
}

void CExternalToolsModel::SetCommand(const std::string& text)
{
    if (ExternalTool* tool = Current())
        tool->command = text.c_str();
}

void CExternalToolsModel::SetArguments(const std::string& text)
{
    if (ExternalTool* tool = Current())
        tool->arguments = text.c_str();
}

void CExternalToolsModel::SetWorkingDirectory(const std::string& text)
{
    if (ExternalTool* tool = Current())
        tool->workingDirectory = text.c_str();
}

void CExternalToolsModel::SetAutoSave(bool on)
{
    if (ExternalTool* tool = Current())
        tool->autoSave = on;
}

void CExternalToolsModel::SetWaitTermination(bool on)
{
    ExternalTool* tool = Current();
    if (!tool)
        return;
    tool->waitTermination = on;
    if (!on)
        tool->warnRestart = false;
}

void CExternalToolsModel::SetWarnRestart(bool on)
{
    ExternalTool* tool = Current();
    if (!tool)
        return;
    tool->warnRestart = on;
    if (on)
        tool->waitTermination = true;
}

void CExternalToolsModel::AppendArgumentsMacro(int index)
{
    const ExternalTool* tool = GetCurrent();
    if (tool && index >= 0 && index < static_cast<int>(kToolMacros.size()))
        SetArguments(std::string(tool->arguments.GetString()) + kToolMacros[index]);
}

void CExternalToolsModel::AppendWorkingDirectoryMacro(int index)
{
    const ExternalTool* tool = GetCurrent();
    if (tool && index >= 0 && index < static_cast<int>(kToolMacros.size()))
        SetWorkingDirectory(std::string(tool->workingDirectory.GetString()) + kToolMacros[index]);
}

int CExternalToolsModel::CheckForOk()
{
    for (std::size_t i = 0; i < m_tools.size(); ++i)
        if (m_tools[i].command.IsEmpty()) {
            Select(static_cast<int>(i));
            return static_cast<int>(i);
        }
    return -1;
}

}  // namespace qev::editor
