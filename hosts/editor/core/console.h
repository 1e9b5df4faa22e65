#pragma once
// Console messages and the message log.
//
// A message at one of five levels is cut into console lines of at most 120
// characters with the level's prefix ("DBG> ", "MSG> ", "WRN> ", "ERR> ",
// "CER> "), at a space where the line has one (a word is cut only where it is
// longer than a line), handed to the console view and, while logging is on, written with a
// time stamp to the log file. A message without a final line end leaves the
// console in mid-line: the next message, of any level, goes on on that line.
// Log files ("<time>_<n>.txt") are rotated when they outgrow the quota, and at
// closing the oldest are removed until the folder's log files fit in it.
//
// The message boxes show their texts through a presenter that the program
// injects (the window layer); the core decides only texts, titles and icons.
#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

namespace qev::editor {

enum MessageLevel : int { kDebug = 0, kMessage = 1, kWarning = 2, kError = 3, kCriticalError = 4 };
inline constexpr int kLevelCount = 5;
inline constexpr const char* kLevelPrefixes[kLevelCount] = {"DBG> ", "MSG> ", "WRN> ", "ERR> ", "CER> "};
inline constexpr int kConsoleWidth = 120;
inline constexpr int kMaxMessageLength = 1023;
inline constexpr int kMaxLogCandidates = 1024;

// Message-box types: buttons in the low bits, the icon above them; the answers.
inline constexpr unsigned MB_OK = 0x0u;
inline constexpr unsigned MB_YESNOCANCEL = 0x3u;
inline constexpr unsigned MB_YESNO = 0x4u;
inline constexpr unsigned MB_ICONERROR = 0x10u;
inline constexpr unsigned MB_ICONQUESTION = 0x20u;
inline constexpr unsigned MB_ICONWARNING = 0x30u;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100u;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

class IConsoleView {
 public:
    virtual ~IConsoleView() = default;
    // One console line (with its line end, or without one when it stays open).
    virtual void AddConsoleLine(int level, const std::string& line, const char* reference) = 0;
};

class IMessagePresenter {
 public:
    virtual ~IMessagePresenter() = default;
    // Shows a modal box and returns the button pressed.
    virtual int ShowMessageBox(const std::string& text, const std::string& title, unsigned type) = 0;
};

// Formats the string-table text of the id as a printf format, cut to 1023
// characters; a missing id gives the empty text.
std::string FormatStringV(unsigned id, va_list args);
std::string FormatString(unsigned id, ...);

class CMessageLog {
 public:
    using Clock = std::function<std::time_t()>;

    explicit CMessageLog(IMessagePresenter* presenter = nullptr, Clock clock = nullptr);
    CMessageLog(const CMessageLog&) = delete;
    CMessageLog& operator=(const CMessageLog&) = delete;
    ~CMessageLog();

    // The settings: the folder (relative to the program's folder unless
    // absolute; '\\' reads as '/') and the quota in KB (0: no limit).
    void Configure(bool logging, const std::string& folder, int quotaKB, const std::string& programFolder);
    void SetLogging(bool logging) noexcept { m_logging = logging; }
    bool IsLogging() const noexcept { return m_logging; }
    bool IsOpen() const noexcept { return m_file != nullptr; }
    const std::string& GetFolder() const noexcept { return m_folder; }
    const std::string& GetFileName() const noexcept { return m_fileName; }

    // Opens a new log file when logging is on and none is open; when none of
    // the candidate names can be made, box 30008 and logging goes off.
    void Open();
    // Closes the file and applies the quota, keeping that file (when logging is
    // on and a file is open).
    void Close();
    // "[<time>] <line>"; a file past the quota is closed and a new one opened.
    void WriteLine(const std::string& line);
    // Removes the oldest log files of the folder until they fit in the quota;
    // the file `keep` (the log just closed) stays, even when it alone is larger.
    void ApplyQuota(const std::string& keep = std::string());

 private:
    std::string TimeStamp() const;

    IMessagePresenter* m_presenter;
    Clock m_clock;
    bool m_logging = false;
    std::string m_folderSetting;
    std::string m_programFolder;
    std::string m_folder;
    std::string m_fileName;
    long long m_quotaBytes = 0;
    std::FILE* m_file = nullptr;
};

class CConsole {
 public:
    CConsole(IConsoleView* view, CMessageLog* log, IMessagePresenter* presenter) noexcept
        : m_view(view), m_log(log), m_presenter(presenter)
    {
    }

    void SetShown(int level, bool shown);
    bool IsShown(int level) const noexcept;
    // The length of the open console line (0: at a line start).
    int GetColumn() const noexcept { return m_column; }

    void PrintMessage(int level, const char* text, const char* reference = nullptr);

    void ConsoleMessage(unsigned id, ...);
    void ConsoleWarning(unsigned id, ...);
    void ConsoleError(unsigned id, ...);
    void ConsoleCriticalError(unsigned id, ...);
    void ConsolePrint(int level, const char* reference, unsigned id, ...);

    int ErrorBox(unsigned id, ...);
    int CriticalErrorBox(unsigned id, ...);
    int WarningBox(unsigned id, ...);
    int QuestionBox(unsigned buttons, unsigned id, ...);
    // The error box of the id's text with a reason on a line of its own.
    int ErrorBoxWithReason(unsigned id, const char* reason);

 private:
    int ShowBox(unsigned titleId, unsigned type, unsigned id, va_list args);

    IConsoleView* m_view;
    CMessageLog* m_log;
    IMessagePresenter* m_presenter;
    std::array<bool, kLevelCount> m_shown{true, true, true, true, true};
    int m_column = 0;
};

}  // namespace qev::editor
