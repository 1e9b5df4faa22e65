#include "hosts/editor/core/console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <regex>
#include <vector>

#include "common/text/tq_string.h"
#include "hosts/editor/core/editor_strings.h"

namespace qev::editor {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTimeFormat = "%Y-%m-%d_%H.%M.%S";

std::string LoadText(unsigned id)
{
    CTQString text;
    if (!text.LoadString(nullptr, id))
        return {};
    return std::string(static_cast<const char*>(text));
}

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length in characters of UTF-8 text (a byte that is not valid UTF-8 counts as one).
int CharacterCount(const std::string& text)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuationByte(c); }));
}

int ShowStringBox(IMessagePresenter* presenter, unsigned titleId, unsigned type, const std::string& text)
{
    return presenter ? presenter->ShowMessageBox(text, LoadText(titleId), type) : IDOK;
}

bool IsLogFileName(const std::string& name)
{
    static const std::regex pattern(R"(\d{4}-\d{2}-\d{2}_\d{2}\.\d{2}\.\d{2}_\d+\.txt)");
    return std::regex_match(name, pattern);
}

}  // namespace

std::string FormatStringV(unsigned id, va_list args)
{
    const std::string format = LoadText(id);
    if (format.empty())
        return {};
    char buffer[kMaxMessageLength + 1];
    const int written = std::vsnprintf(buffer, sizeof buffer, format.c_str(), args);
    return written < 0 ? std::string() : std::string(buffer);
}

std::string FormatString(unsigned id, ...)
{
    va_list args;
    va_start(args, id);
    std::string text = FormatStringV(id, args);
    va_end(args);
    return text;
}

// ---- Log --------------------------------------------------------------------------------

CMessageLog::CMessageLog(IMessagePresenter* presenter, Clock clock)
    : m_presenter(presenter), m_clock(clock ? std::move(clock) : Clock([] { return std::time(nullptr); }))
{
}

CMessageLog::~CMessageLog()
{
    if (m_file)
        std::fclose(m_file);
}

void CMessageLog::Configure(bool logging, const std::string& folder, int quotaKB, const std::string& programFolder)
{
    m_logging = logging;
    m_folderSetting = folder;
    std::replace(m_folderSetting.begin(), m_folderSetting.end(), '\\', '/');
    m_programFolder = programFolder;
    m_quotaBytes = quotaKB > 0 ? static_cast<long long>(quotaKB) * 1024 : 0;
}

std::string CMessageLog::TimeStamp() const
{
    const std::time_t now = m_clock();
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, kTimeFormat, &local);
    return text;
}

void CMessageLog::Open()
{
    if (!m_logging || m_file)
        return;
    std::error_code error;
    const fs::path folder = (fs::path(m_programFolder) / m_folderSetting).lexically_normal();
    m_folder = folder.string();
    fs::create_directories(folder, error);
    const std::string base = TimeStamp();
    for (int i = 0; i < kMaxLogCandidates && !m_file; ++i) {
        const std::string name = (folder / (base + "_" + std::to_string(i) + ".txt")).string();
        // Made only when no file of that name is there.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            continue;
        m_file = ::fdopen(fd, "w");
        if (!m_file) {
            ::close(fd);
            continue;
        }
        m_fileName = name;
    }
    if (!m_file) {
        m_logging = false;
        ShowStringBox(m_presenter, IDS_ERROR_TITLE, MB_OK | MB_ICONERROR, LoadText(IDS_LOG_FILE_ERROR));
    }
}

void CMessageLog::Close()
{
    if (!m_logging || !m_file)
        return;
    std::fclose(m_file);
    m_file = nullptr;
    ApplyQuota(m_fileName);
}

void CMessageLog::WriteLine(const std::string& line)
{
    if (!m_logging || !m_file)
        return;
    std::fprintf(m_file, "[%s] %s", TimeStamp().c_str(), line.c_str());
    std::fflush(m_file);
    if (m_quotaBytes != 0 && std::ftell(m_file) > m_quotaBytes) {
        Close();
        Open();
    }
}

void CMessageLog::ApplyQuota(const std::string& keep)
{
    if (m_quotaBytes == 0 || m_folder.empty())
        return;
    struct LogFile {
        std::string path;
        long long size;
    };
    std::vector<LogFile> files;
    long long total = 0;
    std::error_code error;
    for (fs::directory_iterator it(m_folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error) || !IsLogFileName(it->path().filename().string()))
            continue;
        const auto size = static_cast<long long>(it->file_size(error));
        if (error)
            continue;
        files.push_back({it->path().string(), size});
        total += size;
    }
    std::sort(files.begin(), files.end(), [](const LogFile& a, const LogFile& b) { return a.path < b.path; });
    long long excess = total - m_quotaBytes;
    for (const LogFile& file : files) {
        if (excess <= 0)
            break;
        if (file.path != keep && ::unlink(file.path.c_str()) == 0)
            excess -= file.size;
    }
}

// ---- Console ----------------------------------------------------------------------------

void CConsole::SetShown(int level, bool shown)
{
    if (level >= 0 && level < kLevelCount)
        m_shown[static_cast<std::size_t>(level)] = shown;
}

bool CConsole::IsShown(int level) const noexcept
{
    return level >= 0 && level < kLevelCount && m_shown[static_cast<std::size_t>(level)];
}

void CConsole::PrintMessage(int level, const char* text, const char* reference)
{
    if (!IsShown(level) || !text)
        return;
    const std::string prefix = kLevelPrefixes[level];
    const std::string message(text);
    std::size_t at = 0;
    while (at < message.size()) {
        const bool lineStart = m_column == 0;
        const int base = lineStart ? static_cast<int>(prefix.size()) : m_column;
        std::size_t end = at;
        int width = base;
        while (end < message.size() && message[end] != '\n' && width < kConsoleWidth) {
            // A character is taken whole: its continuation bytes go with it.
            ++end;
            while (end < message.size() && IsContinuationByte(message[end]))
                ++end;
            ++width;
        }
        // A chunk that fills the line right before a line end ends at that line end.
        const bool atLineEnd = end < message.size() && message[end] == '\n';
        const bool lineEnds = atLineEnd || width >= kConsoleWidth;
        // A full line keeps its words whole: it ends after its last space (a
        // word longer than a line is cut), so that the lines joined are the
        // message.
        std::size_t next = atLineEnd ? end + 1 : end;
        if (lineEnds && !atLineEnd && end < message.size() && message[end] != ' ')
            if (const std::size_t space = message.rfind(' ', end - 1); space != std::string::npos && space > at)
                end = next = space + 1;
        std::string line = lineStart ? prefix : std::string();
        line.append(message, at, end - at);
        if (lineEnds)
            line += '\n';
        if (m_view)
            m_view->AddConsoleLine(level, line, reference);
        if (m_log)
            m_log->WriteLine(line);
        at = next;
        m_column = lineEnds ? 0 : (lineStart ? 0 : m_column) + CharacterCount(line);
    }
}

#define QEV_CONSOLE_PRINT(level, reference)            \
    va_list args;                                      \
    va_start(args, id);                                \
    const std::string text = FormatStringV(id, args);  \
    va_end(args);                                      \
    PrintMessage(level, text.c_str(), reference)

void CConsole::ConsoleMessage(unsigned id, ...)
{
    QEV_CONSOLE_PRINT(kMessage, nullptr);
}

void CConsole::ConsoleWarning(unsigned id, ...)
{
    QEV_CONSOLE_PRINT(kWarning, nullptr);
}

void CConsole::ConsoleError(unsigned id, ...)
{
    QEV_CONSOLE_PRINT(kError, nullptr);
}

void CConsole::ConsoleCriticalError(unsigned id, ...)
{
    QEV_CONSOLE_PRINT(kCriticalError, nullptr);
}

void CConsole::ConsolePrint(int level, const char* reference, unsigned id, ...)
{
    QEV_CONSOLE_PRINT(level, reference);
}

#undef QEV_CONSOLE_PRINT

int CConsole::ShowBox(unsigned titleId, unsigned type, unsigned id, va_list args)
{
    return ShowStringBox(m_presenter, titleId, type, FormatStringV(id, args));
}

#define QEV_CONSOLE_BOX(titleId, type)                   \
    va_list args;                                        \
    va_start(args, id);                                  \
    const int answer = ShowBox(titleId, type, id, args); \
    va_end(args);                                        \
    return answer

int CConsole::ErrorBox(unsigned id, ...)
{
    QEV_CONSOLE_BOX(IDS_ERROR_TITLE, MB_OK | MB_ICONERROR);
}

int CConsole::CriticalErrorBox(unsigned id, ...)
{
    QEV_CONSOLE_BOX(IDS_CRITICAL_ERROR_TITLE, MB_OK | MB_ICONERROR);
}

int CConsole::WarningBox(unsigned id, ...)
{
    QEV_CONSOLE_BOX(IDS_WARNING_TITLE, MB_OK | MB_ICONWARNING);
}

int CConsole::QuestionBox(unsigned buttons, unsigned id, ...)
{
    QEV_CONSOLE_BOX(IDS_QUESTION_TITLE, buttons | MB_ICONQUESTION);
}

int CConsole::ErrorBoxWithReason(unsigned id, const char* reason)
{
    return ShowStringBox(m_presenter, IDS_ERROR_TITLE, MB_OK | MB_ICONERROR,
                         LoadText(id) + "\r\n" + (reason ? reason : ""));
}

#undef QEV_CONSOLE_BOX

}  // namespace qev::editor
