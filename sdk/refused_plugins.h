#pragma once
// The plug-in files a catalog refused to list (the scanner's verdicts,
// plugin_scan.h): a catalog that scans plug-ins keeps them in a
// CRefusedPluginList, the tools read them through qev/IRefusedPlugins.h.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/base/export.h"
#include "qev/IKernelServices.h"
#include "qev/ILogger.h"
#include "qev/IPatchModelServices.h"
#include "qev/IRefusedPlugins.h"

namespace Qev {

class CRefusedPluginList : public IRefusedPlugins {
public:
    std::int32_t GetRefusedPluginCount() const override { return static_cast<std::int32_t>(m_refused.size()); }
    const char* GetRefusedPluginFile(std::int32_t index) const override
    {
        return Valid(index) ? m_refused[static_cast<std::size_t>(index)].first.c_str() : nullptr;
    }
    const char* GetRefusedPluginReason(std::int32_t index) const override
    {
        return Valid(index) ? m_refused[static_cast<std::size_t>(index)].second.c_str() : nullptr;
    }

protected:
    ~CRefusedPluginList() = default;
    void AddRefusedPlugin(const std::string& file, const std::string& reason) { m_refused.emplace_back(file, reason); }

private:
    bool Valid(std::int32_t index) const { return index >= 0 && static_cast<std::size_t>(index) < m_refused.size(); }

    std::vector<std::pair<std::string, std::string>> m_refused;
};

// A warning in the log of the kernel whose services these are (nothing
// without a logger).
inline void LogKernelWarning(IKernelServices* services, const std::string& text)
{
    if (auto* model = dynamic_cast<IPatchModelServices*>(services))
        if (ILogger* logger = model->GetLogger())
            logger->Log(MESSAGE_LEVEL_WARNING, text.c_str());
}

}  // namespace Qev
