#include "kernel/core/fatal_signal_report.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <mutex>

#include "common/threads/plugin_mappings.h"
#include "kernel/core/block_in_hand.h"

namespace Qev::fatal_signal {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr std::size_t kPathBytes = 4096;
constexpr std::size_t kLineBytes = 8192;
// The handler's own stack, for the thread that installs it (a fault that
// overflowed that thread's stack is still reported).
constexpr std::size_t kAlternateStackBytes = 128 * 1024;

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    case SIGSYS: return "SIGSYS";
    default: return "signal";
    }
}

// A path the handler reads while another thread may set it: the sequence
// is odd while it is written, and a read that sees it change is dropped.
struct SharedPath {
    std::atomic<unsigned> sequence{0};
    char text[kPathBytes] = {};
};

std::mutex g_setLock;  // between the setters, never in the handler
SharedPath g_logFile;
SharedPath g_folderFile;
std::atomic<bool> g_console{false};
std::atomic<long> g_utcOffset{0};  // of local time, in seconds, when installed
std::atomic<bool> g_reporting{false};

struct Installed {
    bool done = false;
    struct sigaction previous[kSignalCount] = {};
    ~Installed()
    {
        // The kernel library goes: the signals go back to what had them.
        if (!done)
            return;
        for (std::size_t i = 0; i < kSignalCount; ++i)
            ::sigaction(kSignals[i], &previous[i], nullptr);
        stack_t current{};
        if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == Stack() && !(current.ss_flags & SS_DISABLE)) {
            stack_t none{};
            none.ss_flags = SS_DISABLE;
            ::sigaltstack(&none, nullptr);
        }
    }
    static char* Stack()
    {
        alignas(16) static char stack[kAlternateStackBytes];
        return stack;
    }
};
Installed g_installed;

void SetPath(SharedPath& path, const std::string& text)
{
    const std::lock_guard lock(g_setLock);
    path.sequence.fetch_add(1, std::memory_order_acq_rel);
    const std::size_t length = text.size() < kPathBytes - 1 ? text.size() : 0;  // a longer one is none
    std::memcpy(path.text, text.data(), length);
    path.text[length] = '\0';
    path.sequence.fetch_add(1, std::memory_order_release);
}

bool ReadPath(const SharedPath& path, char (&out)[kPathBytes])
{
    const unsigned before = path.sequence.load(std::memory_order_acquire);
    if (before & 1u)
        return false;
    std::memcpy(out, path.text, kPathBytes);
    std::atomic_thread_fence(std::memory_order_acquire);
    out[kPathBytes - 1] = '\0';
    return path.sequence.load(std::memory_order_relaxed) == before && out[0] != '\0';
}

// A line built without allocating.
class Line {
public:
    Line(char* out, std::size_t size) : m_out(out), m_size(size) {}
    // Control characters become "?", so that the report stays one line.
    Line& Text(const char* text)
    {
        for (; text && *text; ++text)
            Byte(static_cast<unsigned char>(*text) < 0x20 ? '?' : *text);
        return *this;
    }
    Line& Number(long long value, int width = 0)
    {
        char digits[24];
        int count = 0;
        const bool negative = value < 0;
        unsigned long long rest = negative ? 0ull - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
        do {
            digits[count++] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0 && count < 24);
        if (negative)
            Byte('-');
        for (int pad = count; pad < width; ++pad)
            Byte('0');
        while (count > 0)
            Byte(digits[--count]);
        return *this;
    }
    std::size_t Length() const { return m_length; }

private:
    void Byte(char c)
    {
        // The last byte stays for the end of line.
        if (m_length + 2 < m_size)
            m_out[m_length++] = c;
    }
    char* m_out;
    std::size_t m_size;
    std::size_t m_length = 0;
};

void WriteAll(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

void AppendToFile(const char* path, const char* text, std::size_t length)
{
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return;
    WriteAll(fd, text, length);
    ::close(fd);
}

// The local time as the log writes it ("2027-Jan-02 16:40:14.123456: ").
std::size_t TimePrefix(char* out, std::size_t size)
{
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long seconds = static_cast<long long>(now.tv_sec) + g_utcOffset.load(std::memory_order_relaxed);
    long long days = seconds / 86400;
    long long inDay = seconds % 86400;
    if (inDay < 0) {
        inDay += 86400;
        --days;
    }
    // The civil date of a day count from 1970-01-01.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long shifted = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const long long month = shifted < 10 ? shifted + 3 : shifted - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    Line line(out, size);
    line.Number(year, 4).Text("-").Text(kMonths[month - 1]).Text("-").Number(day, 2).Text(" ");
    line.Number(inDay / 3600, 2).Text(":").Number(inDay / 60 % 60, 2).Text(":").Number(inDay % 60, 2).Text(".");
    line.Number(now.tv_nsec / 1000, 6).Text(": ");
    return line.Length();
}

// The address of the instruction the signal came at; 0 where it cannot be told.
std::uintptr_t FaultingInstruction(const void* context)
{
    const auto* machine = static_cast<const ucontext_t*>(context);
    if (!machine)
        return 0;
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(machine->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(machine->uc_mcontext.pc);
#else
    return 0;
#endif
}

void Report(int signal, std::uintptr_t instruction)
{
    char line[kLineBytes];
    const std::size_t length = FormatReport(signal, instruction, line, sizeof line);
    WriteAll(STDERR_FILENO, line, length);
    char logLine[kLineBytes + 64];
    std::size_t logLength = TimePrefix(logLine, 64);
    std::memcpy(logLine + logLength, line, length);
    logLength += length;
    if (g_console.load(std::memory_order_relaxed))
        WriteAll(STDOUT_FILENO, logLine, logLength);
    char path[kPathBytes];
    if (ReadPath(g_logFile, path))
        AppendToFile(path, logLine, logLength);
    if (ReadPath(g_folderFile, path))
        AppendToFile(path, logLine, logLength);
}

void Handler(int signal, siginfo_t*, void* context)
{
    const int savedErrno = errno;
    // One report, from the first thread that comes here.
    if (!g_reporting.exchange(true))
        Report(signal, FaultingInstruction(context));
    // The signal goes back to what had it before: pending until this
    // handler returns, then the process ends as it would have.
    for (std::size_t i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == signal)
            ::sigaction(signal, &g_installed.previous[i], nullptr);
    ::raise(signal);
    errno = savedErrno;
}

}  // namespace

std::size_t FormatReport(int signal, char* out, std::size_t size) { return FormatReport(signal, 0, out, size); }

std::size_t FormatReport(int signal, std::uintptr_t instruction, char* out, std::size_t size)
{
    if (size < 2)
        return 0;
    const BlockInHand& inHand = ThreadBlockInHand();
    // The plug-in whose code faulted, whatever the thread.
    const char* plugin = instruction != 0 ? tqc::LoadedPluginAt(instruction) : nullptr;
    Line line(out, size);
    line.Text("Fatal signal ").Text(SignalName(signal)).Text(" (").Number(signal).Text(")");
    if (const BlockHand* hand = inHand.hand) {
        line.Text(" in the block ");
        if (!hand->label.empty())
            line.Text("\"").Text(hand->label.c_str()).Text("\" ");
        line.Text("(").Text(hand->catalogID.c_str()).Text(", ").Text(hand->classID.c_str()).Text(")");
        line.Text(", call ").Text(inHand.call && *inHand.call ? inHand.call : "?");
        if (!hand->library.empty())
            line.Text(", plug-in \"").Text(hand->library.c_str()).Text("\"");
        else if (plugin)
            line.Text(", in the code of the plug-in \"").Text(plugin).Text("\"");
    } else if (plugin) {
        line.Text(" in the code of the plug-in \"").Text(plugin).Text("\", outside the call of any block");
    } else {
        line.Text(" outside the call of any block");
    }
    line.Text(": the program ends.");
    std::size_t length = line.Length();
    out[length++] = '\n';
    return length;
}

void Install()
{
    const std::lock_guard lock(g_setLock);
    if (g_installed.done)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local))
        g_utcOffset.store(local.tm_gmtoff, std::memory_order_relaxed);
    // This thread's alternate stack, unless it has one (a sanitizer's); the
    // threads the engine and the hosts start have their own
    // (common/threads/signal_stack.h).
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t own{};
        own.ss_sp = Installed::Stack();
        own.ss_size = kAlternateStackBytes;
        ::sigaltstack(&own, nullptr);
    }
    struct sigaction action {};
    action.sa_sigaction = &Handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &action, &g_installed.previous[i]);
    g_installed.done = true;
}

void SetConsoleOutput(bool on) { g_console.store(on, std::memory_order_relaxed); }
void SetLogFile(const std::string& path) { SetPath(g_logFile, path); }
void SetFolderLogFile(const std::string& path) { SetPath(g_folderFile, path); }

}  // namespace Qev::fatal_signal
