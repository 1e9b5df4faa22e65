#pragma once
// The sinusoidal analysis and synthesis engine of the sinusoidal tools: a
// mono stream of hops into frames of harmonic partials (a frequency, an
// amplitude and a phase each) and frames back into sound, with a time stretch
// and a pitch factor at playback.
//
// Analysis: each hop slides into a frame of N samples (times 30000), which is
// Blackman-windowed, turned by half its length and transformed; its pitch is
// the strongest interior maximum of the frame's autocorrelation, kept when it
// lies strictly inside the pitch range (1.0, "no pitch", otherwise and without
// a maximum), and partial j the strongest spectral peak of the band about
// (j + 1) times it, refined by a parabola over the levels. Synthesis: the
// frames of the store interpolated at the play position (which moves on by
// the stretch a hop), the partials moved by the pitch factor with their
// amplitudes following the unmoved ones' envelope, each drawn into a half
// spectrum as the window's main lobe, transformed back, turned by half and
// overlap-added; a phase advances by the frequency its partial had the hop
// before.
//
// The frames go to an analysis file (".san2", little-endian): a 16-byte
// header of the frame count K, the phase flag (1: frames hold phases), the
// partials a frame n and the hop duration in ms (float), then K frames of n
// frequencies, n amplitudes and n phases (floats); bytes past frame K - 1 are
// no part of it. The frames go to the file as they are made
// (recording_file.h), under the name given when it names no file, and over
// an existing file as "<name>.partial", put in its place when the engine
// finishes; the frame count is written again at every restart, at every
// WriteFrameCount and at least twice a second while frames come, so a
// recording cut short (the process killed) reads with all but its last
// second at most.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/files/recording_file.h"
#include "common/primitives/signal.h"

namespace Qev::torvic {

// The input's samples times this are the analysis scale of the amplitudes.
inline constexpr double kAmplitudeScale = 30000.0;
inline constexpr std::int32_t kHeaderBytes = 16;
// What the loader takes: at most so many partials a frame, a frame of at most
// 2^20 samples (3 hops fit in it), and frames of at most 256 MiB in memory.
inline constexpr std::int32_t kMostPartials = 1024;
inline constexpr std::int32_t kLargestFrame = 1 << 20;
inline constexpr std::int64_t kLoadBudgetBytes = std::int64_t{256} << 20;

// The samples of a hop of `hopMs` at fs: hopMs / 1000 x fs truncated toward
// zero, a product within 1e-9 of a whole number taken as that number (a
// buffer's own duration gives its length back).
std::int32_t HopSamples(double hopMs, std::int32_t fs);

// The pitch factor played after `target` was asked for: it moves from the
// one played last (`played`, updated) by at most 0.007 a hop.
inline constexpr double kPitchGlide = 0.007;
double GlidePitch(double target, double& played);

// The main lobe of the Blackman window's transform, 32 samples a bin over
// plus and minus 3 bins.
class BlackmanLobeTable {
public:
    static constexpr int kOversampling = 32;
    static constexpr int kHalfWidth = 3;
    static constexpr int kSize = 2 * kHalfWidth * kOversampling + 1;
    static constexpr double kPeak = 0.42;

    BlackmanLobeTable();
    double operator[](int k) const { return m_table[static_cast<std::size_t>(k)]; }

private:
    std::vector<double> m_table;
};

// Exchanges the halves of a frame of n (even) values.
void SwapHalves(double* x, std::int32_t n);

// The unnormalised autocorrelation r[k] = sum of x[i] x[i + k], k < n, of
// frames of n (a power of two) samples, by a transform of twice the length.
class Autocorrelation {
public:
    explicit Autocorrelation(std::int32_t n);
    void Compute(const double* frame, double* r);

private:
    std::int32_t m_n;
    std::unique_ptr<prim::RealFft> m_fft;
    std::vector<double> m_buffer;
};

// The pitch of an autocorrelation of n lags: fs / the lag of the strongest
// interior maximum (the smallest lag among equal ones) that stands out of the
// rounding of the transform (above r[0] x 1e-9); 1.0, no pitch, without one
// and when the estimate is not strictly inside (minimum, maximum).
double PitchOfAutocorrelation(const double* r, std::int32_t n, std::int32_t fs, double minimum, double maximum);

struct Partials {
    std::vector<double> frequency, amplitude, phase;
};
// Partial j (0 .. n - 1, n the size of the arrays) from the half spectrum of
// B bins: its harmonic band's strongest peak, refined; silent (frequency
// (j + 1) f0, amplitude 0) past the spectrum or in a band of no interior bin;
// all at 1.0 Hz, silent, for an f0 of exactly 1.0.
void PickHarmonics(const prim::c64* spectrum, std::int32_t bins, double f0, std::int32_t fs, Partials& partials);

// The partials F, A moved by the pitch factor: the frequencies times it, the
// amplitudes following the envelope of the unmoved partials, linear over
// frequency (below the first one toward 0 at 0 Hz, above the last one the
// last's). A factor of 1.0 leaves both as they are when the frequencies rise
// with the index. S and NA are work arrays of the same size.
void ShiftPartials(std::vector<double>& F, std::vector<double>& A, double pitch, std::vector<double>& S,
                   std::vector<double>& NA);

class TorvicObject {
public:
    // An empty engine, for LoadAnalysisFile.
    TorvicObject() = default;
    // Finishes a file being written.
    ~TorvicObject();
    TorvicObject(const TorvicObject&) = delete;
    TorvicObject& operator=(const TorvicObject&) = delete;

    // Analysis of hops of `hopMs` at fs into frames of n partials, over
    // frames of N samples (a power of two, 2 .. 2^27, at least the hop's
    // samples, which must be 1 or more); std::invalid_argument for others.
    void InitAnalysis(std::int32_t fs, double hopMs, std::int32_t fftSize, std::int32_t partials);
    void SetPitchRange(double minimum, double maximum);
    // C frames kept in memory.
    void AllocateFrameStore(std::int32_t capacity);
    void ResetFrameStore();

    // One hop of H samples; the first partial's frequency.
    double AnalyzeHop(const double* input);
    // One hop of H samples; the first partial's frequency. Plays store
    // frames 0 to min(K, C) - 1 (interpolating between two of them), silence
    // past them and before any.
    double SynthesizeHop(double* output, double stretch, double pitch);
    void RewindPlayback() { m_position = 0.0; }
    void SeekPlaybackToEnd() { m_position = m_frames - 1.0; }

    // The analysis file: created at `path`, or beside it (0, or -1 with the
    // reason; a folder, a device or a FIFO at `path` is refused without
    // blocking);
    // restarted (K 0, frames from the first on) at each new recording; its
    // frame count written now by WriteFrameCount; put at `path` with its
    // frame count by Finish (false with the reason when that fails; the
    // destructor finishes a file that is still open).
    int CreateAnalysisFile(const char* path, std::string* reason = nullptr);
    void RestartRecording();
    void WriteFrameCount();
    bool Finish(std::string* reason = nullptr);
    bool IsWriting() const { return m_file.IsOpen(); }
    // The system's reason for a write the file refused, once; empty when
    // there is none new. The name of the file written.
    std::string TakeWriteFailure();
    // That a take an earlier recording left was moved aside, once.
    std::string TakeNotice() { return m_file.TakeNotice(); }
    // The block whose recordings the files are (recording_file.h).
    void SetOwner(const void* id, const std::string& name) { m_file.SetOwner(id, name); }
    const std::string& WrittenName() const { return m_file.WrittenName(); }

    // Reads a whole analysis file for playback at fs; -1 with the reason when
    // it cannot be read, when its header does not fit its size or the limits
    // above, or a value in it is no finite number.
    int LoadAnalysisFile(const char* path, std::int32_t fs, std::string* reason = nullptr);
    // The same from an open stream (read from its start to its end).
    int LoadAnalysis(std::FILE* stream, std::int32_t fs, std::string* reason = nullptr);

    double HopDuration() const { return m_hopMs; }
    std::int32_t SamplingRate() const { return m_fs; }
    std::int32_t HopSize() const { return m_hop; }
    std::int32_t FftSize() const { return m_n; }
    std::int32_t FrameCount() const { return m_frames; }
    std::int32_t PartialCount() const { return m_partials; }
    // The frames the store holds: min(K, C).
    std::int32_t StoredFrames() const;
    // Frame i of the store (i < StoredFrames()).
    const float* StoredFrequencies(std::int32_t i) const { return m_storeF.data() + Offset(i); }
    const float* StoredAmplitudes(std::int32_t i) const { return m_storeA.data() + Offset(i); }
    const float* StoredPhases(std::int32_t i) const { return m_storeP.data() + Offset(i); }
    double PlayPosition() const { return m_position; }
    float MinimumPitch() const { return m_minimumPitch; }
    float MaximumPitch() const { return m_maximumPitch; }

private:
    std::size_t Offset(std::int32_t i) const
    {
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(m_partials);
    }
    void PrepareSynthesis();
    void AddPartialLobes();
    void WriteHeader(std::int32_t frames);
    void PutFrameCount();
    void AbandonFile();

    // Configuration.
    std::int32_t m_partials = 0;
    double m_hopMs = 0.0;
    std::int32_t m_hop = 0;
    std::int32_t m_n = 0;
    std::int32_t m_bins = 0;
    std::int32_t m_order = 0;
    std::int32_t m_fs = 0;
    std::int32_t m_frames = 0;    // K
    std::int32_t m_capacity = 0;  // C
    double m_position = 0.0;
    float m_minimumPitch = 40.0f;
    float m_maximumPitch = 1000.0f;

    // Transforms and the window.
    std::unique_ptr<prim::RealFft> m_fft;
    std::unique_ptr<Autocorrelation> m_autocorrelation;
    std::unique_ptr<BlackmanLobeTable> m_lobes;
    std::vector<double> m_window;
    double m_gain = 0.0;  // window sum / H
    std::int32_t m_overlap = 0;

    // Analysis frames.
    std::vector<double> m_history, m_work, m_correlation;
    std::vector<prim::c64> m_spectrum;
    Partials m_current;
    std::vector<float> m_writeF, m_writeA, m_writeP;

    // Synthesis frames and partials.
    std::vector<prim::c64> m_half;
    std::vector<double> m_pack, m_frame, m_accumulator;
    std::vector<double> m_playF, m_playA, m_shifted, m_remapped, m_previousF, m_previousPhase;

    // The frame store: frame i's n frequencies, amplitudes and phases at
    // i x n.
    std::vector<float> m_storeF, m_storeA, m_storeP;
    bool m_store = false;

    // The file being written.
    tqc::RecordingFile m_file;
};

}  // namespace Qev::torvic
