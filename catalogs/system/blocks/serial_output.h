#pragma once
// SerialOutput ("serial_output"): sends the byte of each new input value
// through a serial port, one byte per execution, in the order of the
// executions. The port's write thread sends them; the block never waits. The
// line failing (its far end gone) is an error of the block's run.
//
// Parameters: device (string, the serial device's virtual name, empty for the
//             default port), device_mode (string, default "9600,N,8,1")
// Input:      input (byte, required; activates the block)
#include "catalogs/system/blocks/serial_block.h"

namespace Qev::system {

class CSerialOutputImpl final : public CSerialBlockBase {
public:
    explicit CSerialOutputImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // What the block hears of the port: its line failing (bytes received
    // are not the block's).
    class CLineWatch final : public ISerialDeviceCallback {
    public:
        explicit CLineWatch(CSerialOutputImpl& block) : m_block(block) {}
        void OnByteReceived(char) override {}
        void OnLineFailed(const char* text) override { m_block.NotifyError("%s", text); }

    private:
        CSerialOutputImpl& m_block;
    };

    CLineWatch m_lineWatch{*this};
    ISerialDevice* m_device = nullptr;
    IByte* m_input = nullptr;
};

}  // namespace Qev::system
