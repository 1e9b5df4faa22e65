#include "hosts/console/terminal_keys.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace Qev::console {
namespace terminal_keys_test {

class Pipe {
public:
    Pipe() { EXPECT_EQ(pipe(m_fds), 0); }
    ~Pipe()
    {
        close(m_fds[0]);
        if (m_fds[1] >= 0)
            close(m_fds[1]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int ReadEnd() const { return m_fds[0]; }
    void Write(const std::string& bytes) const
    {
        EXPECT_EQ(write(m_fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void CloseWriteEnd()
    {
        close(m_fds[1]);
        m_fds[1] = -1;
    }

private:
    int m_fds[2] = {-1, -1};
};

TEST(TerminalKeys, KeysComeOneByOneAndAnEscapeSequenceIsNoEsc)
{
    Pipe input;
    TerminalKeys keys(input.ReadEnd());
    EXPECT_EQ(keys.ReadPendingKey(), std::nullopt);
    input.Write(" x");
    EXPECT_EQ(keys.ReadPendingKey(), KEY_SPACE);
    EXPECT_EQ(keys.ReadPendingKey(), 'x');
    input.Write("\x1b");
    EXPECT_EQ(keys.ReadPendingKey(), KEY_ESC);
    input.Write("\x1b[A");  // a cursor key
    EXPECT_EQ(keys.ReadPendingKey(), 0);
    EXPECT_EQ(keys.ReadPendingKey(), std::nullopt);
    input.Write("q");
    input.CloseWriteEnd();
    EXPECT_EQ(keys.ReadPendingKey(), 'q');
    EXPECT_EQ(keys.ReadPendingKey(), std::nullopt);  // the end of the input
}

TEST(TerminalKeys, ATerminalReadsSingleKeysWithoutEchoUntilTheObjectGoes)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(terminal, &before), 0);
    ASSERT_TRUE(before.c_lflag & ICANON);
    {
        TerminalKeys keys(terminal);
        termios during{};
        tcgetattr(terminal, &during);
        EXPECT_FALSE(during.c_lflag & (ICANON | ECHO));
        EXPECT_TRUE(during.c_lflag & ISIG);  // Ctrl+C still arrives as a signal
        ASSERT_EQ(write(master, " ", 1), 1);
        std::optional<int> key;
        for (int i = 0; i < 6000 && !key; ++i) {
            key = keys.ReadPendingKey();
            if (!key)
                usleep(10000);
        }
        EXPECT_EQ(key, KEY_SPACE);
    }
    termios after{};
    tcgetattr(terminal, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    close(terminal);
    close(master);
}

}  // namespace terminal_keys_test
}  // namespace Qev::console
