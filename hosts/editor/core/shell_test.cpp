#include "hosts/editor/core/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>


#include "common/base/exceptions.h"
#include "common/files/scoped_env.h"
#include "common/files/test_folder.h"

namespace shell_test {

using tqc::testing::ScopedEnv;
using tqc::testing::TestFolder;

// An xdg-open of our own on PATH: it notes its arguments and exits with the
// status written in the file "status".
class FakeXdgOpen {
 public:
    FakeXdgOpen() : m_path("PATH", (m_folder.Path() + ":/usr/bin:/bin").c_str())
    {
        const std::string script = m_folder.Write(
            "xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" >> \"$(dirname \"$0\")/arguments\"\n"
                        "exit $(cat \"$(dirname \"$0\")/status\")\n");
        ::chmod(script.c_str(), 0700);
    }
    void ExitWith(int status) { m_folder.Write("status", std::to_string(status)); }
    std::string Arguments() const { return tqc::testing::ReadAll(m_folder / "arguments"); }

 private:
    TestFolder m_folder;
    ScopedEnv m_path;
};

TEST(ShellOpen, TheExitStatusOfXdgOpenBecomesTheCode)
{
    FakeXdgOpen xdg;
    const struct {
        int status;
        bool opened;
        int code;
    } cases[] = {{0, true, kShellOpenSucceeded}, {1, false, 1}, {2, false, SE_ERR_FNF},
                 {3, false, SE_ERR_NOASSOC}, {4, false, 4}};
    for (const auto& c : cases) {
        xdg.ExitWith(c.status);
        int code = -1;
        EXPECT_EQ(ShellOpen("/tmp/patch.qevx", 1, &code), c.opened) << c.status;
        EXPECT_EQ(code, c.code) << c.status;
    }
    std::string each;
    for (int i = 0; i < 5; ++i)
        each += "/tmp/patch.qevx|";
    EXPECT_EQ(xdg.Arguments(), each);
}

TEST(ShellOpen, ANameThatLooksLikeAnOptionIsPassedAsAFile)
{
    FakeXdgOpen xdg;
    xdg.ExitWith(0);
    EXPECT_TRUE(ShellOpen("--help", 1));
    EXPECT_TRUE(ShellOpen("a file; rm -rf x", 1));
    EXPECT_EQ(xdg.Arguments(), "./--help|a file; rm -rf x|");
}

TEST(ShellOpen, WithoutXdgOpenNoProgramOpensTheFile)
{
    TestFolder empty;
    ScopedEnv path("PATH", empty.Path().c_str());
    int code = 0;
    EXPECT_FALSE(ShellOpen("/tmp/patch.qevx", 1, &code));
    EXPECT_EQ(code, SE_ERR_NOASSOC);
    EXPECT_FALSE(ShellOpen("", 1, &code));
    EXPECT_EQ(code, SE_ERR_FNF);
}

TEST(AppSyncMutex, TheSecondHolderIsNotTheFirstInstance)
{
    TestFolder runtime;
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.Path().c_str());
    CTQAppSyncMutex first;
    first.Create("Qevra");
    EXPECT_TRUE(first.IsFirstInstance());
    EXPECT_EQ(first.GetPath(), runtime / "TQAppSync::Qevra.lock");
    {
        CTQAppSyncMutex second;
        second.Create("Qevra");
        EXPECT_FALSE(second.IsFirstInstance());
        CTQAppSyncMutex other;
        other.Create("Other/Name");
        EXPECT_TRUE(other.IsFirstInstance());
        EXPECT_EQ(other.GetPath(), runtime / "TQAppSync::Other_Name.lock");
    }
    // The lock goes with its holder.
    CTQAppSyncMutex later;
    {
        CTQAppSyncMutex holder;
        holder.Create("Later");
    }
    later.Create("Later");
    EXPECT_TRUE(later.IsFirstInstance());
    // A runtime folder that cannot hold the lock.
    ScopedEnv missing("XDG_RUNTIME_DIR", (runtime / "missing").c_str());
    CTQAppSyncMutex refused;
    EXPECT_THROW(refused.Create("Qevra"), CTQWin32Exception);
}

}  // namespace shell_test
