#pragma once
// ZStarIn ("ZStarIn"): decodes what a triaxial accelerometer board sends over
// its serial link, one byte per activation. The bytes are framed into packets
// by their first byte ('x' acceleration, 9 bytes; 'X' calibration, 15; 's'
// board status, 8; 'k' 7; '0'-'3', 'N', 'z' 1; any other 16); a complete
// packet is decoded and shown as text. Readings are 16-bit, high byte first.
// The acceleration of an axis is (reading - offset) / (reference - offset)
// with the offset and reference of the last calibration packet (0x7FFF and
// 0xAAAA until one arrives).
//
// Input:     InputSerialData (byte)
// Outputs:   OutputString (string: the packet's bytes up to its first zero),
//            OutputButtonS1, OutputButtonS2 (bool), OutputTemperature,
//            OutputVoltage (double), then OutputXAccel, OutputYAccel,
//            OutputZAccel (double) or OutputAccelMatrix (3 x 1 double matrix)
// Parameter: ParamAccelOutputMode (combo floating point components, floating
//            point matrix; default components)
#include <array>
#include <cstdint>

#include "catalogs/base/base_block.h"
#include "qev/IInitInfos.h"
#include "qev/IMatrix.h"

namespace Qev {

class CZStarIN final : public base::CBaseBlock {
public:
    explicit CZStarIN(const OBJECT_CREATIONCTX* context);

    enum OutputMode : std::int32_t { kComponents = 0, kMatrix = 1 };
    static constexpr std::int32_t kInitialOffset = 0x7FFF;
    static constexpr std::int32_t kInitialReference = 0xAAAA;
    static constexpr std::size_t kMaxPacket = 16;
    // The length of the packet that starts with the byte, that byte included.
    static std::size_t PacketLength(std::uint8_t first);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    struct Calibration {
        std::int32_t offset = kInitialOffset;
        std::int32_t reference = kInitialReference;
    };

    void DeclareAccelerationOutputs();
    void RemoveAccelerationOutputs();
    void ReleaseAccelerationOutputs();
    std::int32_t Reading(std::size_t at) const;
    void DecodeAcceleration();
    void DecodeCalibration();
    void DecodeStatus();
    void Write(IDouble* output, double value);

    IInt* m_modeParameter = nullptr;
    IByte* m_input = nullptr;
    IString* m_text = nullptr;
    IBool* m_buttonS1 = nullptr;
    IBool* m_buttonS2 = nullptr;
    IDouble* m_temperature = nullptr;
    IDouble* m_voltage = nullptr;
    std::array<IDouble*, 3> m_components{};
    IDoubleMatrix* m_matrix = nullptr;

    std::int32_t m_mode = kComponents;
    std::array<std::uint8_t, kMaxPacket> m_packet{};
    std::size_t m_count = 0;
    std::size_t m_expected = 1;
    std::array<Calibration, 3> m_calibration{};
};

}  // namespace Qev
