#pragma once
// SerialOutput ("serial_output"): sends the byte of each new input value
// through a serial port, one byte per execution, in the order of the
// executions. The port's write thread sends them; the block never waits.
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
    ISerialDevice* m_device = nullptr;
    IByte* m_input = nullptr;
};

}  // namespace Qev::system
