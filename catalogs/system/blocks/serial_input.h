#pragma once
// SerialInput ("serial_input"): every byte received on a serial port, one byte
// per execution, in arrival order. Bytes are queued as the port's read thread
// hands them over and the block asks for one activation per byte; an
// activation with nothing queued leaves the output as it was. Bytes still
// queued at a stop come out first after the next start.
//
// Parameters: device (string, the serial device's virtual name, empty for the
//             default port), device_mode (string, default "9600,N,8,1")
// Output:     output (byte)
#include <deque>
#include <mutex>

#include "catalogs/system/blocks/serial_block.h"

namespace Qev::system {

class CSerialInputImpl final : public CSerialBlockBase {
public:
    explicit CSerialInputImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    class CCallback final : public ISerialDeviceCallback {
    public:
        explicit CCallback(CSerialInputImpl& block) : m_block(block) {}
        void OnByteReceived(char byte) override;
        void OnLineFailed(const char* text) override;

    private:
        CSerialInputImpl& m_block;
    };

    CCallback m_callback{*this};
    ISerialDevice* m_device = nullptr;
    IByte* m_output = nullptr;
    std::mutex m_lock;  // guards the received bytes
    std::deque<char> m_received;
};

}  // namespace Qev::system
