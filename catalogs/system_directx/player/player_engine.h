#pragma once
// One playing file: a player thread that opens the output and the file,
// then, while running, decodes the file's sound, scales it by the two
// channels' gains and hands it to the output, and an events thread that
// tells the end of the stream to its listener. The end is posted once each
// time the stream is played to its end and the output has played what it
// was given (a seek back lets it end again), and once when the output stops
// by itself (its server gone), which ends the playing. Times are in 100-ns
// units.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/system_directx/player/audio_file_decoder.h"
#include "catalogs/system_directx/player/player_output.h"
#include "qev/types.h"

namespace Qev::directx {

inline constexpr const char* kNoRenderer = "AudioRenderer is null\n";
inline constexpr const char* kCannotRender = "Error rendering file\n";

// Scales interleaved stereo samples (left, right in turn) by the two gains,
// rounded to the nearest and held within 16 bits; nothing at unity gains.
void ScaleStereo(std::int16_t* samples, std::size_t count, double left, double right);

class CPlayerEngine {
public:
    using EndOfStream = std::function<void()>;
    enum class Readiness { kPending, kReady, kFailed };

    CPlayerEngine(std::shared_ptr<IPlayerOutputs> outputs, std::string output, std::string file, EndOfStream ended);
    // Ends both threads.
    ~CPlayerEngine();
    CPlayerEngine(const CPlayerEngine&) = delete;
    CPlayerEngine& operator=(const CPlayerEngine&) = delete;

    // Waits at most `timeout` for the player thread to open the output and
    // the file.
    Readiness WaitReady(std::chrono::milliseconds timeout);
    // Why the opening failed (one of the texts above), with the layer's reason.
    std::string Failure();

    void Run();
    void Pause();
    TIME Duration();
    TIME Position();
    // Plays from the time on; false when the file cannot seek there.
    bool Seek(TIME time);
    // The gains of the left and right samples, from the next frames decoded.
    void SetGains(double left, double right);
    // Why the output stopped playing by itself (told as an end of the
    // stream too, once); empty while it plays.
    std::string Stopped();

private:
    void Play();
    void Events();

    const std::shared_ptr<IPlayerOutputs> m_outputs;
    const std::string m_output;
    const std::string m_file;
    const EndOfStream m_ended;

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_readyChanged;
    Readiness m_readiness = Readiness::kPending;
    std::string m_failure;
    bool m_abort = false;
    bool m_running = false;
    std::unique_ptr<IPlayerSink> m_sink;
    std::unique_ptr<CAudioFileDecoder> m_decoder;
    std::vector<std::int16_t> m_pending;
    std::size_t m_pendingOffset = 0;
    bool m_decoded = false;  // the decoder gave its last frames
    bool m_endPosted = false;
    std::string m_stopped;  // the output's reason once it stopped by itself
    TIME m_base = 0;  // the position at the sink's first frame
    double m_gains[2] = {1.0, 1.0};

    std::mutex m_eventsLock;
    std::condition_variable m_eventsWake;
    int m_endsPosted = 0;
    bool m_eventsAbort = false;

    std::thread m_events;
    std::thread m_player;
};

}  // namespace Qev::directx
