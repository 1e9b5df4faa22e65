#pragma once
// External tools started with QProcess from their argument vector, never
// through a shell. A tool that is not waited for runs on detached.
#include <QProcess>

#include <memory>

#include "hosts/editor/tools/external_tools.h"

namespace qev::editor {

class CQtToolLauncher final : public IToolLauncher {
 public:
    bool Start(const ToolLaunch& launch, bool willWait) override;
    void WaitForEnd() override;

 private:
    std::unique_ptr<QProcess> m_process;
};

}  // namespace qev::editor
