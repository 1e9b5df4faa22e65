#include "hosts/editor/tools/qt_tool_launcher.h"

#include <QStringList>

namespace qev::editor {

namespace {

QStringList Arguments(const ToolLaunch& launch)
{
    QStringList arguments;
    for (const std::string& argument : launch.arguments)
        arguments << QString::fromStdString(argument);
    return arguments;
}

}  // namespace

bool CQtToolLauncher::Start(const ToolLaunch& launch, bool willWait)
{
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(QString::fromStdString(launch.program));
    m_process->setArguments(Arguments(launch));
    if (!launch.workingDirectory.empty())
        m_process->setWorkingDirectory(QString::fromStdString(launch.workingDirectory));
    m_process->setStandardInputFile(QProcess::nullDevice());
    if (!willWait) {
        // Runs on by itself, also after the editor.
        const bool started = m_process->startDetached();
        m_process.reset();
        return started;
    }
    // The tool's output goes where the editor's goes.
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->start();
    return m_process->waitForStarted(-1);
}

void CQtToolLauncher::WaitForEnd()
{
    if (m_process)
        m_process->waitForFinished(-1);
    m_process.reset();
}

}  // namespace qev::editor
