#include "catalogs/icubex/micro_dig.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "common/text/log_text.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IInitInfos.h"

namespace Qev::icubex {

namespace {

constexpr const char* kDeviceName = "device_name";
constexpr const char* kInterval = "INTERVAL";
constexpr const char* kBitmap = "BITMAP";
constexpr const char* kConnect = "CONNECT";
constexpr const char* kCommand = "command";
constexpr const char* kStart = "START";
constexpr const char* kStop = "STOP";
constexpr const char* kDisconnect = "DISCONNECT";
constexpr const char* kStatus = "Status";

constexpr const char* kOutputIDs[kChannelCount] = {"output0", "output1", "output2", "output3",
                                                   "output4", "output5", "output6", "output7"};
constexpr const char* kOutputNames[kChannelCount] = {"Output0", "Output1", "Output2", "Output3",
                                                     "Output4", "Output5", "Output6", "Output7"};

constexpr const char* kDeviceNameDescription =
    "Enter the Name of the serial port you wish to connect to here.\nThe serial ports are usually identified with "
    "COM1, COM2, COM3, etc.\nIf just a number is entered it is assumed it is to be preceeded with COM.\n";
constexpr const char* kCommandDescription =
    "This parameter should contain the command that the user wants\nto send to the serial device. It should be a "
    "series of ASCII values that will be sent directly to the microDig device\nIt will be sent to the Device when "
    "the parameter changes\nMax size = 32 Bytes\n";
constexpr const char* kOutputDescription = "This output contains the data received from the microDig Device.";
constexpr const char* kStatusDescription =
    "This output contains a byte describing the status of the microDig Device. 0 = Disconnected, 1 = Connected, 2 = "
    "Receiving data, 3 = still connected but there was some data lost, 4 = some data lost again, etc.";

constexpr const char* kNotConnected = "MICRO_DIG: Not connected\n";
constexpr const char* kInvalidCommand = "MICRO_DIG: Invalid Command String\n";

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace

CmicroDig::CmicroDig(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    scheduling->SetOnRequestActivation(true);
    scheduling->SetEventBasedActivation(true);
    // Every message is told: the channel report posts the same digits in a
    // row, and each trigger's answer is news however often it came before.
    EnableRepeatFilter(false);
    ResetState();
}

CmicroDig::~CmicroDig() { m_link.Close(); }

// ---- Signature ----------------------------------------------------------------

void CmicroDig::InitSignature()
{
    m_deviceName = RegisterStringParameter(
        pin_info(kDeviceName).opens(OPENED_DEVICE).name("Serial Port").description(kDeviceNameDescription).run_time(true), "");
    m_interval = RegisterIntParameter(pin_info(kInterval)
                                          .name("Interval")
                                          .description("Sampling Period in milliseconds.  Valid range is 1 to 16383 ms.")
                                          .run_time(false),
                                      0);
    m_bitmap = RegisterIntParameter(
        pin_info(kBitmap).name("Channels Bitmap").description("An 8 bit bitmap indicating which channels are ON.")
            .run_time(true),
        0);
    RegisterParameter(pin_info(kConnect).name("Connect").description("Connect to the specified serial port")
                          .trigger_type().design_time(false).run_time(true));
    m_command = RegisterStringParameter(
        pin_info(kCommand).name("Command").description(kCommandDescription).run_time(true), "");
    RegisterParameter(pin_info(kStart).name("Start").description("Start Streaming data from the microDig device")
                          .trigger_type().run_time(true));
    RegisterParameter(pin_info(kStop).name("Stop").description("Stop Streaming data from the microDig device")
                          .trigger_type().run_time(true));
    RegisterParameter(pin_info(kDisconnect).name("Disconnect").description("Disconnect from serial port")
                          .trigger_type().run_time(true));
    for (int c = 0; c < kChannelCount; ++c)
        RegisterOutput(pin_info(kOutputIDs[c]).name(kOutputNames[c]).description(kOutputDescription)
                           .double_matrix_type());
    RegisterKernelOutput(pin_info(kStatus).name(kStatus).description(kStatusDescription), "int");
}

void CmicroDig::CheckSignature()
{
    m_deviceName = GetParameterDatatype<IString>(kDeviceName);
    m_interval = GetParameterDatatype<IInt>(kInterval);
    m_bitmap = GetParameterDatatype<IInt>(kBitmap);
    m_command = GetParameterDatatype<IString>(kCommand);
    for (const char* trigger : {kConnect, kStart, kStop, kDisconnect})
        GetParameterSignature(trigger);
    for (const char* output : kOutputIDs)
        GetOutputSignature(output);
    GetOutputSignature(kStatus);
    ShowBitmap(kDisconnectedBitmap);
}

void CmicroDig::DoneSignature()
{
    m_deviceName = nullptr;
    m_interval = nullptr;
    m_bitmap = nullptr;
    m_command = nullptr;
}

// ---- Life ---------------------------------------------------------------------

bool CmicroDig::OnInit()
{
    try {
        counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
        shape->rows = kFramesPerActivation;
        shape->columns = 1;
        for (int c = 0; c < kChannelCount; ++c) {
            m_outputs[c] = GetOutputDatatype<IDatatype>(kOutputIDs[c]);
            m_outputs[c]->Init(shape.get());
        }
        m_statusOutput = GetOutputDatatype<IInt>(kStatus);
        ResetState();
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

void CmicroDig::OnDone()
{
    {
        std::lock_guard guard(m_handlers);
        ReportLost();
        ClosePort();
    }
    m_outputs.fill(nullptr);
    m_statusOutput = nullptr;
}

bool CmicroDig::OnExecute()
{
    try {
        if (m_statusChanged.exchange(false)) {
            const int status = m_status.load();
            if (m_statusOutput) {
                m_statusOutput->SetValue(status);
                m_statusOutput->SetCreationTime(GetClock()->GetTime());
            }
            if (status == kStatusConnected)
                ShowBitmap(kConnectedBitmap);
            else if (status == kStatusDisconnected)
                ShowBitmap(kDisconnectedBitmap);
            return true;
        }
        if (m_frames.Take(m_staging.data(), kFramesPerActivation)) {
            const ChannelTable channels = m_parser.Channels();
            const TIME now = GetClock()->GetTime();
            for (int c = 0; c < kChannelCount; ++c) {
                if (!channels.enabled[c] || !m_outputs[c])
                    continue;
                auto* cells = interface_cast<IMatrix<double>>(m_outputs[c]);
                double* column = cells->GetData();
                for (int r = 0; r < kFramesPerActivation; ++r)
                    column[r] = m_staging[r].values[c];
                m_outputs[c]->SetCreationTime(now);
            }
        }
        if (m_frames.Available() < kFramesPerActivation) {
            if (!m_stopFlag.load())
                return true;
            SetStatus(kStatusConnected);
            m_frames.DropWaiting();
        }
        RequestActivation();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return true;
}

void CmicroDig::ResetState()
{
    m_status = kStatusDisconnected;
    m_statusChanged = true;
    m_stopFlag = false;
    m_channels = ChannelTable::AllOnHigh();
    m_parser.SetChannels(m_channels);
    m_parser.SetFrameBudget(m_channels.CountFrameBytes());
    EmptyRings();
    ShowBitmap(kDisconnectedBitmap);
}

void CmicroDig::SetStatus(int status)
{
    m_status = status;
    m_statusChanged = true;
}

void CmicroDig::ShowBitmap(int resource)
{
    SetBlockBitmap(static_cast<std::uint32_t>(resource));
    NotifyBitmapChanged();
}

// ---- Link ---------------------------------------------------------------------

bool CmicroDig::OpenPort(std::string& reason)
{
    const char* parameter = m_deviceName ? m_deviceName->GetValue() : nullptr;
    if (!parameter)
        return false;
    m_portName = tqc::LogText(DisplayName(parameter));
    m_stopFlag = false;
    m_answered = false;
    m_lineLost = false;
    return m_link.Open(DevicePath(parameter), *this, reason);
}

void CmicroDig::ClosePort() { m_link.Close(); }

bool CmicroDig::SendCommand(const Bytes& bytes)
{
    int error = 0;
    if (m_link.Send(bytes.data(), bytes.size(), CMicroDigLink::kSendTimeoutMs, &error))
        return true;
    // The bytes as text, up to a zero byte, with what is no text escaped.
    std::size_t shown = 0;
    while (shown < bytes.size() && bytes[shown] != 0)
        ++shown;
    const std::string text = tqc::EscapedBytes(bytes.data(), shown);
    if (error == ETIMEDOUT)
        NotifyError("MICRO_DIG: Send Command Failed with timeout on string '%s'!", text.c_str());
    else
        NotifyError("MICRO_DIG: Send Command Failed on string '%s' to %s: %s!", text.c_str(), m_portName.c_str(),
                    std::strerror(error));
    return false;
}

bool CmicroDig::SendCommands(std::initializer_list<Bytes> messages)
{
    // The first that fails ends the sequence: its error is the one told.
    for (const Bytes& message : messages)
        if (!SendCommand(message))
            return false;
    return true;
}

void CmicroDig::EmptyRings()
{
    if (m_link.IsOpen())
        m_link.RunReset();
    else
        OnReset();
}

void CmicroDig::ReportLost()
{
    const std::uint64_t frames = m_frames.Lost();
    if (frames == 0)
        return;
    m_frames.ResetLost();
    NotifyWarning("MICRO_DIG: %llu data messages from %s were lost: the patch did not take them in time\n",
                  static_cast<unsigned long long>(frames), m_portName.c_str());
}

void CmicroDig::OnBytes(const std::uint8_t* bytes, std::size_t count)
{
    // A message at a time: the stop flag is looked at before each.
    std::size_t done = 0;
    while (done < count) {
        if (m_stopFlag.load()) {
            m_resetAcks.Push(bytes + done, count - done);
            m_parser.Clear();
            return;
        }
        done += m_parser.PushMessage(bytes + done, count - done, m_frames, *this);
        if (bytes[done - 1] == kSysExEnd && m_frames.Available() >= kFramesPerActivation)
            RequestActivation();
        m_answered = true;
        // Receiving only once connected: the answers to CONNECT's set-up come
        // while it is not yet.
        if (m_status.load() == kStatusConnected && !m_stopFlag.load()) {
            SetStatus(kStatusReceiving);
            RequestActivation();
        }
    }
}

void CmicroDig::OnReset()
{
    m_parser.Clear();
    m_frames.Discard();
}

void CmicroDig::OnReaderEnded(bool stopped)
{
    if (stopped) {
        NotifyInfo("\nMICRO_DIG: %s Serial Thread Stopped\n", m_portName.c_str());
        return;
    }
    m_lineLost = true;
    NotifyError("\r\nMICRO_DIG: Lost Handle to %s!  Leaving Serial Thread.\r\n", m_portName.c_str());
    // The device is gone: the status says so (CONNECT opens the port again).
    if (m_status.load() != kStatusDisconnected) {
        SetStatus(kStatusDisconnected);
        RequestActivation();
    }
}

void CmicroDig::OnStatus(std::uint8_t status) { NotifyInfo("MICRO_DIG: Status %02X returned\n", status); }
void CmicroDig::OnBattery(std::uint8_t level) { NotifyInfo("MICRO_DIG: Battery level %d,\n", level); }
void CmicroDig::OnResetAck()
{
    m_resetAcks.Note();
    NotifyInfo("MICRO_DIG: Received RESET_ACK\n");
}

// ---- Parameter handlers -------------------------------------------------------

void CmicroDig::OnChangedParameter(const std::string& id)
{
    try {
        std::lock_guard guard(m_handlers);
        if (id == kConnect)
            HandleConnect();
        else if (id == kDisconnect)
            HandleDisconnect();
        else if (id == kStart)
            HandleStart();
        else if (id == kStop)
            HandleStop();
        else if (id == kBitmap || id == kInterval)
            HandleChannels();
        else if (id == kCommand)
            HandleCommand();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

void CmicroDig::HandleConnect()
{
    if (m_status.load() != kStatusDisconnected)
        return;
    EmptyRings();
    std::string reason;
    if (!OpenPort(reason)) {
        NotifyInfo("MICRO_DIG: Connect to Data Source Failed for %s!\n", m_portName.c_str());
        if (!reason.empty())
            NotifyInfo("MICRO_DIG: %s: %s\n", m_portName.c_str(), reason.c_str());
        return;
    }
    Pause(kSettleMs);
    bool sent = SendCommand(SetUpMessage());
    if (sent) {
        Pause(kSettleMs);
        sent = SendCommand({kSystemReset});
    }
    if (sent)
        Pause(kResetMs);
    // Connected only when the line still lives and the device answered.
    if (!sent || m_lineLost.load() || !m_link.ReaderRunning() || !m_answered.load()) {
        if (sent && !m_lineLost.load())
            NotifyError("MICRO_DIG: %s did not answer the set-up and the reset: not connected\n",
                        m_portName.c_str());
        ClosePort();
        EmptyRings();
        SetStatus(kStatusDisconnected);
        RequestActivation();
        return;
    }
    SetStatus(kStatusConnected);
    m_parser.SetFrameBudget(m_channels.CountFrameBytes());
    RequestActivation();
    NotifyInfo("MICRO_DIG: nmicroDig block (built %s %s) Connected to %s!\n", __DATE__, __TIME__, m_portName.c_str());
}

void CmicroDig::HandleDisconnect()
{
    if (m_status.load() == kStatusDisconnected)
        return;
    ReportLost();
    ClosePort();
    EmptyRings();
    NotifyInfo("MICRO_DIG: Disconnected %s!\n", m_portName.c_str());
    SetStatus(kStatusDisconnected);
    RequestActivation();
}

void CmicroDig::HandleStart()
{
    if (m_status.load() == kStatusDisconnected) {
        NotifyInfo("MICRO_DIG: Cannot start in disonnected state!\n");
        return;
    }
    // The stream from before this start (a stream still on, the ends of one
    // that a stop turned off channel by channel) is dropped up to the
    // device's acknowledgement of the reset: what follows it is the new
    // stream's, with every channel's setting known. A device that does not
    // acknowledge in time is taken as it comes, as before.
    m_stopFlag = true;
    EmptyRings();
    m_parser.SetFrameBudget(m_channels.CountFrameBytes());
    const std::uint64_t acknowledged = m_resetAcks.Count();
    if (!SendCommands({SetUpMessage(), {kSystemReset}}))
        return;
    Pause(kResetMs);
    m_resetAcks.WaitPast(acknowledged, kResetMs);
    const std::int32_t bitmap = m_bitmap ? m_bitmap->GetValue() : 0;
    m_channels.EnableFromBitmap(bitmap);
    m_channels.high.fill(true);
    m_parser.SetChannels(m_channels);
    if (!SendCommand(IntervalMessage(m_interval ? m_interval->GetValue() : 0)))
        return;
    for (int c = 0; c < kChannelCount; ++c) {
        if (!SendCommands({StreamMessage(c, m_channels.enabled[c]), ResolutionMessage(c)}))
            return;
    }
    m_stopFlag = false;
}

void CmicroDig::HandleStop()
{
    if (m_status.load() == kStatusDisconnected) {
        NotifyInfo("%s", kNotConnected);
        return;
    }
    m_statusChanged = true;
    m_stopFlag = true;
    m_status = kStatusConnected;
    RequestActivation();
    EmptyRings();
    for (int c = 0; c < kChannelCount; ++c)
        if (!SendCommand(StreamMessage(c, false)))
            break;
    ReportLost();
}

void CmicroDig::HandleChannels()
{
    const std::int32_t bitmap = m_bitmap ? m_bitmap->GetValue() : 0;
    NotifyInfo("MICRO_DIG: CH%d->", kChannelCount - 1);
    for (int c = kChannelCount - 1; c >= 0; --c) {
        const bool on = ((bitmap >> c) & 1) != 0;
        m_channels.enabled[c] = on;
        NotifyDebug(on ? "1" : "0");
        if (c == 4 || c == 0)
            NotifyInfo(" ");
    }
    NotifyInfo("<-CH0\n");
    // The new selection governs the parsing at once; the device hears of it
    // at the next START.
    m_parser.SetChannels(m_channels);
    const int rate = MaxSampleRate(m_channels.EnabledCount());
    NotifyInfo("MICRO_DIG: Max sample frequency with this number of channels ON is %d Hz\n", rate);
    const std::int32_t interval = m_interval ? m_interval->GetValue() : 0;
    if (interval == 0) {
        NotifyInfo("MICRO_DIG: Interval Value is 0!  Must be > 0, < 16384!\n");
    } else if (1000 / interval > rate) {
        NotifyInfo("MICRO_DIG: Warning!  Interval is set shorter than actual sample period!\n");
        NotifyInfo("          Cannot attain given interval with this number of channels on.\n");
    }
}

void CmicroDig::HandleCommand()
{
    if (m_status.load() == kStatusDisconnected) {
        NotifyInfo("%s", kNotConnected);
        return;
    }
    const char* text = m_command ? m_command->GetValue() : nullptr;
    if (!text) {
        NotifyError("%s", kInvalidCommand);
        return;
    }
    Bytes bytes;
    switch (ParseCommand(text, bytes)) {
    case CommandParse::kInvalid: NotifyError("%s", kInvalidCommand); return;
    case CommandParse::kTooLong:
        NotifyWarning("MICRO_DIG: Command of more than %zu bytes not sent\n", kMaxCommandBytes);
        return;
    case CommandParse::kValid: SendCommand(bytes); return;
    }
}

}  // namespace Qev::icubex
