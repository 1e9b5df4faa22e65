#pragma once
// The file player device ("dshow_file_player_device") and its enumerator,
// over a set of outputs (player_output.h): the machine's render endpoints,
// or outputs a test gives. The device id is the output's name, compared byte
// for byte.
//
// Each file has a player (player_engine.h), made when a file is set, when
// the device opens with a file, or when Play finds none; its opening is
// awaited for the kernel's abort timeout, and one that fails or times out
// never replaces the player there was ("Error initializing dshow player
// device", "Timeout initializing dshow player device"). Stop ends the
// player: the next Play starts the file afresh. The volume v is played as
// the gain 10^(a / 2000) of the attenuation a = trunc(-100 (101^(1 - v) - 1));
// a balance b above 0 lowers the left channel by the attenuation
// trunc(b x 10000), below 0 the right. The end of the stream is told to the
// events sink on the player's events thread; setting the sink waits for a
// call in progress, so that once SetEventsSink(null) returned no call comes.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/system_directx/player/player_engine.h"
#include "catalogs/system_directx/player/player_output.h"
#include "kernel/objects/object_impl.h"
#include "qev/IDShowFilePlayerDevice.h"
#include "sdk/catalog_device.h"

namespace Qev {

class CDShowFilePlayerDeviceImpl final : public CDeviceImpl<IDShowFilePlayerDevice> {
public:
    static constexpr TIME kUnknownTime = static_cast<TIME>(0x8000000000000000ull);

    explicit CDShowFilePlayerDeviceImpl(const OBJECT_CREATIONCTX* context);
    CDShowFilePlayerDeviceImpl(const OBJECT_CREATIONCTX* context, std::shared_ptr<directx::IPlayerOutputs> outputs);
    ~CDShowFilePlayerDeviceImpl() override;

    void Open() override;
    void Close() override;
    double GetVolume() override { return m_volume; }
    void SetVolume(double volume) override;
    double GetBalance() override { return m_balance; }
    void SetBalance(double balance) override;
    const char* GetFilename() override { return m_filename.c_str(); }
    void SetFilename(const char* filename) override;
    TIME GetPosition() override;
    void SetPosition(TIME position) override;
    TIME GetDuration() override;
    void Play(TIME start) override;
    void Pause() override;
    void Stop() override;
    std::int32_t GetState() override { return m_state; }
    void SetEventsSink(IDShowFilePlayerDeviceEvents* sink) override;
    const char* GetOutputStopped() override;

    // Whether a player exists, and why the last one made failed to open.
    bool HasPlayer() const { return m_player != nullptr; }
    const std::string& LastPlayerFailure() const { return m_lastFailure; }

    // The gains of the left and right channels at that volume and balance.
    static std::pair<double, double> ChannelGains(double volume, double balance);

private:
    void CreatePlayer(const std::string& filename, std::int32_t state);
    void ApplyGains();
    void EndOfStream();

    std::shared_ptr<directx::IPlayerOutputs> m_outputs;
    std::string m_filename;
    double m_volume = 1.0;
    double m_balance = 0.0;
    std::int32_t m_state = kStopped;
    std::unique_ptr<directx::CPlayerEngine> m_player;
    std::string m_lastFailure;
    std::string m_stopped;  // what GetOutputStopped last answered
    std::recursive_mutex m_playLock;
    std::mutex m_sinkLock;
    IDShowFilePlayerDeviceEvents* m_sink = nullptr;
};

class CDShowFilePlayerDeviceEnumeratorImpl final : public CObjectImpl<IDeviceEnumerator, IDeviceClass> {
public:
    explicit CDShowFilePlayerDeviceEnumeratorImpl(const OBJECT_CREATIONCTX* context);
    CDShowFilePlayerDeviceEnumeratorImpl(const OBJECT_CREATIONCTX* context,
                                         const std::shared_ptr<directx::IPlayerOutputs>& outputs);

    std::int32_t GetDeviceCount() override;
    const char* GetDeviceID(std::int32_t index) override;
    const char* GetDeviceName(std::int32_t index) override;

private:
    const std::string& At(std::int32_t index) const;

    std::vector<std::string> m_names;  // ids and names alike
};

}  // namespace Qev
