#pragma once
// Opening a document with the program the desktop associates with it
// (xdg-open), and the lock that tells whether another instance of the
// application runs.
#include <string>

// The instance code of an open that succeeded (any code above 32 means success).
inline constexpr int kShellOpenSucceeded = 42;
// The code of a file that is not there, and of a file that no program opens.
inline constexpr int SE_ERR_FNF = 2;
inline constexpr int SE_ERR_NOASSOC = 31;

// Runs xdg-open on the file and waits for it. `instance` (may be null) gets
// kShellOpenSucceeded, or the failure's code: xdg-open's exit status, where 2
// (no such file) stays 2 and 3 (no program for it) becomes 31; a missing
// xdg-open is 31 too. The show command plays no part on this system.
bool ShellOpen(const char* file, int showCmd, int* instance = nullptr);

// The application's instance lock: a lock file named after the application in
// the user's runtime folder ($XDG_RUNTIME_DIR, else the temporary folder), held
// while the object lives.
class CTQAppSyncMutex {
 public:
    CTQAppSyncMutex() noexcept = default;
    CTQAppSyncMutex(const CTQAppSyncMutex&) = delete;
    CTQAppSyncMutex& operator=(const CTQAppSyncMutex&) = delete;
    ~CTQAppSyncMutex();

    // Takes the lock "TQAppSync::<name>"; the first-instance flag is false when
    // another process holds it. A lock file that cannot be made throws
    // CTQWin32Exception.
    void Create(const char* name);
    bool IsFirstInstance() const noexcept { return m_firstInstance; }
    const std::string& GetPath() const noexcept { return m_path; }

 private:
    int m_fd = -1;
    bool m_firstInstance = true;
    std::string m_path;
};
