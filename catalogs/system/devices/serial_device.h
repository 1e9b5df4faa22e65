#pragma once
// The serial device ("serial_device"): one object per port "COM1" .. "COM40",
// shared by every block that names the port. It counts its users, opens the
// port for the first with that user's mode text and closes it after the last;
// later users share the port whatever mode they pass. Received bytes go to
// every registered callback (the serial input blocks), on the port's read
// thread, in ascending order of the callbacks' addresses; bytes to send are
// queued with WriteByte.
//
// A port that cannot be opened is the module's message 1339 (the port and the
// mode in double quotes) for the user that opened it and for every user that
// comes while it holds the port: they share the failed opening, no second
// attempt is made until the last of them has closed. When the port stops
// receiving (an adapter unplugged) the device posts an Error message naming
// the port and the system's error, once; the port opens again once its last
// user has closed.
#include <mutex>
#include <set>
#include <string>

#include "catalogs/system/devices/serial_comm.h"
#include "sdk/catalog_device.h"

namespace Qev::system {

class ISerialDeviceCallback {
public:
    // On the port's read thread, for each byte: queue and return.
    virtual void OnByteReceived(char byte) = 0;
    // On the port's read thread, once, when the line failed (its far end
    // gone, a read error): the device's message, naming the port and why.
    virtual void OnLineFailed(const char* text) { (void)text; }

protected:
    ~ISerialDeviceCallback() = default;
};

class ISerialDevice : public IDevice {
public:
    // Every Open, successful or not, is matched by one Close (CloseDevice for
    // an Open without callback).
    virtual void Open(const char* mode) = 0;
    virtual void Open(const char* mode, ISerialDeviceCallback* callback) = 0;
    virtual void CloseDevice() = 0;
    virtual void Close(ISerialDeviceCallback* callback) = 0;
    // Queues the byte; false when the port is not open.
    virtual bool WriteByte(char byte) = 0;

protected:
    ~ISerialDevice() = default;
};

class CSerialDeviceImpl final : public CDeviceImpl<ISerialDevice>, private CSerialComm {
public:
    explicit CSerialDeviceImpl(const OBJECT_CREATIONCTX* context) : CDeviceImpl(context) {}
    ~CSerialDeviceImpl() override;

    void Open(const char* mode) override;
    void Open(const char* mode, ISerialDeviceCallback* callback) override;
    void CloseDevice() override;
    void Close(ISerialDeviceCallback* callback) override;
    bool WriteByte(char byte) override;

private:
    void OnByteReceived(char byte) override;
    void OnReadFailed(int error) override;

    // Guards the users and the port's opening and closing; taken before
    // m_callbacksLock, never by the read thread.
    std::mutex m_portLock;
    int m_users = 0;
    bool m_openFailed = false;
    std::string m_mode;  // of the user that opened the port
    std::mutex m_callbacksLock;
    std::set<ISerialDeviceCallback*> m_callbacks;
};

}  // namespace Qev::system
