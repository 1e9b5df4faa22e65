#pragma once
// CSerialComm: the byte channel to one serial port ("COM1" .. "COM40", placed
// on a device by serial_ports.h), on a terminal descriptor with two threads of
// its own. The read thread waits for the port and for its abort event and
// hands every byte received, in order, to OnByteReceived; the write thread
// sends the blocks that Write queues, whole and in the order of the calls.
// Callers never wait for the port.
//
// Open opens the device for reading and writing (exclusively, never as the
// controlling terminal), makes the line raw (no line discipline: bytes pass
// unchanged), applies the mode text (serial_mode.h), holds DTR low, and sets
// no read time-out and a write time-out of 1 ms per byte plus 1 ms: a block
// that the port has not taken by then is dropped, the rest of it unsent.
//
// Read errors, and the line hanging up (an adapter unplugged), end the read
// thread after OnReadFailed; the port stays open until Close. A block whose
// write fails is dropped. Close stops both threads, flushes the port, closes
// it and discards the blocks not yet sent; writing to a closed port queues
// nothing (Write answers false).
//
// Open and Close are called by the owner's threads, never by the port's own
// (Close waits for both threads to end). A derived class that overrides the
// hooks calls Close in its destructor, before its own members go.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "catalogs/system/devices/system_threads.h"

namespace Qev::system {

class CSerialComm {
public:
    CSerialComm();
    virtual ~CSerialComm();
    CSerialComm(const CSerialComm&) = delete;
    CSerialComm& operator=(const CSerialComm&) = delete;

    // Opens and configures the port and starts both threads; false (port
    // closed) when the port does not exist, cannot be opened or configured,
    // the mode is refused, or a thread cannot start. The driver queue sizes
    // are the terminal layer's own: the two sizes are not used.
    bool Open(const char* portName, const char* mode, std::uint32_t inputQueueSize, std::uint32_t outputQueueSize);
    void Close();
    bool IsOpen() const { return m_open.load(std::memory_order_acquire); }

    // Queues a copy of the bytes (a zero-length block too) for the write
    // thread; false when the port is not open.
    bool Write(const void* bytes, std::uint32_t length);

    // Time-outs, 0 for none; otherwise a block written gets 1 ms per byte plus
    // t ms. A read waits for its byte whatever its time-out says (a read that
    // timed out would deliver nothing). False when the port is not open.
    bool SetReadTimeouts(std::uint32_t milliseconds);
    bool SetWriteTimeouts(std::uint32_t milliseconds);

protected:
    // On the read thread, for each byte, in order.
    virtual void OnByteReceived(char /*byte*/) {}
    // On the write thread, after each block that ended (sent, or timed out).
    virtual void OnWriteCompleted() {}
    // On the read thread when reading failed (errno; EIO when the line hung
    // up): no more bytes arrive until the port is opened again.
    virtual void OnReadFailed(int /*error*/) {}

private:
    class CSerialReadThread;
    class CSerialWriteThread;
    using Block = std::shared_ptr<const std::vector<char>>;

    // The oldest pending block, or null.
    Block TakePending();

    int m_fd = -1;
    std::atomic<bool> m_open{false};
    std::unique_ptr<CSerialReadThread> m_readThread;
    std::unique_ptr<CSerialWriteThread> m_writeThread;
    // Set by Write, reset by the write thread before it looks at the queue.
    CManualResetEvent m_sendEvent;
    std::mutex m_lock;  // guards the pending blocks
    std::deque<Block> m_pending;
    std::atomic<std::uint32_t> m_readTimeout{0};
    std::atomic<std::uint32_t> m_writeTimeout{0};
};

}  // namespace Qev::system
