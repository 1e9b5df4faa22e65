#pragma once
// The sinusoidal tools' blocks, each over one engine made at Init and ended
// at Done (which puts the analysis file in its place).
//
// RTAn ("torvic_rtan") passes its input through and, in its recording mode,
// analyses channel 0 hop by hop (a hop is an input buffer) into the analysis
// file. Modes: 0 IDLE, 1 REC; each mode_switch moves to the next.
// RTAnSyn ("torvic_rtansyn") records into the file and into a store of 5000
// frames, and plays the store back in place of its input, with a pitch factor
// (gliding 0.007 a hop toward pitch_shift) and a time stretch. Modes: 0
// STOPPED (channel 0 copied), 1 REC (copied and analysed), 2 PLAY (channel 0
// synthesised); start_playing plays from the first frame again.
// RTSyn ("torvic_rtsyn") reads an analysis file at Init and plays it, one hop
// a period of its own (the hop's duration), each time start_playing fires.
//
// Inputs:     input_buffer (base/audio_buffer; RTAn and RTAnSyn) activates
//             the block
// Output:     output_buffer (base/audio_buffer: the input's channels and
//             length; RTSyn one channel of one hop)
// Parameters: RTAn and RTAnSyn: FftTransform_fftsize (combo of the size
//             table; 0, least possible; fixed while running), san_filename
//             (file name to save, fixed while running), n_of_partials (1 ..
//             100; 50), analysis_minpitch and analysis_maxpitch (1 .. 10000
//             Hz; 30 and 5000), mode_switch (trigger, while running);
//             RTAnSyn and RTSyn: pitch_shift and time_stretch (0.1 .. 3; 1),
//             start_playing (trigger, while running); RTSyn: san2_filename
//             (file name, fixed while running), Sampling_rate (16000 ..
//             48000 Hz; 44100, fixed while running)
// Messages:   Init traces the frame at Message and Warning level; "Mono
//             audio input required. Channel 0 will be used." (Warning) for
//             more channels; "Error while opening output san2 file." (Error,
//             with the reason) when the file cannot be created or read;
//             "The analysis file \"%s\" could not be written: %s.\n" (Error)
//             at the execution after a write the system refused (the
//             frames that reached the file stay, counted), or at Done; each
//             trigger its event and the mode entered.
#include <cstdint>
#include <memory>
#include <string>

#include "catalogs/audio_torvic_tools/torvic_engine.h"
#include "qev/IAudioBuffer.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "qev/ITimeSeries.h"
#include "sdk/catalog_block.h"
#include "sdk/spectral_blocks.h"

namespace Qev {

namespace torvic {
inline constexpr std::int32_t kStoreCapacity = 5000;
inline constexpr std::int32_t kDefaultPartials = 50;
inline constexpr std::int32_t kFewestPartials = 1;
inline constexpr std::int32_t kMostBlockPartials = 100;
inline constexpr double kDefaultMinPitch = 30.0;
inline constexpr double kDefaultMaxPitch = 5000.0;
inline constexpr double kLowestPitch = 1.0;
inline constexpr double kHighestPitch = 10000.0;
inline constexpr double kLowestFactor = 0.1;
inline constexpr double kHighestFactor = 3.0;
inline constexpr double kDefaultFactor = 1.0;
inline constexpr std::int32_t kDefaultSamplingRate = 44100;
inline constexpr std::int32_t kLowestSamplingRate = 16000;
inline constexpr std::int32_t kHighestSamplingRate = 48000;
}  // namespace torvic

// What the three blocks share: the engine, the output buffer and the
// playback parameters.
class CTorvicBlock : public CCatalogBlock {
public:
    // The engine, while the block is initialised (for the tests).
    const torvic::TorvicObject* Engine() const { return m_engine.get(); }

protected:
    using CCatalogBlock::CCatalogBlock;

    void RegisterTrigger(const char* id, int name, int description);
    // pitch_shift, time_stretch and start_playing, in this order.
    void RegisterPlayback();
    void BindPlayback();
    void RegisterAudioOutput();
    // Takes the output buffer and initialises it to channels of `samples`.
    void InitOutput(std::int32_t rate, std::int32_t samples, std::int32_t channels);
    void ReleaseOutput();
    // One hop of playback into output channel 0, at the pitch factor gliding
    // toward pitch_shift.
    void PlayHop();
    // start_playing: playback from the first frame again.
    void Restart();

    IDouble* m_pitch = nullptr;
    IDouble* m_stretch = nullptr;
    IDatatype* m_output = nullptr;
    IStaticTimeSeries* m_outputSamples = nullptr;
    std::unique_ptr<torvic::TorvicObject> m_engine;
    // The pitch factor played last; 1.0 from the block's making on.
    double m_playedPitch = torvic::kDefaultFactor;
};

// RTAn and RTAnSyn: the analysis, and with `playsBack` the store and its
// playback.
class CTorvicAnalyser : public CTorvicBlock {
public:
    enum Mode : std::int32_t { kIdle = 0, kRecording = 1, kPlaying = 2 };

    std::int32_t CurrentMode() const { return m_mode; }

protected:
    CTorvicAnalyser(const OBJECT_CREATIONCTX* context, bool playsBack);

    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnStop() override;
    void OnDone() override;
    void OnChangedParameter(const std::string& id) override;

private:
    bool Prepare();
    void Run();
    void ReportWriteFailure();
    void SwitchMode();

    const bool m_playsBack;
    IInt* m_size = nullptr;
    IString* m_fileName = nullptr;
    IInt* m_partials = nullptr;
    IDouble* m_minPitch = nullptr;
    IDouble* m_maxPitch = nullptr;

    IStaticTimeSeries* m_input = nullptr;
    spectral::InputShape m_shape;  // channels x hop, fixed at Init
    std::int32_t m_mode = kIdle;
    tqc::RecordingName m_name;  // the analysis file's, from Init to Done
};

class CRTAn final : public CTorvicAnalyser {
public:
    explicit CRTAn(const OBJECT_CREATIONCTX* context) : CTorvicAnalyser(context, false) {}
};

class CRTAnSyn final : public CTorvicAnalyser {
public:
    explicit CRTAnSyn(const OBJECT_CREATIONCTX* context) : CTorvicAnalyser(context, true) {}
};

class CRTSyn final : public CTorvicBlock {
public:
    explicit CRTSyn(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    void OnChangedParameter(const std::string& id) override;

private:
    bool Prepare();

    IString* m_fileName = nullptr;
    IInt* m_rate = nullptr;
};

}  // namespace Qev
