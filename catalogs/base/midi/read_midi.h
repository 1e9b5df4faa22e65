#pragma once
// MIDI file reader ("ReadMidi"): plays a Standard MIDI File, walking its
// tracks tick by tick and writing the messages that fall due. Output modes:
// one "midi" output per kept track (Multi channel), one "midi" output that
// carries one message per activation (Mixed channel), or a "midibuffer" that
// collects the messages of "buffer_length" milliseconds (Buffered mode; the
// entries' times are zero or negative offsets to the previous message).
// Synchronisation: the file's own tick rate (Internal clock, following its
// Set Tempo events), one buffer per value on an audio-clock input (Use
// external audio clock, which forces the buffered mode), or a period given
// by the user. The outputs and the audio-clock input follow the modes.
//
// Timing: B = trunc(60,000,000 / tempo) beats per minute (120 before the
// first Set Tempo), tick factor = ticks per quarter x velocity, one tick =
// trunc(600,000,000 / (B x tick factor)) 100-ns ticks, or
// 60000 / (B x tick factor) milliseconds. A tick with messages takes one more
// activation at once to finish, and the mixed mode one per message.
//
// Inputs:     audio_clock_input (audio clock; sync_mode 1 only)
// Outputs:    Output000 ... (midi, named by the track's text event;
//             device_mode 0), midi_output (midi; 1), midi_buffer_output
//             (midibuffer; 2)
// Parameters: File (file name to open; none fails Init), Eof (bool, restart at the end,
//             true), sync_mode (combo, 0), Periodic (time, 1 ms), device_mode
//             (combo, 0), buffer_length (int ms, 40): design time; Velocity
//             (double > 0, 1.0): design and run time. A velocity (or a
//             period) that gives no period of the patch clock (under one
//             tick of 100 ns, or beyond the clock's range) is refused with
//             kNoClockPeriod, and fails the Init; a tempo of the file that
//             gives none keeps the period in use.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/base/base_block.h"
#include "catalogs/base/midi/midi_file.h"
#include "qev/IAudioClock.h"
#include "qev/IDateDatatypes.h"
#include "qev/IMIDI.h"
#include "sdk/clock_period.h"

namespace Qev {

class ReadMidi final : public base::CBaseBlock {
public:
    explicit ReadMidi(const OBJECT_CREATIONCTX* context);

    enum SyncMode : std::int32_t { kInternalClock = 0, kAudioClock = 1, kUserPeriod = 2 };
    enum DeviceMode : std::int32_t { kMultiChannel = 0, kMixedChannel = 1, kBuffered = 2 };

    static constexpr TIME kDefaultPeriod = 10000;  // 1 ms
    static constexpr std::int32_t kDefaultBufferLength = 40;
    static constexpr double kDefaultVelocity = 1.0;
    static constexpr double kStartBeatsPerMinute = 120.0;
    static constexpr const char* kFilter = "Midi files (*.mid)|*.mid|All files (*.*)|*.*||";

    static constexpr const char* kNoClockPeriod =
        "ReadMidi: the velocity %g gives a period of %g ticks of 100 ns, which the patch clock has not: it must be "
        "at least one tick and within the clock's range.\n";

    // One tick of the internal clock in 100-ns ticks, as a real number (the
    // clock's period is its whole part, see kNoClockPeriod).
    static double InternalTicks(double beatsPerMinute, double tickFactor)
    {
        return 600'000'000.0 / (beatsPerMinute * tickFactor);
    }
    static double BeatsPerMinute(std::uint32_t tempo) { return std::trunc(60'000'000.0 / tempo); }

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    bool LoadFile();
    // The period of the sync mode at the velocity, the tempo and the file's
    // ticks per quarter in use (in ticks of 100 ns, as a real number); false
    // after posting kNoClockPeriod when the clock has no such period.
    double PeriodTicks(std::int32_t sync, double velocity, TIME userPeriod) const;
    bool HasClockPeriod(std::int32_t sync, double velocity, TIME userPeriod);
    // Sets the period of the activation (unless the clock has none).
    void FollowPeriod(std::int32_t sync);
    void TrackOutputs(bool bind);
    void RemoveTrackOutputs();
    void RegisterMixedOutput();
    void RegisterBufferOutput();
    void RegisterClockInput();
    void Enable(const char* id, bool enabled);
    void SetTempo(std::uint32_t word);
    void Buffer(std::uint32_t word, std::uint32_t tick);
    void Restart();
    void PlayClockBuffer();
    void PlayTick(std::int32_t deviceMode, std::int32_t syncMode, std::int32_t bufferLength);

    base::midi::MidiSong m_song;
    IString* m_file = nullptr;
    IBool* m_eof = nullptr;
    IInt* m_syncMode = nullptr;
    IInt* m_deviceMode = nullptr;
    IInt* m_bufferLength = nullptr;
    ITime* m_periodic = nullptr;
    IDouble* m_velocityParameter = nullptr;
    std::vector<IMIDI*> m_trackOutputs;
    IMIDI* m_mixed = nullptr;
    IMIDIBUFFER* m_buffer = nullptr;
    IAudioClock* m_audioClock = nullptr;
    std::uint32_t m_tick = 0;
    double m_beatsPerMinute = kStartBeatsPerMinute;
    double m_tickFactor = 0.0;
    double m_msPerTick = 0.0;
    double m_velocity = kDefaultVelocity;
    double m_fill = 0.0;
    double m_lastBufferedTick = 0.0;
    std::int32_t m_pending = -1;
    bool m_sent = false;
    bool m_again = false;
    bool m_handedOn = true;  // the midi buffer was handed on: the next message starts a new one
};

}  // namespace Qev
