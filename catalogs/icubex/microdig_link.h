#pragma once
// CMicroDigLink: the serial line to a microDig, on a terminal descriptor.
//
// Open opens the device for reading and writing (exclusively, never as the
// controlling terminal, without waiting: what is not a terminal is refused),
// makes the line raw at 57600 baud, 8 data bits, no parity, one stop bit,
// clears DTR, lets reads return what has arrived, flushes both directions and
// starts the reader thread. The reader waits in poll on the port and on a
// wake-up eventfd, reads what has come (at most 8192 bytes at a time, into a
// buffer of its own) and hands it to the sink; it also runs the sink's
// OnReset when asked (RunReset), so that what the reader owns is emptied on
// the reader's own thread. A line that hangs up or fails ends the reader
// after OnLost; the port stays open until Close.
//
// Send writes a message whole, waiting at most 1000 ms for the line to take
// it (one writer at a time); a write the line refuses ends it at once. Close wakes the reader, joins it, flushes and
// closes the port; no read is left pending, since the reader reads only what
// poll says has arrived.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace Qev::icubex {

// Where a Serial Port parameter points: digits alone (and the empty text) are
// "COM" and the digits, which like "COMn" is looked up in the serial port
// table (common/system/serial_ports.h); any other text is a device path. ""
// when a port name is not in the table.
std::string DevicePath(const std::string& parameter);
// The port's name in messages: "COM" and the digits for digits alone, else
// the parameter as it is.
std::string DisplayName(const std::string& parameter);

class CMicroDigLink {
public:
    class Sink {
    public:
        // On the reader thread: the bytes as they came.
        virtual void OnBytes(const std::uint8_t* bytes, std::size_t count) = 0;
        // On the reader thread (or the caller's, when no reader runs).
        virtual void OnReset() = 0;
        // On the reader thread as it ends: Close asked it to (stopped), or the
        // line hung up or failed.
        virtual void OnReaderEnded(bool stopped) = 0;

    protected:
        ~Sink() = default;
    };

    static constexpr int kSendTimeoutMs = 1000;
    static constexpr std::size_t kReadBufferSize = 8192;

    CMicroDigLink() = default;
    ~CMicroDigLink() { Close(); }
    CMicroDigLink(const CMicroDigLink&) = delete;
    CMicroDigLink& operator=(const CMicroDigLink&) = delete;

    // False, and nothing open, when the device cannot be opened or set up
    // (the reason in `error`).
    bool Open(const std::string& path, Sink& sink, std::string& error);
    // Safe when nothing is open.
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // False when the port is closed (`error` EBADF), the line failed (its
    // errno) or did not take every byte in time (ETIMEDOUT).
    bool Send(const std::uint8_t* bytes, std::size_t count, int timeoutMs = kSendTimeoutMs, int* error = nullptr);
    // Whether the reader runs: false once the line hung up or failed.
    bool ReaderRunning();

    // Runs the sink's OnReset on the reader thread and waits for it (on this
    // thread when no reader runs).
    void RunReset();

private:
    void ReadLoop();
    void Wake();

    int m_fd = -1;
    int m_wake = -1;  // eventfd
    Sink* m_sink = nullptr;
    std::thread m_reader;
    std::mutex m_writeLock;

    std::mutex m_lock;  // guards what follows
    std::condition_variable m_changed;
    bool m_stop = false;
    bool m_readerRunning = false;
    std::uint64_t m_resetsAsked = 0;
    std::uint64_t m_resetsDone = 0;
};

}  // namespace Qev::icubex
