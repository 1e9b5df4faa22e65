#include "catalogs/base/midi/read_midi.h"

#include <cmath>
#include <cstdio>

#include "catalogs/base/krlibs/buffer_file.h"
#include "qev/IBlockSchedulingInfo.h"

namespace Qev {

using namespace base;
using base::midi::MidiLoad;
using base::midi::MidiTrack;

namespace {

constexpr const char* kFile = "File";
constexpr const char* kEof = "Eof";
constexpr const char* kSyncMode = "sync_mode";
constexpr const char* kPeriodic = "Periodic";
constexpr const char* kDeviceMode = "device_mode";
constexpr const char* kBufferLength = "buffer_length";
constexpr const char* kVelocity = "Velocity";
constexpr const char* kMixedOutput = "midi_output";
constexpr const char* kBufferOutput = "midi_buffer_output";
constexpr const char* kClockInput = "audio_clock_input";

std::string TrackOutputID(std::size_t index)
{
    char id[32];
    std::snprintf(id, sizeof id, "Output%03zu", index);
    return id;
}

}  // namespace

ReadMidi::ReadMidi(const OBJECT_CREATIONCTX* context) : CBaseBlock(context)
{
    GetSchedulingInfo()->SetEventBasedActivation(true);
}

void ReadMidi::InitSignature()
{
    pin_info file(kFile);
    file.name("File Name").description("File Name").design_time(true).run_time(false);
    file.filename(true).save_mode(false).filter(kFilter);
    m_file = RegisterStringParameter(file, "");
    m_eof = RegisterBoolParameter(
        pin_info(kEof).name("Restart on end of file").description("Restart on end of file").design_time(true).run_time(false),
        true);
    pin_info sync(kSyncMode);
    sync.name("Synchronization mode").description("It allows to choose the synchronization mode");
    sync.design_time(true).run_time(false);
    sync.combo({"Internal clock", "Use external audio clock", "User specified period"}, true, true);
    m_syncMode = RegisterIntParameter(sync, kInternalClock);
    m_periodic = RegisterKernelParameter<ITime>(
        pin_info(kPeriodic).name("Period").description("Period").design_time(true).run_time(false), "time",
        kDefaultPeriod);
    Enable(kPeriodic, false);
    pin_info device(kDeviceMode);
    device.name("Output mode").description("It allows to choose the output mode").design_time(true).run_time(false);
    device.combo({"Multi channel", "Mixed channel", "Buffered mode"}, true, true);
    m_deviceMode = RegisterIntParameter(device, kMultiChannel);
    m_bufferLength = RegisterIntParameter(
        pin_info(kBufferLength)
            .name("Buffer length (ms)")
            .description("This parameter specifies the length of the output buffer in milliseconds")
            .design_time(true)
            .run_time(false),
        kDefaultBufferLength);
    Enable(kBufferLength, false);
    m_velocityParameter = RegisterDoubleParameter(
        pin_info(kVelocity).name("Velocity").description("Velocity").design_time(true).run_time(true),
        kDefaultVelocity);
}

void ReadMidi::CheckSignature()
{
    Checked([&] {
        m_file = GetParameterDatatype<IString>(kFile);
        m_velocityParameter = GetParameterDatatype<IDouble>(kVelocity);
        LoadFile();
        m_eof = GetParameterDatatype<IBool>(kEof);
        m_syncMode = GetParameterDatatype<IInt>(kSyncMode);
        m_deviceMode = GetParameterDatatype<IInt>(kDeviceMode);
        m_bufferLength = GetParameterDatatype<IInt>(kBufferLength);
        m_periodic = GetParameterDatatype<ITime>(kPeriodic);
        switch (m_deviceMode->GetValue()) {
        case kMultiChannel: TrackOutputs(false); break;
        case kMixedChannel: GetOutputSignature(kMixedOutput); break;
        default: GetOutputSignature(kBufferOutput); break;
        }
    });
}

bool ReadMidi::LoadFile()
{
    m_song.tracks.clear();
    const std::string path = m_file ? m_file->GetValue() : std::string();
    if (path.empty())
        return false;
    KRLibs::CBufferFile reader;
    if (!reader.Open(path)) {
        NotifyError("%s: %s\n", path.c_str(), reader.Error().c_str());
        return false;
    }
    std::string error;
    switch (base::midi::ReadMidiFile(reader, m_song, error)) {
    case MidiLoad::kLoaded: return true;
    case MidiLoad::kNotMidi: NotifyError("%s is not a standard MIDI file\n", path.c_str()); return false;
    default: NotifyError("%s: %s\n", path.c_str(), error.c_str()); return false;
    }
}

void ReadMidi::Enable(const char* id, bool enabled)
{
    Signature().GetParameters()->GetItem(id)->SetEnabled(enabled);
}

void ReadMidi::TrackOutputs(bool bind)
{
    if (bind) {
        m_trackOutputs.clear();
        for (std::size_t i = 0; i < m_song.tracks.size(); ++i)
            m_trackOutputs.push_back(GetOutputDatatype<IMIDI>(TrackOutputID(i).c_str()));
        return;
    }
    for (std::size_t i = 0; i < m_song.tracks.size(); ++i) {
        const std::string id = TrackOutputID(i);
        if (!Signature().GetOutputs()->Contains(id.c_str()))
            RegisterOutput(pin_info(id).name(m_song.tracks[i].texts[0]).description("Trace").midi_type());
    }
    FireSignatureChanged();
}

void ReadMidi::RemoveTrackOutputs()
{
    for (std::size_t i = 0; Signature().GetOutputs()->Contains(TrackOutputID(i).c_str()); ++i)
        Signature().RemoveOutput(TrackOutputID(i).c_str());
}

void ReadMidi::RegisterMixedOutput()
{
    RegisterOutput(pin_info(kMixedOutput).name("Midi Output").description("Mixed channels output").midi_type());
}

void ReadMidi::RegisterBufferOutput()
{
    RegisterOutput(
        pin_info(kBufferOutput).name("Buffered Output").description("Buffered output").type_catalog_id("base").type_class_id("midibuffer"));
}

void ReadMidi::RegisterClockInput()
{
    if (!Signature().GetInputs()->Contains(kClockInput))
        RegisterInput(pin_info(kClockInput).name("Sync").description("Sync").audio_clock_type());
}

// The player divides by the velocity: it must be a positive number, and the
// period it gives one of the clock.
bool ReadMidi::OnChangingParameter(const std::string& id, IDatatype* value)
{
    if (auto* velocity = dynamic_cast<IDouble*>(value); id == kVelocity && velocity) {
        const double v = velocity->GetValue();
        return std::isfinite(v) && v > 0.0 && HasClockPeriod(m_syncMode->GetValue(), v, m_periodic->GetValue());
    }
    if (auto* period = dynamic_cast<ITime*>(value); id == kPeriodic && period)
        return HasClockPeriod(kUserPeriod, m_velocityParameter->GetValue(), period->GetValue());
    return true;
}

double ReadMidi::PeriodTicks(std::int32_t sync, double velocity, TIME userPeriod) const
{
    if (sync == kUserPeriod)
        return static_cast<double>(userPeriod) / velocity;
    // Before the file is read, a quarter of one tick.
    const double ticksPerQuarter = m_song.ticksPerQuarter > 0 ? m_song.ticksPerQuarter : 1.0;
    return InternalTicks(m_beatsPerMinute, ticksPerQuarter * velocity);
}

bool ReadMidi::HasClockPeriod(std::int32_t sync, double velocity, TIME userPeriod)
{
    if (sync == kAudioClock)
        return true;
    const double ticks = PeriodTicks(sync, velocity, userPeriod);
    if (ClockPeriodOf(ticks))
        return true;
    NotifyError(kNoClockPeriod, velocity, ticks);
    return false;
}

void ReadMidi::FollowPeriod(std::int32_t sync)
{
    bool raised = false;
    if (const std::optional<TIME> period =
            ClockPeriodAtLeastTheShortest(PeriodTicks(sync, m_velocity, m_periodic->GetValue()), &raised)) {
        GetSchedulingInfo()->GetTimeBasedActivationInfo()->SetPeriod(*period);
        if (raised)
            NotifyWarning("The player's period is raised to %lld ticks: %s.\n", static_cast<long long>(*period),
                          kPeriodTooShort);
    }
}

void ReadMidi::OnChangedParameter(const std::string& id)
{
    try {
        const std::int32_t device = m_deviceMode->GetValue();
        if (id == kFile) {
            if (device == kMultiChannel) {
                RemoveTrackOutputs();
                if (LoadFile())
                    TrackOutputs(false);
            } else {
                LoadFile();
            }
        } else if (id == kSyncMode) {
            switch (m_syncMode->GetValue()) {
            case kInternalClock:
            case kUserPeriod:
                if (Signature().GetInputs()->Contains(kClockInput))
                    RemoveInput(kClockInput);
                Enable(kDeviceMode, true);
                Enable(kBufferLength, device == kBuffered);
                Enable(kPeriodic, m_syncMode->GetValue() == kUserPeriod);
                break;
            default:
                Enable(kPeriodic, false);
                if (device != kBuffered) {
                    m_deviceMode->SetValue(kBuffered);
                    RemoveTrackOutputs();
                    if (Signature().GetOutputs()->Contains(kMixedOutput))
                        Signature().RemoveOutput(kMixedOutput);
                    RegisterBufferOutput();
                }
                Enable(kDeviceMode, false);
                Enable(kBufferLength, false);
                RegisterClockInput();
                break;
            }
            FireSignatureChanged();
        } else if (id == kVelocity) {
            m_velocity = m_velocityParameter->GetValue();
            m_tickFactor = m_song.ticksPerQuarter * m_velocity;
            if (m_syncMode->GetValue() == kUserPeriod) {
                if (IsRunning())
                    FollowPeriod(kUserPeriod);
            } else {
                m_msPerTick = 60000.0 / (m_beatsPerMinute * m_tickFactor);
                if (IsRunning() && m_syncMode->GetValue() == kInternalClock)
                    FollowPeriod(kInternalClock);
            }
        } else if (id == kDeviceMode) {
            auto& outputs = *Signature().GetOutputs();
            if (outputs.Contains(kBufferOutput) && device != kBuffered)
                Signature().RemoveOutput(kBufferOutput);
            if (outputs.Contains(kMixedOutput) && device != kMixedChannel)
                Signature().RemoveOutput(kMixedOutput);
            if (device != kMultiChannel)
                RemoveTrackOutputs();
            if (device == kMultiChannel)
                TrackOutputs(false);
            else if (device == kMixedChannel && !outputs.Contains(kMixedOutput))
                RegisterMixedOutput();
            else if (device == kBuffered && !outputs.Contains(kBufferOutput))
                RegisterBufferOutput();
            Enable(kBufferLength, device == kBuffered);
            FireSignatureChanged();
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool ReadMidi::OnInit()
{
    return Guarded(
        [&] {
            m_tick = 0;
            m_velocity = m_velocityParameter->GetValue();
            const std::int32_t device = m_deviceMode->GetValue();
            const std::int32_t sync = m_syncMode->GetValue();
            if (!m_file || !m_file->GetValue() || !*m_file->GetValue()) {
                NotifyError("ReadMidi: no MIDI file is named, so there is nothing to play.\n");
                return false;
            }
            // The audio clock plays into the buffer output alone (its set makes
            // the block buffered); a patch file may hold it with another mode,
            // whose outputs have no buffer to play into.
            if (sync == kAudioClock && device != kBuffered) {
                NotifyError("ReadMidi: the audio clock's synchronisation plays into a MIDI buffer, but the device mode "
                            "is %d, not the buffered one (%d).\n",
                            device, static_cast<int>(kBuffered));
                return false;
            }
            if (!LoadFile())
                return false;
            // Every run starts at the default tempo until the file sets one.
            m_beatsPerMinute = kStartBeatsPerMinute;
            // A stored velocity or period that was never checked.
            if (!HasClockPeriod(sync, m_velocity, m_periodic->GetValue()))
                return false;
            m_tickFactor = m_song.ticksPerQuarter * m_velocity;
            m_msPerTick = 60000.0 / (m_beatsPerMinute * m_tickFactor);
            for (MidiTrack& track : m_song.tracks)
                track.cursor = 0;
            m_trackOutputs.clear();
            m_mixed = nullptr;
            m_buffer = nullptr;
            m_audioClock = nullptr;
            if (device == kMultiChannel) {
                TrackOutputs(true);
            } else if (device == kMixedChannel) {
                m_mixed = GetOutputDatatype<IMIDI>(kMixedOutput);
            } else {
                m_buffer = GetOutputDatatype<IMIDIBUFFER>(kBufferOutput);
                if (sync == kAudioClock) {
                    m_audioClock = GetInputDatatype<IAudioClock>(kClockInput);
                    auto* info = dynamic_cast<IAudioClockInitInfo*>(
                        dynamic_cast<IDatatype*>(m_audioClock)->GetInitInfo());
                    if (!info)
                        throw CCastExceptionImpl();
                    const double rate = info->GetSamplingRate();
                    const double length = rate > 0.0 ? info->GetNumSamples() / rate * 1000.0 : 0.0;
                    m_bufferLength->SetValue(std::isfinite(length) && length < 1e9 ? static_cast<std::int32_t>(length)
                                                                                   : 0);
                }
            }
            IBlockSchedulingInfo& scheduling = *GetSchedulingInfo();
            if (sync == kAudioClock) {
                scheduling.SetOnRequestActivation(false);
                scheduling.SetEventBasedActivation(true);
                scheduling.SetTimeBasedActivation(false);
                scheduling.GetEventBasedActivationInfo()->SetInputActivation(kClockInput, true);
            } else {
                scheduling.SetOnRequestActivation(true);
                scheduling.SetEventBasedActivation(true);
                scheduling.SetTimeBasedActivation(true);
                scheduling.GetEventBasedActivationInfo()->AddKernelEvent("kernel", "patch-start");
                ITimeBasedActivationInfo* time = scheduling.GetTimeBasedActivationInfo();
                time->SetPeriodic(true);
                FollowPeriod(sync);
                time->SetPhase(0);
            }
            m_pending = -1;
            m_sent = m_again = false;
            m_lastBufferedTick = 0.0;
            m_fill = 0.0;
            m_handedOn = true;
            return true;
        },
        false);
}

void ReadMidi::SetTempo(std::uint32_t word)
{
    const std::uint32_t tempo = word & 0xFFFFFF;
    if (tempo == 0)
        return;  // no tempo: the timing stays
    m_beatsPerMinute = BeatsPerMinute(tempo);
    m_msPerTick = 60000.0 / (m_beatsPerMinute * m_tickFactor);
}

void ReadMidi::Buffer(std::uint32_t word, std::uint32_t tick)
{
    m_buffer->AddMessage(word, static_cast<std::int32_t>((m_lastBufferedTick - tick) * m_msPerTick));
    m_lastBufferedTick = tick;
}

void ReadMidi::Restart()
{
    for (MidiTrack& track : m_song.tracks)
        track.cursor = 0;
    m_tick = 0;
    m_lastBufferedTick = 0.0;
    m_fill = 0.0;
}

// One midi buffer of the audio clock's length.
void ReadMidi::PlayClockBuffer()
{
    const double length = m_bufferLength->GetValue();
    while (length > m_fill) {
        bool processed = true;
        bool allAtEnd = true;
        while (processed) {
            processed = false;
            allAtEnd = true;
            for (MidiTrack& track : m_song.tracks) {
                if (track.cursor >= track.events.size())
                    continue;
                allAtEnd = false;
                if (track.ticks[track.cursor] > m_tick)
                    continue;
                const std::uint32_t word = track.events[track.cursor];
                if (track.tempo[track.cursor])
                    SetTempo(word);
                else if (!track.timeSignature[track.cursor])
                    Buffer(word, track.ticks[track.cursor]);
                ++track.cursor;
                processed = true;
            }
        }
        m_fill += m_msPerTick;
        ++m_tick;
        if (allAtEnd && m_eof->GetValue()) {
            Restart();
            break;
        }
    }
    m_fill = 0.0;
    Stamp(m_buffer);
    m_handedOn = true;
}

// One pass over the tracks at the current tick.
void ReadMidi::PlayTick(std::int32_t device, std::int32_t sync, std::int32_t bufferLength)
{
    m_sent = false;
    if (m_again && m_pending < 0)
        m_again = false;
    const std::size_t first = m_pending >= 0 ? static_cast<std::size_t>(m_pending) : 0;
    bool allFinished = first == 0;
    for (std::size_t i = first; i < m_song.tracks.size(); ++i) {
        MidiTrack& track = m_song.tracks[i];
        if (track.cursor >= track.events.size())
            continue;
        allFinished = false;
        if (track.ticks[track.cursor] > m_tick)
            continue;
        const std::uint32_t word = track.events[track.cursor];
        if (track.tempo[track.cursor]) {
            if (sync == kInternalClock) {
                SetTempo(word);
                FollowPeriod(kInternalClock);
            }
        } else if (!track.timeSignature[track.cursor]) {
            if (device == kMultiChannel) {
                if (i < m_trackOutputs.size() && m_trackOutputs[i]) {
                    m_trackOutputs[i]->SetMessageWord(word);
                    Stamp(m_trackOutputs[i]);
                }
            } else if (device == kMixedChannel) {
                if (!m_sent) {
                    m_mixed->SetMessageWord(word);
                    Stamp(m_mixed);
                    m_sent = true;
                    m_pending = -1;
                } else if (m_pending < 0) {
                    m_pending = static_cast<std::int32_t>(i);
                }
            } else if (device == kBuffered) {
                Buffer(word, track.ticks[track.cursor]);
            }
        }
        if (m_pending < 0) {
            ++track.cursor;
            m_again = true;
        }
    }
    if (!m_again && m_pending < 0) {
        ++m_tick;
        m_sent = false;
        if (device == kBuffered) {
            if (bufferLength > m_fill) {
                m_fill += m_msPerTick;
            } else {
                m_fill = 0.0;
                Stamp(m_buffer);
                m_handedOn = true;
            }
        }
    } else {
        RequestActivation();
    }
    if (allFinished && m_eof->GetValue())
        Restart();
}

bool ReadMidi::OnExecute()
{
    return Guarded(
        [&] {
            const std::int32_t device = m_deviceMode->GetValue();
            const std::int32_t sync = m_syncMode->GetValue();
            const std::int32_t length = m_bufferLength->GetValue();
            if ((device == kBuffered && !m_buffer) || (device == kMixedChannel && !m_mixed))
                throw CLogicExceptionImpl();
            // A buffer handed on is emptied when the next one begins (not at
            // every activation while nothing is collected: the messages of a
            // buffer's first tick would be lost to its second activation).
            if (device == kBuffered && m_handedOn) {
                m_buffer->Clear();
                m_handedOn = false;
            }
            if (sync == kAudioClock)
                PlayClockBuffer();
            else
                PlayTick(device, sync, length);
            return true;
        },
        true);
}

void ReadMidi::OnDone()
{
    m_trackOutputs.clear();
    m_mixed = nullptr;
    m_buffer = nullptr;
    m_audioClock = nullptr;
}

}  // namespace Qev
