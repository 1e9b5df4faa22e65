#pragma once
// The keys typed on standard input while a patch runs.
//
// On a terminal the input is switched to single keys without echo for the
// object's lifetime (signals such as Ctrl+C still arrive) and given back as
// it was when the object goes, on every way out of the run. Input that is no
// terminal (a pipe) is read as it comes; its end means no more keys. A run in
// the background of its terminal reads no keys.
//
// An escape sequence (a cursor key sends ESC and more bytes at once) counts
// as one key other than ESC, so only a lone ESC quits.
#include <optional>

#include <termios.h>

#include "hosts/console/patch_run.h"

namespace Qev::console {

class TerminalKeys final : public IKeySource {
public:
    explicit TerminalKeys(int fd);
    ~TerminalKeys() override;
    TerminalKeys(const TerminalKeys&) = delete;
    TerminalKeys& operator=(const TerminalKeys&) = delete;

    std::optional<int> ReadPendingKey() override;

private:
    bool Pending(int timeoutMs) const;
    std::optional<unsigned char> ReadByte();

    int m_fd;
    bool m_ended = false;
    std::optional<termios> m_saved;
};

}  // namespace Qev::console
