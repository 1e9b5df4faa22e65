#include "catalogs/gesture/library/vtk_messages.h"

#include <vtkLogger.h>
#include <vtkObject.h>
#include <vtkObjectFactory.h>
#include <vtkOutputWindow.h>
#include <vtkSmartPointer.h>

#include <mutex>
#include <utility>

namespace KRLibs {
namespace {

std::mutex& SinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

ModuleLogSink& Sink()
{
    static ModuleLogSink sink;
    return sink;
}

// VTK's texts, each with the level of its kind, to the module log.
class CModuleLogOutputWindow : public vtkOutputWindow {
public:
    static CModuleLogOutputWindow* New();
    vtkTypeMacro(CModuleLogOutputWindow, vtkOutputWindow)

    void DisplayText(const char* text) override
    {
        LogToModule(LevelOf(GetCurrentMessageType()), text ? text : "");
    }

private:
    static ModuleLogLevel LevelOf(MessageTypes type)
    {
        switch (type) {
        case MESSAGE_TYPE_ERROR:
            return ModuleLogLevel::kError;
        case MESSAGE_TYPE_WARNING:
        case MESSAGE_TYPE_GENERIC_WARNING:
            return ModuleLogLevel::kWarning;
        case MESSAGE_TYPE_DEBUG:
            return ModuleLogLevel::kDebug;
        default:
            return ModuleLogLevel::kMessage;
        }
    }
};

vtkStandardNewMacro(CModuleLogOutputWindow);

}  // namespace

ModuleLogSink SetModuleLogSink(ModuleLogSink sink)
{
    const std::lock_guard lock(SinkMutex());
    return std::exchange(Sink(), std::move(sink));
}

void LogToModule(ModuleLogLevel level, const std::string& text)
{
    const std::lock_guard lock(SinkMutex());
    if (Sink())
        Sink()(level, text);
}

void RouteVtkMessagesToModuleLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const auto window = vtkSmartPointer<CModuleLogOutputWindow>::New();
        vtkOutputWindow::SetInstance(window);
        // VTK's own logger would write each text to the standard error too.
        vtkLogger::SetStderrVerbosity(vtkLogger::VERBOSITY_OFF);
    });
}

void SetVtkWarningDisplay(bool on) { vtkObject::SetGlobalWarningDisplay(on ? 1 : 0); }

}  // namespace KRLibs
