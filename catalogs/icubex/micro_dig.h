#pragma once
// MicroDig ("MicroDig"): an I-CubeX microDig sensor digitizer on a serial
// port. While the patch runs the user connects, starts and stops streaming
// and disconnects with the triggers; the block delivers each of the eight
// channels as a column of 16 successive samples per activation and publishes
// the connection status. The block's Start and Stop do nothing: the port
// stays open until DISCONNECT or Done. CONNECT connects (status 1) only when
// the device answered its set-up and reset on a line that still lives; a line
// that hangs up or fails sets the status back to 0. A write the line refuses
// is told once with its reason, and ends the sequence it was part of.
//
// Parameters: device_name (string: digits or "COMn" for a port of the serial
//             port table, else a device path), INTERVAL (int, sampling period
//             in ms, 1 to 16383), BITMAP (int, bit c: channel c on), CONNECT,
//             START, STOP, DISCONNECT (triggers), command (string, raw bytes
//             sent when it changes: one decimal number, or hexadecimal tokens
//             between blanks, sent in text order, at most 32)
// Outputs:    output0 .. output7 (double-matrix 16 x 1, row r the r-th oldest
//             sample), Status (int: 0 disconnected, 1 connected, 2 receiving)
//
// Bytes are parsed on the link's reader thread into a frame ring that
// Execute empties 16 frames at a time; the rings are emptied on the reader's
// own thread (or where no reader runs), so a reset never meets a frame being
// stored. Frames the patch did not take in time are dropped and counted,
// never written over those waiting.
#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>

#include "catalogs/icubex/microdig_link.h"
#include "catalogs/icubex/microdig_protocol.h"
#include "qev/IMatrix.h"
#include "sdk/catalog_block.h"

namespace Qev::icubex {

inline constexpr int kFramesPerActivation = 16;
inline constexpr int kConnectedBitmap = 102;
inline constexpr int kDisconnectedBitmap = 103;
inline constexpr int kStatusDisconnected = 0;
inline constexpr int kStatusConnected = 1;
inline constexpr int kStatusReceiving = 2;
// Pauses that give the device time to take the set-up and the reset.
inline constexpr int kSettleMs = 100;
inline constexpr int kResetMs = 1000;

class CmicroDig final : public CCatalogBlock,
                        private CMicroDigLink::Sink,
                        private MessageListener {
public:
    explicit CmicroDig(const OBJECT_CREATIONCTX* context);
    ~CmicroDig() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    void OnChangedParameter(const std::string& id) override;

private:
    void ResetState();
    bool OpenPort(std::string& reason);
    void ClosePort();
    // False, with the error told once, when the line did not take the bytes.
    bool SendCommand(const Bytes& bytes);
    bool SendCommands(std::initializer_list<Bytes> messages);
    void EmptyRings();
    void ReportLost();
    void SetStatus(int status);
    void ShowBitmap(int resource);

    void HandleConnect();
    void HandleDisconnect();
    void HandleStart();
    void HandleStop();
    void HandleChannels();
    void HandleCommand();

    // The link's sink, on the reader thread.
    void OnBytes(const std::uint8_t* bytes, std::size_t count) override;
    void OnReset() override;
    void OnReaderEnded(bool stopped) override;
    // Messages parsed, on the reader thread.
    void OnStatus(std::uint8_t status) override;
    void OnBattery(std::uint8_t level) override;
    void OnResetAck() override;

    IString* m_deviceName = nullptr;
    IString* m_command = nullptr;
    IInt* m_interval = nullptr;
    IInt* m_bitmap = nullptr;
    std::array<IDatatype*, kChannelCount> m_outputs{};
    IInt* m_statusOutput = nullptr;

    std::atomic<int> m_status{kStatusDisconnected};
    std::atomic<bool> m_statusChanged{true};
    std::atomic<bool> m_stopFlag{false};
    std::atomic<bool> m_answered{false};  // bytes came since the port opened
    std::atomic<bool> m_lineLost{false};  // the line hung up or failed
    ChannelTable m_channels = ChannelTable::AllOnHigh();  // the parameter handlers'

    std::mutex m_handlers;  // one handler (or Done) at a time on the link
    CMicroDigLink m_link;
    std::string m_portName;
    MicroDigParser m_parser;
    ResetAckWatch m_resetAcks;
    FrameRing m_frames;
    std::array<Frame, kFramesPerActivation> m_staging{};
};

}  // namespace Qev::icubex
